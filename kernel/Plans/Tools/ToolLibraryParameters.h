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

// Sets the parameters from the plan's catalogue rows. False only when a catalogue and a record are named and
// the catalogue does not open; a failing query raises CToolLibraryError, with no parameter changed. Text
// fields that are no literal of their parameter's type are skipped with a warning in the database's log.
bool LoadToolLibraryParameters(CPlanEditor& editor, const KernelSettings* settings = nullptr);

// LoadToolLibraryParameters for a plan being created: a catalogue that does not open or cannot be read is
// logged as an error and the plan keeps the macro's values.
void ApplyToolLibraryEntry(CPlanEditor& editor, const KernelSettings* settings = nullptr);
