/*
 * Evaluates a chain of curves as one curve, its parameter starting at 0 and running through the
 * constituents' ranges in turn. The constructor builds the constituents, may reorder them and
 * decide their directions afresh for certain sending systems, and last sums the range lengths.
 * Evaluation maps the composite parameter to a constituent and its own parameter, then applies the
 * composite's transformation to the result. Constituents, directions and order are parallel lists
 * that must be permuted together. The last lookup's bracket is kept between calls, so evaluating
 * changes the object.
 */
#include "Formats/IGES/Evaluators/EvaIGESCompositeCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Evaluator/Nurbs/EvaRationalBSplineCurve.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Formats/IGES/Evaluators/EvaIGESCurve.h"
#include "Formats/IGES/Entities/Curves/IGESCompositeCurve.h"
#include "Runtime/Exceptions.h"

namespace {

constexpr const char* kSource = "IGES Geometry\\EvaIGESCompositeCurve";
// Compared with squared distances, so 1e-6 stands for end points about 1e-3 apart.
constexpr double kOrientationTolerance = 1e-6;

double Distance(const CVector3d& a, const CVector3d& b) {
  const CVector3d d = a - b;
  return std::sqrt(d.Dot(d));
}

double Squared(const CVector3d& a, const CVector3d& b) {
  const CVector3d d = a - b;
  return d.Dot(d);
}

// The smallest of the four distances between the end points of two constituents.
double Gap(const EvaIGESCompositeCurve::EndPoints& a, const EvaIGESCompositeCurve::EndPoints& b) {
  return std::min({Distance(a.start, b.start), Distance(a.start, b.end), Distance(a.end, b.start),
                   Distance(a.end, b.end)});
}

}  // namespace

std::vector<int> EvaIGESCompositeCurve::RechainOrder(const std::vector<EndPoints>& ends) {
  const int n = static_cast<int>(ends.size());
  std::vector<int> identity(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) identity[static_cast<std::size_t>(i)] = i;
  // Constituent 0 stays first, so two constituents have one possible order; with none or one the
  // chain list below would be empty.
  if (n < 3) return identity;
  // The worst joint in the given order, which a new order has to beat. Constituents [0, 1], [5,
  // 6], [6, 7] on a line have gaps 4 and 0, so the value is 4.
  double largestGap = 0.0;
  for (int i = 1; i < n; ++i)
    largestGap = std::max(largestGap, Gap(ends[static_cast<std::size_t>(i) - 1], ends[static_cast<std::size_t>(i)]));
  std::vector<std::vector<int>> chains;
  for (int i = 1; i < n; ++i) chains.push_back({i});
  double largestJoin = 0.0;
  while (chains.size() > 1) {
    double best = std::numeric_limits<double>::infinity();
    std::size_t bestA = 0, bestB = 0;
    for (std::size_t a = 0; a < chains.size(); ++a)
      for (std::size_t b = 0; b < chains.size(); ++b) {
        if (a == b) continue;
        const EndPoints& aFirst = ends[static_cast<std::size_t>(chains[a].front())];
        const EndPoints& aLast = ends[static_cast<std::size_t>(chains[a].back())];
        const EndPoints& bFirst = ends[static_cast<std::size_t>(chains[b].front())];
        const EndPoints& bLast = ends[static_cast<std::size_t>(chains[b].back())];
        const double join = std::min({Distance(aLast.end, bFirst.start), Distance(aFirst.start, bLast.end),
                                      Distance(aFirst.start, bFirst.start), Distance(aLast.end, bLast.end)});
        if (join < best) {
          best = join;
          bestA = a;
          bestB = b;
        }
      }
    chains[bestA].insert(chains[bestA].end(), chains[bestB].begin(), chains[bestB].end());
    chains.erase(chains.begin() + static_cast<std::ptrdiff_t>(bestB));
    largestJoin = std::max(largestJoin, best);
  }
  const double head = Distance(ends[0].end, ends[static_cast<std::size_t>(chains[0].front())].start);
  // Strictly smaller is required, so a tie keeps the given order. When neighbours already touch,
  // the largest gap is 0 and nothing can beat it.
  if (!(std::max(largestJoin, head) < largestGap)) return identity;
  std::vector<int> order{0};
  order.insert(order.end(), chains[0].begin(), chains[0].end());
  return order;
}

