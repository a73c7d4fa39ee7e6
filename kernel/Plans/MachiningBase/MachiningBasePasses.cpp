/*
 * Prepares the working state of a machining plan, then trims, orients, stores and records its
 * passes. Construction sets up the shaft grid, the step criteria and the surface trimming that
 * later calls rely on. With boundary trimming on, LoadTrimBoundaries has to run before
 * TrimPassesToBoundaries, since FinishPasses aborts without an evaluator. FinishPasses carries one
 * working list through the enabled trims to the primary output and, with a shaft profile, into the
 * shaft grid. AddPass and AddPassPrecedence share the fragAdjacency table, and the source
 * comparisons follow pass inputs back to a plan whose tool or holder is compared with this one's.
 */
#include <algorithm>
#include <set>

#include "Database/EntityDatabase.h"
#include "Database/EntityTypeTable.h"
#include "Database/TessBoundaryCollection.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/FragAdjacency.h"
#include "Machining/Toolpaths/FragCreation.h"
#include "Machining/Passes/PassTrim.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Plans/MachiningBase/MachiningBaseEvaluators.h"
#include "Plans/MachiningBase/MachiningPlanTypes.h"
#include "Runtime/Exceptions.h"
#include "Runtime/NumericHelpers.h"
#include "Runtime/ProgressScope.h"
#include "Tessellation/Entities/TessBoundary.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Runtime/Ids.h"

namespace types = machining_plan_types;

namespace {
// Profile codes of the horizontal-area passes, which core roughing keeps in their own direction.
constexpr std::int32_t kHorizontalProfileCodes[] = {30, 31};

// The pass index of a pass toolpath, or of the toolpath a pass frag runs along.
std::int32_t PassIndexOf(CEntityDatabase* database, const CEntityKey& key) {
  const CEntityHolderR<CEntityBase> entity(database, key, true);
  if (const auto* toolpath = dynamic_cast<const CTessToolpath*>(entity.get())) return toolpath->toolpathValue;
  if (const auto* frag = dynamic_cast<const CToolpathFrag*>(entity.get())) {
    // The index of a frag is taken from the toolpath its sourceKey names, so frags cut from one
    // toolpath share that toolpath's index.
    const CEntityHolderR<CTessToolpath> source(database, frag->sourceKey, true);
    return source->toolpathValue;
  }
  ThrowAtSourceLocation("Plans\\MachiningBasePasses", __LINE__, MessageId::RecordNotOfTheExpectedType);
}

std::int32_t ProfileCodeOf(CEntityDatabase* database, const CEntityKey& fragKey) {
  const CEntityHolderR<CToolpathFrag> frag(database, fragKey, true);
  const CEntityHolderR<CTessToolpath> toolpath(database, frag->sourceKey, true);
  // A negative subpathIndex turns into a huge unsigned value, so the single bound test below
  // catches it too. An index outside the polylines yields 0, which is not one of the horizontal
  // codes.
  const auto index = static_cast<std::size_t>(frag->subpathIndex);
  return index < toolpath->polylines.size() ? toolpath->polylines[index].tag : 0;
}

}  // namespace

EvaMachiningBasePlan::EvaMachiningBasePlan(CEntityDatabase* database, const CEntityKey& key,
                                           const CPlanRecord* record)
    : EvaMachLocBasePlan(database, key, record) {
  // The dropper's values matter only with a shaft profile; the grid set-up reads them strictly.
  const auto value = [this](ParameterId id) {
    // A parameter the plan cannot supply counts as 0.0, so the lack of shaft parameters does not
    // stop construction.
    double v = 0.0;
    return GetParameter(id, v) ? v : 0.0;
  };
  const double thicknessXY = value(ParameterId::ToolThicknessXY),
               maxRadius = value(ParameterId::ShaftProfileMaxShaftRadius),
               sliceHeight = value(ParameterId::ShaftProfileSliceHeight),
               minRadius = value(ParameterId::ShaftProfileMinShaftRadius);
  shaftDropper.emplace(minRadius, sliceHeight, maxRadius, thicknessXY);

  const std::int32_t type = Plan().GetStoredType();
  const int role = GetEntityTypeRole(type);
  // Linking plans, pass-editing plans and ShaftProfile get no adjacency table here, which is why
  // AddPass and AddPassPrecedence test for one before writing to it. For the other types the key
  // of the new entity is stored on the output passes collection, which ties the table to the
  // passes it orders.
  if (role != EntityRole::LinkingPlan && role != EntityRole::PassEditingPlan && type != types::ShaftProfile) {
    CEntityHolderW<CMachiningPassesCollection> passes(database, Plan().GetOutputKey(ParameterId::MachiningPasses),
                                                      true);
    fragAdjacency.CreateEntity(database, fragAdjacencyKey, CFragAdjacency::kTypeNumber);
    passes->associatedKey1 = fragAdjacencyKey;
  }

  bool shaftProfile = false;
  GetParameter(ParameterId::ShaftProfileEnable, shaftProfile);
  if (shaftProfile) SetUpShaftGrid(role == EntityRole::LinkingPlan);

  stepCriteria.emplace(ReadStepCriteria());

  bool trimToSurfaces = false;
  GetParameter(ParameterId::EnableTrimToSurfaces, trimToSurfaces);
  if (trimToSurfaces) SetUpSurfaceTrimming();
}

