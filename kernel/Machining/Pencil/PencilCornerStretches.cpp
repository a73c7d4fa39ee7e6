// Where a pencil chain leaves its corner. A vertical wall standing on a floor gives the net a jump in the
// cutter's resting height along the wall's foot: on one side the cutter leans on the wall's top edge, on the
// other it rests on the floor touching the wall, and that is a corner. Where the floor ends at a convex edge
// (round the end of the wall, or along the part's border) the jump goes on: the cutter leans on the top edge
// on one side and rolls off the floor's edge on the other, touching two edges of the part in the air beside
// it. The normals of the two sides are alike in both cases, so the convexity test of the pieces cannot tell
// them apart; what tells them is the lower side itself: on a face it rests, on an edge it rolls away.

#include <algorithm>
#include <cmath>
#include <iterator>

#include "Geometry/Curves/CutterShape.h"
#include "Machining/Pencil/PencilNet.h"
#include "Machining/Pencil/PencilNetPlan.h"

namespace {

// Rolling over a sharp edge turns the contact normal by the way moved over the cutter's radius; a face
// curved more gently than a third of the radius turns it by less than this share of that.
constexpr double kEdgeTurnShare = 0.75;

}  // namespace

bool CPencilNet::LowerSideRollsOffEdge(const CPencilChainLink& link) {
  if (!link.a || !link.b) return false;
  const CPencilPoint& lower = link.a->z <= link.b->z ? *link.a : *link.b;
  const CCutterShape& cutter = plan->PencilCutter();
  const double R = cutter.radius;
  // The way the cutter would roll down off what it rests on: along its contact normal's horizontal part. On a
  // level face there is none.
  const CVector3f n = lower.contact.Normal(cutter);
  const double lean = std::hypot(static_cast<double>(n.x), static_cast<double>(n.y));
  if (R <= 0.0 || lean == 0.0) return false;
  const double ux = n.x / lean, uy = n.y / lean;
  // A step that stays on the edge, if it is one.
  const double step = std::min(R / 4.0, R * (1.0 - lean) / 2.0);
  if (step <= 1e-3 * R) return false;
  const CPencilPoint moved = plan->DropPencilPoint(lower.x + step * ux, lower.y + step * uy);
  if (moved.contact.IsUndefined()) return true;  // it rolls off the part
  if (moved.z >= lower.z) return false;          // something rises ahead: no edge to roll off
  const CVector3f m = moved.contact.Normal(cutter);
  return (m.x * ux + m.y * uy) - lean > kEdgeTurnShare * step / R;
}

void CPencilNet::KeepCornerStretches(const CPencilChain& chain, CPencilChainList& stretches) {
  const auto begin = stretches.size();
  bool cut = false, firstKept = false, lastKept = false;
  CPencilChain* open = nullptr;
  for (const CPencilChainLink& link : chain.links) {
    lastKept = !LowerSideRollsOffEdge(link);
    if (&link == &chain.links.front()) firstKept = lastKept;
    if (!lastKept) {
      cut = true;
      open = nullptr;
      continue;
    }
    if (!open) {
      open = &stretches.emplace_back();
      open->cell = chain.cell;
      open->startKind = open->endKind = 2;
    }
    open->links.push_back(link);
  }
  if (!cut) {
    // The chain as it stands, ends and all.
    if (stretches.size() > begin) stretches.pop_back();
    stretches.push_back(chain);
    return;
  }
  if (stretches.size() == begin) return;
  CPencilChain& first = *std::next(stretches.begin(), static_cast<std::ptrdiff_t>(begin));
  CPencilChain& last = stretches.back();
  const bool closed = chain.startKey != -1 && chain.startKey == chain.endKey;
  if (closed && firstKept && lastKept && &first != &last) {
    // A closed chain cut elsewhere runs on through its start.
    last.links.splice(last.links.end(), first.links);
    stretches.erase(std::next(stretches.begin(), static_cast<std::ptrdiff_t>(begin)));
    return;
  }
  if (!closed && firstKept) {
    first.startKey = chain.startKey, first.startKind = chain.startKind, first.startPoint = chain.startPoint;
  }
  if (!closed && lastKept) {
    last.endKey = chain.endKey, last.endKind = chain.endKind, last.endPoint = chain.endPoint;
  }
}
