#pragma once
// Rapids judged against the stock: the program's moves cut a height grid of the billet as the control makes
// them, and each traverse is measured against the stock the moves before it have left.

#include <array>
#include <cstddef>
#include <limits>
#include <vector>

#include "support/Rs274.h"

// The program's moves as the control makes them, over the billet: every traverse must end where the stock has
// been cut away already (or above it). Returns the deepest one into stock, with its place in the program.
struct StockMeeting {
  double depth = 0;
  std::size_t motion = 0;
  std::array<double, 3> end{};
  int traverses = 0;
  // Feeds down into stock on the way down from a traverse (straight after it, or steeply down after feeds from it
  // that all went steeply down), and those of them not at the plunge rate.
  int entries = 0, entriesAtOtherRate = 0;
  std::size_t firstWrongEntry = 0;
  // Feeds anywhere that go down into stock left uncut, steeper than a ramp (more down than across), and those of
  // them not at the plunge rate; feeds that climb at the plunge rate.
  int plunges = 0, plungesAtOtherRate = 0, climbsAtPlungeRate = 0;
  std::size_t firstWrongPlunge = 0;
  // Feeds at the plunge rate that do not go into the stock: the length of them run where the tool stands more
  // than a millimetre clear above it or that does not go down, the first such feed; and feeds at the plunge rate
  // that ramp into it, down by less than half of what they go across.
  double plungeRateInAir = 0;
  std::size_t firstPlungeInAir = 0;
  int rampsAtPlungeRate = 0;
  // The least height above the stock (two grid cells in from the tool's rim) at which a traverse that goes down
  // ends, and that traverse.
  double lowestDescentGap = std::numeric_limits<double>::infinity();
  std::size_t lowestDescent = 0;
};

StockMeeting DeepestTraverseIntoStock(const std::vector<Motion>& path, const double (&billet)[3], double radius,
                                      double plungeRate, bool ballNose = true);

// How the program's feeds meet the stock that the moves before them left, with the billet's left-front top
// corner at `corner` in the program's coordinates: the deepest stock standing into the ball anywhere along a
// feed or arc (what one pass takes off at once), and the deepest standing over the ball's middle at the end of
// a feed that goes down steeply (a ball cuts next to nothing at its middle, so that is a plunge into stock).
struct StockBite {
  double depth = 0;
  std::size_t motion = 0;
  std::array<double, 3> at{};
  double plunge = 0;
  std::size_t plungeMotion = 0;
  std::array<double, 3> plungeAt{};
};

StockBite DeepestBites(const std::vector<Motion>& path, const double (&billet)[3], double radius,
                       const std::array<double, 3>& corner);
