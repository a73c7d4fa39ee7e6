#include "Post/ToolpathPlanName.h"

#include <string>

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityTypeTable.h"

CString ToolpathPlanName(CEntityDatabase* database, CEntityKey plan) {
  CString label;
  {
    const CEntityAttributesHolderR attributes(database, plan, true);
    if (attributes) label = attributes->GetName();
  }
  if (!label.IsEmpty()) return u"\"" + label + u"\"";
  return GetEntityTypeName(database->GetEntityTypeNumber(plan)) + u" " +
         CString::FromUtf8(std::to_string(plan.Value()));
}
