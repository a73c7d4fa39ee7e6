#include "Plans/Drilling/DrillingDataPlan.h"

#include <map>
#include <mutex>

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityFactory.h"
#include "Database/TessCollection.h"
#include "Plans/Drilling/SurfacesWorkPlane.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/LengthUnits.h"
#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Entities/WorkPlane.h"
#include "Tessellation/Holes/DrillingData.h"

namespace {

constexpr std::int32_t kDetectTopSurfaces = 5155;
constexpr std::int32_t kSurfaceTessellation = 5156;
constexpr const char16_t* kRotationRange = u"DDV_MinMaxReal(%1, -360.0, 360.0)";
constexpr const char16_t* kNonNegative = u"DDV_MinDistance(fabs(%1), 0)";

std::map<std::int32_t, PointEntityPosition>& PointEntities() {
  static std::map<std::int32_t, PointEntityPosition> table;
  return table;
}
std::mutex& PointEntitiesLock() {
  static std::mutex lock;
  return lock;
}

CString ToolRotation(int index) {
  return u"GetSinglet(GetABCRotation(DisplayARotation(), DisplayBRotation(), DisplayCRotation(), "
         u"DisplayGlobalRotation()), " +
         IntToString(index) + u")";
}

// The geometry a detect-top-surfaces plan was made from: the loader's output behind its Entities input.
void MergeTopSurfacesGeometry(CEntityDatabase* database, CEntityKey topSurfaces, EntityList& keys) {
  const CEntityHolderR<CPlanBase> plan(database, topSurfaces, true);
  const CEntityKey source = plan->GetInputKey(ParameterId::Entities);
  if (source.IsNull()) return;
  const CEntityHolderR<CPlanBase> loader(database, source, true);
  const CEntityKey geometry = loader->GetOutputKey(ParameterId::Geometry);
  if (geometry.IsNull()) return;
  const CEntityHolderR<CEntityCollection> collection(database, geometry, true);
  keys.Merge(collection->members);
}

}  // namespace

void RegisterDrillingPointEntity(std::int32_t typeNumber, PointEntityPosition position) {
  const std::lock_guard<std::mutex> guard(PointEntitiesLock());
  PointEntities()[typeNumber] = std::move(position);
}

CDrillingDataPlan::CDrillingDataPlan() : CPlanBase(kTypeNumber) {
  using QuantityKind::Angle;
  using QuantityKind::Length;
  AddInput(ParameterId::Surfaces, PlanLinkKind::Dependency, CEntityKey(), true);
  AddRealParameter(ParameterId::DisplayARotation, Angle, 0, kRotationRange);
  AddRealParameter(ParameterId::DisplayBRotation, Angle, 0, kRotationRange);
  AddRealParameter(ParameterId::DisplayCRotation, Angle, 0, kRotationRange);
  AddBoolParameter(ParameterId::DisplayGlobalRotation, false);
  AddStringParameter(ParameterId::PreferredRotationModel, CString());
  AddRealExpressionParameter(ParameterId::DrillingToolARotation, Angle, ToolRotation(0), kRotationRange);
  AddRealExpressionParameter(ParameterId::DrillingToolBRotation, Angle, ToolRotation(1), kRotationRange);
  AddRealExpressionParameter(ParameterId::DrillingToolCRotation, Angle, ToolRotation(2), kRotationRange);
  AddBoolParameter(ParameterId::DrillingLoadPointData, false);
  AddRealParameter(ParameterId::DrillingDepth, Length, 0, kNonNegative);
  AddRealParameter(ParameterId::DrillingDiameter, Length, 0, kNonNegative);
}

void CDrillingDataPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CPlanBase::Write(archive);
}

void CDrillingDataPlan::Read(EntityArchive& archive) {
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CPlanBase::Read(archive);
}

bool CDrillingDataPlan::CreateOutputs(EvaPlan& evaluator) {
  const bool base = CPlanBase::CreateOutputs(evaluator);
  return AddOutput(ParameterId::DrillingData, CollectionType::DrillingData, true) && base;
}

bool EvaDrillingDataPlan::Execute(CPlanProgress* progress) {
  CEntityDatabase* database = GetDatabase();
  bool load = false;
  GetParameter(ParameterId::DrillingLoadPointData, load);
  if (!load) {
    CTypedDtbObjectPtrW<CDrillingDataCollection>(database, Plan().GetOutputKey(ParameterId::DrillingData), true)
        ->MarkChanged();
    if (progress) progress->SetProgress(1.0f);
    return true;
  }
  const CEntityKey surfaces = Plan().GetInputKey(ParameterId::Surfaces);
  CEntityKey workPlane;
  { CEntityHolderW<CTessWorkPlane> made(database, workPlane, CTessWorkPlane::kTypeNumber); }
  const bool transformed = BuildWorkPlane(surfaces, workPlane);

  const EntityList keys = GatherGeometryKeys(surfaces);
  std::vector<CVector3f> points;
  for (int i = 0; i < keys.GetCount(); ++i) {
    if (database->GetEntityTypeNumber(keys[i]) != 0 && database->IsEntityChanged(keys[i]))
      GetPointOfEntity(keys[i], points);
    if (progress) progress->SetProgress(static_cast<float>(i + 1) / static_cast<float>(keys.GetCount()));
  }
  if (transformed) {
    const CTypedDtbObjectPtrR<CTessWorkPlane> plane(database, workPlane, true);
    for (CVector3f& p : points) p = plane->TransformPointF(p);
  }
  for (const CVector3f& p : points)
    if (!HasDrillingDataAt(p)) AddDrillingData(p, {}, 0.0, 0.0, 0.0);
  if (progress) progress->SetProgress(1.0f);
  return true;
}

