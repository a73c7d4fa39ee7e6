#include "Plans/Transform/TransformToolpathPlan.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Database/TessBoundaryCollection.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Geometry/Quaternion.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/FragCreation.h"
#include "Macro/MacroType.h"
#include "Plans/Framework/PlanParameter.h"
#include "Plans/Framework/PlanProgress.h"
#include "Plans/MachiningBase/MachiningBasePlan.h"
#include "Runtime/Exceptions.h"
#include "Runtime/NumericHelpers.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Runtime/Ids.h"

namespace {

constexpr std::int32_t kClassVersion = 1;
constexpr double kArcChordTolerance = 0.01;

CString Evaluated(const char16_t* function, std::int32_t id) {
  return CString(function) + u"(Geometry(), " + CString::FromUtf8(std::to_string(id)) + u")";
}

}  // namespace

CTransformToolpathPlan::CTransformToolpathPlan() : CWorkPlaneTransformationPlan(TransformPlanTypes::Toolpath) {
  constexpr int Real = CMacroType::Real, Int = CMacroType::Int, String = CMacroType::String;
  constexpr std::int32_t None = QuantityKind::None, Length = QuantityKind::Length, Angle = QuantityKind::Angle;
  const CString flute = u"DDV_MinDistance(%1, " + FormatScaledCosineExpression(ParameterId::ToolCornerRadius, ParameterId::ToolTaperAngle) + u")";
  const CString thickness = RestrainNegativeThickness() ? CString(u"DDV_MinDistance(%1, -ToolCornerRadius())")
                                                        : CString(u"DDV_MinDistance(%1, -ToolCutterDiameterAdjusted())");
  const auto singlet = [&](std::int32_t id, int base, std::int32_t kind, const CString& expression,
                           const CString& validation = u"true") {
    AddParameter(id, CMacroType(base, CMacroType::Singlet), kind, expression, validation, u"true", 0);
  };
  singlet(6845, Real, Length, Evaluated(u"EvaluateR", 6845));
  singlet(7275, Real, Length, Evaluated(u"EvaluateR", 7275));
  singlet(7459, Real, Length, Evaluated(u"EvaluateR", 7459));
  singlet(6995, Real, Angle, Evaluated(u"EvaluateA", 6995), u"DDV_MinMaxReal(%1, 0, 90)");
  singlet(7000, Real, Length, Evaluated(u"EvaluateR", 7000), flute);
  singlet(7274, Real, Length, Evaluated(u"EvaluateR", 7274), u"DDV_MinDistance(%1, 0)");
  singlet(6996, Real, Length, Evaluated(u"EvaluateR", 6996), u"DDV_MinDistance(%1, ToolFluteLength())");
  singlet(ParameterId::ToolARotation, Real, Angle, FormatTransformedRotationDefault(0));
  singlet(ParameterId::ToolBRotation, Real, Angle, FormatTransformedRotationDefault(1));
  singlet(ParameterId::ToolCRotation, Real, Angle, FormatTransformedRotationDefault(2));
  AddParameter(ParameterId::ToolHolderDefinition, CMacroType(Real, 0), Length, Evaluated(u"EvaluateRL", 6968), u"DDV_ToolHolderDefinition(%1)",
               u"true", 0);
  singlet(6998, Real, Length, Evaluated(u"EvaluateR", 6998), u"DDV_MinDistance(%1, 0.0)");
  singlet(6851, Real, Length, Evaluated(u"EvaluateR", 6851), thickness);
  singlet(7457, Real, Length, Evaluated(u"EvaluateR", 7457), thickness);
  singlet(7456, Real, Length, Evaluated(u"EvaluateR", 7456), thickness);
  singlet(7262, String, None, Evaluated(u"EvaluateS", 7262));
  singlet(7263, Int, None, Evaluated(u"EvaluateI", 7263));
  singlet(7264, Int, None, Evaluated(u"EvaluateI", 7264));
  singlet(7445, Int, None, u"IsParameter(Geometry(), 7445) ? EvaluateI(Geometry(), 7445) : -1");
  singlet(6807, String, None, u"IsParameter(Geometry(), 6807) ? EvaluateS(Geometry(), 6807) : \"\"");
}

void CTransformToolpathPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CPlanBase::Write(archive);
}

void CTransformToolpathPlan::Read(EntityArchive& archive) {
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CPlanBase::Read(archive);
}

bool EvaTransformToolpathFragPlan::Execute(CPlanProgress* progress) {
  CEntityDatabase* database = GetDatabase();
  const CTypedDtbObjectPtrR<CPlanBase> input(database, Plan().GetInputKey(ParameterId::Geometry), true);
  const CTypedDtbObjectPtrR<CTessBoundaryCollection> source(database, input->GetOutputKeyAt(0), true);
  double degrees[3] = {0.0, 0.0, 0.0};
  {
    CEntityHolderW<CTessBoundaryCollection> output(database, Plan().GetOutputKeyAt(0), true);
    output->toolData = source->toolData;
    PrepareWorkPlane();
    const std::int32_t rotations[] = {ParameterId::ToolARotation, ParameterId::ToolBRotation, ParameterId::ToolCRotation};
    for (int i = 0; i < 3; ++i) GetParameter(rotations[i], degrees[i]);
    output->toolData.rotationA = DegreesToRadians(degrees[0]);
    output->toolData.rotationB = DegreesToRadians(degrees[1]);
    output->toolData.rotationC = DegreesToRadians(degrees[2]);
  }
  database->MarkEntityChanged(Plan().GetOutputKeyAt(0));
  const CQuaternion before(
      CRotationAngles(source->toolData.rotationA, source->toolData.rotationB, source->toolData.rotationC));
  const CQuaternion after =
      CQuaternion(CRotationAngles(DegreesToRadians(degrees[0]), DegreesToRadians(degrees[1]), DegreesToRadians(degrees[2])))
          .Conjugate();
  const EntityList members = source->members;
  for (int i = 0; i < members.GetCount(); ++i) {
    EvaluatorHolder<EvaToolpathFrag> frag;
    frag.Assign(CreateTessEvaluator(database, members[i], CQuaternion(), 0));
    if (frag->GetLength() > 0.0) {
      const CEntityKey copy = CreateTransformedFrag(database, members[i], workPlaneKey_, kArcChordTolerance,
                                                    kArcChordTolerance, &before, &after);
      AddKeyToPrimaryOutput(copy);
    }
    if (progress) progress->SetProgress(static_cast<float>(i + 1) / static_cast<float>(members.GetCount()));
  }
  return true;
}
