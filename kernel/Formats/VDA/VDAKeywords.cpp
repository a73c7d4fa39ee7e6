/*
 * Finds the entity type of a statement keyword by bisecting a constant table. The lookup keeps no
 * state, and its result depends on the table staying sorted by text.
 */
#include "Formats/VDA/VDAKeywords.h"

#include <array>

namespace {

// The array size is written out, so a new keyword needs both its sorted place and a larger count.
struct Keyword {
  std::string_view text;
  std::int32_t type;
};

// Ascending, for the bisection.
constexpr std::array<Keyword, 16> kKeywords = {{{"BEGINSET", VDAType::BeginSet},
                                                {"CIRCLE", VDAType::CircularArc},
                                                {"CONS", VDAType::CurveOnSurface},
                                                {"CURVE", VDAType::Curve},
                                                {"END", VDAType::End},
                                                {"ENDSET", VDAType::EndSet},
                                                {"FACE", VDAType::BoundedSurface},
                                                {"GROUP", VDAType::Group},
                                                {"HEADER", VDAType::Header},
                                                {"MDI", VDAType::PointVectorSequence},
                                                {"POINT", VDAType::Point},
                                                {"PSET", VDAType::PointSequence},
                                                {"SURF", VDAType::Surface},
                                                {"TLIST", VDAType::TList},
                                                {"TMAT", VDAType::TMatrix},
                                                {"TOP", VDAType::TopSurface}}};

}  // namespace

std::int32_t FindVDAKeyword(std::string_view keyword) {
  // The candidates are [lo, hi). "TOP" probes index 8 (HEADER), 12 (SURF), 14 (TMAT) and 15, where
  // it matches.
  std::size_t lo = 0, hi = kKeywords.size();
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (kKeywords[mid].text == keyword) return kKeywords[mid].type;
    if (kKeywords[mid].text < keyword)
      lo = mid + 1;
    else
      hi = mid;
  }
  // Reached once the range is empty; an empty keyword sorts before the whole table, so hi shrinks
  // to 0.
  return VDAType::Unknown;
}
