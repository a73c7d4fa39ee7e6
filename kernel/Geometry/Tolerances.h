#pragma once
// Tolerance constants shared by every geometry computation.

inline constexpr double kDoubleTolerance = 2.220446049250313e-15;   // ten double epsilons
inline constexpr double kFloatTolerance = 1.1920928955078125e-06;   // ten float epsilons
// Two spellings of (1e-6)^2; both are formed at load time from the same product.
inline const double kSquaredTolerance = 1e-6 * 1e-6;
inline const double kSquaredTolerance2 = 1e-6 * 1e-6;
