#include "Machining/Voronoi/VoronoiClearanceTree.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <emmintrin.h>

#include "Machining/Voronoi/Prefetch.h"
#include "Runtime/Memory/SystemMemory.h"

namespace {

using Segment = VoronoiClearanceTree::Segment;

constexpr int32_t kLeafSize = 8;
constexpr int kBlockLevels = 3;
static_assert(kLeafSize < (1 << 4) && kLeafSize - 1 <= 31 - 4, "a leaf's count and break bits fit its link");
// Padding of every box, as a part of the largest coordinate: far above the rounding of a distance (about
// 1e-16 of it), far below any spacing of boundary points the diagram can resolve.
constexpr double kPadding = 1e-9;
// The frame's common scale squared lies within 2^-22 of 1; a box is passed over only beyond that.
constexpr double kScaleMargin = 1.0 + 1.0 / (1 << 20);

double SquaredSegmentDistance(const CVector2d& p, const CVector2d& a, const CVector2d& b) {
  const CVector2d d = b - a;
  const double dd = d.Dot(d);
  const double t = dd > 0.0 ? std::clamp((p - a).Dot(d) / dd, 0.0, 1.0) : 0.0;
  const CVector2d v = p - (a + d * t);
  return v.Dot(v);
}

float Up(double v) {
  const float f = static_cast<float>(v);
  return static_cast<double>(f) < v ? std::nextafter(f, std::numeric_limits<float>::infinity()) : f;
}

// The squared distance from p to a box (zero inside), up to the frame's common scale.
inline double BoxDistance(float cx, float cy, float ux, float uy, float hu, float hv, const CVector2d& p) {
  const double dx = p.x - cx, dy = p.y - cy;
  const double a = std::fabs(dx * ux + dy * uy) - hu;
  const double b = std::fabs(dy * ux - dx * uy) - hv;
  const double da = a > 0.0 ? a : 0.0, db = b > 0.0 ? b : 0.0;
  return da * da + db * db;
}

struct Fit {
  float cx, cy, ux, uy, hu, hv;
  bool cutAlongU;  // the halves are taken by the midpoints' order along the first axis
};

// The box of a range of segments: its first axis the main axis of their ends, rounded to single precision (the
// perpendicular is then exact); the centre rounded too and the half extents measured from it, padded and
// rounded outwards. Two passes over the range.
Fit FitBox(const Segment* s, int32_t n, double pad) {
  // Sums about the first end, which keeps the moments from cancelling far from the origin.
  const CVector2d o = s[0].a;
  double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  for (int32_t k = 0; k < n; ++k)
    for (const CVector2d& e : {s[k].a, s[k].b}) {
      const double dx = e.x - o.x, dy = e.y - o.y;
      sx += dx, sy += dy, sxx += dx * dx, syy += dy * dy, sxy += dx * dy;
    }
  const double m = 2.0 * n, mx = sx / m, my = sy / m;
  const double angle = 0.5 * std::atan2(2.0 * (sxy / m - mx * my), (sxx / m - mx * mx) - (syy / m - my * my));
  Fit f;
  f.ux = std::isfinite(angle) ? static_cast<float>(std::cos(angle)) : 1.0f;
  f.uy = std::isfinite(angle) ? static_cast<float>(std::sin(angle)) : 0.0f;
  const CVector2d u(f.ux, f.uy), v(-f.uy, f.ux);
  constexpr double kInf = std::numeric_limits<double>::infinity();
  double u0 = kInf, u1 = -kInf, v0 = kInf, v1 = -kInf;
  // For the choice of cut: the spread of the midpoints along each axis and the segments' mean length there.
  double mu0 = kInf, mu1 = -kInf, mv0 = kInf, mv1 = -kInf, lu = 0, lv = 0;
  for (int32_t k = 0; k < n; ++k) {
    const double au = s[k].a.Dot(u), av = s[k].a.Dot(v), bu = s[k].b.Dot(u), bv = s[k].b.Dot(v);
    u0 = std::min({u0, au, bu}), u1 = std::max({u1, au, bu});
    v0 = std::min({v0, av, bv}), v1 = std::max({v1, av, bv});
    mu0 = std::min(mu0, au + bu), mu1 = std::max(mu1, au + bu);
    mv0 = std::min(mv0, av + bv), mv1 = std::max(mv1, av + bv);
    lu += std::fabs(bu - au), lv += std::fabs(bv - av);
  }
  const CVector2d centre = u * (0.5 * (u0 + u1)) + v * (0.5 * (v0 + v1));
  f.cx = static_cast<float>(centre.x), f.cy = static_cast<float>(centre.y);
  // Measured from the rounded centre; the rounding of the projections is far inside the padding.
  const CVector2d c(f.cx, f.cy);
  const double cu = c.Dot(u), cv = c.Dot(v);
  f.hu = Up(std::max(u1 - cu, cu - u0) + pad);
  f.hv = Up(std::max(v1 - cv, cv - v0) + pad);
  // Each half of a cut spans half the midpoints' spread along the cut axis plus a segment at either side, and
  // the whole width across it: the cut whose halves cover less is taken, so that a comb of long teeth is cut
  // between its teeth rather than across them.
  lu /= n, lv /= n;
  const double spreadU = mu1 - mu0, spreadV = mv1 - mv0;
  f.cutAlongU = (spreadU + 4.0 * lu) * (spreadV + 2.0 * lv) < (spreadV + 4.0 * lv) * (spreadU + 2.0 * lu);
  return f;
}

// Two doubles from two adjacent floats.
inline __m128d LoadTwo(const float* f) {
  return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(f))));
}

