/*
 * Turns the connection entries of a horizontal-area toolpath into bridges between its region
 * profiles, then chains those bridges into faces. The constructor works in a fixed order: entries
 * that name a real vertex become points, sorted points with equal ids pair into bridges, and faces
 * are traced only once every bridge exists. Tracing needs the full set because it looks up the
 * next bridge by profile and slot, and it writes face numbers into the bridges as it goes. Each
 * bridge is crossed at most once in each direction.
 */
#include <algorithm>
#include <tuple>
#include <utility>

#include "Evaluator/TessEvaluatorFactory.h"
#include "Machining/CutterQueries/AreaClearEvaluator.h"
#include "Machining/Toolpaths/ToolpathKinds.h"

namespace {

// A connection point met while joining the region profiles.
struct CConnectionPoint {
  int32_t id = 0;
  bool flag = true;
  int32_t profile = 0;
  int32_t slot = 0;

  // The id leads so that points to be joined end up side by side. The flag is true for every point
  // collected here, so profile and then slot settle the rest: end A of a bridge lies on the lower
  // profile, or on the lower slot of the same one.
  auto Order() const { return std::tie(id, flag, profile, slot); }
};

// A connection entry names a vertex of its own region polyline; one that names none, or a profile beyond the
// region polylines, is bad data and joins nothing.
bool NamesAVertex(const CTessToolpathHorizontalArea& toolpath, int profile, int vertex) {
  if (profile < 0 || profile >= static_cast<int>(toolpath.regionPolylines.size())) return false;
  const GridC& polyline = toolpath.regionPolylines[static_cast<std::size_t>(profile)];
  if (vertex < 0 || vertex >= polyline.count) return false;
  CGridCCursor cursor(polyline.View());
  const int index = GridVal::Index(cursor.GetVertex(vertex));
  return index < toolpath.points.Count();
}

// Indexes the lists without range checks, so the point must already have passed NamesAVertex.
CAreaClearBridgeEnd EndAt(const CTessToolpathHorizontalArea& toolpath, const CConnectionPoint& point) {
  CAreaClearBridgeEnd end;
  end.profile = point.profile;
  end.slot = point.slot;
  end.pathProfile = point.profile;
  const auto& list = toolpath.pairLists[static_cast<std::size_t>(point.profile)];
  end.vertex = list[static_cast<std::size_t>(point.slot)].second;
  CGridCCursor cursor(toolpath.regionPolylines[static_cast<std::size_t>(point.profile)].View());
  const CVector3f p = toolpath.points.Get(GridVal::Index(cursor.GetVertex(end.vertex)));
  end.x = p.x;
  end.y = p.y;
  return end;
}

}  // namespace

EvaTessToolpathAreaClear::EvaTessToolpathAreaClear(CEntityDatabase* database, const CEntityKey& key, int depth)
    : EvaToolBoxWaterlineArea(database, key, depth) {
  tagged = true;
  horizontalArea = dynamic_cast<const CTessToolpathHorizontalArea*>(Entity());
  // For any other kind of entity nothing below runs, so no bridges are joined and no faces traced.
  if (!horizontalArea) return;
  const CTessToolpathHorizontalArea& area = *horizontalArea;
  linear = horizontalArea;
  toolpath.points = area.points.View();
  for (const GridC& polyline : area.regionPolylines) toolpath.polylines.push_back(polyline.View());
  toolpath.marks.resize(toolpath.polylines.size());
  for (std::size_t i = 0; i < toolpath.marks.size() && i < area.pairLists.size(); ++i)
    for (const SubpathPair& entry : area.pairLists[i]) toolpath.marks[i].push_back(entry.second);

  std::vector<CConnectionPoint> points;
  for (int i = 0; i < static_cast<int>(area.pairLists.size()); ++i) {
    const auto& list = area.pairLists[static_cast<std::size_t>(i)];
    // k counts rejected entries too, so a slot remains a position in the full list, which is what
    // TraceFace steps through.
    for (int k = 0; k < static_cast<int>(list.size()); ++k)
      if (NamesAVertex(area, i, list[static_cast<std::size_t>(k)].second))
        points.push_back({list[static_cast<std::size_t>(k)].first, true, i, k});
  }
  std::sort(points.begin(), points.end(),
            [](const CConnectionPoint& a, const CConnectionPoint& b) { return a.Order() < b.Order(); });
  // Points pair within their connection id, so an id met once or three times leaves the later bridges
  // alone; a point left without a partner joins nothing.
  for (std::size_t i = 0; i < points.size();) {
    std::size_t j = i;
    while (j < points.size() && points[j].id == points[i].id) ++j;
    // With points 4, 5 and 6 under one id, i is 4 and j is 7: 4 joins 5, then k is 6 and k + 1 < 7
    // fails.
    for (std::size_t k = i; k + 1 < j; k += 2) {
      CAreaClearBridge bridge;
      bridge.a = EndAt(area, points[k]);
      bridge.b = EndAt(area, points[k + 1]);
      bridges.push_back(bridge);
    }
    i = j;
  }
  for (int c = 0; c < static_cast<int>(bridges.size()); ++c) {
    // The number handed over is the face count before the push, so it equals the index the new
    // face receives.
    if (bridges[static_cast<std::size_t>(c)].forwardFace == -1)
      faces.push_back(TraceFace(c, true, static_cast<int>(faces.size())));
    // Tested after the forward trace, which may have come back over this same bridge and set its
    // backward mark.
    if (bridges[static_cast<std::size_t>(c)].backwardFace == -1)
      faces.push_back(TraceFace(c, false, static_cast<int>(faces.size())));
  }
  box = area.box;
}

