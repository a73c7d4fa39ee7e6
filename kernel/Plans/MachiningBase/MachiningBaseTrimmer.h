#pragma once
// The surface trimmer of a machining plan: its set-up by the bases (thicknesses, cutters, the ceiling, the
// weave of the region it trims within, the tool comparison with the plan whose passes are edited), the touch
// test, the search for touching stretches along a path and the treatment of the pieces found.

#include <memory>

#include "Database/EntityKey.h"
#include "Database/Lists.h"
#include "Geometry/Box3f.h"
#include "Geometry/Curves/CutterShape.h"
#include "Machining/CutterQueries/ToolBoxFrags.h"
#include "Machining/BoxSets/BoxSetCutterModel.h"
#include "Machining/BoxSets/EvaBoxSet.h"
#include "Machining/CutterQueries/DropReachTable.h"
#include "Machining/Toolpaths/FragPathView.h"
#include "Machining/Toolpaths/ToolpathSurfaceTrim.h"
#include "Machining/Weave/Weave.h"

class EvaMachiningBasePlan;
class CEntityDatabase;

// The surface trimmer: cuts passes into the stretches where the tool, grown by the trimming thickness, touches
// the protected surfaces and those where it does not, and keeps one kind. Mode 0 tests with the surface cutter
// (the fine thickness), mode 1 with the defragment cutter (the coarse thickness) that narrows the search.
class SurfaceTrimmer : public ToolpathSurfaceTrim {
public:
  void Setup(EvaMachiningBasePlan& plan, const CCutterShape& surfaceCutter, const CCutterShape& defragmentCutter);
  // Per-level mode: the cover of both trimming cutters, grown from the plan's tool shape, and the slice weave
  // on the trimmer's fibres.
  void SetUpSlice(const CCutterShape& toolShape, double holderThickness);
  // Takes the protected model the touch test drops onto; null leaves every point untouched.
  void UseProtectedModel(EvaBoxSet* model) {
    protectedModel = model;
    for (DropAids& aids : dropAids) aids = DropAids();
  }
  bool IsSetUp() const { return plan != nullptr; }

  bool TrimsPerLevel() const override { return perLevel; }
  void PrepareZLevel(double z, CProgressScope& stage) override;
  std::vector<std::vector<TrimPiece>> TrimProfiles(const CMsArrayView& points, const std::vector<CGridCView>& polylines,
                                                   CProgressScope& stage) override;
  std::vector<TrimPiece> TrimProfile(const CMsArrayView& points, const std::vector<CGridCView>& polylines,
                                     std::size_t index, CProgressScope& progress);
  EntityList TrimPassList(const EntityList& passes, CProgressScope& progress);
  EntityList TrimFrag(const CEntityKey& frag, CProgressScope& progress);

  // 1 when the tool of the mode, its tip at the point, would meet the protected surfaces; resting exactly at
  // the lowered point does not count. After the first prepared level, mode 1 asks the slice first.
  int ToolTouchesAt(const CVector3d& point, int mode);
  // The slice's answers: true only where neither trimming cutter, its tip at the point (or the whole move),
  // can meet the protected surfaces; false where the slice cannot tell.
  bool SliceClearAt(const CVector3d& point) const;
  bool SliceClearAlong(const FragMove& move) const;
  // The z-level passes of the collection, highest level first (equal levels by key).
  void SortPassesByZ(const CEntityKey& collection);
  // The pass an edit plan trims next; in per-level mode each new level prepares its slice first.
  CEntityKey GetInputPass(int index, CProgressScope& progress);
  int InputPassCount();

  // The touch search along a path.
  void FindInsidePieces(FragPathView& view, std::vector<TrimPiece>& out, const std::vector<TrimPiece>& intervals,
                        int mode, CProgressScope& progress);
  // The sample parameters of one move of the given length (0 and 1 included).
  std::vector<double> SampleParameters(double length) const;

  // The piece treatment of one path.
  void ComputePieces(FragPathView& view, std::vector<TrimPiece>& kept, int* crossing, CProgressScope& progress);
  void Defragment(FragPathView& view, const std::vector<TrimPiece>& coarse, std::vector<TrimPiece>& fine);
  void ExtendPieces(FragPathView& view, std::vector<TrimPiece>& pieces, int* crossing, int* orderWrap);
  void MergePieces(FragPathView& view, std::vector<TrimPiece>& pieces, int* crossing, int* orderWrap, int mode);
  void ComplementPieces(FragPathView& view, std::vector<TrimPiece>& pieces, int* crossing, int* orderWrap);
  EntityList MakePieceFrags(FragPathView& view, const std::vector<TrimPiece>& pieces, int crossing);