std::vector<int> EvaIGESCompositeCurve::ComputeOrientations(const std::vector<EndPoints>& ends,
                                                            const std::vector<int>& current) {
  const std::size_t n = ends.size();
  std::vector<int> r(n, 0);
  // Both ends of a closed constituent are the same point, so distances cannot choose a direction
  // and the current one stands.
  for (std::size_t i = 0; i < n; ++i)
    if (ends[i].start == ends[i].end) r[i] = current[i];
  // Of two constituents, each is both predecessor and successor of the other, so the second is
  // pinned and the first turned to suit it.
  if (n == 2) r[1] = current[1];
  for (std::size_t i = 0; i < n; ++i) {
    if (r[i] != 0) continue;
    const std::size_t p = i == 0 ? n - 1 : i - 1;
    const std::size_t x = i + 1 == n ? 0 : i + 1;
    const EndPoints& e = ends[i];
    // A and B measure this start and end against the point where the predecessor finishes, C and D
    // against the point where the successor begins. A neighbour still marked 0 is undecided and
    // counts with whichever of its ends is nearer.
    double A = 0, B = 0, C = 0, D = 0;
    if (r[p] == 1) {
      A = Squared(e.start, ends[p].end);
      B = Squared(e.end, ends[p].end);
    } else if (r[p] == 2) {
      A = Squared(e.start, ends[p].start);
      B = Squared(e.end, ends[p].start);
    } else {
      A = std::min(Squared(e.start, ends[p].start), Squared(e.start, ends[p].end));
      B = std::min(Squared(e.end, ends[p].start), Squared(e.end, ends[p].end));
    }
    if (r[x] == 1) {
      C = Squared(e.start, ends[x].start);
      D = Squared(e.end, ends[x].start);
    } else if (r[x] == 2) {
      C = Squared(e.start, ends[x].end);
      D = Squared(e.end, ends[x].end);
    } else {
      C = std::min(Squared(e.start, ends[x].start), Squared(e.start, ends[x].end));
      D = std::min(Squared(e.end, ends[x].start), Squared(e.end, ends[x].end));
    }
    const double forward = std::max(A, D);
    const double reverse = std::max(B, C);
    // Both directions fit at both joints, so the current one is kept.
    if (forward < kOrientationTolerance && reverse < kOrientationTolerance) {
      r[i] = current[i];
    } else if (forward > kOrientationTolerance && reverse > kOrientationTolerance) {
      // An open chain has no real joint between its last and first constituents, so the worse
      // joint can mislead there and the better one decides. For 0 to 1, 2 to 1, 2 to 3 on a line,
      // the first constituent has A = 4, B = 1, C = 1, D = 0; the near values are 0 and 1, so it
      // runs forward.
      const double forwardNear = std::min(A, D);
      const double reverseNear = std::min(B, C);
      if (std::fabs(forwardNear - reverseNear) >= 1e-20)
        r[i] = forwardNear > reverseNear ? 2 : 1;
      else
        r[i] = forward > reverse ? 2 : 1;
    } else {
      r[i] = forward > reverse ? 2 : 1;
    }
  }
  return r;
}

EvaIGESCompositeCurve::EvaIGESCompositeCurve(CEntityDatabase* database, const CEntityKey& key,
                                             const CEntityKey& workPlaneKey, int depth, int reserved,
                                             const CEntityKey& parentKey)
    : EvaCurve(database, key, workPlaneKey, depth, reserved, parentKey) {
  const auto* composite = dynamic_cast<const IGESCompositeCurve*>(Entity());
  if (!composite) ThrowAtSourceLocation(kSource, 20, MessageId::EntityWrongTypeInEvaluator);
  const std::size_t n = composite->curves.size();
  if (n == 0) ThrowAtSourceLocation(kSource, 22, MessageId::BadInputData);
  for (CEntityKey curve : composite->curves) {
    EvaluatorHolder<EvaSurface> noSurface;
    EvaluatorHolder<EvaCurve> holder;
    holder.Assign(CreateGeometryEvaluator(database, curve, CEntityKey(), depth, 0, noSurface, -1, CEntityKey()));
    if (!holder) ThrowAtSourceLocation(kSource, 30, MessageId::EntityWrongTypeInEvaluator);
    curves_.push_back(std::move(holder));
  }
  if (n > 1)
    for (auto& curve : curves_)
      if (auto* spline = dynamic_cast<EvaRationalBSplineCurve*>(curve.get())) spline->SetClosedFlag(false);
  // A missing or zero sense counts as forward.
  for (std::size_t i = 0; i < n; ++i) orientations_.push_back(i < composite->senses.size() && composite->senses[i] < 0 ? 2 : 1);
  order_.resize(n);
  for (std::size_t i = 0; i < n; ++i) order_[i] = static_cast<int>(i);

  const IGESSendingSystem system = SendingSystemOf(*this);
  const bool reorder = CompositeReorderTest(system);
  if (n > 1 && (reorder || CompositeOrientationTest(system))) {
    std::vector<EndPoints> ends;
    for (auto& curve : curves_)
      ends.push_back({curve->PointAt(curve->ParameterRange().lo), curve->PointAt(curve->ParameterRange().hi)});
    // Reordering comes before the directions are decided, because those depend on the neighbours.
    // Moving the holders out works because RechainOrder returns each index once.
    if (reorder && n > 2) {
      const std::vector<int> order = RechainOrder(ends);
      std::vector<EvaluatorHolder<EvaCurve>> curves;
      std::vector<EndPoints> reorderedEnds;
      std::vector<int> orientations;
      for (int i : order) {
        curves.push_back(std::move(curves_[static_cast<std::size_t>(i)]));
        reorderedEnds.push_back(ends[static_cast<std::size_t>(i)]);
        orientations.push_back(orientations_[static_cast<std::size_t>(i)]);
      }
      curves_ = std::move(curves);
      ends = std::move(reorderedEnds);
      orientations_ = std::move(orientations);
      order_ = order;
    }
    if (CompositeOrientationTest(system)) {
      const std::vector<int> r = ComputeOrientations(ends, orientations_);
      for (std::size_t i = 0; i < n; ++i)
        if (!(ends[i].start == ends[i].end)) orientations_[i] = r[i];
    }
  }
  lo_ = 0;
  hi_ = 0;
  cumulative_ = {0.0};
  // Gives n + 1 sums in evaluation order: ranges [0, 1] and [2, 5] yield 0, 1, 4.
  for (auto& curve : curves_) cumulative_.push_back(cumulative_.back() + curve->ParameterRange().hi - curve->ParameterRange().lo);
  range_ = {0.0, cumulative_.back()};
}

