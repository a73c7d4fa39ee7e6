#include "Post/PostMoves.h"

#include <algorithm>

#include "Evaluator/EvaluatorHolder.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Geometry/FeedFactors.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"

namespace {

CVector3d Unit(const CVector3d& v) {
  const double length = std::sqrt(v.Dot(v));
  return length > 0.0 ? v / length : CVector3d();
}

double Clamp(const FeedrateControl& control, double f) {
  if (f < 0.0) return f;
  return std::max(std::min(f, control.maximum), control.minimum);
}

PostMove StraightCut(const CVector3d& start, const CVector3d& end, double factor, CEntityKey frag) {
  PostMove move;
  move.start = start;
  move.end = end;
  move.feedFactor = factor;
  move.cutting = true;
  move.straight = true;
  move.frag = frag;
  return move;
}

}  // namespace

void ComputeFeedrateFactors(const FeedrateControl& control, std::vector<PostMove>& moves) {
  if (moves.empty() || control.linkDirectionStyle != 0) return;
  const double r = control.cutterRadius;
  const std::int32_t planType = control.linkingPlanType;
  for (PostMove& b : moves) {
    if (!b.cutting || !b.horizontalArc) continue;
    const CVector3d u1 = Unit(b.start - b.centre), u2 = Unit(b.end - b.centre);
    if (std::fabs(u1.z) >= 0.001 || std::fabs(u2.z) >= 0.001) continue;
    // The arc's sense about +z: a clockwise arc turns against it.
    b.feedFactor = Clamp(control, ArcFeedFactor(planType, r, b.start, b.end, b.radius, b.clockwise,
                                                control.reverseDirection, control.areaClearanceScale));
  }
  for (std::size_t i = 0; i + 1 < moves.size(); ++i) {
    PostMove &a = moves[i], &b = moves[i + 1];
    if (!a.cutting || !b.cutting) continue;
    if (std::fabs(Unit(b.end - b.start).z) >= 0.001 || std::fabs(Unit(b.end - a.start).z) >= 0.001) continue;
    double f = Clamp(control, CornerFeedFactor(planType, r, a.start, b.start, b.end, control.reverseDirection,
                                                control.areaClearanceScale));
    if (!a.straight) f = std::min(f, a.feedFactor);
    a.feedFactor = f;
  }
  for (std::size_t i = 1; i + 1 < moves.size(); ++i) {
    const PostMove &a = moves[i - 1], &c = moves[i + 1];
    PostMove& b = moves[i];
    if (!c.cutting && b.cutting && b.straight && a.cutting) b.feedFactor = a.feedFactor;
  }
  double f = control.maximum;
  for (PostMove& move : moves) {
    if (move.feedFactor < 0.0) move.feedFactor = f;
    f = move.feedFactor;
  }
}

void MarkFeedrateRises(std::vector<PostMove>& moves) {
  bool remembered = false;
  std::size_t runStart = 0;
  while (runStart < moves.size()) {
    std::size_t next = runStart + 1;
    while (next < moves.size() && moves[next].feedFactor == moves[runStart].feedFactor) ++next;
    if (next < moves.size()) {
      moves[runStart].feedRisesNext = moves[next].feedFactor > moves[runStart].feedFactor;
      remembered = !moves[runStart].feedRisesNext;
    } else {
      moves[runStart].feedRisesNext = remembered;
    }
    runStart = next;
  }
}

void ApplyFeedrateLookAhead(const FeedrateControl& control, std::vector<PostMove>& moves) {
  const double r = control.cutterRadius;
  // Only the last tool radius of a long cut keeps its slower factor; the part before it runs at the full feed.
  for (std::size_t i = 0; i < moves.size(); ++i) {
    PostMove& a = moves[i];
    const double length = a.Length();
    if (!a.cutting || !(length > r)) continue;
    const double k = length > 1e-6 ? r / length : 1.0;
    if (!a.straight || !(k < 1.0)) continue;
    const CVector3d p = a.start * k + a.end * (1.0 - k);
    const PostMove head = StraightCut(a.start, p, 1.0, a.frag);
    a.start = p;
    moves.insert(moves.begin() + static_cast<std::ptrdiff_t>(i), head);
    ++i;
  }
  MarkFeedrateRises(moves);
  // The slow-down before a slower move starts one tool radius ahead of it.
  for (std::size_t vi = moves.size(); vi-- > 1;) {
    if (!(moves[vi].cutting && moves[vi - 1].cutting && moves[vi].feedRisesNext)) continue;
    const double c = moves[vi].feedFactor;
    std::size_t wi = vi - 1;
    double h = moves[wi].Length();
    for (;;) {
      PostMove& w = moves[wi];
      if (h >= r) {
        const double m = w.Length();
        const double q = m > 1e-6 ? (r - (h - m)) / m : 1.0;
        if (m <= 1e-6 || q >= 1.0 || !w.straight) {
          w.feedFactor = c;
        } else {
          const CVector3d p = w.end * (1.0 - q) + w.start * q;
          const PostMove tail = StraightCut(p, w.end, c, w.frag);
          w.end = p;
          moves.insert(moves.begin() + static_cast<std::ptrdiff_t>(wi) + 1, tail);
        }
        break;
      }
      if (wi == 0 || !w.cutting || !(w.feedFactor > c)) break;
      w.feedFactor = c;
      --wi;
      if (moves[wi].cutting && moves[wi].feedFactor > c) h += moves[wi].Length();
    }
    if (wi == 0 && moves[0].cutting) moves[0].feedFactor = std::min(moves[0].feedFactor, c);
    vi = wi + 1;
  }
}

std::vector<PostFrag> GroupPostMoves(std::vector<PostMove> moves) {
  std::vector<PostFrag> frags;
  for (PostMove& move : moves) {
    if (frags.empty() || frags.back().key != move.frag) frags.push_back({move.frag, {}});
    frags.back().moves.push_back(std::move(move));
  }
  return frags;
}

std::vector<PostMove> ReadFragMoves(CEntityDatabase* database, const EntityList& frags) {
  std::vector<PostMove> moves;
  for (const CEntityKey key : frags) {
    EvaluatorHolder<EvaToolpathFrag> frag;
    frag.Assign(CreateTessEvaluator(database, key, CQuaternion(), 0));
    const bool cutting = frag->Frag().moveClass == 2;
    ToolpathMoveIterator it;
    it.Open(*frag, false);
    do {
      const FragMove& m = it.move;
      if (!m.valid) continue;
      PostMove move;
      move.start = m.start;
      move.end = m.end;
      move.cutting = cutting;
      move.frag = key;
      move.straight = m.straight;
      if (!m.straight) {
        move.centre = m.centre;
        move.verticalArc = m.verticalArc;
        move.horizontalArc = !m.verticalArc;
        move.clockwise = m.clockwise;
        move.aboveCentre = m.verticalDirection;
        move.radius = m.verticalArc ? std::sqrt((m.start - m.centre).Dot(m.start - m.centre)) : m.radius;
        move.helix = move.horizontalArc && m.start.z != m.end.z;
      }
      moves.push_back(move);
    } while (it.Next());
  }
  return moves;
}