  EvaMachiningBasePlan* plan = nullptr;
  CEntityDatabase* database = nullptr;
  CEntityKey inputPasses;
  float thicknessZ = 0.0f;
  float surfaceThickness = 0.0f;     // the fine offset
  float defragmentThickness = 0.0f;  // the coarse offset
  float dropMargin = 0.0f;
  CCutterShape ballCutter;
  double ceiling = 0.0;
  CBox3f box;
  bool toolDiffers = false;
  bool holderCollision = false;
  float ceilingF = 0.0f;
  bool perLevel = false;
  CBox3f inputBox;
  CCutterShape surfaceCutter;
  CCutterShape defragmentCutter;
  // The region trimmed within, and for the edit plans the rectangle over their input passes it is filled from.
  CWeave weave;
  std::unique_ptr<EvaToolBoxFrags> inputRegion;
  // The ball radius of the drops, e = 2f - sqrt(f^2 - r^2 / 2) + 0.1 r.
  double ballRadius = 0.0;

  // The trimming values of the plan, read once at set-up.
  double resolution = 0.5;
  double tolerance = 0.1;
  double fragmentAllowance = 25.0;
  double extension = 1.0;
  double joinGaps = 0.5;
  bool keepExterior = false;
  bool coarseSearch = false;
  bool passThrough = false;
  // The level of the last prepared slice.
  double currentZ = 0.0;
  bool sliceReady = false;
  std::vector<std::pair<float, CEntityKey>> zSortedPasses;
  EvaBoxSet* protectedModel = nullptr;
  // The per-level slice: the fibres of a weave at the level holding where the cover touches the protected
  // surfaces, filled from the top level down (see SurfaceTrimmerSlice.cpp).
  CWeave sliceWeave;
  CCutterShape sliceCover;
  double sliceDepth = 0.0;      // how far below the pass level the cover's tip is set
  double sliceTopHeight = 0.0;  // over its tip, above this height the cover is a plain cylinder
  bool sliceUsable = false;
  bool sliceFilled = false;
  // What the trimming cost: drop-cutter queries, pieces made, slices prepared, moves the slice passed.
  std::uint64_t dropQueries = 0;
  std::uint64_t piecesMade = 0;
  std::uint64_t slicesPrepared = 0;
  std::uint64_t movesPassed = 0;

private:
  // What serves one mode's drops on the protected model's grid: its facets moved for the mode's cutter, and the
  // cells in the cutter's reach. Built at the mode's first drop; the answers are those of the plain walk.
  struct DropAids {
    bool made = false;
    std::shared_ptr<const CBoxSetCutterModel> model;
    std::shared_ptr<const CDropReachTable> reach;
  };
  DropAids dropAids[2];
  bool SliceCellClear(int column, int row) const;
  void WalkInterval(FragPathView& view, std::vector<TrimPiece>& out, bool& touching, const CToolpathFragEnd& start,
                    const CToolpathFragEnd& end, CToolpathFragEnd& pieceStart, CToolpathFragEnd& wrapEnd, int mode,
                    CProgressScope& progress);
  CToolpathFragEnd BisectTransition(int mode, double ta, CToolpathFragEnd a, double tb, CToolpathFragEnd b,
                                    const FragMove& move);
  void JoinPieceRun(FragPathView& view, std::vector<TrimPiece>& out, const std::vector<TrimPiece>& pieces, int e,
                    int f);
  std::pair<int, int> FindLargestGap(FragPathView& view, const std::vector<TrimPiece>& pieces,
                                     const std::vector<int>& group);
  double GapBetween(FragPathView& view, const CToolpathFragEnd& end, const CToolpathFragEnd& next);
  void RecordTrimmedOut(const EntityList& frags);
};

// The height at which a holder, as the profile-only cutter, rests on the outline of a shaft profile (diameter,
// height pairs, lifted by the body length); 0 without a holder definition or when it touches nothing.
double HolderClearanceHeight(const CCutterShape& holder, const RealList& shaftProfile, double bodyLength,
                             double holderClearance, double thickness, const RealList& holderDefinition);

// The ball radius for the corner radius plus defragment thickness f and the weave resolution r; the square
// root is taken of 0 where f is below r / sqrt(2).
double TrimBallRadius(double f, double resolution);
