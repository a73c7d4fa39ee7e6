#pragma once
// A second cutter's facet model over a built box set's grid. The set lists each facet moved to where the axis of
// its own cutter stands when that cutter rests on the facet; this model does the same for another cutter (the
// linking plan's thickened link cutter), so that cutter's drops read only their own cell's moved facets instead
// of walking every reachable cell's facet list. Vertices and edges are the set's, shared by every cutter.

#include <cstdint>
#include <span>
#include <vector>

#include "Geometry/Curves/CutterShape.h"
#include "Machining/BoxSets/EvaBoxSet.h"

class CBoxSetCutterModel {
public:
  // Lists the facets of every area of `set` with an edge table for `cutter`. Nothing is built when the set has no
  // grid or the lists would not fit the memory budget; drops then walk the facets as before.
  CBoxSetCutterModel(const EvaBoxSet& set, const CCutterShape& cutter);

  bool Built() const { return built_; }
  const CCutterShape& Cutter() const { return cutter_; }
  // True when a drop of `cutter` (without smoothing) can be served from this model.
  bool Serves(const CCutterShape& cutter, bool smoothing) const;
  // The moved facets over one cell of the set's grid, highest first.
  std::span<const CBoxCellEntry> CellOffsetFacets(std::int64_t cell) const;
  std::uint64_t AllocatedBytes() const;

  // Sink of the build's two feeding passes.
  void OnFacet(const CAreaEdge* record, std::int64_t cell, float height);

private:
  CCutterShape cutter_;
  bool built_ = false;
  bool counting_ = true;
  std::vector<CBoxCellEntry> entries_;
  std::vector<CCellSpan> ranges_;
  std::vector<std::uint32_t> counts_;
};

// Whether two cutter shapes rest identically on every element.
bool SameCutterShape(const CCutterShape& a, const CCutterShape& b);
