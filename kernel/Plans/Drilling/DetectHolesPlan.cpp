#include "Plans/Drilling/DetectHolesPlan.h"

#include <cmath>

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityAttributesHolder.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityFactory.h"
#include "Database/TessCollection.h"
#include "Plans/Tessellation/TessellationPlan.h"
#include "Plans/Drilling/HoleClassification.h"
#include "Plans/Drilling/HoleRecognition.h"
#include "Plans/Drilling/PieceMerging.h"
#include "Plans/Drilling/SteppedHoles.h"
#include "Plans/Drilling/SurfacesWorkPlane.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/Exceptions.h"
#include "Runtime/LengthUnits.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"
#include "Runtime/NumericHelpers.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Entities/WorkPlane.h"
#include "Tessellation/Holes/HoleData.h"
#include "Runtime/Ids.h"

namespace {

// The tessellated surfaces of the surfaces plan; null without one.
CEntityKey TessellationsOf(CEntityDatabase* database, const CEntityKey& surfacesPlan) {
  if (surfacesPlan.IsNull()) return CEntityKey();
  const CTypedDtbObjectPtrR<CPlanBase> plan(database, surfacesPlan, true);
  return plan->GetOutputKey(ParameterId::Tessellations);
}

constexpr int kBlindHoles = 1011;
constexpr int kThroughHoles = 1028;
constexpr std::int32_t kFirstPage = 7635;
constexpr std::int32_t kSecondPage = 7637;
constexpr double kDirectionTolerance = 0.001;

// One hole of a direction's kind list: diameter and depth rounded to 5 decimals.
struct KindEntry {
  double diameter, depth;
  CEntityKey key;
};
struct KindLess {
  bool operator()(const KindEntry& x, const KindEntry& y) const {
    if (std::fabs(x.diameter - y.diameter) > 1e-6) return x.diameter < y.diameter;
    return x.depth < y.depth;
  }
};
using KindList = std::multiset<KindEntry, KindLess>;

}  // namespace

static int HoleNumberDecimals() { return GetLengthUnitIndex() == LengthUnit::Millimetres ? 3 : 4; }

CString HoleDistanceText(double v) {
  return FormatDistance(v, HoleNumberDecimals(), false, GetDecimalSeparator().str(), false, false);
}

void NameHoleEntity(CEntityDatabase* database, const CEntityKey& key, const CString& name) {
  {
    CEntityAttributesHolderW attributes(database, key, true);
    if (attributes) attributes->SetName(name);
  }
  // The names say what was found (centre, diameter, depth; the count of each collection): the run's log shows them.
  database->LogLine(LogSeverity::Information, name);
}

bool DirectionLess::operator()(const CVector3d& x, const CVector3d& y) const {
  for (const auto& [u, v] : {std::pair{x.z, y.z}, std::pair{x.x, y.x}}) {
    if (v - u >= kDirectionTolerance) return true;
    if (std::fabs(u - v) >= kDirectionTolerance) return false;
  }
  return y.y - x.y >= kDirectionTolerance;
}

CVector3d DirectionKey(const CVector3d& axis) {
  return {RoundToDecimals(axis.x, 3), RoundToDecimals(axis.y, 3), RoundToDecimals(axis.z, 3)};
}

// Always enabled: the framework compiles every parameter text as one expression, so "true" rather than empty.
CDetectHolesPlan::CDetectHolesPlan() : CPlanBase(kTypeNumber) {
  AddInput(ParameterId::Surfaces, PlanLinkKind::Dependency, CEntityKey(), true);
  AddExpressionParameter(ParameterId::CheckHoleTypes, CMacroType::Int, QuantityKind::None, u"0", u"DDV_MinInt(%1, 0)");
  // A surface read from a file fits its cylinder to a share of the part's size, not to a fixed length: the
  // default is a thousandth of the part's diagonal, and 0.001 on parts under a millimetre across.
  const CString extents = u"GetExtentsEx(GetPlanOutputByIndex(Surfaces(), 0), 0, 0, 0)";
  AddRealExpressionParameter(ParameterId::DetectHolesPointTolerance, QuantityKind::Length,
                             u"max(0.001, 0.001 * Distance(GetSinglet(" + extents + u", 0), GetSinglet(" + extents + u", 1)))",
                             u"DDV_MinDistanceEx(fabs(%1), 0)");
  AddRealParameter(ParameterId::DetectHolesAngleTolerance, QuantityKind::Angle, 0.5, u"DDV_MinMaxReal(%1, 0, 90)");
}

