/*
 * Orders fragments greedily: the first is the one starting nearest the link start in plan, and
 * each next one is the unvisited fragment whose start is nearest in space to the previous start.
 * Where a fragment ends plays no part. With starts at x = 0, 10 and 4 and the link start at 1, the
 * order is 0, 4, 10.
 */
#include "Machining/FragPreOrder.h"

#include <cmath>

#include "Database/EntityDatabase.h"
#include "Machining/ToolpathFrag.h"
#include "Templates/TypedDtbObjectPtrR.h"

double NearestStartOrderer::Distance(int i, int k) const {
  const CVector3d& a = starts_[static_cast<std::size_t>(i)];
  const CVector3d& b = starts_[static_cast<std::size_t>(k)];
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void NearestStartOrderer::Order(const EntityList& frags, EntityList& out) {
  CEntityDatabase* database = linker_.StageDatabase();
  const int n = frags.GetCount();
  starts_.clear();
  starts_.reserve(static_cast<std::size_t>(n));
  // Start points are read once, so the quadratic search below opens no entities. Index i means the
  // same fragment in starts_ and in frags.
  for (const CEntityKey key : frags) {
    const CEntityHolderR<CToolpathFrag> frag(database, key, true);
    starts_.push_back(frag->GetStartPoint());
  }
  if (n == 0) return;
  const FragStageOptions& options = linker_.StageOptions();
  // The first frag by plan-view distance only; a squared distance beyond any part keeps the first frag.
  double best = 450359962737049.6;
  int first = 0;
  for (int i = 0; i < n; ++i) {
    const double dx = starts_[static_cast<std::size_t>(i)].x - options.LinkStartX;
    const double dy = starts_[static_cast<std::size_t>(i)].y - options.LinkStartY;
    const double s = dx * dx + dy * dy;
    if (s < best) best = s, first = i;
  }
  std::vector<char> visited(static_cast<std::size_t>(n), 0);
  visited[static_cast<std::size_t>(first)] = 1;
  out.Add(frags[first]);
  int previous = first;
  for (int step = 1; step < n; ++step) {
    // Negative means no candidate yet. Each step still has an unvisited fragment, because only n -
    // 1 steps follow the first.
    double nearest = -1.0;
    int next = 0;
    for (int k = 0; k < n; ++k) {
      if (k == previous || visited[static_cast<std::size_t>(k)]) continue;
      const double d = Distance(previous, k);
      // Ties keep the earlier frag of the list.
      if (d < nearest || nearest < 0.0) nearest = d, next = k;
    }
    visited[static_cast<std::size_t>(next)] = 1;
    out.Add(frags[next]);
    previous = next;
  }
}
