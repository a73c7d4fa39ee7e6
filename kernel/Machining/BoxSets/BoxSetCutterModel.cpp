/*
 * Builds, for one cutter, a list per grid cell of the facets of a box set with their heights,
 * sorted from highest to lowest. The facets are fed twice through the same feeder: a first pass
 * counts them per cell, and a second fills one shared array cut up by those counts. Both passes
 * must see the same grid and set, and a mismatch throws. If the input is unusable or memory is
 * short, the model stays unbuilt and Serves answers false.
 */
#include "Machining/BoxSets/BoxSetCutterModel.h"

#include <algorithm>
#include <limits>

#include "Machining/BoxSets/BoxSetFeeder.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"
#include "Runtime/SystemQueries.h"

namespace {

// Hands the moved facets of the feeder to the model; vertices and edges are the set's own. The count pass skips
// the heights.
template <bool Heights>
struct CCutterModelSink {
  static constexpr bool kComputesHeights = Heights;
  CBoxSetCutterModel& model;
  void OnVertex(const CVector3f&, std::int64_t) {}
  void OnEdge(const CAreaEdge*, std::int64_t, float) {}
  void OnFacet(const CAreaEdge* record, std::int64_t cell, float height, bool) { model.OnFacet(record, cell, height); }
};

// The facets of the set's areas, as its own build feeds them.
template <class Sink>
void FeedFacets(const EvaBoxSet& set, const BoxSetGrid& grid, Sink& sink) {
  CBoxSetFeeder<Sink> feeder(sink, grid);
  for (int i = 0; i < set.GetChildCount(); ++i) {
    const auto* area = dynamic_cast<const EvaTessArea*>(set.Child(i));
    // Children that are not tessellated areas, have no edges or are turned down by the feeder add
    // nothing, in either pass.
    if (!area || area->Edges().empty() || !feeder.Accept(area->AreaBox())) continue;
    FeedEdgeTable(feeder, *area, false, true);
  }
}

}  // namespace

// Compares exactly, with no tolerance, so a cutter that differs by a rounding error counts as
// another shape.
bool SameCutterShape(const CCutterShape& a, const CCutterShape& b) {
  return a.kind == b.kind && a.radius == b.radius && a.cornerRadius == b.cornerRadius &&
         a.flatRadius == b.flatRadius && a.profileTable == b.profileTable && a.bulgeDepth == b.bulgeDepth &&
         a.bulgeRadius == b.bulgeRadius && a.bulgeFactor == b.bulgeFactor &&
         a.bulgeCentreHeight == b.bulgeCentreHeight && a.bulgeJoinRadius == b.bulgeJoinRadius &&
         a.bulgeJoinSlope == b.bulgeJoinSlope;
}

CBoxSetCutterModel::CBoxSetCutterModel(const EvaBoxSet& set, const CCutterShape& cutter) : cutter_(cutter) {
  if (!set.Built() || cutter.kind == CCutterShape::Unset || cutter.profileTable.empty()) return;
  // Works on a copy, so the set keeps its own cutter and flags.
  BoxSetGrid grid = set.Grid();
  grid.cutter = cutter;
  grid.facetListFlag = false;  // the plain facets are the set's
  grid.smoothingFlag = false;  // link drops never smooth
  counts_.assign(static_cast<std::size_t>(grid.cellCount), 0);
  CCutterModelSink<false> counter{*this};
  FeedFacets(set, grid, counter);
  // Summed in 64 bits because the total may exceed the 32-bit positions used in the cell spans;
  // the check below turns such a total down.
  std::uint64_t total = 0;
  for (const std::uint32_t n : counts_) total += n;
  const std::uint64_t need = total * sizeof(CBoxCellEntry) + counts_.size() * sizeof(CCellSpan);
  // The set's own memory counts towards the budget as well. Giving up here is no error: the model
  // just remains unbuilt.
  if (total > std::numeric_limits<std::uint32_t>::max() || need + set.AllocatedBytes() > GetMemoryBudget()) {
    counts_ = {};
    return;
  }
  entries_.resize(static_cast<std::size_t>(total));
  ranges_.resize(counts_.size());
  std::uint32_t start = 0;
  for (std::size_t i = 0; i < counts_.size(); ++i) {
    // Each span starts empty at its final place, and its end moves up as facets arrive. Counts 2,
    // 0, 3 give starts 0, 2, 2.
    ranges_[i] = {start, start};
    start += counts_[i];
  }
  // From here on OnFacet stores entries instead of counting, so the spans and entries_ must
  // already be sized.
  counting_ = false;
  CCutterModelSink<true> sink{*this};
  FeedFacets(set, grid, sink);
  for (std::size_t i = 0; i < ranges_.size(); ++i) {
    // The count pass and the fill make the same decisions.
    if (ranges_[i].Size() != counts_[i])
      ThrowAtSourceLocation("machining\\BoxSetCutterModel", __LINE__, MessageId::GenericAlgorithmFailure);
    std::sort(entries_.begin() + ranges_[i].first, entries_.begin() + ranges_[i].end,
              [](const CBoxCellEntry& a, const CBoxCellEntry& b) { return a.height > b.height; });
  }
  counts_ = {};
  built_ = true;
}

void CBoxSetCutterModel::OnFacet(const CAreaEdge* record, std::int64_t cell, float height) {
  const auto c = static_cast<std::size_t>(cell);
  if (counting_) {
    ++counts_[c];
    return;
  }
  CCellSpan& span = ranges_[c];
  // A cell may fill only up to the start of the next one, or to the end of the array for the last
  // cell. Going past that would overwrite a neighbour's facets.
  const std::uint32_t room = c + 1 < ranges_.size() ? ranges_[c + 1].first : static_cast<std::uint32_t>(entries_.size());
  if (span.end >= room) ThrowAtSourceLocation("machining\\BoxSetCutterModel", __LINE__, MessageId::GenericAlgorithmFailure);
  entries_[span.end++] = {record, height};
}

// To be asked before CellOffsetFacets, since an unbuilt model has no spans to index.
bool CBoxSetCutterModel::Serves(const CCutterShape& cutter, bool smoothing) const {
  return built_ && !smoothing && SameCutterShape(cutter, cutter_);
}

// The returned span points into entries_, so it must not outlive the model.
std::span<const CBoxCellEntry> CBoxSetCutterModel::CellOffsetFacets(std::int64_t cell) const {
  const CCellSpan& s = ranges_[static_cast<std::size_t>(cell)];
  return {entries_.data() + s.first, s.Size()};
}

std::uint64_t CBoxSetCutterModel::AllocatedBytes() const {
  return entries_.capacity() * sizeof(CBoxCellEntry) + ranges_.capacity() * sizeof(CCellSpan);
}
