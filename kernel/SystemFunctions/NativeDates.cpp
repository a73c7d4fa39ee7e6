// Date and time texts for program headers, and the input box, which an unattended kernel answers with its
// default text.

#include <ctime>

#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "UI/SmallDialogs.h"
#include "SystemFunctions/NativeArguments.h"
#include "SystemFunctions/SystemFunctionNatives.h"

namespace {

CString LocalTimeText(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char buffer[256];
  if (!localtime_r(&now, &local) || std::strftime(buffer, sizeof buffer, format, &local) == 0) return CString();
  CString text = CString::FromUtf8(buffer);
  // strftime pads days and hours with a zero or a blank; the long forms show them bare.
  text.Replace(u"  ", u" ");
  return text;
}

}  // namespace

// The long date, as "Tuesday, December 15, 2026".
void Native_GetCurrentDate(CMacroProgram&, CMacroList* result) {
  CString text = LocalTimeText("%A, %B %e, %Y");
  text.Replace(u" 0", u" ");
  SetResult(result, text);
}

// The default time form, as "4:41:38 AM".
void Native_GetCurrentTime(CMacroProgram&, CMacroList* result) {
  CString text = LocalTimeText("%l:%M:%S %p");
  if (!text.IsEmpty() && text[0] == u' ') text = text.Mid(1);
  SetResult(result, text);
}

void Native_InputBox(CMacroProgram& program, CMacroList* result) {
  const CString& caption = StringArgument(program, 0);
  const CString& prompt = StringArgument(program, 1);
  const CString defaultText = StringArgument(program, 2);
  // Where no one can answer, the box counts as cancelled, which keeps the default.
  CInputBoxDlg box(caption, prompt, defaultText);
  SetResult(result, box.GetInput());
}
