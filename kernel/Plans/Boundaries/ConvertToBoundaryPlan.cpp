#include "Plans/Boundaries/ConvertToBoundaryPlan.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityAttributesHolder.h"
#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Database/TessBoundaryCollection.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Geometry/Curves/Arc2d.h"
#include "Geometry/Polylines/PointStore.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Plans/Boundaries/ConvexHull.h"
#include "Plans/Boundaries/PlanRecordVersion.h"
#include "PlanFramework/ByName.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"
#include "Runtime/NumericHelpers.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Entities/TessBoundary.h"

namespace {

constexpr std::int32_t kSimpleCurveTriangulation = 5012;
constexpr std::int32_t kPCurveTriangulation = 5014;
constexpr std::int32_t kToolpathFragment = 5087;
constexpr std::int32_t kFragBoundaryTag = 25;
constexpr double kTippedArcTolerance = 0.001;
const char16_t* const kRange = u"DDV_MinMaxReal(%1, -360, 360)";
const char16_t* const kToolRange = u"DDV_MinMaxReal(%1, -360.0, 360.0)";

CString Index(int i) { return i == 0 ? u"0" : i == 1 ? u"1" : u"2"; }

CString DisplayRotationDefault(int i) {
  return ByName<u"UseInputToolRotation() ? GetSinglet(GetDisplayRotation(EvaluateA(Tessellations(), ToolARotation), "
                u"EvaluateA(Tessellations(), ToolBRotation), EvaluateA(Tessellations(), ToolCRotation), "
                u"EvaluateB(Tessellations(), DisplayGlobalRotation), "
                u"EvaluateS(Tessellations(), PreferredRotationModel)), "> +
         Index(i) + u"): 0.0";
}

CString ToolRotationDefault(int i) {
  return u"GetSinglet(GetABCRotation(DisplayARotation(), DisplayBRotation(), DisplayCRotation(), "
         u"DisplayGlobalRotation()), " +
         Index(i) + u")";
}

// A boundary of the frag's lines and arcs turned by the rotation and flattened to z 0, or null when the path
// is too short: a closed one needs more than three vertices, an open one more than one. Arcs that the
// rotation tips out of the horizontal plane become chords.
CEntityKey BoundaryOfFragMoves(CEntityDatabase* database, CEntityKey key, const CQuaternion& rotation) {
  EvaluatorHolder<EvaToolpathFrag> frag;
  frag.Assign(CreateTessEvaluator(database, key, CQuaternion(), 0));
  const CVector3d up = rotation.Rotate(CVector3d(0, 0, 1));
  const bool arcsStayPlanar = std::fabs(std::fabs(up.z) - 1.0) < 1e-12;
  std::vector<CVector3d> points;
  std::vector<int> kinds;
  const auto add = [&](const CVector3d& p, int kind) {
    CVector3d q = rotation.Rotate(p);
    q.z = 0.0;
    points.push_back(q);
    kinds.push_back(kind);
  };
  ToolpathMoveIterator it;
  it.Open(*frag, false);
  bool first = true;
  do {
    const FragMove& move = it.move;
    if (!move.valid) continue;
    if (first) add(move.start, 0);
    first = false;
    if (move.planarArc && arcsStayPlanar) {
      const bool clockwise = up.z > 0 ? move.clockwise : !move.clockwise;
      add(move.centre, clockwise ? GridVal::kClockwiseCentre : GridVal::kCounterClockwiseCentre);
    } else if (move.planarArc) {
      const CArc2d arc(CVector2d(move.start.x, move.start.y), CVector2d(move.centre.x, move.centre.y),
                       CVector2d(move.end.x, move.end.y), move.clockwise);
      const int m = std::max(arc.SegmentCount(kTippedArcTolerance), 1);
      for (int i = 1; i < m; ++i) {
        const double t = double(i) / m;
        const CVector2d p = arc.PointAtFraction(t);
        add(CVector3d(p.x, p.y, move.start.z * (1 - t) + move.end.z * t), 0);
      }
    }
    add(move.end, 0);
  } while (it.Next());
  const bool closed = frag->Frag().closed;
  if (closed ? points.size() <= 3 : points.size() <= 1) return CEntityKey();
  WorkMsArray store = WorkMsArray::ConstructPlanar(0.0);
  WorkGridC polyline(kFragBoundaryTag);
  const std::size_t kept = closed ? points.size() - 1 : points.size();
  for (std::size_t i = 0; i < kept; ++i) {
    store.Append(CVector3f(static_cast<float>(points[i].x), static_cast<float>(points[i].y), 0.0f));
    polyline.Append(GridVal::Make(static_cast<int>(i), kinds[i]));
  }
  if (closed) {
    polyline.Append(GridVal::Make(0, 0));
    polyline.closed = true;
  }
  return CreateBoundaryFrag(database, store.View(), polyline.View());
}

// Names the boundary a frag was cut from.
void NameBoundaryOfFrag(CEntityDatabase* database, CEntityKey frag, const CString& name) {
  CEntityKey boundary;
  {
    const CTypedDtbObjectPtrR<CToolpathFrag> entity(database, frag, true);
    boundary = entity->sourceKey;
  }
  if (boundary.IsNull()) return;
  CEntityAttributesHolderW attributes(database, boundary, true);
  attributes->SetName(name);
}

}  // namespace

