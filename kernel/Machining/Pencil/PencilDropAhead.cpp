#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <malloc.h>
#include <vector>

#include "Machining/Pencil/PencilNet.h"
#include "Machining/Pencil/PencilNetDrops.h"
#include "Machining/Pencil/PencilNetPlan.h"
#include "Runtime/StopPoll.h"

namespace {

using C = CPencilCell;

// The midpoint as the refinement takes it (PencilQuadSplit.cpp, PencilBorderBisection.cpp): a drop is kept by
// the position asked for, so a different rounding would only miss.
float Midway(float a, float b) { return a == b ? a : (a + b) / 2.0f; }

// Levels of a grid cell foreseen as one task before its quads go one by one.
constexpr int kFirstLevels = 2;

// Copies: the kept drops move as more are kept.
struct CQuadAhead {
  CPencilPoint corners[4];
};
struct CSideAhead {
  CPencilPoint start;
  CPencilPoint end;
  bool vertical;
};

// The refinement of one quad foreseen level by level: every quad that a line of two contacts can cross (or
// that is coarser than the criteria allow) splits at its centre and its sides' midpoints, and every side
// splits as long as the criteria ask; with `ownSides` the quad's own sides too. After `levels` levels the
// quads still to split are appended to `left` (their sides with them) and the sides left unsplit are
// dropped. The drops go into `local`; `shared` holds what is known already.
void DropQuadAhead(const CQuadAhead& start, bool ownSides, int levels, const CPencilBiTangentCriteria& k,
                   CPencilNetPlan& plan, CDropVisitStamps& stamps, const CPencilPointTable& shared,
                   CPencilPointTable& local, std::vector<CQuadAhead>* left) {
  const auto point = [&](float x, float y, CPencilPoint& p) {
    if (shared.Get(x, y, p, true) || local.Get(x, y, p, true)) return;
    // One quad refined to its end makes thousands of drops over a fine model: the stop is heard among them.
    PollStop();
    p = plan.DropPencilPointWith(static_cast<double>(x), static_cast<double>(y), stamps);
    p.link = nullptr;
    local.Put(x, y, p, 0, false);
  };
  const auto splits = [&](const CQuadAhead& q) {
    const float dx = q.corners[C::kUpperRight].x - q.corners[C::kLowerLeft].x;
    const float dy = q.corners[C::kUpperRight].y - q.corners[C::kLowerLeft].y;
    const double diagonal = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    if (diagonal < k.minHorizontalChange) return false;
    if (!CStepCriteria::IsOff(k.maxHorizontalChange) && diagonal >= k.maxHorizontalChange) return true;
    for (int a = 0; a < 4; ++a)
      for (int b = a + 1; b < 4; ++b)
        if (k.ContactSwitch(q.corners[a], q.corners[b])) return true;
    return false;
  };
  std::vector<CQuadAhead> quads{start}, nextQuads;
  std::vector<CSideAhead> sides, nextSides;
  if (ownSides) {
    const CPencilPoint* c = start.corners;
    sides = {{c[C::kLowerLeft], c[C::kLowerRight], false}, {c[C::kLowerRight], c[C::kUpperRight], true},
             {c[C::kUpperLeft], c[C::kUpperRight], false}, {c[C::kLowerLeft], c[C::kUpperLeft], true}};
  }
  for (int level = 0; (!quads.empty() || !sides.empty()); ++level) {
    if (level == levels) {
      for (const CQuadAhead& q : quads)
        if (splits(q)) left->push_back(q);
      return;
    }
    nextQuads.clear();
    nextSides.clear();
    for (const CSideAhead& s : sides) {
      if (!k.SplitNeeded(s.start, s.end)) continue;
      CPencilPoint mid;
      if (s.vertical) point(s.start.x, Midway(s.start.y, s.end.y), mid);
      else point(Midway(s.start.x, s.end.x), s.start.y, mid);
      nextSides.push_back({s.start, mid, s.vertical});
      nextSides.push_back({mid, s.end, s.vertical});
    }
    for (const CQuadAhead& q : quads) {
      if (!splits(q)) continue;
      const CPencilPoint &ll = q.corners[C::kLowerLeft], &lr = q.corners[C::kLowerRight];
      const CPencilPoint &ur = q.corners[C::kUpperRight], &ul = q.corners[C::kUpperLeft];
      CPencilPoint centre, below, right, above, left;
      point(Midway(ll.x, lr.x), Midway(ll.y, ul.y), centre);
      point(Midway(ll.x, lr.x), ll.y, below);
      point(lr.x, Midway(lr.y, ur.y), right);
      point(Midway(ul.x, ur.x), ul.y, above);
      point(ll.x, Midway(ll.y, ul.y), left);
      nextQuads.push_back({{ll, below, centre, left}});
      nextQuads.push_back({{below, lr, right, centre}});
      nextQuads.push_back({{centre, right, ur, above}});
      nextQuads.push_back({{left, centre, above, ul}});
      // The halves of the four sides, and the four inner sides, as the split refines them; a side shared with
      // the quad beside is met twice, and its second visit finds its points kept.
      for (const CSideAhead& half : {CSideAhead{ll, below, false}, CSideAhead{below, lr, false},
                                     CSideAhead{lr, right, true}, CSideAhead{right, ur, true},
                                     CSideAhead{ul, above, false}, CSideAhead{above, ur, false},
                                     CSideAhead{ll, left, true}, CSideAhead{left, ul, true},
                                     CSideAhead{below, centre, true}, CSideAhead{left, centre, false},
                                     CSideAhead{centre, above, true}, CSideAhead{centre, right, false}})
        nextSides.push_back(half);
    }
    quads.swap(nextQuads);
    sides.swap(nextSides);
  }
}

// Puts the workers' drops into the net's table and frees them.
void MergeInto(CPencilPointTable& shared, std::vector<CPencilPointTable>& local, std::int32_t band) {
  std::size_t count = shared.Used();
  for (const CPencilPointTable& table : local) count += table.Used();
  shared.Reserve(count);
  for (CPencilPointTable& table : local) {
    shared.Merge(table, band);
    table.Reset();
  }
}

}  // namespace

