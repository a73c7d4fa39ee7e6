#pragma once
// The colours of ToolMaker colour numbers.

#include <cstdint>
#include <optional>

// Red in the low byte, then green, blue and 255 (opaque); none for a number the table does not hold.
std::optional<std::uint32_t> TMPackedColour(std::int32_t colourNumber);