EntityList FirstOutputMembersOfInput(EvaPlan& evaluator, ParameterId inputId) {
  CEntityDatabase* database = evaluator.GetDatabase();
  CEntityKey input;
  evaluator.GetParameter(inputId, input);
  CEntityHolderR<CPlanBase> plan(database, input, true);
  CEntityHolderR<CEntityCollection> collection(database, plan->GetOutputKeyAt(0), true);
  return collection->members;
}

void DeclareInputRotation(CPlanBase& plan, ParameterId inputId) {
  const CString input = FormatParameterCall(inputId);
  const auto evaluate = [&](const char16_t* function, ParameterId id) {
    return CString(function) + u"(" + input + u", " + IntToString(ToInt(id)) + u")";
  };
  plan.AddRealExpressionParameter(ParameterId::ToolARotation, QuantityKind::Angle,
                                  evaluate(u"EvaluateA", ParameterId::ToolARotation), kRange);
  plan.AddRealExpressionParameter(ParameterId::ToolBRotation, QuantityKind::Angle,
                                  evaluate(u"EvaluateA", ParameterId::ToolBRotation), kRange);
  plan.AddRealExpressionParameter(ParameterId::ToolCRotation, QuantityKind::Angle,
                                  evaluate(u"EvaluateA", ParameterId::ToolCRotation), kRange);
  plan.AddExpressionParameter(ParameterId::DisplayGlobalRotation, CMacroType::Bool, QuantityKind::None,
                              evaluate(u"EvaluateB", ParameterId::DisplayGlobalRotation));
  plan.AddExpressionParameter(ParameterId::PreferredRotationModel, CMacroType::String, QuantityKind::None,
                              evaluate(u"EvaluateS", ParameterId::PreferredRotationModel));
}

CConvertToBoundaryPlan::CConvertToBoundaryPlan() : CBoundariesPlan(kTypeNumber) {
  AddInput(ParameterId::Tessellations, PlanLinkKind::Dependency, {}, true);
  AddBoolParameter(ParameterId::UseInputToolRotation, false);
  AddRealParameter(ParameterId::BoundaryLinearisationTolerance, QuantityKind::Length, 0.01,
                   u"DDV_MinDistanceEx(%1, 0)");
  AddRealExpressionParameter(ParameterId::DisplayARotation, QuantityKind::Angle, DisplayRotationDefault(0), kRange);
  AddRealExpressionParameter(ParameterId::DisplayBRotation, QuantityKind::Angle, DisplayRotationDefault(1), kRange);
  AddRealExpressionParameter(ParameterId::DisplayCRotation, QuantityKind::Angle, DisplayRotationDefault(2), kRange);
  AddExpressionParameter(ParameterId::DisplayGlobalRotation, CMacroType::Bool, QuantityKind::None,
                         ByName<u"UseInputToolRotation() ? EvaluateB(Tessellations(), DisplayGlobalRotation): false">);
  AddExpressionParameter(ParameterId::PreferredRotationModel, CMacroType::String, QuantityKind::None,
                         ByName<u"UseInputToolRotation() ? EvaluateS(Tessellations(), PreferredRotationModel): \"\"">);
  AddRealExpressionParameter(ParameterId::ToolARotation, QuantityKind::Angle, ToolRotationDefault(0), kToolRange);
  AddRealExpressionParameter(ParameterId::ToolBRotation, QuantityKind::Angle, ToolRotationDefault(1), kToolRange);
  AddRealExpressionParameter(ParameterId::ToolCRotation, QuantityKind::Angle, ToolRotationDefault(2), kToolRange);
}

void CConvertToBoundaryPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  WriteBoundariesRecord(archive);
}

void CConvertToBoundaryPlan::Read(EntityArchive& archive) {
  ReadPlanRecordVersion(archive, kClassVersion);
  ReadBoundariesRecord(archive);
}

bool EvaConvertToBoundaryPlan::Execute(CPlanProgress* progress) {
  CEntityDatabase* database = GetDatabase();
  const EntityList members = FirstOutputMembersOfInput(*this, ParameterId::Tessellations);
  bool useInput = false;
  GetParameter(ParameterId::UseInputToolRotation, useInput);
  const auto angle = [&](ParameterId id) {
    double value = 0.0;
    GetParameter(id, value);
    return DegreesToRadians(value);
  };
  const CQuaternion tool(CRotationAngles{angle(ParameterId::ToolARotation), angle(ParameterId::ToolBRotation),
                                         angle(ParameterId::ToolCRotation)});
  const CQuaternion input = useInput ? tool : CQuaternion();
  const CQuaternion transform = tool.Conjugate() * input;
  double tolerance = 0.01;
  GetParameter(ParameterId::BoundaryLinearisationTolerance, tolerance);
  const CEntityKey output = Plan().GetOutputKey(ParameterId::Boundaries);
  const int count = members.GetCount();
  for (int i = 0; i < count; ++i) {
    const CEntityKey member = members[i];
    const std::int32_t type = database->GetEntityTypeNumber(member);
    CEntityKey frag;
    if (type == kSimpleCurveTriangulation || type == kPCurveTriangulation) {
      frag = BoundaryFromCurve(database, member, false, transform);
    } else if (type == kToolpathFragment) {
      frag = BoundaryOfFragMoves(database, member, transform);
      if (!frag.IsNull()) NameBoundaryOfFrag(database, frag, LoadResourceString(MessageId::ToolpathName));
    }
    if (!frag.IsNull()) {
      CEntityHolderW<CTessBoundaryCollection> collection(database, output, true);
      collection->Add(frag);
    }
    if (progress) progress->SetProgress(static_cast<float>(i + 1) / static_cast<float>(count));
  }
  StoreToolData();
  return true;
}

CConvexHullBoundaryPlan::CConvexHullBoundaryPlan() : CBoundariesPlan(kTypeNumber) {
  AddInput(ParameterId::Tessellations, PlanLinkKind::Dependency, {}, true);
  DeclareInputRotation(*this, ParameterId::Tessellations);
}

void CConvexHullBoundaryPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  WriteBoundariesRecord(archive);
}

void CConvexHullBoundaryPlan::Read(EntityArchive& archive) {
  ReadPlanRecordVersion(archive, kClassVersion);
  ReadBoundariesRecord(archive);
}

bool EvaConvexHullBoundaryPlan::Execute(CPlanProgress*) {
  const EntityList members = FirstOutputMembersOfInput(*this, ParameterId::Tessellations);
  const CEntityKey hull = ConvexHullBoundary(GetDatabase(), members);
  if (hull.IsNull()) return false;
  {
    CEntityHolderW<CTessBoundaryCollection> collection(GetDatabase(), Plan().GetOutputKey(ParameterId::Boundaries),
                                                       true);
    collection->Add(hull);
  }
  StoreToolData();
  return true;
}
