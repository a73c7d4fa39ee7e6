// The descriptions of tool tips and holders from a tool-library catalogue. The id is bound to the query, so no
// text from the script reaches the database.

#include "Macro/MacroLog.h"
#include "Plans/Tools/ToolLibraryConnection.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"
#include "SystemFunctions/NativeArguments.h"
#include "SystemFunctions/SystemFunctionNatives.h"

namespace {

// A catalogue that does not open gives the empty text quietly; a failing query is logged, with no one to ask.
CString QueryDescription(const CString& catalogue, CString (CToolLibraryConnection::*query)(std::int32_t),
                         std::int32_t id) {
  CToolLibraryConnection connection;
  if (!connection.Open(catalogue)) return CString();
  try {
    return (connection.*query)(id);
  } catch (const CToolLibraryError& error) {
    MacroLogLine(MacroLogSeverity::Error,
                 FormatResourceString(MessageId::CatalogueNotRead, catalogue, error.Description()));
    return CString();
  }
}

}  // namespace

void Native_GetToolTipDescription(CMacroProgram& program, CMacroList* result) {
  const CString catalogue = StringArgument(program, 0);
  const std::int32_t id = IntArgument(program, 1);
  SetResult(result, QueryDescription(catalogue, &CToolLibraryConnection::QueryToolTipDescription, id));
}

void Native_GetToolHolderDescription(CMacroProgram& program, CMacroList* result) {
  const CString catalogue = StringArgument(program, 0);
  const std::int32_t id = IntArgument(program, 1);
  SetResult(result, QueryDescription(catalogue, &CToolLibraryConnection::QueryToolHolderDescription, id));
}
