/*
 * Builds the toolpath for one of several sister tools from a finished linked toolpath. The frags
 * of the input are described to the section splitter, the section for this tool's index is chosen,
 * and its frags are joined with a new approach, lead-in, lead-out and retract where it is cut out
 * of the whole. The input plan's key and the strategy kind are stored first, since the later steps
 * read them. The link heights come from the input plan, and the joined list is finally trimmed to
 * the boundaries.
 */
#include "Plans/Passes/SisterToolingEvaluator.h"

#include <algorithm>
#include <cmath>

#include "Database/TessBoundaryCollection.h"
#include "Database/TessCollection.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Ordering/FragStageHost.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanProgress.h"
#include "Plans/Passes/SisterToolingPlan.h"
#include "Runtime/NumericHelpers.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/Ids.h"

namespace {

constexpr std::int32_t kProfileCode = 25;
constexpr double kMinMoveLength = 0.0003;

// Works on whichever evaluator it is given, this plan's or the input plan's, and aborts when the
// parameter is not answered, so callers never see the default value.
template <class T>
T ReadOf(EvaPlan& plan, ParameterId parameter) {
  T value{};
  if (!plan.GetParameter(parameter, value)) AbortUnansweredParameter(parameter);
  return value;
}

EvaluatorHolder<EvaToolpathFrag> OpenFrag(CEntityDatabase* database, const CEntityKey& key, int depth) {
  EvaluatorHolder<EvaToolpathFrag> frag;
  frag.Assign(CreateTessEvaluator(database, key, CQuaternion(0, 0, 0, 1), depth));
  return frag;
}

CVector3d FragStart(CEntityDatabase* database, const CEntityKey& key) {
  const CEntityHolderR<CToolpathFrag> frag(database, key, true);
  return frag->GetStartPoint();
}

CVector3d FragEnd(CEntityDatabase* database, const CEntityKey& key) {
  const CEntityHolderR<CToolpathFrag> frag(database, key, true);
  return frag->GetEndPoint();
}

// Only the end of the move is passed on, because the builder continues from its last point. A
// point must therefore have been added before the first call.
void AppendMove(ToolpathBuilder& builder, const FragMove& move) {
  if (move.planarArc)
    builder.AddArcXY(move.end, {move.centre.x, move.centre.y}, move.radius, move.clockwise, 0, true, 0);
  else if (move.verticalArc)
    builder.AddArc3D(move.end, move.centre, move.radius, move.verticalDirection, 0);
  else
    builder.AddLineTo(move.end, true);
}

// A vertical arc with the direction flag unset. The lead-in looks for one to start at and the
// lead-out for one to stop at.
bool IsUpwardCurlEnd(const FragMove& move) { return move.verticalArc && !move.verticalDirection; }

// Where a curl along a tilted tool axis meets the vertical through its point at clearance height.
struct TiltCurl {
  CVector3d axis;    // the tool axis T
  CVector3d centre;  // of the curl arc
  CVector3d end;     // E1, on the circle of radius R about the centre
  double rise = 0.0; // how far along the axis E1 lies below the safe height (d)
};

// For a radius of 10 and an axis tilted 30 degrees towards x, (0.5, 0, 0.866), the centre lies 10
// along x from the point and the end lies at (1.34, 0, 5) from it. That end is (-8.66, 0, 5) from
// the centre, so it is on the circle, and the direction from there is the tool axis.
TiltCurl CurlAt(const CVector3d& point, const CRotationAngles& angles, double radius, double safeZ) {
  const CQuaternion rotation(angles);
  TiltCurl curl;
  curl.axis = rotation.InverseRotate(CVector3d(0, 0, 1));
  const CVector3d& t = curl.axis;
  const double horizontal = std::hypot(t.x, t.y);
  // An upright axis has no horizontal part. Dividing by 1 then gives a zero vector instead of a
  // division by zero, and the centre falls on the point itself.
  const CVector3d h(t.x / (horizontal == 0.0 ? 1.0 : horizontal), t.y / (horizontal == 0.0 ? 1.0 : horizontal), 0.0);
  curl.centre = point + h * radius;
  // Rounding can make t.z slightly greater than 1, and the clamp keeps the square root from
  // becoming NaN.
  curl.end = point + h * ((1.0 - t.z) * radius) + CVector3d(0, 0, radius * std::sqrt(std::max(0.0, 1.0 - t.z * t.z)));
  // The height is measured in the rotated frame, where the tool axis is z. A value of zero or less
  // means the curl already ends at or above the safe height, and the callers then leave the curl
  // out.
  curl.rise = safeZ - rotation.Rotate(curl.end).z;
  return curl;
}

}  // namespace

