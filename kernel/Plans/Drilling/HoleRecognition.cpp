#include "Plans/Drilling/HoleRecognition.h"

#include <algorithm>
#include <cmath>

#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Database/TessCollection.h"
#include "Evaluator/CylinderConeRecognition.h"
#include "Evaluator/EvaSurface.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Geometry/Quaternion.h"
#include "Plans/Loading/DetectTopSurfacesPlan.h"
#include "Plans/Tessellation/TessellationPlan.h"
#include "PlanFramework/PlanBase.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Entities/TessBase.h"
#include "Runtime/Ids.h"

namespace {

constexpr double kShortest = 2.220446e-15;
constexpr std::int32_t kPlainTypes[] = {114,  118,  120,  122,  128,  140,  192,  194,  1003, 1004, 1005, 1006, 1007,
                                        1012, 1017, 1025, 2002, 2003, 2004, 2061, 2071, 2074, 2076, 2099, 8114};
constexpr std::int32_t kTrimmedTypes[] = {143, 144, 1100, 2001, 8143};

void AddOutputMembers(CEntityDatabase* database, const CPlanBase& plan, EntityList& surfaces) {
  const CEntityKey output = plan.GetOutputKey(ParameterId::Geometry);
  if (output.IsNull()) return;
  const CEntityHolderR<CEntityCollection> members(database, output, true);
  for (const CEntityKey& key : members->members)
    if (!surfaces.Contains(key)) surfaces.Append(key);
}

}  // namespace

HoleSurfaceKind HoleSurfaceKindOfType(std::int32_t type) {
  if (std::find(std::begin(kPlainTypes), std::end(kPlainTypes), type) != std::end(kPlainTypes))
    return HoleSurfaceKind::Plain;
  if (std::find(std::begin(kTrimmedTypes), std::end(kTrimmedTypes), type) != std::end(kTrimmedTypes))
    return HoleSurfaceKind::Trimmed;
  return HoleSurfaceKind::Skipped;
}

void FileHoleAnswer(const HoleTolerances& tolerances, const CEntityKey& surface, int kind,
                    const CCylinderConeResult& answer, HoleStore& holes, CylinderPieceStore& cylinders,
                    ConePieceStore& cones) {
  const CVector3d p0 = answer.axis.p0, p1 = answer.axis.p1;
  const CVector3d along = p0 - p1;
  double d0 = answer.diameter1, d1 = answer.diameter2;
  if (kind == CylinderConeKind::NotRecognised || !(d0 > 0.0) || !(along.Dot(along) > tolerances.pointSquared))
    return;
  // Rulings in u: the angle runs in v.
  const bool angleInV = answer.rulingAlongU;
  // A slim cone whose ends come back with one diameter is a cylinder piece: its apex would lie at infinity.
  if (kind == CylinderConeKind::PartialCone && std::fabs(d0 - d1) <= tolerances.point) kind = CylinderConeKind::PartialCylinder;
  const HoleCandidate candidate = BuildHoleCandidate(&tolerances, surface, angleInV, p0, p1, d0, d1);
  switch (kind) {
    case CylinderConeKind::Cylinder:
    case CylinderConeKind::Cone: holes.insert(candidate); break;
    case CylinderConeKind::PartialCylinder: cylinders.insert(candidate); break;
    case CylinderConeKind::PartialCone: {
      ConeCandidate cone;
      static_cast<HoleCandidate&>(cone) = candidate;
      // Too short to give an apex: the narrow end stands for it, with a right angle.
      cone.apex = p1;
      cone.apexAngle = std::atan2(1.0, 0.0);
      if (candidate.length > kShortest) {
        const double s = candidate.length / (d0 - d1);
        cone.apexAngle = std::atan2(s, 1.0);
        cone.apex = p1 - candidate.direction * (d1 * s);
      }
      cones.insert(cone);
      break;
    }
    default: break;
  }
}

EntityList HoleSurfacesOf(CEntityDatabase* database, const CEntityKey& surfacesPlan) {
  EntityList surfaces(false);
  if (surfacesPlan.IsNull()) return surfaces;
  const CTypedDtbObjectPtrR<CPlanBase> plan(database, surfacesPlan, true);
  for (std::size_t i = 0; i < plan->Inputs().size(); ++i) {
    const CEntityKey input = plan->GetInputKeyAt(i);
    if (input.IsNull()) continue;
    const std::int32_t type = database->GetEntityTypeNumber(input);
    if (type == CDetectTopSurfacesPlan::kTypeNumber) {
      const CTypedDtbObjectPtrR<CPlanBase> top(database, input, true);
      AddOutputMembers(database, *top, surfaces);
    } else if (type == CSurfaceTessellationPlan::kTypeNumber) {
      CEntityKey geometry;
      {
        const CTypedDtbObjectPtrR<CPlanBase> inner(database, input, true);
        geometry = inner->GetInputKey(ParameterId::Geometry);
      }
      if (geometry.IsNull() || database->GetEntityTypeNumber(geometry) != CDetectTopSurfacesPlan::kTypeNumber) continue;
      const CTypedDtbObjectPtrR<CPlanBase> top(database, geometry, true);
      AddOutputMembers(database, *top, surfaces);
    }
  }
  return surfaces;
}

