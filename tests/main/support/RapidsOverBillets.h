#pragma once
// The batch run of the bundled block with one ball-nosed cutter from 0.2 to 20 mm in billets from 50 mm to 2 m,
// its program taken by LinuxCNC's interpreter rs274 and judged against the stock as it really stands
// (support/RapidsAgainstStock.h): no traverse runs the tool into stock, whatever the billet's size against the
// tool's, and every way down into the stock from a traverse runs at the plunge rate.

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "model/MachiningTypes.h"

struct BilletSetUp {
  const char* name;
  std::array<double, 3> size;
  int scale;  // of the model, in per cent
};

struct BilletCase {
  std::string name;
  TMachiningType strategy;
  double diameter;
  BilletSetUp billet;
};

inline void PrintTo(const BilletCase& c, std::ostream* out) { *out << c.name; }

// Every tool in every billet, for `strategy` (`name` in the cases' names); tools outside `smallest` .. `largest`
// mm left out.
std::vector<BilletCase> BilletTable(TMachiningType strategy, const char* name, double smallest = 0,
                                    double largest = 1e9);

// Runs the case and judges its program; skips where rs274 is not available.
void ExpectNoRapidIntoStock(const BilletCase& c);
