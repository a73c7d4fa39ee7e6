#pragma once
// The three bases every plan evaluator that works with a cutter computes through: the machining boundary;
// the cutter, the surface model and the rules that accept a cutter location; and the pass output with its
// step limits, shaft-profile grid and trimming. The constructors read the plan's parameters and build all of
// it before the derived evaluator's Execute runs; they throw rather than leave an unusable evaluator.

#include <cstdint>
#include <optional>
#include <vector>

#include "Database/Lists.h"
#include "Geometry/Curves/CutterShape.h"
#include "Geometry/Interval.h"
#include "Geometry/Quaternion.h"
#include "Geometry/Curves/StepCriteria.h"
#include "Machining/BoxSets/BoxSetGrid.h"
#include "Machining/CutterQueries/DropCutterQuery.h"
#include "Machining/BoxSets/EvaBoxSet.h"
#include "Machining/CutterQueries/ShaftProfileDropper.h"
#include "Machining/CutterQueries/ToolBoxFrags.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "PlanFramework/EvaPlan.h"
#include "Plans/MachiningBase/MachiningBaseTrimmer.h"
#include "Plans/MachiningBase/ShaftGrid.h"
#include "Runtime/Ids.h"
#include "Templates/TypedDtbObjectPtrW.h"

class CDropVisitStamps;
class CFragAdjacency;
class CProgressScope;
class ToolpathMoveIterator;

class EvaMachBoundaryBasePlan : public EvaPlan {
public:
  EvaMachBoundaryBasePlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record);
  // With acceptEmpty a boundary collection without members is no error: the plan has an empty region.
  EvaMachBoundaryBasePlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record,
                          bool acceptEmpty);
  ~EvaMachBoundaryBasePlan() override;
  bool Execute(CPlanProgress* progress) override = 0;

  // The boundary collection the plan machines within; for core roughing a new collection holding the
  // rectangle three times as wide and deep as the constraint boundaries' box.
  CEntityKey GetBoundariesKey(CEntityDatabase* database, const CEntityKey& plan);

  // Parameter reads that end the plan, naming the parameter, when the plan cannot answer them.
  bool ReadBool(ParameterId id);
  std::int32_t ReadInt(ParameterId id);
  double ReadReal(ParameterId id);
  // An angle parameter (degrees) in radians.
  double ReadAngle(ParameterId id);
  RealList ReadRealList(ParameterId id);
  // A plan named by a parameter or, where the plan type takes it as an input, by that input; null for none.
  CEntityKey ReadPlanKey(ParameterId id);

  EvaluatorHolder<EvaToolBoxBoundaries> boundaries;
  EvaToolBoxBoundaries* boundaryEvaluator = nullptr;
  EvaluatorHolder<EvaToolBoxFrags> trimBoundaries;
};