// BoxDistance of both boxes of a pair, one in each lane: the same operations in the same order.
inline __m128d BoxDistances(const float* cx, const float* cy, const float* ux, const float* uy, const float* hu,
                            const float* hv, __m128d px, __m128d py) {
  const __m128d zero = _mm_setzero_pd(), sign = _mm_set1_pd(-0.0);
  const __m128d dx = _mm_sub_pd(px, LoadTwo(cx)), dy = _mm_sub_pd(py, LoadTwo(cy));
  const __m128d u = LoadTwo(ux), v = LoadTwo(uy);
  const __m128d a = _mm_sub_pd(_mm_andnot_pd(sign, _mm_add_pd(_mm_mul_pd(dx, u), _mm_mul_pd(dy, v))), LoadTwo(hu));
  const __m128d b = _mm_sub_pd(_mm_andnot_pd(sign, _mm_sub_pd(_mm_mul_pd(dy, u), _mm_mul_pd(dx, v))), LoadTwo(hv));
  // max(x, 0) gives 0 for a NaN x, as x > 0 ? x : 0 does.
  const __m128d da = _mm_max_pd(a, zero), db = _mm_max_pd(b, zero);
  return _mm_add_pd(_mm_mul_pd(da, da), _mm_mul_pd(db, db));
}

// Whether SquaredSegmentDistance(p, a, b) < r2 for either of two segments, one in each lane: the same
// operations in the same order, so each lane's distance is that one bit for bit.
// The segments run from s0[0] to s0[1] and from s1[0] to s1[1].
inline bool EitherNearer(const CVector2d* s0, const CVector2d* s1, __m128d px, __m128d py, __m128d r2) {
  const __m128d a0 = _mm_loadu_pd(&s0[0].x), a1 = _mm_loadu_pd(&s1[0].x);
  const __m128d b0 = _mm_loadu_pd(&s0[1].x), b1 = _mm_loadu_pd(&s1[1].x);
  const __m128d ax = _mm_unpacklo_pd(a0, a1), ay = _mm_unpackhi_pd(a0, a1);
  const __m128d bx = _mm_unpacklo_pd(b0, b1), by = _mm_unpackhi_pd(b0, b1);
  const __m128d dx = _mm_sub_pd(bx, ax), dy = _mm_sub_pd(by, ay);
  const __m128d dd = _mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy));
  const __m128d q = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(px, ax), dx), _mm_mul_pd(_mm_sub_pd(py, ay), dy));
  // std::clamp(q / dd, 0, 1) is max(0, min(1, q / dd)) with these operand orders, a NaN kept; 0 where dd > 0
  // fails.
  const __m128d t = _mm_and_pd(_mm_cmpgt_pd(dd, _mm_setzero_pd()),
                               _mm_max_pd(_mm_setzero_pd(), _mm_min_pd(_mm_set1_pd(1.0), _mm_div_pd(q, dd))));
  const __m128d vx = _mm_sub_pd(px, _mm_add_pd(ax, _mm_mul_pd(dx, t)));
  const __m128d vy = _mm_sub_pd(py, _mm_add_pd(ay, _mm_mul_pd(dy, t)));
  const __m128d d2 = _mm_add_pd(_mm_mul_pd(vx, vx), _mm_mul_pd(vy, vy));
  return _mm_movemask_pd(_mm_cmplt_pd(d2, r2)) != 0;
}

}  // namespace

