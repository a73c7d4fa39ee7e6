/*
 * Keeps plan coverage as intervals on two crossing families of parallel fibres, one spread over x
 * and running along y, the other the reverse. Layout comes first and fixes the coordinates;
 * intervals are then added, united, copied or inverted fibre by fibre. Operations on two weaves
 * pair fibres by index and do not compare layouts themselves, so SameLayout is there for the
 * caller. Lookups guess a fibre from the even spacing and then correct the guess against the
 * stored coordinates. Normalise brings borders and touching intervals into agreement after an
 * inversion.
 */
#include "Machining/Weave/Weave.h"

#include <algorithm>
#include <cmath>

#include "Geometry/SortedLists.h"
#include "Machining/CutterQueries/ToolBoxSet.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"
#include "Runtime/StopPoll.h"

namespace {

// trunc(x) as an int, limited to [lo, hi] first so that no value overflows.
int TruncLimited(double x, int lo, int hi) {
  // Converting an out-of-range double to int is undefined, hence the limits come first. The
  // negated comparison also sends NaN to lo.
  if (!(x > lo)) return lo;
  if (!(x < hi)) return hi;
  return static_cast<int>(std::trunc(x));
}

// The even-spacing guess of a coordinate's position in fibre units, 0 for a set without spread.
double Proportion(const CWeaveFibreSet& set, float c) {
  // For 11 fibres over 0 to 100 the coordinate 37 gives 3.7. Rounding can put the result slightly
  // off, so callers that need exact neighbours check the coordinates.
  const double spread = double(set.spreadHi) - double(set.spreadLo);
  if (!(spread != 0.0)) return 0.0;
  return (double(c) - double(set.spreadLo)) / spread * double(set.count - 1);
}

// The largest fibre count a layout may ask for; more cannot be stored.
constexpr double kMaxFibres = double(1 << 28);

}  // namespace

// ---- fibres ----

bool CWeaveFibre::AddInterval(const CWeaveInterval& interval) { return AddFibreInterval(intervals, interval); }

// Needs the intervals sorted and disjoint: the first one ending at or after c is then the only
// candidate. Both ends count as covered.
bool CWeaveFibre::CoversPoint(float c) const {
  const auto it = FirstIntervalEndingAtOrAfter(intervals, c);
  return it != intervals.end() && it->lo <= c;
}

// One interval must span the whole range. Touching intervals 0 to 5 and 5 to 10 do not cover 2 to
// 8 until Normalise joins them.
bool CWeaveFibre::CoversRange(float a, float b) const {
  const auto it = FirstIntervalEndingAtOrAfter(intervals, b);
  return it != intervals.end() && it->lo <= a;
}

// Replaces the intervals by the gaps between them: 20 to 30 and 50 to 60 within 0 to 100 become 0
// to 20, 30 to 50 and 60 to 100. Each gap end takes the contact of the interval end it touches,
// the outer ends those of full. markContacts clears kNoContact on ends taken from intervals.
void CWeaveFibre::Invert(const CWeaveInterval& full, bool markContacts) {
  float prevHi = full.lo;
  CCutterContact prevHiContact = full.loContact;
  size_t from = 0;
  // An interval starting exactly at full.lo leaves no gap before it, so the gaps begin at its
  // upper end.
  if (!intervals.empty() && intervals[0].lo == full.lo) {
    prevHi = intervals[0].hi;
    prevHiContact = intervals[0].hiContact;
    if (markContacts) prevHiContact.code &= ~CWeaveInterval::kNoContact;
    from = 1;
  }
  // Built with the list's own allocator, so that the swap at the end exchanges buffers of the same
  // heap.
  WeaveVector<CWeaveInterval> gaps(intervals.get_allocator());
  gaps.reserve(intervals.size() + 1 - from);
  for (size_t k = from; k < intervals.size(); ++k) {
    const CWeaveInterval& x = intervals[k];
    CWeaveInterval gap;
    gap.lo = prevHi;
    gap.hi = x.lo;
    gap.loContact = prevHiContact;
    gap.hiContact = x.loContact;
    prevHi = x.hi;
    prevHiContact = x.hiContact;
    if (markContacts) {
      gap.hiContact.code &= ~CWeaveInterval::kNoContact;
      prevHiContact.code &= ~CWeaveInterval::kNoContact;
    }
    gaps.push_back(gap);
  }
  if (prevHi < full.hi) {
    CWeaveInterval gap;
    gap.lo = prevHi;
    gap.hi = full.hi;
    gap.loContact = prevHiContact;
    gap.hiContact = full.hiContact;
    gaps.push_back(gap);
  }
  intervals.swap(gaps);
}

