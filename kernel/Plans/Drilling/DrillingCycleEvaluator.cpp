#include "Plans/Drilling/DrillingCycleEvaluator.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Database/TessCollection.h"
#include "Geometry/RotaryAngles.h"
#include "Machining/CutterQueries/DropCutter.h"
#include "Machining/Toolpaths/CutterProfile.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Plans/Drilling/DetectHolesPlan.h"
#include "Plans/Drilling/DrillingCyclePlan.h"
#include "Plans/Drilling/DrillingDataPlan.h"
#include "Database/EntityTypeTable.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanOfPlans.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/Ids.h"
#include "Runtime/LengthUnits.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"
#include "Runtime/NumericHelpers.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Holes/DrillingData.h"
#include "Tessellation/Holes/HoleData.h"

namespace {

constexpr std::int32_t kDrillingProfileCode = 25;

std::mutex& HookLock() {
  static std::mutex lock;
  return lock;
}
GougePromptHook& Hook() {
  static GougePromptHook hook;
  return hook;
}


CString PositionText(const CVector3d& p) {
  const int decimals = GetLengthUnitIndex() == LengthUnit::Inches ? 4 : 3;
  const std::u16string_view separator = GetDecimalSeparator().str();
  const auto text = [&](double v) { return FormatDistance(v, decimals, false, separator, false, false); };
  return u"(" + text(p.x) + u", " + text(p.y) + u", " + text(p.z) + u")";
}

CString LabelOf(CEntityDatabase* database, CEntityKey key) {
  if (database->GetAttributesKey(key).IsNull()) return CString();
  CEntityAttributesHolderR attributes(database, key, true);
  return attributes ? attributes->GetName() : CString();
}

// A host asks the user with the collision prompt; without one the hole is omitted with a line that names it.
int AskAboutGouge(CEntityDatabase* database, bool byHolder, const CString& position, const CString& label,
                  const CString& name) {
  GougePromptHook hook;
  {
    const std::lock_guard<std::mutex> guard(HookLock());
    hook = Hook();
  }
  if (hook)
    return hook(LoadResourceString(MessageId::CollisionCaption),
                FormatResourceString(byHolder ? MessageId::HolderGouge : MessageId::ToolGouge, position, label));
  CLogFilePtr(LogSeverity::Warning, database)
      .AppendString(FormatResourceString(byHolder ? MessageId::HolderGougesHole : MessageId::DrillGougesHole,
                                         name, position));
  return GougeAnswer::OmitHole;
}

}  // namespace

void SetGougePromptHook(GougePromptHook hook) {
  const std::lock_guard<std::mutex> guard(HookLock());
  Hook() = std::move(hook);
}

EvaDrillingCyclePlan::EvaDrillingCyclePlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record)
    : EvaMachiningBasePlan(database, key, record) {}

std::vector<CutterProfileSegment> EvaDrillingCyclePlan::CutterOutline() {
  std::vector<CutterProfileSegment> outline;
  std::int32_t cutting = 0;
  const double corner = std::max(ReadReal(ParameterId::ToolCornerRadius), -ReadReal(ParameterId::ToolThicknessZ));
  const double flute = std::max(ReadReal(ParameterId::ToolFluteLength), corner);
  BuildCutterProfile(outline, cutting, ReadReal(ParameterId::ToolShaftRadius), corner,
                     ReadAngle(ParameterId::ToolTaperAngle), flute, ReadReal(ParameterId::ToolShankDiameter) / 2.0,
                     ReadInt(ParameterId::FluteBodyState), std::max(ReadReal(ParameterId::ToolBodyLength), flute),
                     ReadRealList(ParameterId::ToolHolderDefinition));
  return outline;
}

