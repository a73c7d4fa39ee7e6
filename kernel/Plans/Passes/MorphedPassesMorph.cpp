/*
 * Turns the valid patches of the boundary graph into linked passes. BuildChains glues patches into
 * chains and then looks up the chains around each one; GroupChains gathers connected chains into
 * components and orders them. MorphPassMaker fills one chain per GeneratePasses call, writing
 * lines to the shared store and a record for each pass that survives trimming.
 * CollectNeighbourLists has to run last, since it reads the pass indices the maker leaves in the
 * chains. Everything is linked by index, so none of these lists may be reordered in between.
 */
#include "Plans/Passes/MorphedPassesMorph.h"

#include <algorithm>
#include <cmath>

#include "Geometry/Curves/Arc2d.h"
#include "Runtime/Exceptions.h"

namespace {

constexpr double kDefaultLongestSegment = 10.0;
// The layout's point store takes 24-bit indices; a pass count beyond it cannot be laid out.
constexpr double kMostPassIntervals = 1 << 24;

double Distance(const CVector2d& a, const CVector2d& b) { return std::hypot(b.x - a.x, b.y - a.y); }
CVector2d Midpoint(const CVector2d& a, const CVector2d& b) { return a == b ? a : (a + b) * 0.5; }

void SortUnique(std::vector<int>& list) {
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
}

void Append(std::vector<int>& to, const std::vector<int>& from) { to.insert(to.end(), from.begin(), from.end()); }

// Chain indices of the patches found across one side of each listed patch.
std::vector<int> ChainsAcross(const MorphGraph& graph, const std::vector<int>& patches, int side) {
  std::vector<int> chains, found;
  for (int p : patches) {
    graph.FindNeighbours(p, side, found, false);
    // A patch's chain is 0 until BuildChains sets it, so the answer is right only once every valid
    // patch has been given its chain. That is why the neighbour lists get a second loop there.
    for (int q : found) chains.push_back(graph.patches[static_cast<std::size_t>(q)].chain);
  }
  SortUnique(chains);
  return chains;
}

}  // namespace

double MorphLongestSegment(double parameter) { return parameter > 0.0 ? parameter : kDefaultLongestSegment; }

std::vector<MorphChain> BuildChains(MorphGraph& graph, const MorphPassSettings& settings) {
  std::vector<MorphChain> chains;
  std::vector<std::uint8_t> taken(graph.patches.size(), 0);
  std::vector<int> found;
  for (std::size_t i = 0; i < graph.patches.size(); ++i) {
    if (taken[i]) continue;
    taken[i] = 1;
    if (!graph.patches[i].valid) continue;
    const int index = static_cast<int>(chains.size());
    MorphChain chain;
    chain.patches.push_back(static_cast<int>(i));
    graph.patches[i].chain = index;
    const auto take = [&](int p) {
      taken[static_cast<std::size_t>(p)] = 1;
      graph.patches[static_cast<std::size_t>(p)].chain = index;
    };
    // The strict search succeeds only when one patch shares the whole side, and that patch is
    // found[0]. The taken test also ends the walk when the patches close into a ring and the next
    // one is already in this chain.
    while (graph.FindNeighbours(chain.patches.front(), 2, found, true) && !taken[static_cast<std::size_t>(found[0])]) {
      chain.patches.insert(chain.patches.begin(), found[0]);
      take(found[0]);
    }
    while (graph.FindNeighbours(chain.patches.back(), 3, found, true) && !taken[static_cast<std::size_t>(found[0])]) {
      chain.patches.push_back(found[0]);
      take(found[0]);
    }
    chain.settings = settings;
    chain.settings.longestSegment = MorphLongestSegment(settings.longestSegment);
    chains.push_back(std::move(chain));
  }
  for (MorphChain& chain : chains) {
    // The start and end lists ask only the two end patches, the pass lists every patch. In a
    // closed ring the chain can turn up in its own lists.
    chain.beforeStart = ChainsAcross(graph, {chain.patches.front()}, 2);
    chain.beforePasses = ChainsAcross(graph, chain.patches, 0);
    chain.afterEnd = ChainsAcross(graph, {chain.patches.back()}, 3);
    chain.afterPasses = ChainsAcross(graph, chain.patches, 1);
    chain.predecessors = chain.beforeStart;
    Append(chain.predecessors, chain.beforePasses);
    SortUnique(chain.predecessors);
    chain.successors = chain.afterEnd;
    Append(chain.successors, chain.afterPasses);
    SortUnique(chain.successors);
  }
  return chains;
}

