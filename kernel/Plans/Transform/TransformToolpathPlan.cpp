/*
 * Defines a plan that carries a toolpath or boundary collection over to another work plane, along
 * with its tool data. The constructor gives the tool parameters default expressions that mostly
 * read the same parameter from the input plan, reached through Geometry(). Execute copies the
 * input's tool data to the output, replaces the three tool angles with the plan's own, and then
 * adds a transformed copy of each fragment that has length. The old and new angles are both handed
 * to the fragment transformation, so the stored angles and the fragments must come from the same
 * values.
 */
#include "Plans/Transform/TransformToolpathPlan.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Database/TessBoundaryCollection.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Geometry/Quaternion.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/FragCreation.h"
#include "Macro/MacroType.h"
#include "PlanFramework/ByName.h"
#include "PlanFramework/PlanParameter.h"
#include "PlanFramework/PlanProgress.h"
#include "Plans/MachiningBase/MachiningBasePlan.h"
#include "Runtime/Exceptions.h"
#include "Runtime/NumericHelpers.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

namespace {

constexpr std::int32_t kClassVersion = 1;
constexpr double kArcChordTolerance = 0.01;

// Builds a default that asks the input plan for a parameter by its number: for an id numbered 12,
// EvaluateR gives "EvaluateR(Geometry(), 12)".
CString Evaluated(const char16_t* function, ParameterId id) {
  return CString(function) + u"(Geometry(), " + IntToString(ToInt(id)) + u")";
}

}  // namespace

CTransformToolpathPlan::CTransformToolpathPlan() : CWorkPlaneTransformationPlan(TransformPlanTypes::Toolpath) {
  constexpr int Real = CMacroType::Real, Int = CMacroType::Int, String = CMacroType::String;
  constexpr std::int32_t None = QuantityKind::None, Length = QuantityKind::Length, Angle = QuantityKind::Angle;
  const CString flute = u"DDV_MinDistance(%1, " +
                        FormatScaledCosineExpression(ParameterId::ToolCornerRadius, ParameterId::ToolTaperAngle) + u")";
  // The lower bound is negative, so a thickness may go below zero, but only as far as the corner
  // radius or the adjusted cutter diameter: with a bound of -3, -2 passes and -4 does not.
  const CString thickness = RestrainNegativeThickness() ? CString(u"DDV_MinDistance(%1, -ToolCornerRadius())")
                                                        : CString(u"DDV_MinDistance(%1, -ToolCutterDiameterAdjusted())");
  const auto singlet = [&](ParameterId id, int base, std::int32_t kind, const CString& expression,
                           const CString& validation = u"true") {
    AddParameter(id, CMacroType(base, CMacroType::Singlet), kind, expression, validation, u"true", 0);
  };
  singlet(ParameterId::ToolCornerRadius, Real, Length, Evaluated(u"EvaluateR", ParameterId::ToolCornerRadius));
  singlet(ParameterId::ToolCutterDiameter, Real, Length, Evaluated(u"EvaluateR", ParameterId::ToolCutterDiameter));
  singlet(ParameterId::ToolCutterDiameterAdjusted, Real, Length,
          Evaluated(u"EvaluateR", ParameterId::ToolCutterDiameterAdjusted));
  singlet(ParameterId::ToolTaperAngle, Real, Angle, Evaluated(u"EvaluateA", ParameterId::ToolTaperAngle),
          u"DDV_MinMaxReal(%1, 0, 90)");
  singlet(ParameterId::ToolFluteLength, Real, Length, Evaluated(u"EvaluateR", ParameterId::ToolFluteLength), flute);
  singlet(ParameterId::ToolShankDiameter, Real, Length, Evaluated(u"EvaluateR", ParameterId::ToolShankDiameter),
          u"DDV_MinDistance(%1, 0)");
  singlet(ParameterId::ToolBodyLength, Real, Length, Evaluated(u"EvaluateR", ParameterId::ToolBodyLength),
          u"DDV_MinDistance(%1, ToolFluteLength())");
  singlet(ParameterId::ToolARotation, Real, Angle, FormatTransformedRotationDefault(0));
  singlet(ParameterId::ToolBRotation, Real, Angle, FormatTransformedRotationDefault(1));
  singlet(ParameterId::ToolCRotation, Real, Angle, FormatTransformedRotationDefault(2));
  // The holder definition is a list of reals, not a single value, so it cannot go through singlet
  // and is read with EvaluateRL.
  AddParameter(ParameterId::ToolHolderDefinition, CMacroType(Real, 0), Length,
               Evaluated(u"EvaluateRL", ParameterId::ToolHolderDefinition), u"DDV_ToolHolderDefinition(%1)", u"true",
               0);
  singlet(ParameterId::ToolHolderThickness, Real, Length, Evaluated(u"EvaluateR", ParameterId::ToolHolderThickness),
          u"DDV_MinDistance(%1, 0.0)");
  singlet(ParameterId::ToolThickness, Real, Length, Evaluated(u"EvaluateR", ParameterId::ToolThickness), thickness);
  singlet(ParameterId::ToolThicknessXY, Real, Length, Evaluated(u"EvaluateR", ParameterId::ToolThicknessXY), thickness);
  singlet(ParameterId::ToolThicknessZ, Real, Length, Evaluated(u"EvaluateR", ParameterId::ToolThicknessZ), thickness);
  singlet(ParameterId::ToolLibraryCatalogue, String, None, Evaluated(u"EvaluateS", ParameterId::ToolLibraryCatalogue));
  singlet(ParameterId::ToolLibraryToolTipID, Int, None, Evaluated(u"EvaluateI", ParameterId::ToolLibraryToolTipID));
  singlet(ParameterId::ToolLibraryToolHolderID, Int, None,
          Evaluated(u"EvaluateI", ParameterId::ToolLibraryToolHolderID));
  // The input plan may have no toolpath number, so the expression tests for the parameter first
  // and falls back to -1. The file name below is guarded in the same way.
  singlet(ParameterId::ToolpathNumber, Int, None, ByName<u"IsParameter(Geometry(), ToolpathNumber) ? "
                                                         u"EvaluateI(Geometry(), ToolpathNumber) : -1">);
  singlet(ParameterId::FileName, String, None, ByName<u"IsParameter(Geometry(), FileName) ? EvaluateS(Geometry(), "
                                                      u"FileName) : \"\"">);
}

void CTransformToolpathPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CPlanBase::Write(archive);
}

void CTransformToolpathPlan::Read(EntityArchive& archive) {
  // The version is read first, as Write puts it first, and any value but 1 is refused before the
  // base class reads its data. A change of layout needs a new number and a branch here for
  // archives already stored.
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CPlanBase::Read(archive);
}

bool EvaTransformToolpathFragPlan::Execute(CPlanProgress* progress) {
  CEntityDatabase* database = GetDatabase();
  const CTypedDtbObjectPtrR<CPlanBase> input(database, Plan().GetInputKey(ParameterId::Geometry), true);
  const CTypedDtbObjectPtrR<CTessBoundaryCollection> source(database, input->GetOutputKeyAt(0), true);
  // Declared outside the block because the angles are needed again for the quaternion after the
  // output has been released.
  double degrees[3] = {0.0, 0.0, 0.0};
  {
    // The write holder lives only in this block, so it is gone before the output is marked as
    // changed and before the loop adds fragments to it.
    CEntityHolderW<CTessBoundaryCollection> output(database, Plan().GetOutputKeyAt(0), true);
    // The whole tool data is copied first; done after the angles were set, it would overwrite them
    // with the input's.
    output->toolData = source->toolData;
    PrepareWorkPlane();
    const ParameterId rotations[] = {ParameterId::ToolARotation, ParameterId::ToolBRotation,
                                     ParameterId::ToolCRotation};
    for (int i = 0; i < 3; ++i) GetParameter(rotations[i], degrees[i]);
    // Parameters hold degrees and tool data holds radians, so 90 is stored as about 1.5708.
    output->toolData.rotationA = DegreesToRadians(degrees[0]);
    output->toolData.rotationB = DegreesToRadians(degrees[1]);
    output->toolData.rotationC = DegreesToRadians(degrees[2]);
  }
  database->MarkEntityChanged(Plan().GetOutputKeyAt(0));
  // The input's angles are already in radians and are used as they are. The new rotation is
  // conjugated, which inverts a unit quaternion, so if old and new angles are equal the two
  // rotations cancel out.
  const CQuaternion before(
      CRotationAngles(source->toolData.rotationA, source->toolData.rotationB, source->toolData.rotationC));
  const CQuaternion after =
      CQuaternion(CRotationAngles(DegreesToRadians(degrees[0]), DegreesToRadians(degrees[1]), DegreesToRadians(degrees[2])))
          .Conjugate();
  const EntityList members = source->members;
  for (int i = 0; i < members.GetCount(); ++i) {
    EvaluatorHolder<EvaToolpathFrag> frag;
    frag.Assign(CreateTessEvaluator(database, members[i], CQuaternion(), 0));
    // Fragments without length are left out, so the output can hold fewer members than the input.
    if (frag->GetLength() > 0.0) {
      const CEntityKey copy = CreateTransformedFrag(database, members[i], workPlaneKey_, kArcChordTolerance,
                                                    kArcChordTolerance, &before, &after);
      AddKeyToPrimaryOutput(copy);
    }
    // Skipped fragments count as well, so progress still ends at 1: with four members it goes
    // 0.25, 0.5, 0.75, 1. An empty list never gets here, which keeps the divisor above zero.
    if (progress) progress->SetProgress(static_cast<float>(i + 1) / static_cast<float>(members.GetCount()));
  }
  return true;
}
