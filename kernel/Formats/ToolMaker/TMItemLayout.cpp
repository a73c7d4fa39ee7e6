/*
 * Works out how many words an item's body and trailer take from its type, its directory counts
 * and, for types 21 and 22, its leading words; a second table gives the entity type. Sums run in
 * 128 bits and are checked once at the end, so extreme counts cannot wrap into a believable
 * length.
 */
#include "Formats/ToolMaker/TMItemLayout.h"

namespace {

using Wide = __int128;

std::int64_t Checked(Wide words, std::int64_t limit) { return words < 0 || words > limit ? -1 : static_cast<std::int64_t>(words); }

}  // namespace

TMItemLengths TMItemLengthsOf(std::int32_t itemType, const TMDirectoryEntry& entry, std::int32_t version,
                              const std::int32_t* leading, int leadingCount, std::int64_t limitWords) {
  // The stored counts are one less than the numbers used here, and negative results become 0. A
  // first count of 9 gives a = 10, so type 2 has a body of 60 words.
  const Wide a = entry.Count1() + Wide(1) > 0 ? entry.Count1() + Wide(1) : 0;
  const Wide b = entry.Count2() + Wide(1) > 0 ? entry.Count2() + Wide(1) : 0;
  const bool nurbs = version != 8996;
  Wide body = 0, trailer = 0;
  switch (itemType) {
    case 1: body = 16; break;
    case 2: body = 4 * a + 20; trailer = 15; break;
    // With a = 2 and b = 3 this is 46 * 2 - 6 = 86. If just one of them is 0 the result is
    // negative and the lengths come back as -1.
    case 3: case 17: body = a == 0 && b == 0 ? 0 : (16 * b - 2) * a - 2 * b; trailer = 20; break;
    case 4: case 5: case 6: case 7: case 8: case 10: body = 13; trailer = 15; break;
    case 9: case 14: body = 3; break;
    case 11: case 12: body = a > 0 ? 14 * a - 2 : 0; trailer = 20; break;
    case 13: body = 2 * a; trailer = 8; break;
    case 15: body = 3 * a; trailer = 8; break;
    case 18: body = 8 * b; trailer = 20; break;
    case 21:
      if (!nurbs) break;
      if (leadingCount < 3) return {-1, -1};
      {
        const Wide r = leading[0], n = leading[1], p = leading[2];
        const Wide k = r != 0 ? 4 : 3;
        // For r = 0, n = 3, p = 3 this is 1 + 12 + 6 + 6 = 25; a nonzero r takes four words per
        // point and gives 29.
        body = (n - p + 1) + k * (n + 1) + 2 * p + 6;
      }
      trailer = 20;
      break;
    case 22:
      if (!nurbs) break;
      if (leadingCount < 5) return {-1, -1};
      {
        const Wide r = leading[0], nu = leading[1], pu = leading[2], nv = leading[3], pv = leading[4];
        const Wide k = r != 0 ? 4 : 3;
        body = (nu - pu + 1) + (nv - pv + 1) + 2 * (pu + pv) + 7 + k * (nu + 1) * (nv + 1);
      }
      trailer = 20;
      break;
    default: break;
  }
  const std::int64_t bodyWords = Checked(body, limitWords);
  if (bodyWords < 0) return {-1, -1};
  // An empty body has no trailer: type 13 with a = 0 gives 0 and 0, not 8.
  return {bodyWords, bodyWords > 0 ? static_cast<std::int64_t>(trailer) : 0};
}

// Types 1, 14 and 15 have lengths above but make no entity. Types 21 and 22 leave the 1000 + type
// pattern.
std::int32_t MapItemType(std::int32_t itemType, std::int32_t version) {
  switch (itemType) {
    case 2: return 1002;
    case 3: return 1003;
    case 4: return 1004;
    case 5: return 1005;
    case 6: return 1006;
    case 7: return 1007;
    case 8: return 1008;
    case 9: return 1009;
    case 10: return 1010;
    case 11: return 1011;
    case 12: return 1012;
    case 13: return 1013;
    case 17: return 1017;
    case 18: return 1018;
    case 21: return version == 8996 ? 0 : 1024;
    case 22: return version == 8996 ? 0 : 1025;
    default: return 0;
  }
}