std::optional<CCutterShape> EvaDrillingCyclePlan::BuildCheckShape(std::int32_t mode) {
  if (mode != 1 && mode != 2) return std::nullopt;
  const std::vector<CutterProfileSegment> outline = CutterOutline();
  std::vector<CutterProfileSegment> profile;
  if (mode == 1) {
    const std::size_t first = ReadReal(ParameterId::DrillingToolTipAngle) >= 0.001 ? 2 : 3;
    if (outline.size() < first + 1) return std::nullopt;
    if (ReadRealList(ParameterId::ToolHolderDefinition).IsEmpty()) return std::nullopt;
    const double c = outline[first].start.y;
    profile.push_back({{0, 0}, {0, 0}});
    for (std::size_t k = first; k < outline.size(); ++k)
      profile.push_back({{outline[k].start.x, outline[k].start.y - c}, {outline[k].end.x, outline[k].end.y - c}});
    return CCutterShape::ConstructWithProfile(profile[1].end.x, 0.0, profile, 0, 0);
  }
  // The drill's flank and body come in by the offset, so a drill the size of its hole passes the tessellated
  // wall, whose chords lie within the tolerance inside the true one; the tip keeps its least radius.
  const double o = ReadReal(ParameterId::DrillingGougeProtectionOffset);
  for (std::size_t k = 0; k < outline.size(); ++k) {
    const CutterProfileSegment& s = outline[k];
    if (k == 0) profile.push_back({s.start, {std::max(s.end.x - o, 0.05), s.end.y}});
    else if (k == 1)
      profile.push_back({{std::max(s.start.x - o, 0.05), s.start.y}, {std::max(s.end.x - o, 0.05), s.end.y}});
    else profile.push_back(s);
  }
  if (profile.empty()) return std::nullopt;
  return CCutterShape::ConstructWithProfile(profile[0].start.x, 0.0, profile, 0, 0);
}

