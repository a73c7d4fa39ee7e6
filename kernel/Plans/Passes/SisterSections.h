#pragma once
// How a linked toolpath is divided among identical sister tools: sections of about equal cutting length,
// each ending where the toolpath already leaves the material (a ramp-up run) whenever one is near, and the
// next starting at the ramp-down that brings the tool back in.

#include <cstdint>
#include <functional>
#include <vector>

// What the division needs to know of one frag of the linked toolpath.
struct SisterFrag {
  double length = 0.0;
  bool rapid = false;
  bool rampUp = false;
  bool rampDown = false;
  bool closed = false;
};

// Indices into the frag list: the run of ramp-down frags that brings the tool in (0, 0 for the first
// section) and the run at which the section ends (N-1, N-1 for the last).
struct SisterSection {
  std::int32_t leadInFirst = 0;
  std::int32_t leadInLast = 0;
  std::int32_t breakFirst = 0;
  std::int32_t breakLast = 0;
  bool operator==(const SisterSection&) const = default;
};

struct SisterSplitOptions {
  std::int32_t toolCount = 1;
  // How far past the target length a break is searched for before a fallback is taken.
  double searchLeadOutDistance = 1000.0;
  // Area clearance and core roughing may also break where an open link lies between two closed profiles.
  bool liftBreaks = false;
  // Called with i / N once per frag examined; may throw to stop.
  std::function<void(float)> progress;
};

// At most `toolCount` sections covering the frags in order; the last one always runs to frag N-1.
std::vector<SisterSection> SplitIntoSisterSections(const std::vector<SisterFrag>& frags,
                                                   const SisterSplitOptions& options);
