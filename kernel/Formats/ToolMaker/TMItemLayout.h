#pragma once
// Where the words of one ToolMaker item lie: its body and trailer lengths by item type, and the entity type
// each item type becomes.

#include <cstdint>

#include "Formats/ToolMaker/Entities/TMRecordPtr.h"

struct TMItemLengths {
  std::int64_t bodyWords = 0;
  std::int64_t trailerWords = 0;
};

// `leading` holds the body's first five words (for the NURB types), as far as the file has them; `leadingCount`
// says how many. A length the counts make impossible to hold (negative or beyond `limitWords`) gives -1.
TMItemLengths TMItemLengthsOf(std::int32_t itemType, const TMDirectoryEntry& entry, std::int32_t version,
                              const std::int32_t* leading, int leadingCount, std::int64_t limitWords);

// The entity type an item of this type and sub-type becomes, 0 for none (the item is skipped).
std::int32_t MapItemType(std::int32_t itemType, std::int32_t version);
