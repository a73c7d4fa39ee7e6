#pragma once
// A polyline vertex word: point index in the low 24 bits, vertex kind in bits 24-27, marker nibble in 28-31.

#include <cstdint>

using CGridVal = std::uint32_t;

namespace GridVal {
constexpr CGridVal kIndexMask = 0x00FFFFFFu;
constexpr CGridVal kFlagMask = 0xFF000000u;  // kind and marker together
constexpr CGridVal kKindMask = 0x0F000000u;
constexpr CGridVal kMarkerMask = 0xF0000000u;
constexpr int kKindShift = 24;
constexpr int kMarkerShift = 28;

// Vertex kinds of polylines.
constexpr int kPlain = 0;
constexpr int kClockwiseCentre = 4;
constexpr int kCounterClockwiseCentre = 5;
constexpr int kVerticalCentreFlagSet = 6;
constexpr int kVerticalCentreFlagClear = 7;

constexpr int Index(CGridVal w) { return static_cast<int>(w & kIndexMask); }
constexpr int Kind(CGridVal w) { return static_cast<int>((w & kKindMask) >> kKindShift); }
constexpr int Marker(CGridVal w) { return static_cast<int>(w >> kMarkerShift); }
constexpr CGridVal Flags(CGridVal w) { return w & kFlagMask; }
constexpr bool HasFlags(CGridVal w) { return (w & kFlagMask) != 0; }
constexpr CGridVal Make(int index, int kind = 0, int marker = 0) {
  return (static_cast<CGridVal>(index) & kIndexMask) | (static_cast<CGridVal>(kind & 0xF) << kKindShift) |
         (static_cast<CGridVal>(marker & 0xF) << kMarkerShift);
}
constexpr bool IsPlanarArcCentre(CGridVal w) { return Kind(w) == kClockwiseCentre || Kind(w) == kCounterClockwiseCentre; }
constexpr bool IsVerticalArcCentre(CGridVal w) {
  return Kind(w) == kVerticalCentreFlagSet || Kind(w) == kVerticalCentreFlagClear;
}
}  // namespace GridVal
