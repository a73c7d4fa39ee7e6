#include "Plans/Passes/SisterSections.h"

#include <algorithm>
#include <optional>

namespace {

struct Break {
  std::int32_t first = -1;
  std::int32_t last = -1;
  bool lift = false;
};

// The run of frags of one kind that begins at `first`: its last index.
template <class Kind>
std::int32_t RunEnd(const std::vector<SisterFrag>& frags, std::int32_t first, Kind kind) {
  std::int32_t last = first;
  while (last + 1 < static_cast<std::int32_t>(frags.size()) && kind(frags[static_cast<std::size_t>(last + 1)])) ++last;
  return last;
}

// Searches forward from frag `from` for where the section can end: the next ramp-up run, or once the search
// has gone past the lead-out distance, a ramp-down frag or (when allowed) a lift between closed profiles.
std::optional<Break> SearchBreak(const std::vector<SisterFrag>& frags, std::int32_t from,
                                 const SisterSplitOptions& options) {
  const auto n = static_cast<std::int32_t>(frags.size());
  const auto at = [&](std::int32_t j) -> const SisterFrag& { return frags[static_cast<std::size_t>(j)]; };
  std::int32_t rampDownFallback = -1, liftFallback = -1;
  double distance = 0.0;
  for (std::int32_t j = from; j < n; ++j) {
    const SisterFrag& frag = at(j);
    if (frag.rampUp) return Break{j, RunEnd(frags, j, [](const SisterFrag& f) { return f.rampUp; }), false};
    bool takenAsRampDown = false;
    if (frag.rampDown && rampDownFallback < 0) {
      rampDownFallback = j;
      takenAsRampDown = true;
    }
    if (options.liftBreaks && liftFallback < 0 && !takenAsRampDown && !frag.closed && j > from && at(j - 1).closed &&
        j + 1 < n && at(j + 1).closed)
      liftFallback = j;
    if (!frag.rapid) distance += frag.length;
    if (distance > options.searchLeadOutDistance && (rampDownFallback >= 0 || liftFallback >= 0)) break;
  }
  if (!(distance > options.searchLeadOutDistance)) return std::nullopt;
  std::optional<Break> found;
  if (rampDownFallback > 0) found = Break{rampDownFallback, rampDownFallback, false};
  if (liftFallback > 0) found = Break{liftFallback, liftFallback, true};
  return found;
}

}  // namespace

std::vector<SisterSection> SplitIntoSisterSections(const std::vector<SisterFrag>& frags,
                                                   const SisterSplitOptions& options) {
  const auto n = static_cast<std::int32_t>(frags.size());
  const auto at = [&](std::int32_t j) -> const SisterFrag& { return frags[static_cast<std::size_t>(j)]; };
  double total = 0.0;
  for (const SisterFrag& frag : frags)
    if (!frag.rapid) total += frag.length;
  const double target = total / std::max(options.toolCount, 1);

  std::vector<SisterSection> sections;
  Break pending;
  std::int32_t a = 0, b = 0;
  double accumulated = 0.0;
  bool inRampUpRun = false;
  bool ended = false;
  std::int32_t reached = -1;
  for (std::int32_t i = 0; i < n; ++i) {
    reached = i;
    const SisterFrag& frag = at(i);
    if (!frag.rapid) accumulated += frag.length;
    if (accumulated >= target) {
      Break end = pending;
      const bool pendingUsed = !sections.empty() && sections.back().breakFirst == pending.first &&
                               sections.back().breakLast == pending.last;
      if (pending.first < 0 || pendingUsed) {
        const std::optional<Break> found = SearchBreak(frags, i, options);
        if (!found) {
          // Nowhere left to end a section: the current one runs to the end of the toolpath.
          sections.push_back({a, b, n - 1, n - 1});
          ended = true;
          break;
        }
        end = *found;
      }
      sections.push_back({a, b, end.first, end.last});
      // A break once used never ends a later section, however the break was found.
      pending = end;
      inRampUpRun = false;
      // The next section starts at the ramp-down that follows the break (at a lift, the lift itself).
      std::int32_t k = end.last;
      if (!end.lift)
        while (k < n && !at(k).rampDown) ++k;
      if (k >= n) {
        a = b = n;
      } else {
        a = k;
        b = end.lift ? k : RunEnd(frags, k, [](const SisterFrag& f) { return f.rampDown; });
      }
      b = std::max(a, b);
      accumulated = 0.0;
      if (options.progress) options.progress(static_cast<float>(i) / static_cast<float>(n));
      i = reached = b;
      continue;
    }
    if (frag.rampUp) {
      if (!inRampUpRun) pending = Break{i, i, false};
      pending.last = i;
      inRampUpRun = true;
    } else {
      inRampUpRun = false;
    }
    if (options.progress) options.progress(static_cast<float>(i) / static_cast<float>(n));
  }
  if (!ended && b < reached) sections.push_back({a, b, reached, reached});

  const auto kept = static_cast<std::size_t>(std::max(options.toolCount, 1));
  if (sections.size() > kept) sections.resize(kept);
  if (!sections.empty()) sections.back().breakFirst = sections.back().breakLast = n - 1;
  return sections;
}