namespace {

struct DetectedHole {
  CEntityKey key;
  CVector3d top, axis;
  double floor = 0.0;  // how deep a blind hole's floor lies below its top; 0 for a through hole
};

// The holes a Detect Holes plan found: the plain and conical holes of its hole collections and the openings of
// its stepped holes, each with its axis out of the hole.
std::vector<DetectedHole> DetectedHolesOf(CEntityDatabase* database, CEntityKey output) {
  std::vector<DetectedHole> holes;
  if (output.IsNull()) return holes;
  EntityList groups;
  {
    const CTypedDtbObjectPtrR<CEntityCollection> collection(database, output, true);
    groups = collection->members;
  }
  for (const CEntityKey& group : groups) {
    EntityList members;
    {
      const CTypedDtbObjectPtrR<CEntityCollection> collection(database, group, true);
      members = collection->members;
    }
    for (const CEntityKey& key : members) {
      const std::int32_t type = database->GetEntityTypeNumber(key);
      if (type == CCompositeHoleData::kTypeNumber) {
        const CTypedDtbObjectPtrR<CCompositeHoleData> hole(database, key, true);
        if (hole->GetSectionCount() == 0) continue;
        const CVector3d opening = hole->GetFirstPoint(), bottom = hole->GetLastPoint();
        const CVector3d out = opening - bottom;
        const double length = std::sqrt(out.Dot(out));
        if (length > 0.0) holes.push_back({key, opening, out / length, hole->IsThrough() ? 0.0 : length});
      } else if (type == CHoleData::kTypeNumber || type == CConicalHoleData::kTypeNumber) {
        const CTypedDtbObjectPtrR<CHoleData> hole(database, key, true);
        const double floor = hole->IsThrough() ? 0.0 : std::max(hole->GetDepth(), 0.0);
        holes.push_back({key, hole->GetTopCentre(), hole->GetAxis(), floor});
      }
    }
  }
  return holes;
}

// The least angle between a detected hole's axis and the tool's that still drills it (radians): a plan asking
// for no tolerance still takes an axis fitted in double precision.
constexpr double kLeastAxisTolerance = 1e-6;

// The angle tolerance (radians) the Detect Holes plan found its holes with.
double DetectedAxisTolerance(CEntityDatabase* database, CEntityKey detectPlan) {
  EvaPlan detect(database, detectPlan, 1);
  double degrees = 0.0;
  if (!detect.GetParameter(ParameterId::DetectHolesAngleTolerance, degrees) || !std::isfinite(degrees)) return 0.0;
  return DegreesToRadians(std::fabs(degrees));
}

// A hole's label holds its top; one without a label is named by that.
CString HoleName(CEntityDatabase* database, CEntityKey key, const CVector3d& top) {
  CString name = LabelOf(database, key);
  return name.IsEmpty() ? PositionText(top) : name;
}

CString DegreesText(double radians) { return FormatReal(RadiansToDegrees(radians), 6, false, u".", true, false); }

// Why a hole is not drilled: a detected one that opens away from the tool is the cycle's rule (said with the
// plan's information); a typed record that does, or any hole tilted off the tool axis, is a hole the user may
// have meant (a warning). A detected hole's axis is fitted within its plan's tolerance, a typed direction is
// taken as typed.
void ReportHoleLeftOut(CEntityDatabase* database, const CString& name, double off, std::optional<double> tolerance) {
  if (off > std::numbers::pi / 2) {
    CLogFilePtr(tolerance ? LogSeverity::Information : LogSeverity::Warning, database)
        .AppendString(FormatResourceString(MessageId::HoleOpensAway, name));
    return;
  }
  CLogFilePtr(LogSeverity::Warning, database)
      .AppendString(tolerance ? FormatResourceString(MessageId::HoleOffToolAxis, name, DegreesText(off),
                                                     DegreesText(*tolerance))
                              : FormatResourceString(MessageId::HoleDirectionOffToolAxis, name, DegreesText(off)));
}

CString DepthText(double depth) {
  return FormatDistance(depth, GetLengthUnitIndex() == LengthUnit::Inches ? 4 : 3, false,
                        GetDecimalSeparator().str(), true, false);
}

// How deep a hole is drilled: the cycle's depth, but a known floor is not drilled through unless asked; either
// way a hole drilled other than as its floor says is named with the depth used.
double DepthUsed(CEntityDatabase* database, const CString& name, double depth, double floor, bool pastFloors) {
  if (floor <= 0.0 || depth <= floor + 1e-9 * std::max(1.0, floor)) return depth;
  if (pastFloors) {
    CLogFilePtr(LogSeverity::Warning, database)
        .AppendString(FormatResourceString(MessageId::HoleDrilledPastFloor, name, DepthText(depth),
                                           DepthText(depth - floor)));
    return depth;
  }
  CLogFilePtr(LogSeverity::Warning, database)
      .AppendString(FormatResourceString(MessageId::HoleDrilledToFloor, name, DepthText(floor), DepthText(depth)));
  return floor;
}

CEntityKey DrillingPlansInOf(CEntityDatabase* database, CEntityKey cyclePlan) {
  const CTypedDtbObjectPtrR<CPlanBase> plan(database, cyclePlan, true);
  return plan->GetInputKey(ParameterId::DrillingPlansIn);
}

}  // namespace

EntityList DrillingDataPlansOf(CEntityDatabase* database, CEntityKey cyclePlan) {
  EntityList plans(false);
  const CEntityKey group = DrillingPlansInOf(database, cyclePlan);
  if (group.IsNull() || database->GetEntityTypeNumber(group) != CPlanOfPlans::kTypeNumber) return plans;
  CEntityKey collection;
  {
    const CTypedDtbObjectPtrR<CPlanBase> plan(database, group, true);
    collection = plan->GetInputKey(ParameterId::CollectionOfPlansIn);
  }
  if (collection.IsNull()) return plans;
  const CTypedDtbObjectPtrR<CEntityCollection> members(database, collection, true);
  for (const CEntityKey& key : members->members) plans.Append(key);
  return plans;
}

EntityList EvaDrillingCyclePlan::DrillingDataPlans() { return DrillingDataPlansOf(GetDatabase(), Plan().Key()); }