std::vector<MorphComponent> GroupChains(const std::vector<MorphChain>& chains) {
  std::vector<MorphComponent> components;
  std::vector<std::uint8_t> grouped(chains.size(), 0);
  for (std::size_t c = 0; c < chains.size(); ++c) {
    if (grouped[c]) continue;
    MorphComponent component;
    std::vector<int> layer{static_cast<int>(c)};
    grouped[c] = 1;
    while (!layer.empty()) {
      Append(component.chains, layer);
      std::vector<int> next;
      for (int x : layer)
        for (const std::vector<int>* list : {&chains[static_cast<std::size_t>(x)].predecessors,
                                             &chains[static_cast<std::size_t>(x)].successors})
          for (int y : *list)
            if (!grouped[static_cast<std::size_t>(y)]) next.push_back(y);
      // Chains are marked as grouped only after the whole layer is scanned, so one reached from
      // two neighbours is in the list twice and must be reduced to one.
      SortUnique(next);
      for (int y : next) grouped[static_cast<std::size_t>(y)] = 1;
      layer = std::move(next);
    }
    component.OrderChains(chains);
    components.push_back(std::move(component));
  }
  return components;
}

// Sweeps over the component, placing each chain that has no unplaced predecessor. A chain placed
// early can free a later one in the same sweep: if 1 waits on 0 and 2 on 1, one sweep places all
// three. The flags cover all chains because they are indexed by the global chain number.
void MorphComponent::OrderChains(const std::vector<MorphChain>& all) {
  order.clear();
  std::vector<std::uint8_t> placed(all.size(), 0);
  const auto unplacedPredecessors = [&](int c) {
    const std::vector<int>& p = all[static_cast<std::size_t>(c)].predecessors;
    return std::count_if(p.begin(), p.end(), [&](int x) { return !placed[static_cast<std::size_t>(x)]; });
  };
  while (order.size() < chains.size()) {
    bool progress = false;
    for (int c : chains) {
      if (placed[static_cast<std::size_t>(c)] || unplacedPredecessors(c) != 0) continue;
      order.push_back(c);
      placed[static_cast<std::size_t>(c)] = 1;
      progress = true;
    }
    if (progress) continue;
    // A cycle among the predecessors: break it at the chain that waits on the fewest.
    int best = -1;
    long bestCount = 0;
    for (int c : chains) {
      if (placed[static_cast<std::size_t>(c)]) continue;
      const long count = static_cast<long>(unplacedPredecessors(c));
      if (best < 0 || count < bestCount) best = c, bestCount = count;
    }
    order.push_back(best);
    placed[static_cast<std::size_t>(best)] = 1;
  }
}

// Measures the longest perpendicular side; inside the chain a patch's side 2 is the side 3 of the
// patch before, so only the first one is read. Adding one after truncation keeps the spacing below
// the stepover: length 10 at stepover 3 gives 4 intervals of 2.5, and length 9 gives 4 of 2.25.
int MorphPassMaker::PassIntervals(const MorphGraph& graph, const MorphChain& chain) {
  const auto& patches = graph.patches;
  double length = patches[static_cast<std::size_t>(chain.patches.front())].sideLengths[2];
  for (int p : chain.patches) length = std::max(length, patches[static_cast<std::size_t>(p)].sideLengths[3]);
  const double quotient = length / chain.settings.stepover;
  // The negated test also catches NaN, such as 0 divided by 0, and the upper bound catches
  // infinity, so the cast below stays within int.
  if (!(quotient >= 0.0) || quotient >= kMostPassIntervals) ThrowAtSourceLocation(__FILE__, __LINE__, MessageId::BadInputData);
  return static_cast<int>(quotient) + 1;
}

