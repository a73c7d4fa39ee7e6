#include "Machining/Toolpaths/FragNatives.h"

#include "Macro/MacroNativeSupport.h"
#include "Macro/SystemNativeRegistry.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace {

CEntityKey FragArgument(CMacroProgram& program) {
  return CEntityKey(SingletArgument(program, 0, CMacroType::Entity).GetEntity(0));
}

CEntityDatabase* Database(CMacroProgram& program) {
  CEntityDatabase* database = program.GetDatabase();
  program.Require(database != nullptr);
  return database;
}

void Native_GetFragWholeKey(CMacroProgram& program, CMacroList* result) {
  const CTypedDtbObjectPtrR<CToolpathFrag> frag(Database(program), FragArgument(program), true);
  result->Clear();
  result->AddEntity(frag->sourceKey.Value());
}

// A frag's feed-rate index is its move class.
void Native_ppGetFeedrateIndex(CMacroProgram& program, CMacroList* result) {
  const CTypedDtbObjectPtrR<CToolpathFrag> frag(Database(program), FragArgument(program), true);
  SetResult(result, frag->moveClass);
}

}  // namespace

void RegisterFragNatives() {
  RegisterSystemNative(u"GetFragWholeKey", Native_GetFragWholeKey);
  RegisterSystemNative(u"ppGetFeedrateIndex", Native_ppGetFeedrateIndex);
}
