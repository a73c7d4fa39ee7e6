#pragma once
// What a Z-level plan keeps while it cuts a part level by level and pocket by pocket: the levels waiting (each a
// weave with its crossing graph, loop groups and per-pocket results), the two working weaves, the part's surfaces
// and tool box sets, the profile and output builders, and the parameter values read once per plan run. The
// stepdown planner, the pocket extraction and the pocket chase work on it; the plan evaluator that owns it sets
// it up, splits its levels into pockets and gathers their results.

#include <cstdint>
#include <list>
#include <optional>
#include <utility>
#include <vector>

#include "Database/Lists.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Geometry/Curves/CutterShape.h"
#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"
#include "Geometry/Curves/StepCriteria.h"
#include "Machining/CutterQueries/ToolBoxAreaSets.h"
#include "Machining/CutterQueries/ToolBoxSet.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Machining/Weave/Weave.h"

class CEntityDatabase;
class CProgressScope;
class EvaBoxSet;
class VoronoiDiagram;

// One offset region of a pocket, traced into linear geometry.
struct ZPocketResult {
  // Stores a toolpath entity of `entityType` from the given pieces, numbered and with the peak as its reference
  // point; 0 when there are no passes. In clearance mode the regions go beside the passes (with the region
  // entries when the result has them) and the index pairs become the toolpath's polyline pairs.
  CEntityKey StoreToolpath(CEntityDatabase* database, int32_t number, const CMsArrayView& store,
                           const std::vector<WorkGridC>& passes, const std::vector<WorkGridC>& regions,
                           const std::vector<std::pair<int32_t, int32_t>>& indexPairs, bool clearance) const;
  // The first geometry stored under the counter's number, marked changed; the counter advances even when
  // nothing was stored.
  CEntityKey StoreNumberedToolpath(CEntityDatabase* database, int32_t& counter, bool clearance) const;

  int32_t status = 0;  // the key of the toolpath stored from the result, 0 for none
  EntityList keys1, keys2, keys3;  // the entities made from the result later
  WorkMsArray geometry;
  std::vector<WorkGridC> codes, secondCodes;
  WorkMsArray secondGeometry;
  std::vector<WorkGridC> secondGeometryCodes;
  // Per traced record its (bottleneck, vertex position in the record's region polyline) pairs.
  std::vector<std::vector<std::pair<int32_t, int32_t>>> recordLinks;
  std::vector<std::pair<int32_t, int32_t>> nesting;  // (record, linked record), ascending
  int32_t entityType = 0;
  // The index map of the second geometry: (first-geometry polyline, second-geometry polyline).
  std::vector<std::pair<int32_t, int32_t>> reserved;
  float peakX = 0.0f, peakY = 0.0f;
  bool hasRecordLinks = false;
};

// A level loop group entry is (loop, start node); one group per pocket.
class CZLevel : public CWeave {
public:
  CZLevel() = default;
  // A level over the weave, its tool tip at the weave's level and its height `thickness` above.
  CZLevel(const CWeave& weave, double thickness);
  // A region of the plan's boundaries: fibres at the resolution over the set's box widened by the margin, the
  // weave's level at the start height and the level itself the thickness above it, a copy of the cutter.
  CZLevel(const ToolBoxSet& set, float margin, float resolution, double startHeight, double axialThickness,
          const CCutterShape& cutter);

  // Empties what a level's pocket split and chase fill: the crossing graph and its companions, the pockets and
  // their profiles. The carried results, the flags and the heights stay.
  void ResetLevel();

  // Crossing graph, cell resolution (probing the surfaces and tool sets when given), loop groups, and fresh
  // pocket state for every group.
  void BuildLoopGroups(EvaBoxSet* surfaces, std::vector<ToolBoxSet*>* toolSets, bool pairNext,
                       CProgressScope& progress);

  std::vector<ZPocketResult> results;
  std::vector<CWeaveNode> nodes;
  std::vector<int32_t> ambiguous;
  std::vector<CWeaveLinkPair> bridges;
  std::vector<CWeaveLoopGroup> groups;
  std::vector<bool> pocketEmpty;
  bool anyPocketFailed = false;
  std::vector<bool> pocketFailed;
  std::vector<std::vector<ZPocketResult>> pocketResults;
  bool lastStep = false;
  bool firstLevel = true;
  float weight = 1.0f;
  float fraction = 1.0f;
  double z = 0.0;
  double thickness = 0.0;
  double zCopy = 0.0;
  int32_t tag = -1;
};

// The plan parameters the planner, the extraction and the chase read, as the plan's run caches them.
struct CZLevelParameters {
  // Stepping.
  double PosZLo = 0.0;
  double PosZHi = 0.0;
  double Stepdown = 1.0;
  double ToolThicknessZ = 0.0;
  double MachWeaveResolution = 0.0;
  double ToolHolderThickness = 0.0;
  bool AdaptiveStepdown = false;
  double AdaptiveStepDownMin = 0.0;
  double AdaptiveStepDownPrecision = 0.0;
  double AdaptiveStepDownBetweenDistanceOffset = 0.0;
  double AdaptiveStepDownDiff = 0.0;
  double StepDownInflexionGradient = 0.0;
  int32_t StepDownEvenLastSteps = 0;
  double AreaClearStockNegativeThickness = 0.0;
  double AreaClearStockZStepdown = 0.0;
  // Extraction.
  double PassesJoinGaps = 0.0;
  // Chase.
  double VoronoiPerturbationTolerance = 0.002;
  double VoronoiParallelVanishingDistanceReciprocal = 1.0 / 1000000.0;
  double VoronoiSmallBisectorLength = 2e-05;
  double VoronoiSmallBisectorSplit = 2e-05;
  double RadPushUp = 0.002;
  double RadPushUpLimit = 0.02;
  double RadAvoidBottleneck = 0.00022;
  double RadRadialPrecision = 0.0002;
  double VoronoiPolyEpsilon = 2e-05;
  bool ProfileSmoothing = false;
  double ProfileSmoothingCornerTolerance = 0.0;
  double ProfileSmoothingMaxRadius = 0.0;
  double ProfileSmoothingCornerOffsetTolerance = 0.0;
  double RadExtra = 0.0;
  double MinOffset = 0.0;
  bool PosContactOnly = false;
};