EvaMachiningBasePlan::~EvaMachiningBasePlan() = default;

// The order of the steps matters. BuildProtectedSurfacesModel widens its grid by the reach of the
// trimming cutters only once the trimmer is set up, and it also decides perLevel, so the slice
// set-up has to wait for it. Without protected surfaces there may be no model, so the pointer is
// tested before its areas are counted.
void EvaMachiningBasePlan::SetUpSurfaceTrimming() {
  CProgressScope silent = CProgressScope::ConstructSilent();
  const TrimCutters trim = BuildTrimCutters(*this);
  surfaceTrimmer.Setup(*this, trim.surface, trim.defragment);
  BuildProtectedSurfacesModel(silent);
  if (surfaceTrimmer.perLevel) surfaceTrimmer.SetUpSlice(trim.tool, trim.toolHolderThickness);
  if (protectedModel && protectedModel->AreaCount() > 0) surfaceTrimmer.UseProtectedModel(protectedModel.get());
}

// Enters the pass with both ends open, -1 marking an open end: the first pass adds (0, -1) and
// (-1, 0). The count is taken before the pass is added because it serves as the new pass's
// zero-based position.
void EvaMachiningBasePlan::AddPass(const CEntityKey& pass) {
  const std::int32_t n = outputPasses.GetCount();
  outputPasses.Add(pass);
  if (!fragAdjacency.get()) return;
  fragAdjacency->AddPair(n, -1);
  fragAdjacency->AddPair(-1, n);
}

// Stores the precedence as the pair (second, first). With indices 2 and 5, an open (5, -1) becomes
// (5, 2); a later call with 3 and 5 finds no open pair left and adds (5, 3) beside it. Pairs of
// the form (-1, n) stay as they are. The indices are stored toolpathValue numbers, so an open pair
// is found only where that number equals the position AddPass used.
void EvaMachiningBasePlan::AddPassPrecedence(const CEntityKey& first, const CEntityKey& second) {
  const std::int32_t a = PassIndexOf(GetDatabase(), first);
  const std::int32_t b = PassIndexOf(GetDatabase(), second);
  if (!fragAdjacency.get()) return;
  auto& pairs = fragAdjacency->pairs;
  const auto open = std::find(pairs.begin(), pairs.end(), CFragAdjacency::PassPair(b, -1));
  if (open != pairs.end())
    open->second = a;
  else
    fragAdjacency->AddPair(b, a);
}

// With boundary trimming off, trimBoundaries is left as it was and no constraint plan is opened.
// Otherwise the Boundaries output of that plan is evaluated unrotated, (0, 0, 0, 1) being the
// identity quaternion.
void EvaMachiningBasePlan::LoadTrimBoundaries() {
  if (!ReadBool(ParameterId::EnableTrimToBoundaries)) return;
  CEntityDatabase* database = GetDatabase();
  CEntityKey collection;
  {
    const CEntityHolderR<CPlanBase> plan(database, ReadPlanKey(ParameterId::ConstraintBoundaries), true);
    collection = plan->GetOutputKey(ParameterId::Boundaries);
  }
  trimBoundaries.Assign(CreateTessEvaluator(database, collection, CQuaternion(0, 0, 0, 1), Depth()));
  trimBoundaries->BuildBoxes(database, true, -1.0f, 1.0f);
}

void EvaMachiningBasePlan::TrimPassesToBoundaries(const EntityList& passes, CProgressScope& progress) {
  FinishPasses(passes, ReadBool(ParameterId::EnableTrimToBoundaries) ? trimBoundaries.get() : nullptr, progress);
}