class EvaMachLocBasePlan : public EvaMachBoundaryBasePlan {
public:
  EvaMachLocBasePlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record);
  ~EvaMachLocBasePlan() override;

  double GetThicknessZ();

  // Drops of the main cutter onto the machining model, from its floor or from a height; the selected drop
  // uses the second cutter when the main one is not selected.
  CDropCutterQuery DropCutterAt(const CVector2d& point);
  // The same drop with a worker's own visit marks, so that several threads can drop at once.
  CDropCutterQuery DropCutterAt(const CVector2d& point, CDropVisitStamps& stamps);
  CDropCutterQuery DropCutterFromHeight(const CVector2d& point, double startHeight);
  CDropCutterQuery DropSelectedCutterFromHeight(const CVector2d& point, double startHeight);
  // How far the main cutter at the location must rise to clear the protected model (0 without one); the
  // contact is re-encoded when it rises.
  double LiftOverProtectedSurfaces(CCutterLocation& location);
  // The same with a worker's own visit marks on the protected model, so that several threads can lift at once.
  double LiftOverProtectedSurfaces(CCutterLocation& location, CDropVisitStamps& stamps);
  // -1 when the location is rejected, else 0 or a non-negative measure (boundary distance, rest depth).
  double CheckCutterLocation(const CCutterLocation& location, bool wide);
  // What one worker of several brings to the test: its visit marks on the machining model and the parameters
  // the test reads, read before the workers start. Serves the plain and rest tests, not the constraint test.
  struct CCheckWorker {
    CDropVisitStamps* modelStamps = nullptr;
    double referenceOverOffsetInZ = 0.0;
  };
  CCheckWorker CheckWorker(CDropVisitStamps& modelStamps);
  // True when CheckCutterLocation may run on several threads at once with a worker each: no constraint test,
  // every reference toolpath set built for shared queries.
  bool ChecksRunInParallel() const;
  double CheckCutterLocation(const CCutterLocation& location, bool wide, const CCheckWorker* worker);
  // A plan's own rule that rejects a location before every other test; none by default.
  virtual bool RejectedBeforeLimits(const CCutterLocation& /*location*/) { return false; }

  void BuildProtectedSurfacesModel(CProgressScope& progress);
  // Stores the outline of the region grown by the offset as boundaries under the name in the collection; the
  // outline comes from a weave over the region.
  void StoreWeaveAsBoundaries(ToolBoxSet& region, float offset, const CString& name, const CEntityKey& collection);
  void BuildProtectedBoxSet(const CBox3f& box, float margin, CProgressScope& progress);
  // The machining model's box set over the box grown by the margin.
  void BuildMachiningBoxSet(const CBox3f& box, float margin, CProgressScope& progress);
  // The plan's step limits for the main cutter (read in the order the catalogue evaluates them).
  CStepCriteria ReadStepCriteria();
  // The conjugate of the tool orientation, under which the plan's surfaces are evaluated.
  CQuaternion SurfaceRotation();

  double cornerRadius = 0.0;
  double shaftRadius = 0.0;
  double thicknessZ = 0.0;
  CCutterShape cutter;
  bool mainCutterForSelectedDrops = true;
  CCutterShape secondCutter;
  CCutterShape thirdCutter;
  EvaluatorHolder<EvaBoxSet> model;
  // The collection the model is built over (MachinedSurfaces of the Surfaces plan).
  CEntityKey machinedSurfaces;
  ToolpathBuilderParameters builderParameters;
  ToolpathBuilder builder;
  bool builderOption = true;
  CInterval contactRange{kEmptyRangeLo, kEmptyRangeHi};
  CInterval wideContactRange{kEmptyRangeLo, kEmptyRangeHi};
  std::int32_t rasterStepoverMode = 0;
  double stepoverLimit = 0.0;
  double secondStepoverLimit = 0.0;
  double rasterCosine = 0.0;
  double rasterSine = 0.0;
  CInterval zRange{kEmptyRangeLo, kEmptyRangeHi};
  CInterval wideZRange{kEmptyRangeLo, kEmptyRangeHi};
  // -1 off; else 1 for a cutter with a profile, 0 without.
  std::int32_t contactOnlyRule = -1;
  bool profileKind2 = false;
  bool restCheck = false;
  bool constraintCheck = false;
  std::vector<EvaluatorHolder<ToolBoxSet>> referenceToolBoxes;
  CCutterShape fourthCutter;
  EvaluatorHolder<EvaBoxSet> protectedModel;
  SurfaceTrimmer surfaceTrimmer;

private:
  void BuildBuilderParameters();
  void BuildMainCutter(bool linking, double flute);
  void SetRanges(std::int32_t planType);
  void SetRasterStepover(std::int32_t planType);
  void WriteToolData();
};

// Builds the main cutter of a plan from its values: the corner radius raised to minus the thickness, the
// flute and body at least that tall, offset by the thickness and the holder clearance.
CCutterShape BuildMainCutterShape(double cornerRadius, double thicknessZ, double fluteLength, double shaftRadius,
                                  double taperAngle, double shankDiameter, std::int32_t fluteBodyState,
                                  double bodyLength, const RealList& holder, double holderThickness);