// Advances u to the end of the next chord and returns the point there. The chord is measured from
// the point passed in, so that must be the curve point at the incoming u.
CVector2d MorphPassMaker::NextStep(const MorphPatch& patch, const MorphPassSettings& settings, double& u, double v,
                                   const CVector2d& from) const {
  const double l0 = patch.sideLengths[0], l1 = patch.sideLengths[1];
  double shorter = std::min(l0, l1), longer = std::max(l0, l1);
  if (shorter == 0.0) shorter = 0.1;
  if (longer == 0.0) longer = 1.0;
  const double step = std::min(settings.longestSegment / shorter, 0.5);
  double u1 = u + step;
  // The second test holds when the step is too small to change u; jumping to the end then keeps
  // the caller's loop finite.
  if (u1 > 1.0 || !(u1 > u)) u1 = 1.0;
  CVector2d q = patch.PointAt(u1, v);
  double um = u1 == u ? u : (u + u1) / 2.0;
  CVector2d m = patch.PointAt(um, v);
  CVector2d c = Midpoint(from, q);
  const double shortestChord = settings.thinSegmentLengthMin / longer;
  // Compares the chord's midpoint with the curve at the middle parameter. When they are too far
  // apart the middle becomes the new end: a step from 0 to 0.25 shrinks to 0.125, with 0.0625 as
  // the next middle. The old middle point serves as q, so each halving evaluates the patch once.
  while (Distance(c, m) > settings.spiralLinearisationTolerance && Distance(from, q) > shortestChord) {
    // Halving ends where the parameters no longer part in double precision.
    if (um == u || um == u1) break;
    u1 = um;
    q = m;
    um = (u + u1) / 2.0;
    m = patch.PointAt(um, v);
    c = Midpoint(from, q);
  }
  u = u1;
  return q;
}

// The trim works on the line just added, so the two calls belong together. Records and counter_
// grow in step, which makes counter_ - 1 the index of the newest record, provided records_ was
// empty at the start.
bool MorphPassMaker::Keep(std::vector<CVector2d>& points, int chainIndex, int kind) {
  store_.AddLine(points);
  if (!trim_(store_)) return false;
  records_.push_back({chainIndex, kind, {}, {}});
  ++counter_;
  return true;
}

void MorphPassMaker::EmitRuns(const std::vector<std::vector<int>>& runs, MorphChain& chain, int chainIndex, int kind) {
  for (const std::vector<int>& run : runs) {
    std::vector<CVector2d> points;
    for (std::size_t k = 0; k < run.size(); ++k) {
      const MorphEdge& edge = graph_.edges[static_cast<std::size_t>(run[k])];
      const MorphBoundary& b = boundaries_[static_cast<std::size_t>(edge.boundary)];
      const std::vector<int> positions = EdgePositions(edge, b);
      if (k == 0) points.push_back(b.PointD(positions.front()));
      for (std::size_t j = 1; j < positions.size(); ++j) {
        const int p = positions[j];
        if (!b.IsCentre(p)) {
          points.push_back(b.PointD(p));
          continue;
        }
        if (j + 1 >= positions.size()) break;
        const int end = positions[j + 1];
        // The centre at j sits between the arc's two ends. Only inner points are computed, at 1/4,
        // 1/2 and 3/4 for four segments; the end is copied from the boundary to stay exact, and j
        // then skips it.
        const CArc2d arc(b.PointD(positions[j - 1]), b.PointD(p), b.PointD(end),
                         b.Kind(p) == GridVal::kClockwiseCentre);
        const int n = std::max(1, arc.SegmentCount(chain.settings.spiralLinearisationTolerance));
        for (int i = 1; i < n; ++i) points.push_back(arc.PointAtFraction(static_cast<double>(i) / n));
        points.push_back(b.PointD(end));
        ++j;
      }
    }
    if (Keep(points, chainIndex, kind)) (kind == 3 ? chain.firstPasses : chain.lastPasses).push_back(counter_ - 1);
  }
}