EvaDrillingCyclePlan::Gouge EvaDrillingCyclePlan::CheckHole(const CCutterShape& shape, std::int32_t mode,
                                                            const DrillHole& hole, double bodyLength,
                                                            double allowance) {
  const CVector3d& p = hole.top;
  const double bottom = p.z - hole.depth;
  const double start = mode == 1 ? bottom + bodyLength : bottom;
  CDropCutterQuery query(p.x, p.y, start, shape);
  query.alwaysFacets = true;
  DropCutter(query, *model);
  ++gougeQueries_;
  Gouge gouge;
  // A floor the drill stands on, met in the tessellation's single precision, is no gouge.
  gouge.found = query.z > start + allowance;
  gouge.byHolder = mode == 1 || query.profileSegment > 2;
  gouge.rest = {query.x, query.y, query.z};
  return gouge;
}

bool EvaDrillingCyclePlan::Execute(CPlanProgress* progress) {
  CProgressScope silent = CProgressScope::ConstructSilent();
  CProgressScope& run = progress ? static_cast<CProgressScope&>(*progress) : silent;
  // NaN is no depth either, and a clearance that is no number no height to plunge from.
  if (!(ReadReal(ParameterId::DrillingDepth) > 0.0)) return false;
  if (!std::isfinite(ReadReal(ParameterId::DrillingSetUpClearance))) return false;
  std::vector<DrillHole> holes;
  if (!CollectHoles(holes, run)) return false;
  if (holes.empty()) {
    CLogFilePtr(LogSeverity::Warning, GetDatabase()).AppendString(LoadResourceString(MessageId::NoDrillingData));
    return false;
  }
  const bool written = WriteDrillingToolpaths(holes, run);
  run.SetProgress(1.0f);
  return written;
}