void VoronoiClearanceTree::Build(std::vector<Segment> segments) {
  Build(segments.data(), static_cast<int32_t>(segments.size()));
}

void VoronoiClearanceTree::Build(Segment* const s, const int32_t count) {
  points_.clear();
  pairs_.clear();
  parents_.clear();
  root_ = {0, 0};
  if (count == 0) return;
  double largest = 0.0;
  for (int32_t k = 0; k < count; ++k)
    for (const CVector2d& p : {s[k].a, s[k].b}) largest = std::max({largest, std::fabs(p.x), std::fabs(p.y)});
  const double pad = kPadding * (1.0 + largest);
  // A leaf's segments as chains of points: at most two points a segment.
  points_.reserve(2 * static_cast<size_t>(count));
  PreferHugePages(points_.data(), points_.capacity() * sizeof(CVector2d));
  // Every leaf holds more than kLeafSize / 2 segments, so there are fewer inner nodes than that many leaves.
  pairs_.reserve(static_cast<size_t>(count / (kLeafSize / 2) + 1));
  parents_.reserve(pairs_.capacity());
  PreferHugePages(pairs_.data(), pairs_.capacity() * sizeof(Pair));
  // The tree is laid out in blocks of kBlockLevels levels: the pairs of a block's nodes are placed together,
  // level by level, so that a query entering a block fetches its lines at once rather than one level at a time.
  // A range of segments still to place, with where its node goes (pair -1: the root) and its level in the block.
  struct Range {
    int32_t lo, hi, pair, side, level;
  };
  std::vector<Range> heads{{0, count, -1, 0, 0}};
  std::vector<Range> block;
  while (!heads.empty()) {
    block.assign(1, heads.back());
    heads.pop_back();
    const int32_t firstPair = static_cast<int32_t>(pairs_.size());
    Link* headLink = nullptr;
    for (size_t next = 0; next < block.size(); ++next) {
      const Range r = block[next];
      const int32_t n = r.hi - r.lo;
      const Fit f = FitBox(s + r.lo, n, pad);
      Link link;
      if (n <= kLeafSize) {
        link = StoreLeaf(s + r.lo, n);
      } else {
        const int32_t half = r.lo + n / 2;
        const CVector2d axis = f.cutAlongU ? CVector2d(f.ux, f.uy) : CVector2d(-f.uy, f.ux);
        std::nth_element(s + r.lo, s + half, s + r.hi, [&](const Segment& x, const Segment& y) {
          return (x.a + x.b).Dot(axis) < (y.a + y.b).Dot(axis);
        });
        link = {static_cast<int32_t>(pairs_.size()), 0};
        pairs_.emplace_back();
        parents_.push_back(r.pair);
        for (const Range child : {Range{r.lo, half, link.first, 0, r.level + 1}, Range{half, r.hi, link.first, 1,
                                                                                       r.level + 1}}) {
          if (child.level < kBlockLevels) {
            block.push_back(child);
          } else {
            heads.push_back(child);
            heads.back().level = 0;
          }
        }
      }
      Link* target = &root_;
      if (r.pair < 0) {
        rootBox_ = {f.cx, f.cy, f.ux, f.uy, f.hu, f.hv};
      } else {
        Pair& p = pairs_[static_cast<size_t>(r.pair)];
        const int k = r.side;
        p.cx[k] = f.cx, p.cy[k] = f.cy, p.ux[k] = f.ux, p.uy[k] = f.uy, p.hu[k] = f.hu, p.hv[k] = f.hv;
        target = &p.link[k];
      }
      *target = link;
      if (next == 0) headLink = target;
    }
    // A block's head carries the number of its pairs, negated, so that a query can fetch them all.
    if (headLink->count == 0) headLink->count = firstPair - static_cast<int32_t>(pairs_.size());
  }
}