EvaToolpathSisterToolingPlan::EvaToolpathSisterToolingPlan(CEntityDatabase* database, const CEntityKey& key,
                                                           const CPlanRecord* record)
    : EvaMachiningBasePlan(database, key, record) {}

bool EvaToolpathSisterToolingPlan::Execute(CPlanProgress* progress) {
  CProgressScope silent = CProgressScope::ConstructSilent();
  CProgressScope& run = progress ? static_cast<CProgressScope&>(*progress) : silent;
  {
    CProgressScope stage = CProgressScope::ConstructStage(run, MessageId::MainStage, 0.8f);
    MakeSisterToolpath(stage);
  }
  if (ReadBool(ParameterId::ShaftProfileEnable)) {
    CProgressScope stage = CProgressScope::ConstructStage(run, MessageId::ShaftProfileStage, 1.0f);
    ComputeShaftProfile(stage);
  }
  return true;
}

bool EvaToolpathSisterToolingPlan::MakeSisterToolpath(CProgressScope& progress) {
  CEntityDatabase* database = GetDatabase();
  LoadTrimBoundaries();
  // Has to be set before InputPlan is first called, since that evaluator is created from this key
  // and then kept.
  toolpathPlan_ = ReadPlanKey(ParameterId::ToolpathIn);
  CEntityKey toolpath;
  {
    const CEntityHolderR<CPlanBase> plan(database, toolpathPlan_, true);
    toolpath = plan->GetOutputKeyAt(0);
  }
  EntityList frags(false);
  {
    const CEntityHolderR<CTessBoundaryCollection> collection(database, toolpath, true);
    // The keys are copied so that the collection need not stay open while the frags are read and
    // new ones are stored.
    for (const CEntityKey& frag : collection->members.Elements()) frags.Add(frag);
  }
  const CEntityKey passes = ReadPlanKey(ParameterId::MachiningPasses);
  {
    const CEntityHolderR<CPlanBase> plan(database, passes, true);
    // Must be known before the split, which allows breaks at lifts for only two of the strategy
    // kinds.
    strategyKind_ = StrategyKindOfPlanType(plan->GetStoredType());
  }
  const std::vector<SisterSection> sections = SplitIntoSections(frags, progress);
  const std::int32_t index = ReadInt(ParameterId::IndexSisterTool);
  // The index counts from 1, and the lower bound is tested first so that the unsigned cast cannot
  // wrap. With three sections, index 4 builds nothing and the method still returns true.
  if (index >= 1 && static_cast<std::size_t>(index - 1) < sections.size())
    BuildSection(sections[static_cast<std::size_t>(index - 1)], frags);
  return true;
}

std::vector<SisterSection> EvaToolpathSisterToolingPlan::SplitIntoSections(const EntityList& frags,
                                                                          CProgressScope& progress) {
  CEntityDatabase* database = GetDatabase();
  std::vector<SisterFrag> described;
  described.reserve(static_cast<std::size_t>(frags.GetCount()));
  // One description is made for each frag in list order, so the indices in the returned sections
  // can be used directly on the frag list.
  for (const CEntityKey& key : frags.Elements()) {
    const EvaluatorHolder<EvaToolpathFrag> frag = OpenFrag(database, key, Depth());
    // Whether a frag is a rapid or a ramp is decided by the type of the entity it came from, not
    // by its shape.
    const std::int32_t source = database->GetEntityTypeNumber(frag->Frag().sourceKey);
    SisterFrag info;
    info.length = frag->GetLength();
    info.rapid = source == ToolpathType::Rapid;
    info.rampUp = source == ToolpathType::RampUp;
    info.rampDown = source == ToolpathType::RampDown;
    info.closed = frag->Frag().closed;
    described.push_back(info);
  }
  SisterSplitOptions options;
  options.toolCount = ReadInt(ParameterId::NumberSisterTools);
  options.searchLeadOutDistance = ReadReal(ParameterId::SearchLeadOutDistance);
  options.liftBreaks = strategyKind_ == PassesKind::AreaClearance || strategyKind_ == PassesKind::CoreRoughing;
  // Capturing the scope by reference is enough, because the options live no longer than this call.
  options.progress = [&progress](float fraction) { progress.SetProgress(fraction); };
  return SplitIntoSisterSections(described, options);
}