bool EvaDrillingCyclePlan::CollectHoles(std::vector<DrillHole>& holes, CProgressScope& run) {
  CEntityDatabase* database = GetDatabase();
  const double depth = ReadReal(ParameterId::DrillingDepth);
  const bool pastFloors = ReadBool(ParameterId::DrillingPastFloors);
  const std::int32_t mode = ReadInt(ParameterId::DrillingGougeProtection);
  std::optional<CCutterShape> shape = BuildCheckShape(mode);
  const EntityList plans = DrillingDataPlans();
  // An empty input has no first plan to take the tool rotation from: no holes.
  if (plans.IsEmpty()) return true;
  CQuaternion rotation;
  {
    EvaPlan first(database, plans[0], 1);
    double a = 0, b = 0, c = 0;
    first.GetParameter(ParameterId::DrillingToolARotation, a);
    first.GetParameter(ParameterId::DrillingToolBRotation, b);
    first.GetParameter(ParameterId::DrillingToolCRotation, c);
    rotation = CQuaternion(CRotationAngles(DegreesToRadians(a), DegreesToRadians(b), DegreesToRadians(c)));
  }
  // The angle between the tool axis and a hole's direction out of the material.
  const auto offAxis = [&](const CVector3d& direction) {
    return std::acos(std::clamp(rotation.InverseRotate(direction).z, -1.0, 1.0));
  };

  // The data of every plan, in the tool frame, each with the depth it is drilled to.
  struct Datum {
    CEntityKey key;
    DrillHole hole;
    // How deep the drill is checked: below a floor drilled through as asked the part is meant to be cut.
    double checked;
  };
  std::vector<Datum> data;
  std::vector<std::size_t> perPlan(static_cast<std::size_t>(plans.GetCount()), 0);
  const auto take = [&](int plan, CEntityKey key, const CVector3d& top, double floor) {
    const CVector3d p = rotation.InverseRotate(top);
    const double used = DepthUsed(database, HoleName(database, key, top), depth, floor, pastFloors);
    data.push_back({key, {p, used}, floor > 0.0 ? std::min(used, floor) : used});
    ++perPlan[static_cast<std::size_t>(plan)];
  };
  for (int i = 0; i < plans.GetCount(); ++i) {
    CEntityKey output;
    bool detected = false;
    {
      const CTypedDtbObjectPtrR<CPlanBase> plan(database, plans[i], true);
      detected = plan->GetTypeNumber() == CDetectHolesPlan::kTypeNumber;
      output = plan->GetOutputKey(detected ? ParameterId::HoleData : ParameterId::DrillingData);
    }
    if (detected) {
      // Holes as detected: those that open towards the tool are drilled from their top centres. An axis fitted
      // to a detected hole's surfaces is the tool's within the tolerance the holes were found with.
      const double tolerance = std::max(DetectedAxisTolerance(database, plans[i]), kLeastAxisTolerance);
      for (const DetectedHole& hole : DetectedHolesOf(database, output)) {
        const double off = offAxis(hole.axis);
        if (off > tolerance) {
          ReportHoleLeftOut(database, HoleName(database, hole.key, hole.top), off, tolerance);
          continue;
        }
        take(i, hole.key, hole.top, hole.floor);
      }
      continue;
    }
    EntityList members;
    {
      const CTypedDtbObjectPtrR<CDrillingDataCollection> collection(database, output, true);
      members = collection->members;
    }
    for (const CEntityKey& key : members) {
      CVector3f q, d;
      double floor = 0.0;
      {
        const CTypedDtbObjectPtrR<CDrillingData> datum(database, key, true);
        q = datum->GetPosition();
        d = datum->GetDirection();
        floor = std::max(datum->GetDepth(), 0.0);
      }
      const CVector3d top(q.x, q.y, q.z), direction(d.x, d.y, d.z);
      // A datum with no direction (a point of the model, an old archive's datum) is drilled along the tool axis.
      const double length = std::sqrt(direction.Dot(direction));
      if (length > 0.0) {
        const double off = offAxis(direction / length);
        if (off > kLeastAxisTolerance) {
          ReportHoleLeftOut(database, HoleName(database, key, top), off, std::nullopt);
          continue;
        }
      }
      take(i, key, top, floor);
    }
  }
  if (shape && !data.empty()) {
    CBox3f box;
    for (const Datum& d : data) {
      box.AddPoint(ToVector3f(d.hole.top));
      box.AddPoint(ToVector3f(d.hole.top - CVector3d(0, 0, d.hole.depth)));
    }
    double reach = shape->radius;
    if (!shape->profileTable.empty()) reach = std::max(reach, shape->profileTable.back().x);
    CProgressScope quiet = CProgressScope::ConstructSilent();
    BuildMachiningBoxSet(box, static_cast<float>(reach), quiet);
  }

  const double bodyLength = shape ? ReadReal(ParameterId::ToolBodyLength) : 0.0;
  const double allowance = shape ? std::max(ReadReal(ParameterId::DrillingGougeProtectionOffset), 0.0) : 0.0;
  const float share = 0.8f / static_cast<float>(plans.GetCount());
  float done = 0.0f;
  std::size_t k = 0;
  for (const std::size_t count : perPlan) {
    if (count == 0) {
      done += share;
      run.SetProgress(done);
      continue;
    }
    for (std::size_t j = 0; j < count; ++j, ++k) {
      const Datum& d = data[k];
      if (!shape) {
        holes.push_back(d.hole);
      } else {
        const Gouge gouge = CheckHole(*shape, mode, {d.hole.top, d.checked}, bodyLength, allowance);
        if (!gouge.found) {
          holes.push_back(d.hole);
        } else {
          const int answer = AskAboutGouge(database, gouge.byHolder, PositionText(gouge.rest), LabelOf(database, d.key),
                                           HoleName(database, d.key, d.hole.top));
          if (answer == GougeAnswer::OmitHole || answer == GougeAnswer::Ok)
            AddKeyToOutputCollection(ParameterId::DrillingRemovedData, d.key);
          else if (answer == GougeAnswer::KeepHole)
            holes.push_back(d.hole);
          else
            return false;
        }
      }
      done += share / static_cast<float>(count);
      run.SetProgress(done);
    }
  }
  return true;
}