// The plan rectangle outside which a tool position can narrow no slice of the profile measured against `set`:
// off the set's grid a position only measures the areas whose boxes lie within the profile's widest radius,
// and only on the grid does it walk the set's cells. False when there is no such rectangle: no widest
// radius, an area of unknown extent, or a set whose grid is not built yet (a later grid could lie anywhere).
bool ShaftReachWindow(const EvaBoxSet& set, const ShaftProfileDropper& dropper, CGridWindow& window);

// Rasterises pass segments into the shaft grid, keeping in each cell the lowest point inside it.
class ShaftGridMarker {
public:
  ShaftGridMarker(ShaftGrid* marked, const ShaftGrid* settings) : marked_(marked), settings_(settings) {}
  void AddSegment(CVector3f a, CVector3f b);
  double ChordTolerance() const { return settings_->chordTolerance; }

private:
  ShaftGrid* marked_;
  const ShaftGrid* settings_;
};

// Walks the moves of one pass into the grid, arcs as chords of the grid's chord tolerance.
void MarkPassInShaftGrid(ToolpathMoveIterator& moves, ShaftGridMarker& marker, const CQuaternion& rotation,
                         double zOffset);

class EvaMachiningBasePlan : public EvaMachLocBasePlan {
public:
  EvaMachiningBasePlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record);
  ~EvaMachiningBasePlan() override;

  // Records a produced pass in the output list and in the fragment adjacency.
  void AddPass(const CEntityKey& pass);
  // Records that pass `first` precedes pass `second`.
  void AddPassPrecedence(const CEntityKey& first, const CEntityKey& second);

  // When the plan trims to boundaries, the constraint boundaries' evaluator that the trims cut against.
  void LoadTrimBoundaries();
  // The trims, core-roughing reversal, primary output and shaft marking of the produced passes.
  void TrimPassesToBoundaries(const EntityList& passes, CProgressScope& progress);
  void FinishPasses(const EntityList& passes, EvaToolBoxFrags* trimBoundaries, CProgressScope& progress);
  // The plan whose passes the chain of pass inputs starts from.
  CEntityKey FindPassesSourcePlan(const CEntityKey& plan);
  bool ToolDiffersFromSource(const CEntityKey& plan);
  bool HolderDiffersFromSource(const CEntityKey& plan);
  // The same against the plan itself, not the start of its chain of pass inputs.
  bool ToolDiffersFromPlan(const CEntityKey& plan);
  bool HolderDiffersFromPlan(const CEntityKey& plan);

  // Lays out the shaft grid's held cells, once, before the first pass is marked: the cells within reach of the
  // model once its box set is built, else all of them.
  void HoldShaftGridCells();
  void ComputeShaftProfile(CProgressScope& progress);
  // The measured profile into the output collection's tool data.
  void WriteShaftProfile();

  std::optional<CStepCriteria> stepCriteria;
  ShaftGrid shaftGrid;
  ShaftGridMarker shaftGridMarker{&shaftGrid, &shaftGrid};
  std::optional<ShaftProfileDropper> shaftDropper;
  CEntityHolderW<CFragAdjacency> fragAdjacency;
  CEntityKey fragAdjacencyKey;
  EntityList outputPasses;

private:
  void SetUpShaftGrid(bool linking);
  void SetUpSurfaceTrimming();
};

// The surface cutter and the defragment cutter of the surface trimming, from the plan's values, and the tool
// shape both are grown from.
struct TrimCutters {
  CCutterShape surface;
  CCutterShape defragment;
  CCutterShape tool;
  double toolHolderThickness = 0.0;
};
TrimCutters BuildTrimCutters(EvaMachiningBasePlan& plan);

// Ends the plan: `call` is not available in this version and comes with `from`.
[[noreturn]] void AbortUnavailable(const char16_t* call, const char16_t* from);
// Ends the plan naming a parameter the plan (or the plan it asked) could not answer.
[[noreturn]] void AbortUnansweredParameter(ParameterId id);
// Ends the plan with the message of a string-table id.
[[noreturn]] void AbortPlan(MessageId messageId);
