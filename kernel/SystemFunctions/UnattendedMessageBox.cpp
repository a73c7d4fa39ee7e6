#include "SystemFunctions/UnattendedMessageBox.h"

#include <array>
#include <vector>

#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "UI/SheetView.h"

namespace {

constexpr int kButtonMask = 0x0F, kIconMask = 0xF0, kDefaultButtonMask = 0xF00;
constexpr int kIconStop = 0x10, kIconExclamation = 0x30;

const std::array<std::vector<int>, 7> kButtonSets = {{
    {1},         // OK
    {1, 2},      // OK, Cancel
    {3, 4, 5},   // Abort, Retry, Ignore
    {6, 7, 2},   // Yes, No, Cancel
    {6, 7},      // Yes, No
    {4, 2},      // Retry, Cancel
    {2, 10, 11}  // Cancel, Try Again, Continue
}};

}  // namespace

int UnattendedMessageBoxAnswer(int style) {
  const int set = style & kButtonMask;
  if (set >= static_cast<int>(kButtonSets.size())) return 0;
  const std::vector<int>& buttons = kButtonSets[static_cast<std::size_t>(set)];
  const std::size_t preferred = static_cast<std::size_t>((style & kDefaultButtonMask) >> 8);
  // A default beyond the buttons that exist falls back to the first, as the box itself does.
  return preferred < buttons.size() ? buttons[preferred] : buttons[0];
}

int ShowUnattendedMessageBox(const CString& text, int style) {
  // A box asked for while a sheet is on screen (a failed validation) is the sheet's to show.
  int answer = 0;
  if (TryShowSheetMessageBox(text, style, answer)) return answer;
  const int icon = style & kIconMask;
  const int severity = icon == kIconStop ? LogSeverity::Error
                       : icon == kIconExclamation ? LogSeverity::Warning
                                                  : LogSeverity::Information;
  CLogFilePtr(severity).AppendString(text);
  return UnattendedMessageBoxAnswer(style);
}