void ClipAxisToTessellation(CEntityDatabase* database, const CEntityKey& tessellations, const CEntityKey& surface,
                            CCylinderConeResult& answer) {
  if (tessellations.IsNull()) return;
  CEntityKey tessellated;
  {
    const CTypedDtbObjectPtrR<CTessCollection> collection(database, tessellations, true);
    for (const CEntityKey& key : collection->members) {
      const CTypedDtbObjectPtrR<CTessGeometryBase> member(database, key, true);
      if (member && member->sourceKey == surface) {
        tessellated = key;
        break;
      }
    }
  }
  if (tessellated.IsNull()) return;
  const CVector3d p0 = answer.axis.p0, along = answer.axis.p1 - p0;
  const double length = std::sqrt(along.Dot(along));
  const CVector3d u = along / (length > 0.0 ? length : 1.0);
  // The frame whose z axis runs along the axis.
  const CRotationAngles angles = CQuaternion(u, CVector3d(0, 0, 1)).ToRotationAngles(0);
  CBox3f box;
  CQuaternion frame;
  CEntityKey single;
  {
    CEntityHolderW<CTessCollection> collection(database, single, CollectionType::Surface);
    collection->Add(tessellated);
    if (!collection->GetRotatedBox(angles.a, angles.b, angles.c, box)) return;
    const CRotationAngles own(collection->GetRotationA(), collection->GetRotationB(), collection->GetRotationC());
    frame = CQuaternion(own).Conjugate() * CQuaternion(angles);
  }
  CVector3d m = frame.Rotate(CVector3d(box.xmin, box.ymin, box.zmin));
  CVector3d big = frame.Rotate(CVector3d(box.xmax, box.ymax, box.zmax));
  if ((big - m).Dot(along) < 0.0) std::swap(m, big);
  const auto parameter = [&](const CVector3d& q) { return length > 0.0 ? (q - p0).Dot(along) / (length * length) : 0.0; };
  const double tm = parameter(m), tM = parameter(big);
  const CVector3d atM = p0 + along * tm, atBig = p0 + along * tM;
  const double d0 = answer.diameter1, d1 = answer.diameter2;
  const double dm = d0 + (d1 - d0) * tm, dM = d0 + (d1 - d0) * tM;
  if (dM > dm) {
    answer.axis.p0 = atBig, answer.axis.p1 = atM, answer.diameter1 = dM, answer.diameter2 = dm;
  } else {
    answer.axis.p0 = atM, answer.axis.p1 = atBig, answer.diameter1 = dm, answer.diameter2 = dM;
  }
}

void DetectSurfaceHoles(CEntityDatabase* database, const HoleSurfaceInput& input, const HoleTolerances& tolerances,
                        bool allowCones, HoleStore& holes, CylinderPieceStore& cylinders, ConePieceStore& cones) {
  const EntityList& surfaces = input.surfaces;
  const CEntityKey& workPlane = input.workPlane;
  CCylinderConeQuery query;
  query.distanceTolerance = tolerances.point;
  query.angleTolerance = tolerances.angle;
  query.allowCone = allowCones;
  for (const CEntityKey& key : surfaces) {
    const HoleSurfaceKind surfaceKind = HoleSurfaceKindOfType(database->GetEntityTypeNumber(key));
    if (surfaceKind == HoleSurfaceKind::Skipped) continue;
    EvaluatorHolder<EvaSurface> none;
    EvaBase* made = CreateGeometryEvaluator(database, key, workPlane, 0, 0, none, -1, CEntityKey());
    if (!made) continue;
    CCylinderConeResult answer;
    answer.diameter1 = answer.diameter2 = -1.0;
    answer.rulingAlongU = true;
    int kind = CylinderConeKind::NotRecognised;
    if (auto* trimmed = dynamic_cast<EvaTrimmedSurface*>(made); trimmed && surfaceKind == HoleSurfaceKind::Trimmed) {
      kind = trimmed->RecogniseCylinderOrCone(query, answer);
      if (kind != CylinderConeKind::NotRecognised) ClipAxisToTessellation(database, input.tessellations, key, answer);
    } else if (auto* plain = dynamic_cast<EvaSurface*>(made); plain && surfaceKind == HoleSurfaceKind::Plain) {
      kind = plain->RecogniseCylinderOrCone(query, answer);
    }
    delete made;
    FileHoleAnswer(tolerances, key, kind, answer, holes, cylinders, cones);
  }
}