// ---- fibre sets ----

void CWeaveFibreSet::LayoutFibres(CFloatRange range, float spacing, CFloatRange extent, uint8_t orientationIn) {
  if (!(spacing > 0.0f) || !std::isfinite(spacing))
    ThrowAtSourceLocation(kWeaveSourceFile, kWeaveLayoutLine, MessageId::GenericAlgorithmFailure);
  const float steps = (range.hi - range.lo) / spacing;
  // Written as a negated comparison so that a NaN from the range is refused too, before the
  // conversion to int.
  if (!(std::trunc(steps) + 3.0 < kMaxFibres))
    ThrowAtSourceLocation(kWeaveSourceFile, kWeaveLayoutLine, MessageId::GenericAlgorithmFailure);
  // At least 5 fibres, and always closer together than asked. A range of 100 at spacing 30 gives 3
  // whole steps and 6 fibres, 20 apart.
  const int n = std::max(static_cast<int>(std::trunc(steps)) + 2, 4) + 1;
  // The storage only grows here, so fibres may hold more entries than count; loops over live
  // fibres must stop at count.
  if (static_cast<int>(fibres.size()) < n) Resize(static_cast<size_t>(n));
  count = n;
  spreadLo = range.lo;
  spreadHi = range.hi;
  extentLo = extent.lo;
  extentHi = extent.hi;
  orientation = orientationIn;
  for (int i = 0; i < n; ++i) {
    PollStop();
    const float t = float(i) / float(n - 1);
    // This blend gives range.lo and range.hi exactly at the two ends. FibreRange and CellBelow
    // compare against these bounds.
    fibres[static_cast<size_t>(i)].coordinate = range.lo == range.hi ? range.lo : range.lo * (1.0f - t) + range.hi * t;
  }
}

void CWeaveFibreSet::Resize(size_t size) {
  if (fibres.size() > size) {
    fibres.erase(fibres.begin() + static_cast<std::ptrdiff_t>(size), fibres.end());
    return;
  }
  fibres.reserve(size);
  const HeapAllocator<CWeaveInterval> allocator(fibres.get_allocator().Heap());
  // A weave over a large box lays out millions of fibres.
  while (fibres.size() < size) {
    PollStop();
    fibres.emplace_back(allocator);
  }
}

// Takes over the coordinates, including those of spare fibres past count, and leaves the intervals
// of fibres that stay as they were.
void CWeaveFibreSet::CopyLayout(const CWeaveFibreSet& other) {
  spreadLo = other.spreadLo;
  spreadHi = other.spreadHi;
  count = other.count;
  orientation = other.orientation;
  extentLo = other.extentLo;
  extentHi = other.extentHi;
  Resize(other.fibres.size());
  for (size_t i = 0; i < fibres.size(); ++i) fibres[i].coordinate = other.fibres[i].coordinate;
}

void CWeaveFibreSet::CopyIntervals(const CWeaveFibreSet& other) {
  // Pairs fibres by index up to the smaller count, which is meaningful only for sets laid out
  // alike.
  const int n = std::min(count, other.count);
  for (int i = 0; i < n; ++i) {
    CWeaveFibre& to = fibres[static_cast<size_t>(i)];
    const CWeaveFibre& from = other.fibres[static_cast<size_t>(i)];
    to.intervals.assign(from.intervals.begin(), from.intervals.end());
    to.firstLoMark = from.firstLoMark;
    to.lastHiMark = from.lastHiMark;
  }
}

void CWeaveFibreSet::UniteWith(const CWeaveFibreSet& other) {
  const int n = std::min(count, other.count);
  for (int i = 0; i < n; ++i) {
    CWeaveFibre& to = fibres[static_cast<size_t>(i)];
    for (const CWeaveInterval& interval : other.fibres[static_cast<size_t>(i)].intervals) to.AddInterval(interval);
  }
}

void CWeaveFibreSet::ClearIntervals() {
  for (int i = 0; i < count; ++i) fibres[static_cast<size_t>(i)].intervals.clear();
}

void CWeaveFibreSet::Invert(bool markContacts) {
  const CWeaveInterval full = CWeaveInterval::Plain(extentLo, extentHi);
  for (int i = 0; i < count; ++i) fibres[static_cast<size_t>(i)].Invert(full, markContacts);
}