// For section (4, 5, 12, 13) of 20 frags the list is an approach, a lead-in made from frags 4 and
// 5, frags 6 to 11 unchanged, a lead-out made from frags 12 and 13, and a retract. A section that
// starts at frag 0 keeps that frag and gets no approach; one that breaks at the last frag keeps it
// and gets no retract.
void EvaToolpathSisterToolingPlan::BuildSection(const SisterSection& section, const EntityList& frags) {
  CEntityDatabase* database = GetDatabase();
  const std::int32_t n = frags.GetCount();
  const auto frag = [&](std::int32_t i) { return frags[i]; };

  EvaPlan& input = InputPlan();
  const double safeZ = ReadOf<double>(input, ParameterId::LinkSafeZ);
  const double zClearance = ReadOf<double>(input, ParameterId::LinkZClearance);
  const CEntityKey surfacesPlan = ReadOf<CEntityKey>(input, ParameterId::Surfaces);
  CEntityKey tessellations;
  {
    const CEntityHolderR<CPlanBase> plan(database, surfacesPlan, true);
    tessellations = plan->GetOutputKey(ParameterId::Tessellations);
  }
  float top = 0.0f;
  {
    const CEntityHolderR<CTessCollection> surfaces(database, tessellations, true);
    top = surfaces->Box().zmax;
  }
  // The higher of the fixed clearance and the top of the surfaces plus its allowance. With a
  // clearance of 20, a top at 15 and an allowance of 10, the result is 25.
  const double clearance =
      std::max(zClearance, static_cast<double>(top) + ReadOf<double>(input, ParameterId::LinkClearSurfaceBy));
  const double heightOffset = ReadReal(ParameterId::LinkRampHeightOffset);

  const std::int32_t a = section.leadInFirst, b = section.leadInLast;
  const std::int32_t first = section.breakFirst, last = section.breakLast;
  EntityList leadIn(false);
  if (a > 0)
    leadIn = MakeLeadIn(frags, a, b, heightOffset);
  else
    leadIn.Add(frag(a));
  EntityList list(false);
  if (a > 0) {
    // The lead-in is made before the approach because the approach ends where it starts, which may
    // be raised by the height offset. If no lead-in was stored, the first ramp-down frag gives the
    // point.
    const CVector3d start = FragStart(database, leadIn.IsEmpty() ? frag(a) : leadIn[0]);
    list.Merge(MakeApproach(start, safeZ, clearance));
  }
  list.Merge(leadIn);
  // The ramp frags at both ends are left out here, since the lead-in and lead-out replace them.
  for (std::int32_t i = b + 1; i < first; ++i) list.Add(frag(i));
  EntityList leadOut(false);
  if (first < n - 1)
    leadOut = MakeLeadOut(frags, first, last, heightOffset);
  else
    leadOut.Add(frag(first));
  list.Merge(leadOut);
  if (first < n - 1) {
    // The lead-out is empty when the break is not a ramp-up and there is no height offset. The
    // break frag itself is not in the list, so the retract then leaves from its start, where the
    // previous frag ended.
    const CVector3d from =
        leadOut.IsEmpty() ? FragStart(database, frag(first)) : FragEnd(database, leadOut[leadOut.GetCount() - 1]);
    list.Merge(MakeRetract(from, safeZ, clearance));
  }
  CProgressScope silent = CProgressScope::ConstructSilent();
  TrimPassesToBoundaries(list, silent);
}

// Created on first use and kept, so that repeated parameter reads share one evaluator.
EvaPlan& EvaToolpathSisterToolingPlan::InputPlan() {
  if (!inputPlan_) inputPlan_ = std::make_unique<EvaPlan>(GetDatabase(), toolpathPlan_, Depth() + 1);
  return *inputPlan_;
}

void EvaToolpathSisterToolingPlan::SetUpBuilder(ToolpathBuilder& builder) const {
  builder.Setup(ToolpathBuilderParameters(), 0, kMinMoveLength);
}

// A builder that received nothing gives an empty list and stores no toolpath. The callers depend
// on this: they may add no moves at all, and BuildSection tests the lists for being empty.
EntityList EvaToolpathSisterToolingPlan::StoreBuilder(ToolpathBuilder& builder, std::int32_t toolpathType) {
  EntityList keys(false);
  if (builder.FirstSet().empty()) return keys;
  CEntityKey toolpath;
  CProgressScope silent = CProgressScope::ConstructSilent();
  builder.StoreToolpath(toolpath, GetDatabase(), keys, toolpathType, &silent, -1);
  return keys;
}

