/*
 * Looks colour numbers up in a fixed table by binary search and packs the red, green and blue
 * found into one opaque word.
 */
#include "Formats/ToolMaker/TMColourTable.h"

#include <algorithm>
#include <iterator>

namespace {

struct Row {
  std::int32_t number;
  std::uint8_t red, green, blue;
};

// The rows must stay in ascending order of number, or the binary search will miss entries.
constexpr Row kRows[] = {
    {0, 0, 0, 0},         {1, 255, 255, 255},   {2, 0, 160, 240},     {3, 255, 70, 70},     {4, 70, 255, 220},
    {5, 255, 0, 140},     {6, 160, 100, 220},   {7, 220, 220, 0},     {8, 255, 122, 56},    {9, 0, 255, 105},
    {10, 170, 170, 170},  {11, 250, 0, 250},    {12, 255, 160, 255},  {13, 255, 255, 140},  {14, 255, 160, 160},
    {15, 160, 160, 255},  {100, 0, 0, 0},       {101, 128, 128, 128}, {102, 0, 0, 255},     {103, 255, 0, 0},
    {104, 0, 255, 255},   {105, 255, 0, 255},   {106, 0, 255, 0},     {107, 255, 255, 0},   {108, 255, 100, 0}};

}  // namespace

std::optional<std::uint32_t> TMPackedColour(std::int32_t colourNumber) {
  const auto found = std::lower_bound(std::begin(kRows), std::end(kRows), colourNumber,
                                      [](const Row& row, std::int32_t number) { return row.number < number; });
  // The search stops at the first row not below the number, so 50 lands on 100 and is rejected
  // here. Number 2 is found and packs to 0xfff0a000.
  if (found == std::end(kRows) || found->number != colourNumber) return std::nullopt;
  return static_cast<std::uint32_t>(found->red) | (static_cast<std::uint32_t>(found->green) << 8) |
         (static_cast<std::uint32_t>(found->blue) << 16) | 0xff000000u;
}
