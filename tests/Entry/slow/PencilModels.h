#pragma once
// A model for the pencil strategies in the billet frame of the strategy macros: a round block about
// (50, 40) with a round pocket whose vertical wall meets its floor in a fillet, and a round island with
// vertical walls standing in it; made by turning a profile about the vertical axis.

#include <cmath>
#include <numbers>
#include <vector>

#include "StrategyModels.h"

namespace pencil_models {

using strategy_models::Triangle;

inline constexpr double kCentreX = 50.0, kCentreY = 40.0;
inline constexpr double kIslandRadius = 6.0, kPocketRadius = 25.0, kBlockRadius = 38.0;
inline constexpr double kFloor = -10.0, kFilletRadius = 2.0;

// The profile (radius, height) from the island's axis out to the block's bottom edge.
inline std::vector<std::pair<double, double>> PocketProfile() {
  std::vector<std::pair<double, double>> p{{0.0, 0.0}, {kIslandRadius, 0.0}, {kIslandRadius, kFloor}};
  const double r0 = kPocketRadius - kFilletRadius, z0 = kFloor + kFilletRadius;
  for (int k = 0; k <= 12; ++k) {
    const double a = -std::numbers::pi / 2 + std::numbers::pi / 2 * k / 12.0;
    p.emplace_back(r0 + kFilletRadius * std::cos(a), z0 + kFilletRadius * std::sin(a));
  }
  p.insert(p.end(), {{kPocketRadius, 0.0}, {kBlockRadius, 0.0}, {kBlockRadius, strategy_models::kModelBottom},
                     {0.0, strategy_models::kModelBottom}});
  return p;
}

// `around` steps a turn.
inline std::vector<Triangle> FilletedPocketWithIsland(int around) {
  const auto profile = PocketProfile();
  std::vector<Triangle> out;
  const auto at = [around](double r, double z, int k) {
    const double a = 2.0 * std::numbers::pi * k / around;
    return CVector3f(static_cast<float>(kCentreX + r * std::cos(a)), static_cast<float>(kCentreY + r * std::sin(a)),
                     static_cast<float>(z));
  };
  for (size_t i = 0; i + 1 < profile.size(); ++i)
    for (int k = 0; k < around; ++k) {
      const auto [r0, z0] = profile[i];
      const auto [r1, z1] = profile[i + 1];
      const CVector3f a = at(r0, z0, k), b = at(r1, z1, k), c = at(r1, z1, k + 1), d = at(r0, z0, k + 1);
      // A profile point on the axis makes a fan, not a quad.
      if (r0 == 0.0) strategy_models::Add(out, a, b, c);
      else if (r1 == 0.0) strategy_models::Add(out, a, b, d);
      else strategy_models::Quad(out, a, b, c, d);
    }
  return out;
}

inline std::vector<Triangle> FilletedPocketWithIsland() { return FilletedPocketWithIsland(120); }

}  // namespace pencil_models
