#include "Machining/AreaOffset/RingMoveClearance.h"

#include <cmath>
#include <cstddef>
#include <iterator>
#include <numbers>

#include "Machining/AreaOffset/AreaOffsetEngine.h"

namespace {

// Where along a move it is probed: the sag of a chord over a rounded edge is deepest inside it, and a sharp
// edge crossed near one end still shows at a quarter.
constexpr double kProbes[] = {0.25, 0.5, 0.75};
constexpr std::size_t kProbeCount = std::size(kProbes);
// Directions round a probe in which the cutter may stand clear of it: at a wall the cutter's resting height
// jumps, and a chord down the wall passes under the top within a hair beside the wall, which is no thin stock.
constexpr int kAround = 8;

struct Probe {
  std::size_t move;  // the index of the move's end point
  std::size_t drop;  // the probe's drop among the round's drops
  double chordZ;
  double excess;
};

}  // namespace

void SplitRingMovesUnderTheCutter(std::vector<CCutterLocation>& profile, std::vector<bool>& marked,
                                  CAreaOffsetPlan& plan, double allowance, double shortestStep) {
  if (profile.size() < 2) return;
  // The moves still to probe, by the index of the point they end on.
  std::vector<bool> probe(profile.size(), true);
  std::vector<CVector2d> places, beside;
  std::vector<CCutterLocation> drops, besideDrops;
  std::vector<Probe> deep;
  for (;;) {
    const std::size_t count = profile.size();
    const auto before = [&](std::size_t v) { return (v + count - 1) % count; };
    places.clear();
    std::vector<std::size_t> probed;
    for (std::size_t v = 0; v < count; ++v) {
      if (!probe[v]) continue;
      const CVector3d& a = profile[before(v)].tip;
      const CVector3d& b = profile[v].tip;
      if (std::hypot(b.x - a.x, b.y - a.y) <= shortestStep) continue;
      probed.push_back(v);
      for (const double t : kProbes) places.emplace_back(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
    }
    if (probed.empty()) return;
    plan.DropCuttersAt(places, drops);
    // The probes that lie too far under the cutter, deepest first within each move.
    deep.clear();
    for (std::size_t m = 0; m < probed.size(); ++m) {
      const std::size_t v = probed[m];
      const CVector3d& a = profile[before(v)].tip;
      const CVector3d& b = profile[v].tip;
      const std::size_t first = deep.size();
      for (std::size_t k = 0; k < kProbeCount; ++k) {
        const double chordZ = a.z + kProbes[k] * (b.z - a.z);
        const double excess = drops[m * kProbeCount + k].tip.z - chordZ;
        if (excess <= allowance) continue;
        Probe p{v, m * kProbeCount + k, chordZ, excess};
        std::size_t at = deep.size();
        deep.push_back(p);
        for (; at > first && deep[at - 1].excess < p.excess; --at) deep[at] = deep[at - 1];
        deep[at] = p;
      }
    }
    if (deep.empty()) return;
    beside.clear();
    for (const Probe& p : deep) {
      const CVector2d& at = places[p.drop];
      for (int k = 0; k < kAround; ++k) {
        const double angle = 2.0 * std::numbers::pi * k / kAround;
        beside.emplace_back(at.x + allowance * std::cos(angle), at.y + allowance * std::sin(angle));
      }
    }
    plan.DropCuttersAt(beside, besideDrops);
    // Each move splits at its deepest probe that has no clear place within the allowance beside it.
    std::vector<std::ptrdiff_t> split(count, -1);
    bool any = false;
    for (std::size_t d = 0; d < deep.size(); ++d) {
      const Probe& p = deep[d];
      if (split[p.move] != -1) continue;
      bool clearBeside = false;
      for (int k = 0; k < kAround && !clearBeside; ++k)
        clearBeside = besideDrops[d * kAround + static_cast<std::size_t>(k)].tip.z <= p.chordZ;
      if (clearBeside) continue;
      split[p.move] = static_cast<std::ptrdiff_t>(p.drop);
      any = true;
    }
    if (!any) return;
    std::vector<CCutterLocation> next;
    std::vector<bool> nextMarked, nextProbe;
    next.reserve(count + deep.size());
    for (std::size_t v = 0; v < count; ++v) {
      if (split[v] != -1) {
        const CCutterLocation& point = drops[static_cast<std::size_t>(split[v])];
        const bool markedBefore = marked[before(v)];
        next.push_back(point);
        nextMarked.push_back(markedBefore == marked[v] ? markedBefore : plan.AreaStrength(point, 0) < 0.0);
        nextProbe.push_back(true);
      }
      next.push_back(profile[v]);
      nextMarked.push_back(marked[v]);
      nextProbe.push_back(split[v] != -1);
    }
    profile.swap(next);
    marked.swap(nextMarked);
    probe.swap(nextProbe);
  }
}