void CPencilNet::DropAhead(std::int32_t firstRow, std::int32_t lastRow, std::int32_t band,
                           const CPencilBiTangentCriteria& k) {
  CPencilNetDrops& drops = *drops_;
  const bool transposed = columns < rows;
  const std::int32_t rowLength = std::min(columns, rows);
  std::vector<CQuadAhead> cells;
  // Rows run along x unless the grid is transposed.
  float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
  for (std::int32_t r = firstRow; r < lastRow; ++r)
    for (std::int32_t p = 0; p < rowLength; ++p) {
      const CPencilGridCell& g = gridCells[static_cast<size_t>(GridIndex(r, p, transposed))];
      CPencilPoint* const* c = g.cell.corners;
      if (!c[0] || !c[1] || !c[2] || !c[3]) continue;
      lo = std::min(lo, transposed ? c[C::kLowerLeft]->y : c[C::kLowerLeft]->x);
      hi = std::max(hi, transposed ? c[C::kUpperRight]->y : c[C::kUpperRight]->x);
      if (g.cell.kind == C::Busy && !g.killed && g.cell.IsLeaf()) cells.push_back({{*c[0], *c[1], *c[2], *c[3]}});
    }
  if (cells.empty()) return;
  drops.KnowNetPoints(root.points, transposed, lo, hi, band);
  // The first levels of each cell, then the quads left of all cells, one by one: a cell's refinement
  // gathers where its lines run, so whole cells would leave most workers waiting for the busiest.
  const std::size_t parts = static_cast<std::size_t>(drops.Parts());
  std::vector<CPencilPointTable>& local = drops.PartTables();
  std::vector<std::vector<CQuadAhead>> left(parts);
  drops.InParts(cells.size(), [&](std::size_t task, int part, CDropVisitStamps& stamps) {
    DropQuadAhead(cells[task], false, kFirstLevels, k, drops.Plan(), stamps, drops.Ahead(),
                  local[static_cast<std::size_t>(part)], &left[static_cast<std::size_t>(part)]);
  });
  MergeInto(drops.Ahead(), local, band);
  std::vector<CQuadAhead> quads;
  for (std::vector<CQuadAhead>& some : left) quads.insert(quads.end(), some.begin(), some.end());
  // The order of the quads does not matter: each drop is the same whoever makes it.
  drops.InParts(quads.size(), [&](std::size_t task, int part, CDropVisitStamps& stamps) {
    DropQuadAhead(quads[task], true, -1, k, drops.Plan(), stamps, drops.Ahead(), local[static_cast<std::size_t>(part)],
                  nullptr);
  });
  MergeInto(drops.Ahead(), local, band);
  malloc_trim(0);
}
