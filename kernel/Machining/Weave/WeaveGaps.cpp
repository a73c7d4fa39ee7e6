// Gap filling and the deviation between two weaves of one layout, both after the loops are known.

#include <algorithm>
#include <cmath>

#include "Machining/Weave/Weave.h"
#include "Runtime/Exceptions.h"

namespace {

// A linear search by loop number, the first half of a list entry; the loop's start node plays no
// part.
bool Listed(std::span<const CWeaveLoopEntry> loops, int32_t mark) {
  return std::any_of(loops.begin(), loops.end(), [&](const CWeaveLoopEntry& e) { return e.first == mark; });
}

}  // namespace

// Picks gaps by the loop mark of the interval end below them and returns the summed length of the
// gaps left open. With loop 5 listed, a gap marked 5 is filled when selectUnlisted is false and
// stays open when it is true. The gap before the first interval, or an empty fibre's whole extent,
// goes by firstLoMark.
float CWeaveFibre::FillSelectedGaps(std::span<const CWeaveLoopEntry> loops, bool selectUnlisted, CFloatRange extent) {
  float open = 0.0f;
  std::vector<CWeaveInterval> selected;
  const auto gap = [&](float a, float b, int32_t mark) {
    // The mark -2 belongs to an interval end on the extent's border, so it is kept out of the
    // selection whatever the list holds.
    if (mark != -2 && Listed(loops, mark) != selectUnlisted) selected.push_back(CWeaveInterval::Plain(a, b));
    else open += b - a;
  };
  if (intervals.empty()) {
    gap(extent.lo, extent.hi, firstLoMark);
  } else {
    gap(extent.lo, intervals.front().lo, firstLoMark);
    for (size_t k = 1; k < intervals.size(); ++k) gap(intervals[k - 1].hi, intervals[k].lo, intervals[k - 1].hiMark);
    gap(intervals.back().hi, extent.hi, lastHiMark);
  }
  // Filling waits until the gaps have been walked, because AddInterval works on the list whose
  // ends the walk reads.
  for (const CWeaveInterval& i : selected) AddInterval(i);
  return open;
}

float CWeave::FillSelectedGaps(std::span<const CWeaveLoopEntry> loops, bool selectUnlisted) {
  float total[2] = {0.0f, 0.0f};
  for (const int f : {1, 0}) {
    CWeaveFibreSet& set = families[f];
    for (int i = 0; i < set.count; ++i) total[f] += set[i].FillSelectedGaps(loops, selectUnlisted, set.Extent());
  }
  return total[1] + total[0];
}

void CWeaveFibre::UpdateStateDistance(float v, CFloatRange, float& best, float x, bool wantCovered) const {
  // Relies on sorted, disjoint intervals: this finds the first one ending at or after x, and x is
  // covered if that one also starts at or before x. v is the squared distance across to the fibre.
  const auto it = std::lower_bound(intervals.begin(), intervals.end(), x,
                                   [](const CWeaveInterval& i, float c) { return i.hi < c; });
  float e = -1.0f;
  if (it == intervals.end() || x < it->lo) {
    if (!wantCovered) {
      e = v;
    } else {
      // The nearest covered position on this fibre: an end of the intervals beside the gap (none at a border).
      float along = -1.0f;
      if (it != intervals.end()) along = it->lo - x;
      if (it != intervals.begin()) {
        const float back = x - (it - 1)->hi;
        along = along < 0.0f ? back : std::min(along, back);
      }
      if (along < 0.0f) return;
      e = v + along * along;
    }
  } else if (wantCovered) {
    e = v;
  } else {
    // The way out of a covered stretch is its nearer end: on [2, 10] with x = 9 and v = 4 the end
    // is 1 away, so e becomes 5.
    const float along = std::min(it->hi - x, x - it->lo);
    e = v + along * along;
  }
  if (best == -1.0f || e < best) best = e;
}

