#pragma once
// Closed ranges: CInterval for curve and arc parameters, CIntervalF for projections and heights. Nothing
// enforces lo <= hi; the empty range is the pair below.

// The empty range of boxes and arc chord parameters: the floats 99999.99 and -8.88888e28, widened.
inline constexpr float kEmptyRangeLoF = 99999.99f;
inline constexpr float kEmptyRangeHiF = -8.88888e28f;
inline constexpr double kEmptyRangeLo = kEmptyRangeLoF;
inline constexpr double kEmptyRangeHi = kEmptyRangeHiF;

struct CInterval {
  double lo = 0.0;
  double hi = 0.0;

  constexpr CInterval() = default;
  constexpr CInterval(double lo_, double hi_) : lo(lo_), hi(hi_) {}

  constexpr void Set(double lo_, double hi_) {
    lo = lo_;
    hi = hi_;
  }
  constexpr bool Contains(double x) const { return lo <= x && x <= hi; }
  // A not-a-number x comes back unchanged.
  constexpr double Clamp(double x) const { return x < lo ? lo : (x > hi ? hi : x); }
  constexpr double Mid() const { return lo == hi ? lo : (lo + hi) / 2.0; }
  constexpr bool operator==(const CInterval& o) const { return lo == o.lo && hi == o.hi; }
};

struct CIntervalF {
  float lo = 0.0f;
  float hi = 0.0f;

  constexpr CIntervalF() = default;
  constexpr CIntervalF(float lo_, float hi_) : lo(lo_), hi(hi_) {}

  constexpr void Set(float lo_, float hi_) {
    lo = lo_;
    hi = hi_;
  }
  // One comparison chain: a range with lo above hi only ever moves lo.
  constexpr void Include(float v) {
    if (v < lo)
      lo = v;
    else if (v > hi)
      hi = v;
  }
  constexpr bool operator==(const CIntervalF& o) const { return lo == o.lo && hi == o.hi; }
};