bool EvaDrillingCyclePlan::WriteDrillingToolpaths(const std::vector<DrillHole>& holes, CProgressScope& progress) {
  const double clearance = ReadReal(ParameterId::DrillingSetUpClearance);
  // A depth or clearance that is no number would plunge to nowhere.
  if (!std::isfinite(clearance)) return false;
  for (const DrillHole& hole : holes)
    if (!std::isfinite(hole.depth)) return false;
  CEntityDatabase* database = GetDatabase();
  float done = 0.8f;
  for (std::size_t k = 0; k < holes.size(); ++k) {
    const CVector3d& p = holes[k].top;
    builder.Setup(builderParameters, 0, static_cast<double>(0.0003f));
    builder.AddPoint({p.x, p.y, p.z + clearance}, true, kDrillingProfileCode, false);
    builder.AddLineTo({p.x, p.y, p.z - holes[k].depth}, true);
    builder.AddLineTo({p.x, p.y, p.z + clearance}, true);
    builder.EndProfile();
    CEntityKey toolpath;
    EntityList frags(false);
    CProgressScope silent = CProgressScope::ConstructSilent();
    builder.StoreToolpath(toolpath, database, frags, ToolpathType::Drilling, &silent, static_cast<std::int32_t>(k));
    if (!toolpath.IsNull()) AddPass(toolpath);
    AddListToOutputCollection(ParameterId::MachiningPasses, frags);
    done += 0.1f / static_cast<float>(holes.size());
    progress.SetProgress(done);
  }
  return true;
}

namespace {

// A cycle over no drilling data plan: the machining evaluator would ask the missing first plan for the tool's
// rotation while it is built, so the cycle ends with its no-data message instead.
class EvaDrillingCycleWithoutData final : public EvaPlan {
public:
  EvaDrillingCycleWithoutData(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record)
      : EvaPlan(database, key, record) {}
  bool Execute(CPlanProgress*) override {
    CLogFilePtr(LogSeverity::Warning, GetDatabase()).AppendString(LoadResourceString(MessageId::NoDrillingData));
    return false;
  }
};

// A cycle given a drilling data plan (or any plan) where its plan of plans belongs: its parameters read the
// tool's rotation from the group's first plan, which is not there, so the cycle is refused before they are
// evaluated, saying what its input must be.
class EvaDrillingCycleWithoutGroup final : public EvaPlan {
public:
  EvaDrillingCycleWithoutGroup(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record,
                               std::int32_t givenType)
      : EvaPlan(database, key, record), givenType_(givenType) {}
  bool Validate() override {
    CLogFilePtr(LogSeverity::Error, GetDatabase())
        .AppendString(FormatResourceString(MessageId::DrillingPlansInNotAGroup, GetEntityTypeName(givenType_),
                                           givenType_));
    return false;
  }
  bool Execute(CPlanProgress*) override { return Validate(); }

private:
  std::int32_t givenType_;
};

}  // namespace

void RegisterDrillingCycleEvaluator() {
  RegisterPlanEvaluator(CDrillingCyclePlan::kTypeNumber,
                        [](CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record) -> EvaPlan* {
                          const CEntityKey group = DrillingPlansInOf(database, key);
                          const std::int32_t type = group.IsNull() ? 0 : database->GetEntityTypeNumber(group);
                          if (!group.IsNull() && type != CPlanOfPlans::kTypeNumber)
                            return new EvaDrillingCycleWithoutGroup(database, key, record, type);
                          if (DrillingDataPlansOf(database, key).IsEmpty())
                            return new EvaDrillingCycleWithoutData(database, key, record);
                          return new EvaDrillingCyclePlan(database, key, record);
                        });
}
