#include "Post/ToolpathPlanName.h"

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityTypeTable.h"
#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanBase.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace {

// A plan made before its inputs had run (a Cutting Parameters plan over a read-back toolpath) was given no
// label then; by the time a post names it, its label expression reads what they made.
CString LabelOf(CEntityDatabase* database, CEntityKey plan) {
  {
    const CEntityAttributesHolderR attributes(database, plan, true);
    if (attributes && !attributes->GetName().IsEmpty()) return attributes->GetName();
  }
  try {
    EvaPlan evaluator(database, plan);
    if (evaluator.HasParameter(ParameterId::DefaultEntityLabel))
      return evaluator.GetStringParameter(ParameterId::DefaultEntityLabel);
  } catch (const CException&) {
  }
  return CString();
}

}  // namespace

CString ToolpathPlanName(CEntityDatabase* database, CEntityKey plan) {
  const CString label = LabelOf(database, plan);
  if (!label.IsEmpty()) return u"\"" + label + u"\"";
  // The key is no name the user knows: a plan over a toolpath plan (a Cutting Parameters plan, whose label is
  // its input's) goes by that plan's name, any other by its type.
  CEntityKey input;
  {
    CEntityHolderR<CPlanBase> base(database, plan, true);
    if (base->HasInput(ParameterId::ToolpathIn)) input = base->GetInputKey(ParameterId::ToolpathIn);
  }
  if (!input.IsNull() && input != plan) return ToolpathPlanName(database, input);
  return GetEntityTypeName(database->GetEntityTypeNumber(plan));
}