// Each trim works on what the one before it left: boundaries first, then the Z range, then the
// surfaces. The caller's list is not changed; only the finished working list is stored and marked
// in the shaft grid.
void EvaMachiningBasePlan::FinishPasses(const EntityList& passes, EvaToolBoxFrags* trim, CProgressScope& progress) {
  CEntityDatabase* database = GetDatabase();
  EntityList working(passes.IsSorted());
  // The argument is evaluated before the list is cleared, so a trim can read working and have its
  // result put back into it. Clear and Merge refill the same list instead of replacing it.
  const auto take = [&working](const EntityList& result) {
    working.Clear();
    working.Merge(result);
  };
  if (!ReadBool(ParameterId::EnableTrimToBoundaries)) {
    working = passes;
  } else {
    // Trimming to boundaries that are not there would silently leave no passes at all.
    if (!trim) AbortPlan(MessageId::NoBoundariesWereProvidedFor);
    PassTrimOptions options;
    options.arcChordTolerance = ReadReal(ParameterId::ArcLinearisationTolerance);
    // Boundaries and passes can have different orientations, so each gets its own three angles.
    CRotationAngles boundaryAngles, passAngles;
    boundaryAngles.c = ReadAngle(ParameterId::TrimBoundaryCRotation);
    boundaryAngles.b = ReadAngle(ParameterId::TrimBoundaryBRotation);
    boundaryAngles.a = ReadAngle(ParameterId::TrimBoundaryARotation);
    passAngles.c = ReadAngle(ParameterId::TrimPassCRotation);
    passAngles.b = ReadAngle(ParameterId::TrimPassBRotation);
    passAngles.a = ReadAngle(ParameterId::TrimPassARotation);
    const bool keepExterior = ReadBool(ParameterId::KeepExteriorOfPasses);
    const double joinGaps = ReadReal(ParameterId::JoinGaps);
    const double thickness = ReadReal(ParameterId::TrimBoundaryThickness);
    take(TrimFragsToBoundaries(database, passes, thickness, joinGaps, keepExterior, trim, passAngles, boundaryAngles,
                               options));
  }
  if (ReadBool(ParameterId::EnableTrimToZRange)) {
    const double hi = ReadReal(ParameterId::PosZHi), lo = ReadReal(ParameterId::PosZLo);
    take(TrimFragsToZRange(database, working, lo, hi));
  }
  // With the simultaneous option on, no surface trim is done at this point. The trimmer was
  // prepared by the constructor under the same enabling parameter.
  if (ReadBool(ParameterId::EnableTrimToSurfaces) && !ReadBool(ParameterId::TrimToSurfaceSimultanious)) {
    CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::DropCutterPointsStage, 0.9f);
    take(surfaceTrimmer.TrimPassList(working, stage));
  }

  // A single pass with code 30 or 31 keeps the direction of the whole list: codes 0, 30, 0 are
  // left as they are, while 0, 0 has both passes reversed. The test follows the trims, so a
  // horizontal pass that was trimmed away entirely no longer counts.
  if (Plan().GetStoredType() == types::CoreRoughingPasses) {
    bool keep = false;
    for (const CEntityKey& pass : working.Elements()) {
      const std::int32_t code = ProfileCodeOf(database, pass);
      if (std::find(std::begin(kHorizontalProfileCodes), std::end(kHorizontalProfileCodes), code) !=
          std::end(kHorizontalProfileCodes)) {
        keep = true;
        break;
      }
    }
    if (!keep) {
      // The copies go into a second list because working is still being iterated.
      EntityList reversed(working.IsSorted());
      for (const CEntityKey& pass : working.Elements()) reversed.Add(CreateReversedFragCopy(database, pass));
      working.Clear();
      working.Merge(reversed);
    }
  }

  AddListToPrimaryOutput(working);

  bool shaftProfile = false;
  GetParameter(ParameterId::ShaftProfileEnable, shaftProfile);
  if (shaftProfile) {
    // Marking comes after trimming and reversal, so the grid records the passes that were output
    // and not the ones passed in. The cells are held before the first pass is marked.
    HoldShaftGridCells();
    for (const CEntityKey& pass : working.Elements()) {
      EvaluatorHolder<EvaToolpathFrag> frag;
      frag.Assign(CreateTessEvaluator(database, pass, CQuaternion(0, 0, 0, 1), Depth()));
      ToolpathMoveIterator moves;
      moves.Open(*frag, false);
      MarkPassInShaftGrid(moves, shaftGridMarker, CQuaternion(0, 0, 0, 1), 0.0);
    }
  }
  progress.SetProgress(1.0f);
}