int EvaIGESCompositeCurve::LocateSegment(double t, int side, double& local) {
  const int n = static_cast<int>(curves_.size());
  const auto c = [&](int i) { return cumulative_[static_cast<std::size_t>(i)]; };
  // Lookups that stay within one constituent skip the search; the equal bounds set by the
  // constructor force the first one. The halving ends on neighbouring bounds, so t below 0 falls
  // to the first constituent and t past the end to the last.
  if (t < c(lo_) || t >= c(hi_)) {
    lo_ = 0;
    hi_ = n;
    while (hi_ >= lo_ + 2) {
      const int mid = (lo_ + hi_) / 2;
      if (c(mid) <= t)
        lo_ = mid;
      else
        hi_ = mid;
    }
  }
  int d = std::min(lo_, n - 1);
  // A joint belongs to the later constituent unless the left side is asked for.
  if (t == c(d) && side == -1 && d > 0) --d;
  const CInterval& range = curves_[static_cast<std::size_t>(d)]->ParameterRange();
  const bool reversed = orientations_[static_cast<std::size_t>(d)] == 2;
  // A reversed constituent is walked in negated parameters, from -hi up to -lo, so both directions
  // count upwards. With range [2, 5] starting at composite 1, t = 2 gives local 3 forward;
  // reversed, g is -4 and local is 4.
  const double g = (reversed ? -range.hi : range.lo) + (t - c(d));
  const double h = reversed ? -range.lo : range.hi;
  double value = std::min(g, h);
  if (t == c(n) && side != -1) value = h;
  local = reversed ? -value : value;
  return d;
}

CVector3d EvaIGESCompositeCurve::PointAt(double t) {
  double local = 0.0;
  const int d = LocateSegment(t, 0, local);
  return ApplyTransformToPoint(curves_[static_cast<std::size_t>(d)]->PointAt(local));
}

CVector3d EvaIGESCompositeCurve::DerivativeAt(double t, int side) {
  double local = 0.0;
  const int d = LocateSegment(t, side, local);
  CVector3d derivative = curves_[static_cast<std::size_t>(d)]->DerivativeAt(local, side);
  if (orientations_[static_cast<std::size_t>(d)] == 2) derivative = -derivative;
  return ApplyTransformToVector(derivative);
}

int EvaIGESCompositeCurve::GetBreakPoints(std::vector<double>& breaks) {
  breaks.clear();
  for (std::size_t i = 0; i < curves_.size(); ++i) {
    std::vector<double> own;
    curves_[i]->GetBreakPoints(own);
    if (own.empty()) continue;
    if (orientations_[i] == 2) {
      // Reversing and negating keeps the values ascending: {2, 3, 5} becomes {-5, -3, -2}, and a
      // cumulative start of 1 makes the shift 6, giving {1, 3, 4}.
      std::reverse(own.begin(), own.end());
      for (double& value : own) value = -value;
    }
    const double shift = cumulative_[i] - own.front();
    // Later constituents drop their first value, which repeats the joint already stored.
    for (std::size_t j = breaks.empty() ? 0 : 1; j < own.size(); ++j) breaks.push_back(own[j] + shift);
  }
  return static_cast<int>(breaks.size());
}
