#pragma once
// The independent check of a built link movement: every path point against the brute-force height of its own
// cutter, and every move, sampled every 0.05 mm along its line or arc, against the plan cutter's.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "LinkMovementFixtures.h"
#include "Machining/Linking/LinkMovementConnect.h"

namespace link_testing {

inline CLinkMovementConnect MakeConnect(LinkPart& part, const LinkMovementRecord& record, const LinkParameters& p,
                                        const CInterval* ratios = nullptr) {
  const float x = p.linkMinThinningTolerance + static_cast<float>(p.linkClearSurfaceBy);
  return CLinkMovementConnect(&part.Settings(), nullptr, &part.Criteria(), record,
                              {.planOffset = 0.0f,
                               .linkOffset = x,
                               .clearSurfaceWithin = p.linkClearSurfaceWithin,
                               .minArcAngle = p.linkMinArcAngle,
                               .guideBlend = false,
                               .chordTolerance = 0.0,
                               .trimOverlapDiff = p.linkTrimMinOverlapDiff,
                               .smoothingRadius = p.linkSmoothingRadius,
                               .minSmoothingAngle = p.linkMinSmoothingAngle,
                               .thinningTolerance = p.linkMinThinningTolerance,
                               .wander = false,
                               .wanderOffset = p.linkWanderInitialOffset,
                               .wanderRatios = ratios ? *ratios : p.wanderDistanceRatio,
                               .dropFloor = part.Floor()});
}

inline CLinkMovementConnect MakeConnect(LinkPart& part, int kind, const LinkParameters& p,
                                        const CInterval* ratios = nullptr) {
  LinkMovementRecord record;
  record.kind = kind;
  return MakeConnect(part, record, p, ratios);
}

struct PathSample {
  CVector3d p;
  std::string what;
};

// Points along the movement's moves from first to last, every `step` of their length, ends included.
inline std::vector<PathSample> SampleMoves(CLinkMovementConnect& m, PiecePos first, PiecePos last, double step) {
  std::vector<PathSample> out;
  auto line = [&](const CVector3d& a, const CVector3d& b, const std::string& what) {
    const double len = std::sqrt((b - a).Dot(b - a));
    const int n = std::max(1, static_cast<int>(std::ceil(len / step)));
    for (int i = 0; i <= n; ++i) out.push_back({a + (b - a) * (double(i) / n), what});
  };
  PiecePos p = first;
  while (p != last) {
    PiecePos q = std::next(p);
    if (q == m.Pieces().end()) break;
    if (q->IsCentre()) {
      const PiecePos n = std::next(q);
      if (n == m.Pieces().end()) break;
      const CVector3d P = p->Position(), C = q->Position(), N = n->Position();
      if (q->IsTurnCentre()) {
        const double r = std::hypot(P.x - C.x, P.y - C.y);
        const double b0 = std::atan2(P.y - C.y, P.x - C.x), b1 = std::atan2(N.y - C.y, N.x - C.x);
        double sweep = b1 - b0;
        if (q->Has(PieceFlag::TurnClockwise)) {
          while (sweep >= 0.0) sweep -= 2.0 * M_PI;
        } else {
          while (sweep <= 0.0) sweep += 2.0 * M_PI;
        }
        const int k = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) * r / step)));
        for (int i = 0; i <= k; ++i) {
          const double a = b0 + sweep * i / k;
          out.push_back({{C.x + r * std::cos(a), C.y + r * std::sin(a), P.z + (N.z - P.z) * i / k}, "turn"});
        }
      } else {
        // The vertical arc in the plane of its chord, the way round that passes over (or under) the centre.
        CVector2d e(N.x - P.x, N.y - P.y);
        if (e.Dot(e) == 0.0) e = {P.x - C.x, P.y - C.y};
        if (e.Dot(e) == 0.0) e = {1.0, 0.0};
        e = e / std::sqrt(e.Dot(e));
        const CVector3d u = P - C, w = N - C;
        const double r = std::sqrt(w.Dot(w));
        const double a0 = std::atan2(u.z, u.x * e.x + u.y * e.y), a1 = std::atan2(w.z, w.x * e.x + w.y * e.y);
        double sweep = a1 - a0;
        while (sweep <= 0.0) sweep += 2.0 * M_PI;  // anticlockwise in the (e, z) plane
        const double midZ = std::sin(a0 + sweep / 2.0);
        const bool upward = q->Has(PieceFlag::ArcUpward);
        if ((upward && midZ < 0.0) || (!upward && midZ > 0.0)) sweep -= 2.0 * M_PI;
        const int k = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) * r / step)));
        for (int i = 0; i <= k; ++i) {
          const double a = a0 + sweep * i / k;
          const double rr = std::sqrt(u.Dot(u)) + (r - std::sqrt(u.Dot(u))) * i / k;
          out.push_back({{C.x + rr * std::cos(a) * e.x, C.y + rr * std::cos(a) * e.y, C.z + rr * std::sin(a)},
                         upward ? "upward arc" : "downward arc"});
        }
      }
      p = n;
      continue;
    }
    line(p->Position(), q->Position(), "line");
    p = q;
  }
  return out;
}

// Every path point at or above its own cutter's height; every move, short ones too, reaching no deeper into the
// part than the tolerance (measured along the surface normal: a move on a steep flank or down beside a wall
// may pass below the drop height by more while the cutter is as close to the part as the step limits allow).
// The two ends and the link's guards are link ends, where the plan's cutter stands whatever their selector says.
inline void ExpectClear(CLinkMovementConnect& m, LinkPart& part, PiecePos first, PiecePos last, double tolerance,
                        const std::string& what) {
  for (PiecePos p = first;; ++p) {
    if (!p->IsCentre()) {
      const bool end = p == first || p == last || (m.HasStartGuard() && p == m.StartGuard()) ||
                       (m.HasEndGuard() && p == m.EndGuard());
      const CCutterShape& cutter = p->selector == 0 || end ? part.Settings().PlanCutter() : part.Settings().LinkCutter();
      const double offset = p->selector == 0 || end ? m.OffsetOf(m.PlanSelector()) : m.OffsetOf(m.LinkSelector());
      const double h = part.Height(cutter, p->Position().x, p->Position().y);
      EXPECT_GE(p->Position().z - offset, h - 1e-6)
          << what << ": piece at " << p->Position().x << ", " << p->Position().y << " selector " << p->selector;
    }
    if (p == last) break;
  }
  for (const PathSample& s : SampleMoves(m, first, last, 0.05)) {
    if (!part.PlanCutterWithin(s.p, tolerance)) {
      ADD_FAILURE() << what << ": " << s.what << " at " << s.p.x << ", " << s.p.y << ", " << s.p.z << " reaches "
                    << part.PlanCutterDepth(s.p) << " into the part (the plan cutter's drop height there is "
                    << part.PlanHeight(s.p.x, s.p.y) << ")";
      // The pieces, to see what the move belongs to.
      for (PiecePos q = first;; ++q) {
        std::printf("flags %02x selector %d  %.6f %.6f %.6f  plan cutter %.6f\n", q->flags, q->selector, q->Position().x,
                    q->Position().y, q->Position().z, part.PlanHeight(q->Position().x, q->Position().y));
        if (q == last) break;
      }
      return;
    }
  }
}

}  // namespace link_testing