bool EvaDrillingDataPlan::BuildWorkPlane(CEntityKey surfacesPlan, CEntityKey workPlane) {
  CWorkPlaneTransform transform;
  if (!SurfacesPlanTransform(GetDatabase(), surfacesPlan, transform)) return false;
  CTypedDtbObjectPtrW<CTessWorkPlane>(GetDatabase(), workPlane, true)->SetTransformSteps(transform, 1);
  return true;
}

EntityList EvaDrillingDataPlan::GatherGeometryKeys(CEntityKey surfacesPlan) {
  CEntityDatabase* database = GetDatabase();
  EntityList keys;
  if (surfacesPlan.IsNull()) return keys;
  std::vector<CEntityKey> inputs;
  {
    const CEntityHolderR<CPlanBase> plan(database, surfacesPlan, true);
    for (const CPlanLink& link : plan->Inputs()) inputs.push_back(link.key);
  }
  for (const CEntityKey& input : inputs) {
    if (input.IsNull()) continue;
    const std::int32_t type = database->GetEntityTypeNumber(input);
    if (type == kDetectTopSurfaces) {
      MergeTopSurfacesGeometry(database, input, keys);
    } else if (type == kSurfaceTessellation) {
      CEntityKey geometry;
      {
        const CEntityHolderR<CPlanBase> tessellation(database, input, true);
        geometry = tessellation->GetInputKey(ParameterId::Geometry);
      }
      if (!geometry.IsNull() && database->GetEntityTypeNumber(geometry) == kDetectTopSurfaces)
        MergeTopSurfacesGeometry(database, geometry, keys);
    }
  }
  return keys;
}

void EvaDrillingDataPlan::GetPointOfEntity(CEntityKey key, std::vector<CVector3f>& points) {
  CEntityDatabase* database = GetDatabase();
  PointEntityPosition position;
  {
    const std::lock_guard<std::mutex> guard(PointEntitiesLock());
    const auto found = PointEntities().find(database->GetEntityTypeNumber(key));
    if (found == PointEntities().end()) return;
    position = found->second;
  }
  const CTypedDtbObjectPtrR<CEntityBase> entity(database, key, true);
  if (const std::optional<CVector3d> p = position(*entity)) points.push_back(ToVector3f(*p));
}

bool EvaDrillingDataPlan::HasDrillingDataAt(const CVector3f& point) {
  CEntityDatabase* database = GetDatabase();
  EntityList members;
  {
    const CTypedDtbObjectPtrR<CDrillingDataCollection> output(database, Plan().GetOutputKey(ParameterId::DrillingData),
                                                              true);
    members = output->members;
  }
  for (const CEntityKey& member : members) {
    const CTypedDtbObjectPtrR<CDrillingData> datum(database, member, true);
    const CVector3f& p = datum->GetPosition();
    const float dx = p.x - point.x, dy = p.y - point.y, dz = p.z - point.z;
    if (static_cast<double>(dx * dx + dy * dy + dz * dz) < 1e-12) return true;
  }
  return false;
}

CEntityKey EvaDrillingDataPlan::AddDrillingData(const CVector3f& point, const CVector3f& direction, double depth,
                                                double diameter, double bottomDiameter) {
  CEntityDatabase* database = GetDatabase();
  CTypedDtbObjectPtrW<CDrillingDataCollection> output(database, Plan().GetOutputKey(ParameterId::DrillingData), true);
  output->MarkChanged();
  std::int32_t instance = 0;
  GetParameter(ParameterId::PlanInstance, instance);
  CEntityKey key;
  {
    CEntityHolderW<CDrillingData> datum(database, key, CDrillingData::kTypeNumber);
    datum->Set(point, direction, depth, diameter, bottomDiameter);
  }
  const int decimals = GetLengthUnitIndex() == LengthUnit::Inches ? 4 : 3;
  const std::u16string_view separator = GetDecimalSeparator().str();
  const auto coordinate = [&](float v) { return FormatFloatDistance(v, decimals, false, separator, false, false); };
  const auto distance = [&](double v) { return FormatDistance(v, decimals, false, separator, false, false); };
  const std::int32_t number = output->members.GetCount() + 1;
  const CString label =
      depth > 0.0 || diameter > 0.0
          ? FormatResourceString(MessageId::PointLabelWithSizes, instance, number, coordinate(point.x),
                                 coordinate(point.y), coordinate(point.z), distance(diameter), distance(depth))
          : FormatResourceString(MessageId::PointLabel, instance, number, coordinate(point.x), coordinate(point.y),
                                 coordinate(point.z));
  {
    CEntityAttributesHolderW attributes(database, key, true);
    if (attributes) attributes->SetName(label);
  }
  database->MarkEntityChanged(key);
  output->Add(key);
  return key;
}

void RegisterDrillingDataPlan() {
  RegisterEntityClass(CDrillingDataPlan::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new CDrillingDataPlan(); });
  RegisterPlanEvaluatorClass<EvaDrillingDataPlan>(CDrillingDataPlan::kTypeNumber);
}
