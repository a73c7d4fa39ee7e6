/*
 * Scans the model's surfaces for flat face-height ranges with their areas, joins the ranges that
 * overlap or lie close together, and drops those with too little area. Ranges and areas are
 * parallel vectors, so each merge changes both at the same index. The scan runs in face heights:
 * the thickness comes off the searched range on the way in and goes back onto each level on the
 * way out.
 */
#include "Plans/ZLevel/HorizontalLevels.h"

#include <optional>

#include "Machining/AreaOffset/ZLevelScanner.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"

namespace {

constexpr float kBoxMargin = 10.0f;

// Folds range i into the one below it, so i must be at least 1. Only the upper end is taken over,
// which relies on the ranges ascending by it: 0 to 5 and 3 to 6 become 0 to 6.
void MergeAt(std::vector<CInterval>& ranges, std::vector<double>& areas, std::size_t i) {
  ranges[i - 1].hi = ranges[i].hi;
  areas[i - 1] += areas[i];
  ranges.erase(ranges.begin() + static_cast<std::ptrdiff_t>(i));
  areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(i));
}

}  // namespace

void MergeHorizontalRanges(std::vector<CInterval>& ranges, std::vector<double>& areas,
                           const std::function<double()>& mergeEpsilon) {
  std::optional<double> epsilon;
  for (;;) {
    std::size_t candidate = 0;
    double best = 0.0;
    bool overlap = false;
    // Each merge ends in a fresh scan from the top, because a grown range can now touch its other
    // neighbour. With fewer than two ranges the loop does not run.
    for (std::size_t i = ranges.size(); i-- > 1;) {
      if (ranges[i - 1].hi >= ranges[i].lo) {
        MergeAt(ranges, areas, i);
        overlap = true;
        break;
      }
      const double gap = ranges[i].lo - ranges[i - 1].hi;
      // Fetched at most once and reused by all later scans.
      if (!epsilon) epsilon = mergeEpsilon();
      // Walking down, the first of equal gaps (the higher index) stays the candidate.
      if (gap < *epsilon && (candidate == 0 || gap < best)) {
        candidate = i;
        best = gap;
      }
    }
    if (overlap) continue;
    if (candidate == 0) return;
    MergeAt(ranges, areas, candidate);
  }
}

std::vector<HorizontalLevel> DetectHorizontalLevels(EvaSurfaceCollection& model, const HorizontalLevelSearch& search) {
  const double T = search.thickness;
  const CBox3f& box = search.boundaryBox;
  CZLevelScanner collector(box.xmin - kBoxMargin, box.xmax + kBoxMargin, box.ymin - kBoxMargin,
                           box.ymax + kBoxMargin, CInterval(search.posZLo - T, search.posZHi - T), T, -1.0,
                           search.slopeLimit, true, false);
  FeedZLevelScanner(collector, model);

  std::vector<CInterval> ranges(collector.ranges.begin(), collector.ranges.end());
  std::vector<double> areas(collector.levels.begin(), collector.levels.end());
  MergeHorizontalRanges(ranges, areas, search.mergeEpsilon);

  std::vector<HorizontalLevel> levels;
  // The ranges ascend, so walking them backwards gives the highest level first. With a thickness
  // of 2, faces from 10 to 10.1 become tool-tip heights 12 to 12.1.
  for (std::size_t i = ranges.size(); i-- > 0;) {
    if (areas[i] < search.flatAreaSize) continue;
    CLogFilePtr(LogSeverity::Information)
        .AppendText(u"HozLevel detected between ")
        .AppendDouble(ranges[i].lo)
        .AppendText(u", ")
        .AppendDouble(ranges[i].hi)
        .AppendText(u" with area ")
        .AppendDouble(areas[i]);
    levels.push_back({ranges[i].lo + T, ranges[i].hi + T});
  }
  return levels;
}