void CDetectHolesPlan::Write(EntityArchive& archive) const {
  static const CEntityKey version(kClassVersion);
  WriteEntityKey(archive, version);
  CPlanBase::Write(archive);
}

void CDetectHolesPlan::Read(EntityArchive& archive) {
  CEntityKey version;
  ReadEntityKey(archive, version);
  if (version.Value() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CPlanBase::Read(archive);
}

bool CDetectHolesPlan::CreateOutputs(EvaPlan& evaluator) {
  if (!CPlanBase::CreateOutputs(evaluator)) return false;
  return AddOutput(ParameterId::HoleData, CollectionType::Tess, true);
}

EvaDetectHolesPlan::EvaDetectHolesPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record)
    : EvaPlan(database, key, record) {
  double point = 0.001, angle = 0.5;
  GetParameter(ParameterId::DetectHolesPointTolerance, point);
  GetParameter(ParameterId::DetectHolesAngleTolerance, angle);
  tolerances_.point = point;
  tolerances_.pointSquared = point * point;
  tolerances_.angle = DegreesToRadians(angle);
}

bool EvaDetectHolesPlan::Execute(CPlanProgress* progress) {
  const auto report = [&](float done) {
    if (progress) progress->SetProgress(done);
  };
  CEntityDatabase* database = GetDatabase();
  HoleStore holes;
  CylinderPieceStore cylinderPieces;
  ConePieceStore conePieces;
  HoleDirectionStore directions;
  EntityList composites(false);
  HoleStore combined;
  CEntityKey surfacesPlan;
  surfacesPlan = Plan().GetInputKey(ParameterId::Surfaces);
  std::int32_t checkTypes = 0;
  GetParameter(ParameterId::CheckHoleTypes, checkTypes);
  // The surfaces are evaluated in the tessellation's work plane, as its tessellations lie.
  if (CWorkPlaneTransform transform; SurfacesPlanTransform(database, surfacesPlan, transform)) {
    CEntityHolderW<CTessWorkPlane> plane(database, workPlane_, CTessWorkPlane::kTypeNumber);
    plane->SetTransformSteps(transform, 1);
  }
  HoleSurfaceInput input{HoleSurfacesOf(database, surfacesPlan), workPlane_, TessellationsOf(database, surfacesPlan)};
  DetectSurfaceHoles(database, input, tolerances_, checkTypes == 0 || checkTypes == 1, holes, cylinderPieces, conePieces);
  report(0.1f);
  MergeCylinderPieces(database, workPlane_, cylinderPieces, holes);
  cylinderPieces.clear();
  MergeConePieces(database, workPlane_, conePieces, holes);
  conePieces.clear();
  report(0.2f);
  GetParameter(ParameterId::CheckHoleTypes, checkTypes);
  if (checkTypes == 0 && !holes.empty()) {
    HoleStore intermediate;
    std::int32_t compositeCounter = 0;
    CombineSteppedHoles(*this, holes, true, compositeCounter, composites, intermediate);
    CombineSteppedHoles(*this, intermediate, false, compositeCounter, composites, combined);
  }
  report(0.25f);
  GetParameter(ParameterId::CheckHoleTypes, checkTypes);
  HoleStore& classified = checkTypes != 0 ? holes : combined;
  if (checkTypes == 0) holes.clear();
  if (!classified.empty()) {
    std::int32_t counter = 0;
    const std::unique_ptr<CHoleProbe> probe =
        MakeTessellationProbe(database, TessellationsOf(database, surfacesPlan), Depth());
    ClassifyHoleGroups(*this, *probe, classified, counter, directions, progress);
  }
  classified.clear();
  report(0.95f);
  WriteHoleCollections(directions, composites);
  report(1.0f);
  return true;
}

