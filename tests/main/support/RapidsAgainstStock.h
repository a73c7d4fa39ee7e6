#pragma once
// A program's rapids judged against the stock as it really stands: a height field of the billet, finer than the
// tool whatever the billet's size, over the part of the billet the program goes below its top in, lowered by a
// drop of the tool at every step of every move the control makes before. The rest of the billet is uncut.

#include <array>
#include <cstddef>
#include <vector>

#include "support/Rs274.h"

struct RapidsAgainstStock {
  int traverses = 0;
  // The deepest that stock stands into the tool anywhere along a traverse, and where.
  double depth = 0;
  std::size_t motion = 0;
  std::array<double, 3> at{};
  // Feeds into the stock on the way down from a traverse, and those of them not at the plunge rate.
  int entries = 0, entriesAtOtherRate = 0;
  std::size_t firstWrongEntry = 0;
  double firstWrongEntryDepth = 0;  // how far stock stands into the tool at its end
};

// `path` in the billet's frame: X and Y from its left-front corner, Z 0 at its top. Stock that the tool's rim
// grazes within 0.05 mm is not counted.
RapidsAgainstStock JudgeRapids(const std::vector<Motion>& path, const std::array<double, 3>& billet, double radius,
                               bool ball, double plungeRate);
