#pragma once
// Showing sheets on a screen. The kernel links no window system: where a display exists it loads the sheet
// view module from its own folder when a sheet is first shown, and hands it the sheet through the functions of
// SheetViewAbi.h. Without the module or a display nothing is shown and the callers take their unattended answer.

#include <utility>
#include <vector>

#include "Runtime/KString.h"

class CPlanBaseDlg;

// Shows the sheet modally: 1 OK, 2 Cancel; -1 when it cannot be shown. With `autoAcceptMilliseconds` above 0
// the default button is pressed after that time.
int ShowSheetOnScreen(CPlanBaseDlg& sheet, int autoAcceptMilliseconds);
// The sheet's own modal run, with its default button pressed after five seconds: only for the unattended
// screen-shot capture of a batch run, never for a sheet a user edits.
int DoModalWithAutoAccept(CPlanBaseDlg& sheet);
constexpr int kAutoAcceptMilliseconds = 5000;
// Whether this thread shows a sheet now.
bool IsSheetOnScreen();
// A message box of the sheet on screen: shown by the view while a sheet is on screen (true, the button in
// `answer`), else nothing happens (false).
bool TryShowSheetMessageBox(const CString& text, int style, int& answer);
// A message of a sheet: shown on screen when a sheet is, else logged; the box's answer, or its default.
int ShowSheetMessage(const CString& text, int style);

// An open or save dialog on screen, with filters of (description, patterns): 1 with the chosen path, 0 when the
// user cancelled, -1 when it cannot be shown.
int ShowFileDialogOnScreen(bool open, const CString& fileName, const std::vector<std::pair<CString, CString>>& filters,
                           int filterIndex, const CString& defaultExtension, CString& chosen);
// A line of text asked for on screen: 1 with the entered text, 0 when cancelled, -1 when it cannot be shown.
int ShowInputBoxOnScreen(const CString& title, const CString& prompt, CString& value);
// A question with three buttons of the caller's words on screen: the id of the pressed button (999, 1000,
// 1001, or 2 when closed), -1 when it cannot be shown.
int ShowThreeButtonDialogOnScreen(const CString& caption, const CString (&buttons)[3], int focused, const CString& message);

// True when the environment names a display (DISPLAY, WAYLAND_DISPLAY or a Qt platform).
bool DisplayExists();
// The folder the view module is looked for in: the kernel's own; tests point it elsewhere. Empty restores it.
void SetSheetViewFolder(const CString& folder);
// Loads the module once; false without a display or a module.
bool LoadSheetView();
