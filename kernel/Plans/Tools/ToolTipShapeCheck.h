#pragma once
// A tool tip row whose corner radius is more than half its diameter describes no cutter. Taken as it is, it
// fails the plan later on a parameter derived from the two (a flat radius of -2.5), far from the row at fault.

#include <cstddef>
#include <cstdint>

#include "Plans/Tools/ToolLibraryRecord.h"
#include "Runtime/KString.h"

// Throws CToolLibraryError naming the catalogue, table, row and columns when the first `tipFields` fields of
// `record` (tip `tipId`'s row) give such a shape.
void CheckToolTipShape(const CToolLibraryRecord& record, std::size_t tipFields, const CString& catalogue,
                       std::int32_t tipId);