// Searches outward from fibre a of R and fibre b of Q, one index further per ring. p is given as
// (coordinate across R, coordinate across Q), so it swaps along with the families. The result is a
// squared distance, or -1 when nothing was found.
float CWeave::NearestInState(CVector2f p, int32_t a, int32_t b, bool swapFamilies, bool wantCovered) const {
  const CWeaveFibreSet& Q = swapFamilies ? families[0] : families[1];
  const CWeaveFibreSet& R = swapFamilies ? families[1] : families[0];
  float best = -1.0f;
  const int rings = std::min(families[0].count, families[1].count) - 1;
  for (int i = 0; i < rings; ++i) {
    bool examined = false;
    const auto visit = [&](const CWeaveFibreSet& set, int index, float across, float along) {
      if (index < 0 || index >= set.count) return;
      const float d = across - set[index].coordinate;
      const float v = d * d;
      // The distance across is a lower bound for the whole fibre. With coordinates ascending by
      // index, a ring in which no fibre passes this test ends the search.
      if (best != -1.0f && !(best > v)) return;
      examined = true;
      set[index].UpdateStateDistance(v, set.Extent(), best, along, wantCovered);
    };
    visit(R, a + i, p.x, p.y);
    if (i > 0) visit(R, a - i, p.x, p.y);
    visit(Q, b + i, p.y, p.x);
    if (i > 0) visit(Q, b - i, p.y, p.x);
    if (!examined) break;
  }
  return best;
}

float CWeave::Deviation(const CWeave& other, float extra) const {
  // Fibre indices found in one weave are used directly in the other below, which needs equal
  // layouts.
  if (!SameLayout(other))
    ThrowAtSourceLocation(kWeaveSourceFile, kWeaveDeviationLine, MessageId::GenericAlgorithmFailure);
  float D = -1.0f, E = -1.0f;
  for (const int f : {1, 0}) {
    const bool swap = f == 1;
    const CWeaveFibreSet& fam = other.families[f];
    const CWeaveFibreSet& crossing = other.families[1 - f];
    for (int i = 0; i < fam.count; ++i) {
      const CWeaveFibre& fibre = fam[i];
      for (const CWeaveInterval& x : fibre.intervals) {
        for (const bool high : {false, true}) {
          const float end = high ? x.hi : x.lo;
          // An end on the extent is where the fibre stops, not a boundary of the covered region,
          // so it is not measured.
          if (end == (high ? fam.extentHi : fam.extentLo)) continue;
          const int nb = crossing.NearestFibre(end);
          D = std::max(D, NearestInState({fibre.coordinate, end}, i, nb, swap, true));
        }
      }
    }
    // Gaps of this weave that the other covers at their middle crossing.
    const CWeaveFibreSet& mine = families[f];
    for (int i = 0; i < mine.count; ++i) {
      const auto& list = mine[i].intervals;
      const auto depth = [&](float a, float b) {
        if (!(b > a)) return;
        const int h = crossing.NearestFibre(0.5f * (a + b));
        const float l = crossing[h].coordinate;
        if (!fam[i].CoversPoint(l)) return;
        const CVector2f p(fam[i].coordinate, l);
        const float m = NearestInState(p, i, h, swap, true);
        const float o = other.NearestInState(p, i, h, swap, false);
        // The mismatch counts by the easier way to remove it: reaching this weave's covered region
        // or leaving the other's. A result of -1 means that way does not exist.
        const float t = m == -1.0f ? o : (o == -1.0f ? m : std::min(m, o));
        E = std::max(E, t);
      };
      if (list.empty()) {
        depth(fam.extentLo, fam.extentHi);
        continue;
      }
      depth(fam.extentLo, list.front().lo);
      for (size_t k = 1; k < list.size(); ++k) depth(list[k - 1].hi, list[k].lo);
      depth(list.back().hi, fam.extentHi);
    }
  }
  return std::max(std::sqrt(std::max(D, 0.0f)), std::sqrt(std::max(E, 0.0f)) + extra);
}
