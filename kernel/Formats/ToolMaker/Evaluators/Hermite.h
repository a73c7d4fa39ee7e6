#pragma once
// The cubic Hermite basis on [0, 1] of the ToolMaker polynomial surfaces and tabulated curves, and the
// thresholds below which their tangent terms give way to short fallback derivatives.

struct HermiteBasis {
  double h0, h1, h2, h3;
  double d0, d1, d2, d3;

  explicit HermiteBasis(double x)
      : h0(1.0 - 3.0 * x * x + 2.0 * x * x * x),
        h1(3.0 * x * x - 2.0 * x * x * x),
        h2(x * x * x - 2.0 * x * x + x),
        h3(x * x * x - x * x),
        d0(6.0 * x * x - 6.0 * x),
        d1(6.0 * x - 6.0 * x * x),
        d2(3.0 * x * x - 4.0 * x + 1.0),
        d3(3.0 * x * x - 2.0 * x) {}
};

// Single precision, as stored.
inline constexpr double kTMTangentThreshold = static_cast<double>(0.002f);
inline constexpr double kTMTangentFallback = kTMTangentThreshold * 10.0;