class CZLevelState {
public:
  CZLevelState() = default;
  CZLevelState(const CZLevelState&) = delete;
  CZLevelState& operator=(const CZLevelState&) = delete;

  // The stepdown tolerances from the plan's inflexion parameters; horizontal-area passes take a hundredth.
  void SetStepdownTolerances(double inflexionToleranceParameter, double avoidance, double bottom,
                             bool horizontalAreaPasses);

  // Chooses the level, steps it down and builds its loop groups; the estimate of the work still to do.
  float PlanStepdowns(CProgressScope& progress);
  void StepDownLevel(CProgressScope& progress);
  // A put-back set of the toolpaths cut between lim and lim + shaftBase; false when none could be built.
  bool AddStockShaftSet(double lim, CProgressScope& progress);
  // The loops of the scratch weave into the profile builder at height z, each point flagged as a tool contact.
  void WriteScratchLoops(bool singleBuilder, double limit, double z);

  // The loops of the current pocket into the profile builder with their keep flags.
  void ExtractSinglePocket(CProgressScope& progress);
  // Refinement points of the loop segment from node a to node b into the profile builder; false when the
  // segment needed none.
  bool ResolveLoopSegment(int32_t a, int32_t b);
  bool KeepInner(const CWeaveNode& node) const;
  bool KeepOuter(const CWeaveNode& node) const;
  // A tool contact on an allowed cutter segment, with the slope band on within [lo, hi].
  bool KeepInBand(const CWeaveNode& node, double lo, double hi) const;

  // The current pocket's loops in the profile builder into offset profiles, one pocket result per offset
  // region. Mode 0: waterline results; 1: area-clear with record lists; 2: area-clear with record lists and
  // smoothing extras; 3: horizontal areas with smoothing extras; 4: horizontal areas with both.
  void ChaseSinglePocket(int mode, CProgressScope& progress);
  // One offset region of the diagram traced into the output builder at height z and filled into result.
  void BuildVoronoiOffsets(ZPocketResult& result, VoronoiDiagram& diagram, int32_t region, double radius, int mode,
                           double z, CProgressScope& progress);

  CZLevel& Level() { return *currentLevel; }

  // Levels.
  std::list<CZLevel> levels;
  std::list<CZLevel>::iterator currentLevel = levels.end();
  CWeave prevWeave, scratchWeave;

  // The part and the tools.
  CEntityDatabase* database = nullptr;
  EvaBoxSet* surfaces = nullptr;
  ToolBoxSet* toolBoxSet = nullptr;
  CCutterShape cutter;
  EvaBoxSet* surfaceBoxSet = nullptr;  // probed by the cutter line query
  bool toolHolderDefinition = false;

  CZLevelParameters parameters;

  // Stepdown tolerances and the stock shaft.
  double inflexionTolerance = 0.0;
  double scannerMargin = 0.0;
  double bottomTolerance = 0.0;
  bool inflexionOn = false;
  bool resolveAmbiguous = false;
  bool stockShaftMode = false;
  double shaftBase = 0.0;
  double shaftLevel = 0.0;
  std::vector<EvaluatorHolder<ToolBoxSet>> shaftSets;
  std::vector<EvaluatorHolder<EvaToolBoxTotalProfileArea>> levelSets;

  // Builders.
  ToolpathBuilder profileBuilder;
  ToolpathBuilderParameters profileBuilderParameters;
  ToolpathBuilder outputBuilder;
  ToolpathBuilderParameters toolParameters;

  // Pockets.
  double requestedOffsetRadius = 0.0;
  double ProfileSmoothingMinDeviation = 0.0;
  double ProfileSmoothingMinRadius = 0.0;
  double ProfileSmoothingMinArcChordLength = 0.0;
  // Of the region traced last, per bottleneck marker in profile order its vertex position in the region polyline.
  std::vector<int32_t> profileCodes;
  int32_t currentPocket = 0;
  double levelNominalZ = 0.0;
  double profileZ = 0.0;
  int32_t cutterSegmentLimit = 1;
  bool strictFlag = true;
  bool slopeBandOn = false;
  double innerLo = 0.0, innerHi = 0.0;
  double outerLo = 0.0, outerHi = 0.0;
  bool WeaveSubdivision = false;
  std::optional<CStepCriteria> stepCriteria;
};

// The boundary loops of the weave into the builder at height z, each vertex flagged where its crossing has a
// tool contact: any contact without a second builder, else one lower than `limit` above the tool tip; the
// second builder takes every vertex with the flag inverted.
void WriteWeaveLoops(CWeave& weave, ToolpathBuilder& first, ToolpathBuilder* second, double limit, double z);

// The source location the Z-level operations name when their input cannot give a result.
inline constexpr const char* kZLevelSourceFile = "Machining\\ZLevel\\ZLevel";
inline constexpr int kZLevelStepdownLine = 10;
inline constexpr int kZLevelExtractLine = 11;
inline constexpr int kZLevelChaseLine = 12;
