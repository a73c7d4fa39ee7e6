#include "Plans/Boundaries/ConvertToBoundaryPlan.h"

#include <numbers>

#include "Database/EntityArchive.h"
#include "Database/EntityAttributesHolder.h"
#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Database/TessBoundaryCollection.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Plans/Boundaries/BoundaryPlanIds.h"
#include "Plans/Boundaries/ConvexHull.h"
#include "Plans/Framework/PlanProgress.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Entities/TessBoundary.h"

namespace ids = BoundaryFamilyIds;
using namespace ToolParameterIds;

namespace {

constexpr std::int32_t kSimpleCurveTriangulation = 5012;
constexpr std::int32_t kPCurveTriangulation = 5014;
constexpr std::int32_t kToolpathFragment = 5087;
constexpr std::int32_t kToolpathName = 440;
const char16_t* const kRange = u"DDV_MinMaxReal(%1, -360, 360)";
const char16_t* const kToolRange = u"DDV_MinMaxReal(%1, -360.0, 360.0)";

CString Index(int i) { return i == 0 ? u"0" : i == 1 ? u"1" : u"2"; }

CString DisplayRotationDefault(int i) {
  return u"UseInputToolRotation() ? GetSinglet(GetDisplayRotation(EvaluateA(Tessellations(), 6833), "
         u"EvaluateA(Tessellations(), 6834), EvaluateA(Tessellations(), 7427), EvaluateB(Tessellations(), 7617), "
         u"EvaluateS(Tessellations(), 7618)), " +
         Index(i) + u"): 0.0";
}

CString ToolRotationDefault(int i) {
  return u"GetSinglet(GetABCRotation(DisplayARotation(), DisplayBRotation(), DisplayCRotation(), "
         u"DisplayGlobalRotation()), " +
         Index(i) + u")";
}

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

void ReadVersion(EntityArchive& archive, std::int32_t accepted) {
  if (archive.ReadInt() != accepted) ThrowArchiveException(MessageId::ArchiveNewerVersion);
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

EntityList FirstOutputMembersOfInput(EvaPlan& evaluator, std::int32_t inputId) {
  CEntityDatabase* database = evaluator.GetDatabase();
  CEntityKey input;
  evaluator.GetParameter(inputId, input);
  CEntityHolderR<CPlanBase> plan(database, input, true);
  CEntityHolderR<CEntityCollection> collection(database, plan->GetOutputKeyAt(0), true);
  return collection->members;
}

void DeclareInputRotation(CPlanBase& plan, std::int32_t inputId) {
  const CString input = FormatParameterCall(inputId);
  const auto evaluate = [&](const char16_t* function, std::int32_t id) {
    return CString(function) + u"(" + input + u", " + IntToString(id) + u")";
  };
  plan.AddRealExpressionParameter(ARotation, QuantityKind::Angle, evaluate(u"EvaluateA", ARotation), kRange);
  plan.AddRealExpressionParameter(BRotation, QuantityKind::Angle, evaluate(u"EvaluateA", BRotation), kRange);
  plan.AddRealExpressionParameter(CRotation, QuantityKind::Angle, evaluate(u"EvaluateA", CRotation), kRange);
  plan.AddExpressionParameter(DisplayGlobalRotation, CMacroType::Bool, QuantityKind::None,
                              evaluate(u"EvaluateB", DisplayGlobalRotation));
  plan.AddExpressionParameter(PreferredRotationModel, CMacroType::String, QuantityKind::None,
                              evaluate(u"EvaluateS", PreferredRotationModel));
}

CConvertToBoundaryPlan::CConvertToBoundaryPlan() : CBoundariesPlan(kTypeNumber) {
  AddInput(ids::Tessellations, PlanLinkKind::Dependency, {}, true);
  AddBoolParameter(ids::UseInputToolRotation, false);
  AddRealParameter(ids::BoundaryLinearisationTolerance, QuantityKind::Length, 0.01, u"DDV_MinDistanceEx(%1, 0)");
  AddRealExpressionParameter(DisplayARotation, QuantityKind::Angle, DisplayRotationDefault(0), kRange);
  AddRealExpressionParameter(DisplayBRotation, QuantityKind::Angle, DisplayRotationDefault(1), kRange);
  AddRealExpressionParameter(DisplayCRotation, QuantityKind::Angle, DisplayRotationDefault(2), kRange);
  AddExpressionParameter(DisplayGlobalRotation, CMacroType::Bool, QuantityKind::None,
                         u"UseInputToolRotation() ? EvaluateB(Tessellations(), 7617): false");
  AddExpressionParameter(PreferredRotationModel, CMacroType::String, QuantityKind::None,
                         u"UseInputToolRotation() ? EvaluateS(Tessellations(), 7618): \"\"");
  AddRealExpressionParameter(ARotation, QuantityKind::Angle, ToolRotationDefault(0), kToolRange);
  AddRealExpressionParameter(BRotation, QuantityKind::Angle, ToolRotationDefault(1), kToolRange);
  AddRealExpressionParameter(CRotation, QuantityKind::Angle, ToolRotationDefault(2), kToolRange);
}

void CConvertToBoundaryPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  WriteBoundariesRecord(archive);
}

void CConvertToBoundaryPlan::Read(EntityArchive& archive) {
  ReadVersion(archive, kClassVersion);
  ReadBoundariesRecord(archive);
}

bool EvaConvertToBoundaryPlan::Execute(CPlanProgress* progress) {
  CEntityDatabase* database = GetDatabase();
  const EntityList members = FirstOutputMembersOfInput(*this, ids::Tessellations);
  bool useInput = false;
  GetParameter(ids::UseInputToolRotation, useInput);
  const auto angle = [&](std::int32_t id) {
    double value = 0.0;
    GetParameter(id, value);
    return Radians(value);
  };
  const CQuaternion tool(CRotationAngles{angle(ARotation), angle(BRotation), angle(CRotation)});
  const CQuaternion input = useInput ? tool : CQuaternion();
  const CQuaternion transform = tool.Conjugate() * input;
  double tolerance = 0.01;
  GetParameter(ids::BoundaryLinearisationTolerance, tolerance);
  const CEntityKey output = Plan().GetOutputKey(BoundaryPlanIds::Boundaries);
  const int count = members.GetCount();
  for (int i = 0; i < count; ++i) {
    const CEntityKey member = members[i];
    const std::int32_t type = database->GetEntityTypeNumber(member);
    CEntityKey frag;
    if (type == kSimpleCurveTriangulation || type == kPCurveTriangulation) {
      frag = BoundaryFromCurve(database, member, false, transform);
    } else if (type == kToolpathFragment) {
      frag = BoundaryFromFrag(database, member, transform);
      if (!frag.IsNull()) NameBoundaryOfFrag(database, frag, LoadResourceString(kToolpathName));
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
  AddInput(ids::Tessellations, PlanLinkKind::Dependency, {}, true);
  DeclareInputRotation(*this, ids::Tessellations);
}

void CConvexHullBoundaryPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  WriteBoundariesRecord(archive);
}

void CConvexHullBoundaryPlan::Read(EntityArchive& archive) {
  ReadVersion(archive, kClassVersion);
  ReadBoundariesRecord(archive);
}

bool EvaConvexHullBoundaryPlan::Execute(CPlanProgress*) {
  const EntityList members = FirstOutputMembersOfInput(*this, ids::Tessellations);
  const CEntityKey hull = ConvexHullBoundary(GetDatabase(), members);
  if (hull.IsNull()) return false;
  {
    CEntityHolderW<CTessBoundaryCollection> collection(GetDatabase(), Plan().GetOutputKey(BoundaryPlanIds::Boundaries),
                                                       true);
    collection->Add(hull);
  }
  StoreToolData();
  return true;
}