VoronoiClearanceTree::Link VoronoiClearanceTree::StoreLeaf(const Segment* s, int32_t n) {
  // The segments in chains, each following one that ends where it starts (the same bits, so that a chained
  // segment's ends are exactly its own).
  const auto joins = [](const CVector2d& end, const CVector2d& start) {
    return std::memcmp(&end, &start, sizeof(CVector2d)) == 0;
  };
  bool used[kLeafSize] = {};
  int32_t order[kLeafSize];
  int32_t placed = 0;
  while (placed < n) {
    // A chain starts at a segment no other unplaced one leads into, or, around a closed chain, at the first.
    int32_t i = -1;
    for (int32_t k = 0; k < n && i < 0; ++k) {
      if (used[k]) continue;
      bool led = false;
      for (int32_t j = 0; j < n && !led; ++j) led = j != k && !used[j] && joins(s[j].b, s[k].a);
      if (!led) i = k;
    }
    for (int32_t k = 0; k < n && i < 0; ++k)
      if (!used[k]) i = k;
    while (i >= 0) {
      used[i] = true;
      order[placed++] = i;
      const int32_t from = i;
      i = -1;
      for (int32_t j = 0; j < n && i < 0; ++j)
        if (!used[j] && joins(s[from].b, s[j].a)) i = j;
    }
  }
  const int32_t first = static_cast<int32_t>(points_.size());
  int32_t breaks = 0;
  for (int32_t k = 0; k < n; ++k) {
    const Segment& g = s[order[k]];
    if (k == 0 || !joins(s[order[k - 1]].b, g.a)) {
      if (k > 0) breaks |= 1 << (k - 1);
      points_.push_back(g.a);
    }
    points_.push_back(g.b);
  }
  return {first, n | breaks << kCountBits};
}

struct VoronoiClearanceTree::Walk {
  CVector2d c;
  double r2, reach;
  __m128d px, py, r2x;
  Hint hint;
  int top;
  Link stack[kMaxDepth];
};

[[gnu::always_inline]] inline void VoronoiClearanceTree::Fetch(const Link& l) const {
  if (l.count == 0) return PrefetchLine(pairs_.data() + l.first);
  if (l.count < 0) {
    for (int32_t k = 0; k < -l.count; ++k) PrefetchLine(pairs_.data() + l.first + k);
    return;
  }
  FetchLeaf(l);
}

[[gnu::always_inline]] inline VoronoiClearanceTree::Step VoronoiClearanceTree::Start(Walk& w, const CVector2d& c,
                                                                                   double radius,
                                                                                   double tolerance) const {
  w.hint = kNoHint;
  if (points_.empty()) return Step::kEmpty;
  const double r = radius - tolerance;
  if (!(r > 0.0)) return Step::kEmpty;
  w.c = c;
  w.r2 = r * r;
  w.reach = w.r2 * kScaleMargin;
  const Box& b = rootBox_;
  if (BoxDistance(b.cx, b.cy, b.ux, b.uy, b.hu, b.hv, c) >= w.reach) return Step::kEmpty;
  w.px = _mm_set1_pd(c.x), w.py = _mm_set1_pd(c.y), w.r2x = _mm_set1_pd(w.r2);
  Fetch(root_);
  w.stack[0] = root_;
  w.top = 1;
  return Step::kGoing;
}

