#pragma once
// Values crossing between macro code and the rest of the kernel: a macro value list and the database's lists
// and sets of the same kind (both number their kinds by the macro type codes). Each side keeps its own
// ordering rule: a sorted target stays ascending without duplicates.

#include "Database/Lists.h"
#include "Macro/MacroList.h"

// Replaces the elements of `to` by those of `from`. False, with `to` unchanged, when the kinds differ.
[[nodiscard]] bool AssignMacroList(CMacroList& to, const MList& from);
[[nodiscard]] bool AssignDatabaseList(MList& to, const CMacroList& from);