EvaTessToolpathAreaClear::~EvaTessToolpathAreaClear() = default;

void EvaTessToolpathAreaClear::IndexBridgeEnds() {
  bridgeEnds_.clear();
  for (int c = 0; c < static_cast<int>(bridges.size()); ++c) {
    const CAreaClearBridge& b = bridges[static_cast<std::size_t>(c)];
    bridgeEnds_.push_back({{b.a.profile, b.a.slot}, c, true});
    bridgeEnds_.push_back({{b.b.profile, b.b.slot}, c, false});
  }
  // Stable, so the first bridge in index order, end A before end B, comes first on each connection point.
  std::stable_sort(bridgeEnds_.begin(), bridgeEnds_.end(),
                   [](const CBridgeEndEntry& x, const CBridgeEndEntry& y) { return x.place < y.place; });
  indexedBridges_ = bridges.size();
}

// Crosses a bridge, steps to the next slot on the profile it lands on, and leaves by the bridge
// held there. Take a single bridge from (0, 0) to (1, 0), each profile with one slot: forward
// lands on (1, 0), the next slot wraps to 0, which is end B of the same bridge, so it goes back to
// (0, 0) and meets its own forward mark. The face is two steps, forward and backward.
CAreaClearFace EvaTessToolpathAreaClear::TraceFace(int bridge, bool forward, int face) {
  // Only counts are compared, so changing a bridge's ends in place does not by itself renew the
  // index.
  if (indexedBridges_ != bridges.size() || bridgeEnds_.size() != 2 * bridges.size()) IndexBridgeEnds();
  CAreaClearFace steps;
  for (;;) {
    CAreaClearBridge& current = bridges.at(static_cast<std::size_t>(bridge));
    int32_t& mark = forward ? current.forwardFace : current.backwardFace;
    // Every pass sets one unset mark, so the walk stops after at most two crossings per bridge.
    if (mark != -1) return steps;
    steps.push_back({bridge, forward});
    mark = face;
    const CAreaClearBridgeEnd& far = forward ? current.b : current.a;
    const std::size_t profile = static_cast<std::size_t>(far.profile);
    std::size_t slots = 0;
    if (horizontalArea && profile < horizontalArea->pairLists.size()) slots = horizontalArea->pairLists[profile].size();
    else if (!horizontalArea && profile < toolpath.marks.size()) slots = toolpath.marks[profile].size();
    // The slot after the last is the first: with three slots, slot 2 leads to slot 0.
    const std::pair<int32_t, int32_t> next{far.profile, far.slot + 1 < static_cast<int32_t>(slots) ? far.slot + 1 : 0};
    const auto found = std::lower_bound(bridgeEnds_.begin(), bridgeEnds_.end(), next,
                                        [](const CBridgeEndEntry& e, const std::pair<int32_t, int32_t>& p) { return e.place < p; });
    // Connection data that does not pair up: the face ends where no bridge holds the next point.
    if (found == bridgeEnds_.end() || found->place != next) return steps;
    bridge = found->bridge;
    // Arriving at end A means crossing towards B next, and arriving at B means crossing back to A.
    forward = found->endA;
  }
}

void RegisterAreaClearEvaluators() {
  for (const std::int32_t type : {ToolpathType::AreaClear, ToolpathType::HorizontalArea, ToolpathType::CoreRoughing})
    RegisterTessEvaluator(type, [](CEntityDatabase* database, const CEntityKey& key, const CQuaternion&,
                                   int depth) -> EvaBase* { return new EvaTessToolpathAreaClear(database, key, depth); });
}