// The path runs down the tilted axis from the safe height, curls into the vertical at the
// clearance height and then drops straight to the target. Each part is left out when it is not
// needed, so the result can be empty.
EntityList EvaToolpathSisterToolingPlan::MakeApproach(const CVector3d& to, double safeZ, double clearance) {
  ToolpathBuilder builder;
  SetUpBuilder(builder);
  const bool descends = clearance > to.z;
  // A target at or above the clearance height needs no vertical move, and a curl then ends on the
  // target itself.
  const CVector3d above = descends ? CVector3d(to.x, to.y, clearance) : to;
  const CRotationAngles angles(ReadAngle(ParameterId::ToolARotation), ReadAngle(ParameterId::ToolBRotation),
                               ReadAngle(ParameterId::ToolCRotation));
  bool started = false;
  // The third angle is not tested: a rotation about z alone leaves the tool axis upright, and an
  // upright axis needs no curl.
  if (angles.a != 0.0 || angles.b != 0.0) {
    const double radius = ReadOf<double>(InputPlan(), ParameterId::LinkCurlOverradius);
    const TiltCurl curl = CurlAt(above, angles, radius, safeZ);
    if (curl.rise > 0.0) {
      // Moving along the axis by the rise brings the start exactly to the safe height: if the curl
      // ends at a height of 30 and the safe height is 50, the start is 20 further along the axis.
      builder.AddPoint(curl.end + curl.axis * curl.rise, true, kProfileCode, false);
      builder.AddLineTo(curl.end, true);
      builder.AddArc3D(above, curl.centre, radius, true, 0);
      started = true;
    }
  }
  if (descends) {
    // After a curl the builder already stands at this point, so a new profile is begun only
    // without one.
    if (!started) builder.AddPoint(above, true, kProfileCode, false);
    builder.AddLineTo(to, true);
    started = true;
  }
  if (started) builder.EndProfile();
  return StoreBuilder(builder, ToolpathType::Rapid);
}

// The approach in reverse: straight up to the clearance height, then the curl, then along the
// tilted axis to the safe height.
EntityList EvaToolpathSisterToolingPlan::MakeRetract(const CVector3d& from, double safeZ, double clearance) {
  ToolpathBuilder builder;
  SetUpBuilder(builder);
  const bool rises = from.z < clearance;
  const CVector3d above = rises ? CVector3d(from.x, from.y, clearance) : from;
  bool started = false;
  if (rises) {
    builder.AddPoint(from, true, kProfileCode, false);
    builder.AddLineTo(above, true);
    started = true;
  }
  EvaPlan& input = InputPlan();
  // These values are read directly from the input plan in degrees, so they are converted before
  // the rotation is made.
  const CRotationAngles angles(DegreesToRadians(ReadOf<double>(input, ParameterId::ToolARotation)),
                               DegreesToRadians(ReadOf<double>(input, ParameterId::ToolBRotation)),
                               DegreesToRadians(ReadOf<double>(input, ParameterId::ToolCRotation)));
  if (angles.a != 0.0 || angles.b != 0.0) {
    const double radius = ReadOf<double>(input, ParameterId::LinkCurlOverradius);
    const TiltCurl curl = CurlAt(above, angles, radius, safeZ);
    if (curl.rise > 0.0) {
      // Without a vertical move the curl's lower point equals the starting point, so the arc
      // follows on from here without a gap.
      if (!started) builder.AddPoint(from, true, kProfileCode, false);
      builder.AddArc3D(curl.end, curl.centre, radius, true, 0);
      builder.AddLineTo(curl.end + curl.axis * curl.rise, true);
      started = true;
    }
  }
  if (started) builder.EndProfile();
  return StoreBuilder(builder, ToolpathType::Rapid);
}