bool CWeaveFibreSet::FibreRange(CFloatRange range, int& first, int& last) const {
  // On this early return first and last are left unset.
  if (count <= 0 || range.hi < spreadLo || range.lo > spreadHi) return false;
  const auto coord = [&](int i) { return fibres[static_cast<size_t>(i)].coordinate; };
  const int f = TruncLimited(Proportion(*this, range.lo), -1, count);
  // The first fibre at or above range.lo, one past the guess unless its neighbour fits better. For
  // 11 fibres over 0 to 100 and the range 37 to 62, f is 3 and a is 4; below, g and b are 6, so
  // fibres 40 to 60 are found.
  int a = f < 0 ? 0 : std::min(f + 1, count - 1);
  if (a > 0 && coord(a - 1) >= range.lo) --a;
  else if (a + 1 != count && coord(a) < range.lo) ++a;
  const int g = TruncLimited(Proportion(*this, range.hi), -1, count);
  int b = g < 1 ? 0 : std::min(g, count - 1);
  if (b + 1 == count || coord(b + 1) > range.hi) {
    if (b > 0 && range.hi < coord(b)) --b;
  } else {
    ++b;
  }
  first = a;
  last = b;
  // A range lying between two fibres, such as 41 to 44 in that set, ends with a 5 and b 4 and
  // returns false.
  return b >= a;
}

// Cell k lies between fibres k and k + 1. Below the spread the result is -1, above it the last
// cell. With fibres at 0, 10 to 100 a value of 50 belongs to cell 5, and 100 to cell 9.
int CWeaveFibreSet::CellBelow(float c) const {
  if (c < spreadLo) return -1;
  if (count < 2) return 0;
  if (c > spreadHi) return count - 2;
  const auto coord = [&](int i) { return fibres[static_cast<size_t>(i)].coordinate; };
  int k = TruncLimited(Proportion(*this, c), 0, count - 1);
  while (k > 0 && coord(k) > c) --k;
  while (k + 1 < count && coord(k + 1) <= c) ++k;
  return std::clamp(k, 0, count - 2);
}

int CWeaveFibreSet::NearestFibre(float c) const {
  if (count <= 0) return 0;
  // Adding a half before cutting rounds to the nearest fibre: 3.7 becomes 4.2 and gives 4.
  // Coordinates off the spread give the first or last fibre.
  return TruncLimited(Proportion(*this, c) + 0.5, 0, count - 1);
}

// ---- the weave ----

CWeave::CWeave() {
  for (CWeaveFibreSet& family : families) family = CWeaveFibreSet(ThreadHeapAllocator<CWeaveFibre>());
  families[1].orientation = 1;
}

CWeave::~CWeave() = default;
CWeave::CWeave(const CWeave& other) = default;
CWeave& CWeave::operator=(const CWeave& other) = default;

void CWeave::ConstructOverRect(const CBox3f& rect, float margin, float spacing) {
  *this = CWeave();
  // The weave reaches past the rectangle by one spacing plus the margin on each side; a negative
  // margin counts as 0. The reset above also clears cutter, level and box, so these are set after
  // construction.
  const float w = spacing + std::max(margin, 0.0f);
  const CFloatRange x{rect.xmin - w, rect.xmax + w};
  const CFloatRange y{rect.ymin - w, rect.ymax + w};
  families[0].LayoutFibres(x, spacing, y, 0);
  families[1].LayoutFibres(y, spacing, x, 1);
}

void CWeave::ConstructOverBox(const ToolBoxSet& set, float margin, float spacing) {
  ConstructOverRect(set.box, margin, spacing);
}

void CWeave::CopySetup(const CWeave& other) {
  // Copies everything but the coverage, so the result can collect its own intervals over the same
  // fibres.
  chordTolerance = other.chordTolerance;
  for (int f = 0; f < 2; ++f) families[f].CopyLayout(other.families[f]);
  cutter = other.cutter;
  upward = other.upward;
  zLevel = other.zLevel;
  box = other.box;
}

bool CWeave::SameLayout(const CWeave& other) const {
  for (int f = 0; f < 2; ++f) {
    const CWeaveFibreSet& a = families[f];
    const CWeaveFibreSet& b = other.families[f];
    if (a.count != b.count || a.orientation != b.orientation || a.extentLo != b.extentLo ||
        a.extentHi != b.extentHi)
      return false;
    // Coordinates are compared exactly, so two layouts match when they come from the same numbers,
    // not when they are merely close.
    for (int i = 0; i < a.count; ++i)
      if (a[i].coordinate != b[i].coordinate) return false;
  }
  return true;
}