// Walks the MachiningPassesIn inputs back to a plan that has none; a plan without that input is
// its own source. The inner loop looks through Meta Plans to find the input of the plan behind
// them, but the key returned is the one the outer walk stands on. If plan A takes its passes from
// Meta Plan M, whose source B has no pass input, the result is M and not B.
CEntityKey EvaMachiningBasePlan::FindPassesSourcePlan(const CEntityKey& plan) {
  CEntityDatabase* database = GetDatabase();
  CEntityKey current = plan;
  // A chain of pass inputs or Meta Plan sources that returns to a plan has no source: bad input.
  std::set<CEntityKey> visited;
  const auto visit = [&](const CEntityKey& key) {
    if (!visited.insert(key).second)
      ThrowAtSourceLocation("Plans\\MachiningBasePasses", __LINE__, MessageId::BadInputData);
  };
  for (;;) {
    visit(current);
    CEntityKey opened = current;
    CEntityKey passesIn;
    for (;;) {
      const CEntityHolderR<CPlanBase> entity(database, opened, true);
      const CEntityKey source = entity->GetStoredType() == types::MetaPlan && entity->HasInput(ParameterId::SourcePlan)
                                    ? entity->GetInputKey(ParameterId::SourcePlan)
                                    : CEntityKey();
      // A Meta Plan without a source plan ends up here as well, and its own pass input is then
      // read like that of an ordinary plan.
      if (source.IsNull()) {
        passesIn = entity->HasInput(ParameterId::MachiningPassesIn)
                       ? entity->GetInputKey(ParameterId::MachiningPassesIn)
                       : CEntityKey();
        break;
      }
      opened = source;
      if (opened != current) visit(opened);
    }
    if (passesIn.IsNull()) return current;
    current = passesIn;
  }
}

namespace {

// The tool values a plan and the plan its passes come from are compared by, angles in radians.
struct ToolValue {
  ParameterId id;
  // Set for values that the source hands over in degrees and that must be converted before the
  // comparison.
  bool angle;
};
// A value added here takes part in the tool comparison without further code. Of the holder only
// the thickness is listed; its shape is compared by HolderDiffersFromPlan.
constexpr ToolValue kComparedToolValues[] = {
    {ParameterId::ToolCornerRadius, false}, {ParameterId::ToolCutterDiameterAdjusted, false}, {ParameterId::ToolTaperAngle, true},
    {ParameterId::ToolShaftRadius, false},  {ParameterId::ToolFluteLength, false},            {ParameterId::ToolShankDiameter, false},
    {ParameterId::ToolBodyLength, false},   {ParameterId::ToolARotation, true},               {ParameterId::ToolBRotation, true},
    {ParameterId::ToolCRotation, true},     {ParameterId::ToolThicknessXY, false},            {ParameterId::ToolThicknessZ, false},
    {ParameterId::ToolHolderThickness, false}};

}  // namespace

// The chain is walked again on each call, so a caller that also needs the holder comparison can
// find the source once and use the two FromPlan methods.
bool EvaMachiningBasePlan::ToolDiffersFromSource(const CEntityKey& plan) {
  return ToolDiffersFromPlan(FindPassesSourcePlan(plan));
}

bool EvaMachiningBasePlan::HolderDiffersFromSource(const CEntityKey& plan) {
  return HolderDiffersFromPlan(FindPassesSourcePlan(plan));
}

// The comparison is exact, with no tolerance: a thickness of 0.1 against 0.1001 already means
// another tool. The first difference ends the search.
bool EvaMachiningBasePlan::ToolDiffersFromPlan(const CEntityKey& sourceKey) {
  EvaPlan source(GetDatabase(), sourceKey, Depth() + 1);
  for (const ToolValue& value : kComparedToolValues) {
    const double own = value.angle ? ReadAngle(value.id) : ReadReal(value.id);
    double theirs = 0.0;
    // A source that cannot give the value has another tool.
    if (!source.GetParameter(value.id, theirs)) return true;
    // ReadAngle gave this plan's value in radians, so a source angle of 90 has to become about
    // 1.5708 first; otherwise equal nonzero angles would be reported as different.
    if (value.angle) theirs = DegreesToRadians(theirs);
    if (own != theirs) return true;
  }
  return false;
}

// A source that cannot give a holder definition counts as having another holder, even if this
// plan's own list is empty.
bool EvaMachiningBasePlan::HolderDiffersFromPlan(const CEntityKey& sourceKey) {
  EvaPlan source(GetDatabase(), sourceKey, Depth() + 1);
  RealList theirs;
  if (!source.GetListParameter(ParameterId::ToolHolderDefinition, theirs)) return true;
  return ReadRealList(ParameterId::ToolHolderDefinition).Elements() != theirs.Elements();
}
