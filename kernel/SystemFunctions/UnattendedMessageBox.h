#pragma once
// The kernel shows no windows: a message box asked for by a macro becomes a log line, and the answer is the
// button that the box would have had as its default.

#include "Runtime/KString.h"

// Windows button ids: 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No, 10 Try Again, 11 Continue.
// 0 for a button set that does not exist (the box could not have been shown).
int UnattendedMessageBoxAnswer(int style);
// Logs the text (error for a stop icon, warning for an exclamation icon, else information) and answers.
int ShowUnattendedMessageBox(const CString& text, int style);
