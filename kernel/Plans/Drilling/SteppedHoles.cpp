/*
 * Takes the holes of one axis line at a time, farthest first along a chosen direction, and tests
 * them in pairs for a shared end and fitting diameters. A match is written as a composite record
 * with sections and a name, may take in a third hole, and its key goes to the caller's list; the
 * rest are inserted into the target. The spans point into the source, which must stay unchanged
 * during the pass.
 */
#include "Plans/Drilling/SteppedHoles.h"

#include <cmath>
#include <set>

#include "Database/EntityDatabase.h"
#include "Plans/Drilling/DetectHolesPlan.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Holes/HoleData.h"

namespace {

struct AxialSpan {
  double far, smaller;
  const HoleCandidate* candidate;
};

// Farthest first; within the tolerance the smaller diameter comes first. Two holes ending at 10
// with diameters 4 and 6 are walked as 4, then 6.
struct AxialSpanLess {
  double tolerance;
  bool operator()(const AxialSpan& x, const AxialSpan& y) const {
    if (y.far - x.far < -tolerance) return true;
    if (std::fabs(x.far - y.far) > tolerance) return false;
    return x.smaller < y.smaller;
  }
};

double Squared(const CVector3d& v) { return v.Dot(v); }

bool Conical(const HoleCandidate& c) { return std::fabs(c.d0 - c.d1) > c.PointTolerance(); }

// The end farther along k goes first and each diameter moves with its end, so a hole stored the
// other way round gives the same section.
void AddAlong(CCompositeHoleData& hole, const HoleCandidate& c, const CVector3d& k) {
  if ((c.a - c.b).Dot(k) >= 0) hole.AddSection(c.a, c.b, c.d0, c.d1);
  else hole.AddSection(c.b, c.a, c.d1, c.d0);
}

}  // namespace

void CombineSteppedHoles(EvaDetectHolesPlan& plan, const HoleStore& source, bool alongFirst,
                         std::int32_t& compositeCounter, EntityList& composites, HoleStore& target) {
  CEntityDatabase* database = plan.GetDatabase();
  const double tp = plan.Tolerances().point, tp2 = tp * tp;
  const auto pass = [&](const HoleCandidate& c) { target.insert(c); };
  for (auto line = source.begin(); line != source.end();) {
    const auto lineEnd = source.upper_bound(*line);
    const HoleCandidate& first = *line;
    const CVector3d k = UnitOrZero(alongFirst ? first.b - first.a : first.a - first.b);
    std::multiset<AxialSpan, AxialSpanLess> spans(AxialSpanLess{tp});
    for (auto it = line; it != lineEnd; ++it) {
      const double tA = (it->a - first.a).Dot(k), tB = (it->b - first.a).Dot(k);
      spans.insert({std::max(tA, tB), std::min(it->d0, it->d1), &*it});
    }
    // The third section a composite looked at: the walk comes back to it, but it is already taken or passed.
    const HoleCandidate* examined = nullptr;
    // Leaves `from` to the caller, sends on the holes that tie with it in height and diameter, and
    // returns the next distinct one, or the end.
    const auto passEquals = [&](std::multiset<AxialSpan, AxialSpanLess>::const_iterator from) {
      const auto end = spans.upper_bound(*from);
      for (auto it = std::next(from); it != end; ++it) pass(*it->candidate);
      return end;
    };
    for (auto u = spans.begin(); u != spans.end();) {
      // Its ties still have to be passed on, though the hole itself must not be.
      if (u->candidate == examined) {
        u = passEquals(u);
        continue;
      }
      const HoleCandidate& q = *u->candidate;
      const auto s = passEquals(u);
      if (s == spans.end()) {
        pass(q);
        break;
      }
      const HoleCandidate& w = *s->candidate;
      const auto p = passEquals(s);
      bool composite = false, third = false;
      if (Conical(q) && Conical(w)) {
      } else if (!Conical(q) && Conical(w)) {
        // In heights along k, a cylinder of diameter 10 from 30 down to 10 meets a cone going from
        // diameter 10 at 10 to a point at 7: the ends touch, and 20 times 3 is positive, so the
        // cone leads away from the cylinder. One folded back into it would give a negative
        // product.
        composite = std::fabs(q.d1 - w.d0) < tp &&
                    ((Squared(q.b - w.a) < tp2 && (q.a - q.b).Dot(w.a - w.b) > 0) ||
                     (Squared(q.a - w.a) < tp2 && (q.b - q.a).Dot(w.a - w.b) > 0));
      } else {
        // Here w is never conical, while q may be. Diameter 10 against 20 passes the first test;
        // w's B end must then touch either end of q. On one line the product is zero just for a
        // hole of no length.
        composite = w.d1 + tp < q.d1 && ((Squared(w.b - q.a) < tp2 && (q.b - q.a).Dot(w.b - w.a) != 0) ||
                                         (Squared(w.b - q.b) < tp2 && (q.a - q.b).Dot(w.b - w.a) != 0));
        third = composite;
      }
      if (!composite) {
        pass(q);
        pass(w);
        u = p;
        continue;
      }
      CEntityKey key;
      {
        // The block closes the write access before the record is reopened for reading, since
        // opening and length depend on the sections added here.
        CEntityHolderW<CCompositeHoleData> hole(database, key, CCompositeHoleData::kTypeNumber);
        AddAlong(*hole, q, k);
        AddAlong(*hole, w, k);
        if (third && p != spans.end()) {
          const HoleCandidate& t = *p->candidate;
          examined = &t;
          const bool joins = Conical(t) && (t.b - t.a).Dot(k) > 0 && std::fabs(w.d1 - t.d1) < tp &&
                             ((Squared(t.b - w.a) < tp2 && (w.b - w.a).Dot(t.b - t.a) != 0) ||
                              (Squared(t.b - w.b) < tp2 && (w.a - w.b).Dot(t.b - t.a) != 0));
          if (joins) hole->AddSection(t.a, t.b, t.d0, t.d1);
          else pass(t);
        }
      }
      CVector3d opening;
      double length = 0;
      {
        const CTypedDtbObjectPtrR<CCompositeHoleData> hole(database, key, true);
        opening = hole->GetFirstPoint();
        length = hole->GetTotalLength();
      }
      const std::int32_t instance = database->NextPlanInstance(CDetectHolesPlan::kTypeNumber) - 1;
      NameHoleEntity(
          database, key,
          FormatResourceString(MessageId::CompositeName, instance, compositeCounter, HoleDistanceText(opening.x),
                               HoleDistanceText(opening.y), HoleDistanceText(opening.z), HoleDistanceText(k.x),
                               HoleDistanceText(k.y), HoleDistanceText(k.z), HoleDistanceText(length)));
      database->MarkEntityChanged(key);
      composites.Append(key);
      ++compositeCounter;
      u = p;
    }
    line = lineEnd;
  }
}