// Copies the run from its first suitable move onwards and skips everything before it. That move is
// either an upward curl end or, in the second mode, the one after a downward vertical arc. When it
// returns false nothing has been added, so the same builder can be used for another try.
bool EvaToolpathSisterToolingPlan::WriteRampRun(ToolpathBuilder& builder, const EntityList& frags,
                                                std::int32_t first, std::int32_t last, double heightOffset,
                                                bool afterDownwardArc) {
  bool started = false;
  // Kept outside the loop over the frags, so an arc that ends one frag still counts for the first
  // move of the next.
  bool previousDownward = false;
  for (std::int32_t i = first; i <= last; ++i) {
    const EvaluatorHolder<EvaToolpathFrag> frag = OpenFrag(GetDatabase(), frags[i], Depth());
    ToolpathMoveIterator moves;
    moves.Open(*frag, false);
    do {
      const FragMove& move = moves.move;
      // In this loop, continue goes on to the Next call in the condition, so skipped moves still
      // advance the iterator.
      if (!move.valid) continue;
      if (!started) {
        // The test uses the flag of the previous move, so it has to come before the update. For a
        // line, a downward arc and a line, copying starts at the second line.
        const bool startsHere = afterDownwardArc ? previousDownward : IsUpwardCurlEnd(move);
        previousDownward = move.verticalArc && move.verticalDirection;
        if (!startsHere) continue;
        // With a height offset the profile begins above the start and drops onto it; with none it
        // begins at the start and a line would have no length.
        builder.AddPoint(move.start + CVector3d(0, 0, heightOffset), true, kProfileCode, false);
        if (heightOffset > 0.0) builder.AddLineTo(move.start, true);
        started = true;
      }
      AppendMove(builder, move);
    } while (moves.Next());
  }
  if (started) builder.EndProfile();
  return started;
}

EntityList EvaToolpathSisterToolingPlan::MakeLeadIn(const EntityList& frags, std::int32_t first, std::int32_t last,
                                                    double heightOffset) {
  ToolpathBuilder builder;
  SetUpBuilder(builder);
  // The second search runs only if the first found no start. If both fail, the whole run is
  // copied, preceded by a separate drop from the height offset when there is one.
  if (!WriteRampRun(builder, frags, first, last, heightOffset, false) &&
      !WriteRampRun(builder, frags, first, last, heightOffset, true)) {
    if (heightOffset > 0.0) {
      const CVector3d start = FragStart(GetDatabase(), frags[first]);
      builder.AddPoint(start + CVector3d(0, 0, heightOffset), true, kProfileCode, false);
      builder.AddLineTo(start, true);
      builder.EndProfile();
    }
    for (std::int32_t i = first; i <= last; ++i) builder.AddFrag(*OpenFrag(GetDatabase(), frags[i], Depth()), true, false, 0.0f);
  }
  return StoreBuilder(builder, ToolpathType::RampDown);
}

// A ramp-up run is copied up to and including its first upward curl end and then raised by the
// height offset. For any other break the lead-out is only a vertical rise from the start of the
// break frag, or nothing without an offset.
EntityList EvaToolpathSisterToolingPlan::MakeLeadOut(const EntityList& frags, std::int32_t first, std::int32_t last,
                                                     double heightOffset) {
  CEntityDatabase* database = GetDatabase();
  ToolpathBuilder builder;
  SetUpBuilder(builder);
  const EvaluatorHolder<EvaToolpathFrag> firstFrag = OpenFrag(database, frags[first], Depth());
  if (database->GetEntityTypeNumber(firstFrag->Frag().sourceKey) == ToolpathType::RampUp) {
    builder.AddPoint(firstFrag->Frag().GetStartPoint(), true, kProfileCode, false);
    bool done = false;
    // The flag ends both loops, so the moves after that curl are dropped. If the run has no such
    // curl, all of it is copied and no rise is added.
    for (std::int32_t i = first; i <= last && !done; ++i) {
      const EvaluatorHolder<EvaToolpathFrag> frag = OpenFrag(database, frags[i], Depth());
      ToolpathMoveIterator moves;
      moves.Open(*frag, false);
      do {
        const FragMove& move = moves.move;
        if (!move.valid) continue;
        AppendMove(builder, move);
        if (IsUpwardCurlEnd(move)) {
          if (heightOffset > 0.0) builder.AddLineTo(move.end + CVector3d(0, 0, heightOffset), true);
          done = true;
        }
      } while (!done && moves.Next());
    }
    builder.EndProfile();
  } else if (heightOffset > 0.0) {
    const CVector3d start = firstFrag->Frag().GetStartPoint();
    builder.AddPoint(start, true, kProfileCode, false);
    builder.AddLineTo(start + CVector3d(0, 0, heightOffset), true);
    builder.EndProfile();
  }
  return StoreBuilder(builder, ToolpathType::RampUp);
}

void RegisterSisterToolingEvaluator() {
  RegisterPlanEvaluatorClass<EvaToolpathSisterToolingPlan>(CToolpathSisterToolingPlan::kTypeNumber);
}