[[gnu::always_inline]] inline VoronoiClearanceTree::Step VoronoiClearanceTree::Advance(Walk& w) const {
  const Link l = w.stack[--w.top];
  if (l.count > 0) {
    // Each segment starts at the previous one's end unless its break bit says it starts one point further.
    const CVector2d* q = points_.data() + l.first;
    int32_t n = l.count & kCountMask, breaks = l.count >> kCountBits;
    for (; n >= 2; n -= 2) {
      const CVector2d* const a0 = q;
      const CVector2d* const a1 = q + 1 + (breaks & 1);
      q = a1 + 1 + (breaks >> 1 & 1);
      breaks >>= 2;
      if (EitherNearer(a0, a1, w.px, w.py, w.r2x)) return Step::kIntrudes;
    }
    if (n == 1 && SquaredSegmentDistance(w.c, q[0], q[1]) < w.r2) return Step::kIntrudes;
    return w.top > 0 ? Step::kGoing : Step::kEmpty;
  }
  // A median split keeps the depth near log2 n, far below the stack's room.
  if (w.top + 2 > kMaxDepth) return Step::kIntrudes;
  const Pair& p = pairs_[static_cast<size_t>(l.first)];
  const __m128d d = BoxDistances(p.cx, p.cy, p.ux, p.uy, p.hu, p.hv, w.px, w.py);
  const double d0 = _mm_cvtsd_f64(d), d1 = _mm_cvtsd_f64(_mm_unpackhi_pd(d, d));
  // The nearer child is searched first: an intruding segment is met sooner.
  const int near = d1 < d0 ? 1 : 0;
  const double dNear = near ? d1 : d0, dFar = near ? d0 : d1;
  if (!(dFar >= w.reach)) Fetch(p.link[1 - near]), w.stack[w.top++] = p.link[1 - near];
  if (!(dNear >= w.reach)) {
    Fetch(p.link[near]), w.stack[w.top++] = p.link[near];
    // The nearer child is visited next: the walk's first leaf.
    if (w.hint < 0 && p.link[near].count > 0) w.hint = 2 * l.first + near;
  }
  return w.top > 0 ? Step::kGoing : Step::kEmpty;
}

bool VoronoiClearanceTree::Intrudes(const CVector2d& c, double radius, double tolerance, Hint* hint,
                                    Work* work) const {
  Walk w;
  Step s = Start(w, c, radius, tolerance);
  int64_t nodes = 0;
  for (; s == Step::kGoing; ++nodes) s = Advance(w);
  if (hint) *hint = w.hint;
  if (work) ++work->queries, work->nodes += nodes;
  return s == Step::kIntrudes;
}

void VoronoiClearanceTree::FirstEmptyOfBoth(const Circle* a, int countA, const Circle* b, int countB,
                                            double tolerance, int& firstA, int& firstB, Hint* hintA,
                                            Hint* hintB, Work* work) const {
  int64_t queries = 0, nodes = 0;
  // Starts the walk of circle k of a list, passing over those decided at once; false once the list is decided.
  const auto begin = [&](Walk& w, const Circle* list, int count, int& k) {
    for (; k < count; ++k) {
      ++queries;
      const Step s = Start(w, list[k].centre, list[k].radius, tolerance);
      if (s == Step::kGoing) return true;
      if (s == Step::kEmpty) return false;
    }
    return false;
  };
  // After a step: an intruded circle hands the walk to the next one of its list.
  const auto next = [&](Step s, Walk& w, const Circle* list, int count, int& k) {
    if (s != Step::kIntrudes) return s == Step::kGoing;
    return begin(w, list, count, ++k);
  };
  Walk wa, wb;
  firstA = 0, firstB = 0;
  bool goingA = begin(wa, a, countA, firstA), goingB = begin(wb, b, countB, firstB);
  while (goingA && goingB) {
    const Step sa = Advance(wa);
    const Step sb = Advance(wb);
    nodes += 2;
    goingA = next(sa, wa, a, countA, firstA);
    goingB = next(sb, wb, b, countB, firstB);
  }
  for (; goingA; ++nodes) goingA = next(Advance(wa), wa, a, countA, firstA);
  for (; goingB; ++nodes) goingB = next(Advance(wb), wb, b, countB, firstB);
  if (work) work->queries += queries, work->nodes += nodes;
  // The last walk of a list is that of its first empty circle, when it has one.
  if (hintA) *hintA = countA > 0 ? wa.hint : kNoHint;
  if (hintB) *hintB = countB > 0 ? wb.hint : kNoHint;
}