void CWeave::CopyCoverage(const CWeave& other) {
  for (int f = 0; f < 2; ++f) families[f].CopyIntervals(other.families[f]);
  zLevel = other.zLevel;
  box = other.box;
}

void CWeave::UniteWith(const CWeave& other) {
  for (int f = 0; f < 2; ++f) families[f].UniteWith(other.families[f]);
}

void CWeave::ClearIntervals() {
  for (CWeaveFibreSet& family : families) family.ClearIntervals();
}

void CWeave::Invert(bool markContacts) {
  for (CWeaveFibreSet& family : families) family.Invert(markContacts);
  // Inverted lists can hold touching gaps: a point interval at 5 leaves one gap ending and one
  // starting there. Normalise joins them and settles the border crossings.
  Normalise();
}

void CWeave::ReconcileCrossing(int i, int j) {
  CWeaveFibre& a = families[0][i];
  CWeaveFibre& b = families[1][j];
  const float cx = a.coordinate, cy = b.coordinate;
  // Both fibres describe the same point (cx, cy). If one covers it and the other does not, the
  // other gets a zero-length interval there.
  const bool aCovers = a.CoversPoint(cy), bCovers = b.CoversPoint(cx);
  if (aCovers && !bCovers) b.AddInterval(CWeaveInterval::Plain(cx, cx));
  else if (bCovers && !aCovers) a.AddInterval(CWeaveInterval::Plain(cy, cy));
}

void CWeave::Normalise() {
  CWeaveFibreSet& f0 = families[0];
  CWeaveFibreSet& f1 = families[1];
  // Both families are needed because the steps below index their first and last fibres.
  if (f0.count == 0 || f1.count == 0) return;
  // Only the upper borders are completed.
  const auto allCover = [](const CWeaveFibreSet& set, float c) {
    for (int i = set.count - 1; i >= 0; --i)
      if (!set[i].CoversPoint(c)) return false;
    return true;
  };
  // If all fibres of one family are covered at their upper end, the other family's last fibre,
  // which ConstructOverRect lays along those ends, is covered over its full length.
  if (allCover(f0, f0.extentHi)) f1[f1.count - 1].AddInterval(CWeaveInterval::Plain(f1.extentLo, f1.extentHi));
  if (allCover(f1, f1.extentHi)) f0[f0.count - 1].AddInterval(CWeaveInterval::Plain(f0.extentLo, f0.extentHi));

  // Only crossings on the border fibres are reconciled; inner crossings stay as the intervals left
  // them.
  for (int i = f0.count - 1; i >= 0; --i) {
    ReconcileCrossing(i, f1.count - 1);
    ReconcileCrossing(i, 0);
  }
  for (int j = f1.count - 1; j >= 0; --j) {
    ReconcileCrossing(f0.count - 1, j);
    ReconcileCrossing(0, j);
  }

  // Joining comes last because the steps above can add intervals that touch others.
  for (CWeaveFibreSet* set : {&f0, &f1}) {
    for (int i = set->count - 1; i >= 0; --i) {
      auto& list = (*set)[i].intervals;
      size_t k = 0;
      while (k + 1 < list.size()) {
        // k stays put after a join, so a chain such as 0 to 5, 5 to 9 and 9 to 12 becomes one
        // interval. The contacts at the joints are dropped and the outer two kept.
        if (list[k].hi == list[k + 1].lo) {
          list[k].hi = list[k + 1].hi;
          list[k].hiContact = list[k + 1].hiContact;
          list.erase(list.begin() + static_cast<std::ptrdiff_t>(k) + 1);
        } else {
          ++k;
        }
      }
    }
  }
}

float CWeave::FibreCoordinate(int family, int index) const {
  // Either argument may be out of range: the family is taken by its lowest bit and the index is
  // clamped to the live fibres.
  const CWeaveFibreSet& set = families[family & 1];
  if (set.count <= 0) return 0.0f;
  return set[std::clamp(index, 0, set.count - 1)].coordinate;
}

bool CWeave::AcceptsBox(const CBox3f& b, unsigned) const {
  // An empty box is let through rather than rejected. Otherwise the test is in plan only, ignores
  // z, and accepts boxes that just touch.
  if (b.IsEmpty()) return true;
  return !(b.xmin > box.xmax || box.xmin > b.xmax || b.ymin > box.ymax || box.ymin > b.ymax);
}
