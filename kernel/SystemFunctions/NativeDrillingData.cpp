// Drilling data that macros add to a drilling data plan's output: positions only (three values a datum), or
// whole records of nine (position, direction, depth, diameter, bottom diameter). A list that is not whole
// records, or a record with no direction, is refused before any datum is made: a record short by one value
// would shift every later one into a hole at another place.

#include "Database/EntityDatabase.h"
#include "Database/TessCollection.h"
#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanBase.h"
#include "SystemFunctions/DrillingDataLabel.h"
#include "SystemFunctions/NativeArguments.h"
#include "SystemFunctions/SystemFunctionNatives.h"
#include "Database/EntityAttributesHolder.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Holes/DrillingData.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"
#include "SystemFunctions/CallPlace.h"

namespace {

const char16_t* FunctionName(int recordSize) {
  return recordSize == 9 ? u"AddNewFormatDrillingDataToPlan" : u"AddDrillingDataToPlan";
}

// Each record of `recordSize` reals becomes one datum.
void AddDrillingData(CMacroProgram& program, int recordSize) {
  const CMacroList& plans = SingletArgument(program, 0, CMacroType::Entity);
  const CMacroList& values = ListArgument(program, 1, CMacroType::Real);
  CEntityDatabase* database = program.GetDatabase();
  program.Require(database != nullptr);
  const CEntityKey planKey(plans.Words()[0]);
  CEntityKey output;
  {
    const CTypedDtbObjectPtrR<CPlanBase> plan(database, planKey, true);
    output = plan->GetOutputKey(ParameterId::DrillingData);
  }
  // The label numbers the datum within its plan as the plan numbers its own points.
  std::int32_t instance = 0;
  if (!output.IsNull()) EvaPlan(database, planKey, 1).GetParameter(ParameterId::PlanInstance, instance);
  // A plan without the output gives the null key, which the holder refuses with 8018.
  CTypedDtbObjectPtrW<CDrillingDataCollection> collection(database, output, true);
  // The list is checked whole before any datum of it is made.
  if (values.GetCount() % recordSize != 0)
    RefuseAtCall(program, FormatResourceString(recordSize == 9 ? MessageId::NotWholeDrillingRecords
                                                               : MessageId::NotWholeDrillingPositions,
                                               FunctionName(recordSize), values.GetCount(), recordSize));
  if (recordSize == 9) {
    for (int i = 0; i < values.GetCount(); i += recordSize) {
      if (values.GetReal(i + 3) != 0.0 || values.GetReal(i + 4) != 0.0 || values.GetReal(i + 5) != 0.0) continue;
      const auto text = [&](int k) { return FormatReal(values.GetReal(i + k), 3, false, u".", true, false); };
      RefuseAtCall(program, FormatResourceString(MessageId::DrillingDirectionZero, FunctionName(recordSize),
                                                 i / recordSize + 1, text(0), text(1), text(2)));
    }
  }
  for (int i = 0; i < values.GetCount(); i += recordSize) {
    const auto real = [&](int k) { return values.GetReal(i + k); };
    const CVector3f position(static_cast<float>(real(0)), static_cast<float>(real(1)), static_cast<float>(real(2)));
    CVector3f direction;
    double depth = 0.0, diameter = 0.0, bottomDiameter = 0.0;
    if (recordSize == 9) {
      direction = {static_cast<float>(real(3)), static_cast<float>(real(4)), static_cast<float>(real(5))};
      depth = real(6);
      diameter = real(7);
      bottomDiameter = real(8);
    }
    CEntityKey key;
    {
      CEntityHolderW<CDrillingData> datum(database, key, CDrillingData::kTypeNumber);
      datum->Set(position, direction, depth, diameter, bottomDiameter);
    }
    {
      CEntityAttributesHolderW attributes(database, key, true);
      const std::int32_t number = collection->members.GetCount() + 1;
      if (attributes) attributes->SetName(DrillingDataLabel(instance, number, position.x, position.y, position.z));
    }
    database->MarkEntityChanged(key);
    collection->Add(key);
  }
}

}  // namespace

void Native_AddDrillingDataToPlan(CMacroProgram& program, CMacroList*) { AddDrillingData(program, 3); }

void Native_AddNewFormatDrillingDataToPlan(CMacroProgram& program, CMacroList*) { AddDrillingData(program, 9); }
