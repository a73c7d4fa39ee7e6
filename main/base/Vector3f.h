#pragma once
// The single-precision point of models, moves and grids, and the box by its two corners.

struct TVector3f {
  float X = 0, Y = 0, Z = 0;
  friend bool operator==(const TVector3f&, const TVector3f&) = default;
};

// An axis-aligned box by its two corners.
struct TBox3 {
  TVector3f Min, Max;
};
