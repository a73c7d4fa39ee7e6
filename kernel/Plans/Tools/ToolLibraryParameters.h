#pragma once
// A plan's tool from its tool-library catalogue: the tip and holder rows that the plan names set every
// parameter of the same name, over the values the macro gave, and the plan remembers which ones they were.

#include "Macro/MacroType.h"
#include "Runtime/KString.h"

class CPlanEditor;
class KernelSettings;

// Whether a text column's value may become the text of a parameter of `type`: a literal of that type only (a
// number, true or false, a quoted text without quotes or escapes inside, or a list literal of these), so that
// a catalogue cannot put a call of any kind into a plan.
bool IsToolLibraryLiteral(const CMacroType& type, const CString& text);

// Sets the parameters from the plan's catalogue rows. A plan that names a catalogue and a record is refused
// with CToolLibraryError, whose text is the whole message, when the catalogue is not set up or cannot be
// opened (naming its file and why), has no such tip or holder (naming the id), cannot be read, or holds a
// field that cannot set the parameter it names; no parameter is changed then. True otherwise.
bool LoadToolLibraryParameters(CPlanEditor& editor, const KernelSettings* settings = nullptr);

// LoadToolLibraryParameters for a plan being created: a refusal is logged as an error and gives false, and
// the caller makes no plan.
bool ApplyToolLibraryEntry(CPlanEditor& editor, const KernelSettings* settings = nullptr);
