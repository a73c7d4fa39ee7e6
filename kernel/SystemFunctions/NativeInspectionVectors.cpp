// Inspection vectors that a macro places in an inspection vectors plan: six values a vector, the point in free
// space the probe comes from and the point of the part surface it probes, with an optional task label each.

#include <cmath>

#include "Database/EntityDatabase.h"
#include "Database/EntityTypeTable.h"
#include "Database/TessCollection.h"
#include "PlanFramework/PlanBase.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"
#include "SystemFunctions/CallPlace.h"
#include "SystemFunctions/NativeArguments.h"
#include "SystemFunctions/SystemFunctionNatives.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Inspection/InspectionVector.h"

namespace {

CVector3f Point(const CMacroList& values, int at) {
  return {static_cast<float>(values.GetReal(at)), static_cast<float>(values.GetReal(at + 1)),
          static_cast<float>(values.GetReal(at + 2))};
}

}  // namespace

void Native_AddInspectionVectorsToPlan(CMacroProgram& program, CMacroList*) {
  const CEntityKey planKey(SingletArgument(program, 0, CMacroType::Entity).Words()[0]);
  const CMacroList& values = ListArgument(program, 1, CMacroType::Real);
  const CMacroList& labels = ListArgument(program, 2, CMacroType::String);
  CEntityDatabase* database = program.GetDatabase();
  program.Require(database != nullptr);
  // Every check comes before a vector is made.
  const std::int32_t planType = database->GetEntityTypeNumber(planKey);
  CEntityKey output;
  if (IsPlanTypeRole(planType)) {
    const CTypedDtbObjectPtrR<CPlanBase> plan(database, planKey, true);
    output = plan->GetOutputKey(ParameterId::InspectionVectors);
  }
  if (output.IsNull() || database->GetEntityTypeNumber(output) != CollectionType::InspectionVector)
    RefuseAtCall(program, FormatResourceString(MessageId::NotAVectorsPlan, planType, GetEntityTypeName(planType)));
  if (values.GetCount() % 6 != 0)
    RefuseAtCall(program, FormatResourceString(MessageId::NotWholeVectors, values.GetCount()));
  for (int i = 0; i < values.GetCount(); ++i)
    if (!std::isfinite(values.GetReal(i)) || std::fabs(values.GetReal(i)) > 1e30)
      RefuseAtCall(program, FormatResourceString(MessageId::NotFinite, i + 1));

  CTypedDtbObjectPtrW<CInspectionVectorCollection> collection(database, output, true);
  for (int i = 0; i < values.GetCount() / 6; ++i) {
    CEntityKey key;
    {
      CEntityHolderW<CInspectionVector> vector(database, key, CInspectionVector::kTypeNumber);
      vector->outerPoint = Point(values, 6 * i);
      vector->surfacePoint = Point(values, 6 * i + 3);
      if (i < labels.GetCount()) vector->taskLabel = labels.GetString(i);
    }
    database->MarkEntityChanged(key);
    collection->Add(key);
  }
  collection->MarkChanged();
}
