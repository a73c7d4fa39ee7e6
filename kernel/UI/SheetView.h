#pragma once
// Showing sheets on a screen. The kernel links no window system: where a display exists it loads the sheet
// view module from its own folder when a sheet is first shown, and hands it the sheet through the functions of
// SheetViewAbi.h. Without the module or a display nothing is shown and the callers take their unattended answer.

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

// True when the environment names a display (DISPLAY, WAYLAND_DISPLAY or a Qt platform).
bool DisplayExists();
// The folder the view module is looked for in: the kernel's own; tests point it elsewhere. Empty restores it.
void SetSheetViewFolder(const CString& folder);
// Loads the module once; false without a display or a module.
bool LoadSheetView();