// Makes the passes in the order side 0, interior, side 1, so the kept interior passes have
// consecutive indices. CollectNeighbourLists relies on this when it steps by one to a neighbour.
void MorphPassMaker::GeneratePasses(std::vector<MorphChain>& chains, int chainIndex) {
  MorphChain& chain = chains[static_cast<std::size_t>(chainIndex)];
  const int n = PassIntervals(graph_, chain);
  const double dv = 1.0 / n;

  // Side-0 edges shared with another patch get their pass from that patch's chain.
  std::vector<std::vector<int>> runs(1);
  for (int p : chain.patches)
    for (int e : graph_.patches[static_cast<std::size_t>(p)].sideEdges[0]) {
      const int other = graph_.PatchAcross(graph_.edges[static_cast<std::size_t>(e)], p);
      if (other >= 0 && graph_.patches[static_cast<std::size_t>(other)].valid) {
        // A shared edge cuts the line in two: own edges a and b, a shared one, then c give the
        // runs {a, b} and {c}. Only the last run can be empty, and it is dropped after the loop.
        if (!runs.back().empty()) runs.emplace_back();
      } else {
        runs.back().push_back(e);
      }
    }
  if (runs.back().empty()) runs.pop_back();
  EmitRuns(runs, chain, chainIndex, 3);

  double v = dv;
  for (int k = 1; k < n; ++k, v += dv) {
    std::vector<CVector2d> points;
    for (std::size_t i = 0; i < chain.patches.size(); ++i) {
      const MorphPatch& patch = graph_.patches[static_cast<std::size_t>(chain.patches[i])];
      double u = 0.0;
      CVector2d at = patch.PointAt(0.0, v);
      if (i == 0) points.push_back(at);
      while (u < 1.0) {
        at = NextStep(patch, chain.settings, u, v, at);
        points.push_back(at);
      }
    }
    // A pass trimmed away takes no index. If none survives, both interior indices stay at -1 and
    // the neighbour lists fall back to the boundary passes.
    if (!Keep(points, chainIndex, 2)) continue;
    if (chain.firstInteriorPass == -1) chain.firstInteriorPass = counter_ - 1;
    chain.lastInteriorPass = counter_ - 1;
  }

  // An edge shared by two chains is output once, by the first to reach it.
  runs.assign(1, {});
  for (int p : chain.patches)
    for (int e : graph_.patches[static_cast<std::size_t>(p)].sideEdges[1]) {
      MorphEdge& edge = graph_.edges[static_cast<std::size_t>(e)];
      // The flag sits on the graph's edge, so it carries over to chains generated later. It is set
      // before trimming and stays set even if the pass is then dropped.
      if (edge.emitted) {
        if (!runs.back().empty()) runs.emplace_back();
        continue;
      }
      runs.back().push_back(e);
      edge.emitted = 1;
    }
  if (runs.back().empty()) runs.pop_back();
  EmitRuns(runs, chain, chainIndex, 1);
}

void CollectNeighbourLists(std::vector<MorphPassRecord>& records, const std::vector<MorphChain>& chains) {
  const auto at = [&](int c) -> const MorphChain& { return chains[static_cast<std::size_t>(c)]; };
  const auto interiorOr = [](int interior, const std::vector<int>& fallback) {
    return interior >= 0 ? std::vector<int>{interior} : fallback;
  };
  for (std::size_t j = 0; j < records.size(); ++j) {
    MorphPassRecord& record = records[j];
    const MorphChain& c = at(record.chain);
    const int index = static_cast<int>(j);
    record.before.clear();
    record.after.clear();
    switch (record.kind) {
      case 3:
        for (int x : c.beforePasses) Append(record.before, at(x).lastPasses);
        for (int x : c.beforePasses) Append(record.before, interiorOr(at(x).lastInteriorPass, at(x).firstPasses));
        record.after = interiorOr(c.firstInteriorPass, c.lastPasses);
        break;
      case 2:
        // With interior passes 3 to 5, pass 4 gets 3 and 5, and pass 5 gets 4 and the last passes.
        // Pass 3 gets 4, the first passes and the last passes of the chains across side 0.
        if (index == c.firstInteriorPass) {
          Append(record.before, c.firstPasses);
          for (int x : c.beforePasses) Append(record.before, at(x).lastPasses);
        } else {
          record.before.push_back(index - 1);
        }
        if (index == c.lastInteriorPass) Append(record.before, c.lastPasses);
        else record.before.push_back(index + 1);
        break;
      default:
        record.before = interiorOr(c.lastInteriorPass, c.firstPasses);
        for (int x : c.afterEnd) Append(record.after, at(x).firstPasses);
        for (int x : c.afterPasses) Append(record.after, at(x).firstPasses);
        for (int x : c.afterPasses) Append(record.after, interiorOr(at(x).firstInteriorPass, at(x).lastPasses));
        break;
    }
  }
}