CEntityKey EvaDetectHolesPlan::WriteHoleEntity(const HoleCandidate& candidate, const CVector3d& top,
                                               const CVector3d& axis, bool through, std::int32_t& counter,
                                               HoleDirectionStore& directions) {
  CEntityDatabase* database = GetDatabase();
  const CVector3d along = candidate.a - candidate.b;
  const double depth = std::sqrt(along.Dot(along));
  const std::int32_t instance = database->NextPlanInstance(CDetectHolesPlan::kTypeNumber) - 1;
  CEntityKey key;
  if (std::fabs(candidate.d0 - candidate.d1) >= tolerances_.point) {
    {
      CEntityHolderW<CConicalHoleData> hole(database, key, CConicalHoleData::kTypeNumber);
      hole->Set(top, axis, candidate.d0, candidate.d1, depth, through);
    }
    NameHoleEntity(
        database, key,
        FormatResourceString(MessageId::ConicalHoleName, instance, counter, HoleDistanceText(top.x),
                             HoleDistanceText(top.y), HoleDistanceText(top.z), HoleDistanceText(candidate.d0),
                             HoleDistanceText(candidate.d1), HoleDistanceText(depth)));
  } else {
    {
      CEntityHolderW<CHoleData> hole(database, key, CHoleData::kTypeNumber);
      hole->Set(top, axis, candidate.d0, depth, through);
    }
    NameHoleEntity(
        database, key,
        FormatResourceString(MessageId::HoleName, instance, counter, HoleDistanceText(top.x), HoleDistanceText(top.y),
                             HoleDistanceText(top.z), HoleDistanceText(candidate.d0), HoleDistanceText(depth)));
  }
  ++counter;
  if (!key.IsNull()) directions.insert({DirectionKey(axis), key});
  return key;
}

void EvaDetectHolesPlan::WriteHoleCollections(const HoleDirectionStore& directions, const EntityList& composites) {
  CEntityDatabase* database = GetDatabase();
  const auto write = [&](const KindList& list, int nameId) {
    if (list.empty()) return;
    CEntityKey collection;
    CVector3d axis;
    {
      const CTypedDtbObjectPtrR<CHoleData> first(database, list.begin()->key, true);
      axis = first->GetAxis();
    }
    {
      CEntityHolderW<CHoleDataCollection> made(database, collection, CollectionType::HoleData);
      for (const KindEntry& e : list) made->Add(e.key);
    }
    NameHoleEntity(database, collection,
         FormatResourceString(nameId, static_cast<std::int32_t>(list.size()), HoleDistanceText(axis.x), HoleDistanceText(axis.y),
                              HoleDistanceText(axis.z)));
    database->MarkEntityChanged(collection);
    AddKeyToOutputCollection(ParameterId::HoleData, collection);
  };
  for (auto group = directions.begin(); group != directions.end();) {
    const auto end = directions.upper_bound(group->first);
    KindList blind, through;
    for (auto it = group; it != end; ++it) {
      const CTypedDtbObjectPtrR<CHoleData> hole(database, it->second, true);
      const KindEntry entry{RoundToDecimals(hole->GetDiameter(), 5), RoundToDecimals(hole->GetDepth(), 5), it->second};
      (hole->IsThrough() ? through : blind).insert(entry);
    }
    write(blind, kBlindHoles);
    write(through, kThroughHoles);
    group = end;
  }
  CEntityKey collection;
  {
    CEntityHolderW<CCompositeHoleDataCollection> made(database, collection, CollectionType::CompositeHoleData);
    for (int i = 0; i < composites.GetCount(); ++i) made->Add(composites[i]);
  }
  NameHoleEntity(database, collection, LoadResourceString(MessageId::CompositeHoles));
  database->MarkEntityChanged(collection);
  AddKeyToOutputCollection(ParameterId::HoleData, collection);
}

CDetectHolesDlg::CDetectHolesDlg(CEntityDatabase* database, CEntityKey plan) : CPlanBaseDlg(database, plan) {
  AddPages({kFirstPage}, {kSecondPage});
}

void RegisterDetectHolesPlan() {
  RegisterEntityClass(CDetectHolesPlan::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new CDetectHolesPlan(); });
  RegisterPlanEvaluatorClass<EvaDetectHolesPlan>(CDetectHolesPlan::kTypeNumber);
}
