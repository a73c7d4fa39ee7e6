/*
 * Turns boundaries into a planar graph and its faces into patches that map (u, v) to points.
 * BuildBoundaryGraph splits boundaries into edges at vertices shared with other boundaries, peels
 * off dead ends and sorts the edges round each node; FindPatches then walks the faces, relying on
 * that order and on the visited flags set with it. Faces that pass ValidatePatch reach BuildPatch,
 * which copies their points and notes the patch on its edges. FindNeighbours reads those notes,
 * and PointAt uses the length parameters of the sides. Nodes, edges and patches refer to one
 * another by index.
 */
#include "Plans/Passes/MorphedPassesGraph.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Geometry/Curves/Arc2d.h"
#include "Geometry/Polylines/PolylineOrientation.h"
#include "Runtime/Ids.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Tessellation/Entities/TessBoundary.h"

namespace {

namespace msg {
constexpr int DiscardingSection = 3;
constexpr int RemovingEdges = 5;
constexpr int AllOneType = 8;
constexpr int Perpendicular = 14;
constexpr int Parallel = 15;
}  // namespace msg

void Warn(const CString& text) { CLogFilePtr(LogSeverity::Warning).AppendString(text); }

CString TypeWord(bool perpendicular) { return LoadResourceString(perpendicular ? msg::Perpendicular : msg::Parallel); }

// One boundary vertex, with the boundary and word position it came from. Sorting these by
// coordinates puts coinciding vertices next to each other, so shared points turn up in a single
// pass.
struct VertexRecord {
  float x, y;
  int boundary, position;
};

double Distance(const CVector2d& a, const CVector2d& b) { return std::hypot(b.x - a.x, b.y - a.y); }

}  // namespace

// A word packs a store index with flags, so the index is taken out first. Dropping z makes the
// graph planar: boundaries at different heights still meet where x and y are equal.
CVector2f MorphBoundary::Point(int p) const {
  const CVector3f q = store.Get(GridVal::Index(words[static_cast<std::size_t>(p)]));
  return {q.x, q.y};
}

// The words come from the first polyline, while the closed test compares its first vertex with the
// last vertex of the last polyline. It compares store indices, not coordinates, so a ring has to
// end on the very point it started from. An entity without polylines gives a boundary with no
// words.
MorphBoundary ReadMorphBoundary(const CTessBoundary& entity) {
  MorphBoundary boundary;
  boundary.store = entity.points.View();
  boundary.perpendicular = entity.IsPerpendicular();
  for (const GridC& polyline : entity.polylines) boundary.polylines.push_back(polyline.View());
  if (entity.polylines.empty()) return boundary;
  CGridCCursor cursor(entity.polylines.front());
  for (int i = 0; i < cursor.Count(); ++i) boundary.words.push_back(cursor.GetVertex(i));
  const GridC& last = entity.polylines.back();
  if (!boundary.words.empty() && last.count > 0)
    boundary.closed = GridVal::Index(boundary.words.front()) == GridVal::Index(last.GetVertex(last.count - 1));
  return boundary;
}

CString MorphPointText(float x, float y) {
  const std::array<FormatArg, 2> args{FormatArg(x), FormatArg(y)};
  return FormatText(u"(%f, %f)", args);
}

// Lists the word positions from the first to the last of the edge, both included and always in
// boundary direction. On an open boundary an edge from 2 to 5 gives 2, 3, 4, 5.
std::vector<int> EdgePositions(const MorphEdge& edge, const MorphBoundary& boundary) {
  std::vector<int> positions{edge.firstPosition};
  int p = edge.firstPosition;
  // A closed boundary is walked at most once round.
  for (int steps = 0; p != edge.lastPosition && steps < boundary.Count(); ++steps) {
    p = boundary.Next(p);
    positions.push_back(p);
  }
  return positions;
}

// ---------------------------------------------------------------------------------------------------------
// Nodes and edges

int MorphGraph::FindOrAddNode(float x, float y, int edge, std::uint8_t startsHere) {
  // Coordinates are compared exactly, as in BuildBoundaryGraph. Points that differ in the last bit
  // become separate nodes.
  for (std::size_t n = 0; n < nodes.size(); ++n) {
    if (nodes[n].x == x && nodes[n].y == y) {
      nodes[n].incidences.push_back({edge, startsHere});
      return static_cast<int>(n);
    }
  }
  MorphNode& node = nodes.emplace_back();
  node.x = x, node.y = y;
  node.incidences.push_back({edge, startsHere});
  return static_cast<int>(nodes.size() - 1);
}

void MorphGraph::AddEdge(const MorphBoundary& boundary, int k, int p, int q) {
  // The nodes store this index before the edge exists, so the edge must be the next one pushed.
  const int index = static_cast<int>(edges.size());
  MorphEdge edge;
  edge.boundary = k;
  edge.firstPosition = p;
  edge.lastPosition = q;
  const CVector2f a = boundary.Point(p), b = boundary.Point(q);
  edge.startNode = FindOrAddNode(a.x, a.y, index, 1);
  edge.endNode = FindOrAddNode(b.x, b.y, index, 0);
  edges.push_back(edge);
}

void MorphGraph::AddBoundaryEdges(const std::vector<MorphBoundary>& boundaries, int k, std::vector<int> positions) {
  const MorphBoundary& b = boundaries[static_cast<std::size_t>(k)];
  const int last = b.Count() - 1;
  // No vertex is shared with another boundary, so the whole boundary is left out of the graph.
  if (positions.empty()) {
    if (b.closed) {
      const CVector2f p = b.Point(0);
      Warn(FormatResourceString(MessageId::DiscardingClosed, MorphPointText(p.x, p.y)));
    } else {
      const CVector2f p = b.Point(0), q = b.Point(last);
      Warn(FormatResourceString(msg::DiscardingSection, MorphPointText(p.x, p.y), MorphPointText(q.x, q.y)));
    }
    return;
  }
  // On an open boundary the stretches before the first and after the last shared position get no
  // edge, since nothing joins their outer ends.
  if (!b.closed) {
    if (positions.front() != 0 && GridVal::Index(b.words.front()) != 0) {
      const CVector2f p = b.Point(0), q = b.Point(positions.front());
      Warn(FormatResourceString(msg::DiscardingSection, MorphPointText(p.x, p.y), MorphPointText(q.x, q.y)));
    }
    if (positions.back() != last) {
      const CVector2f p = b.Point(positions.back()), q = b.Point(last);
      Warn(FormatResourceString(msg::DiscardingSection, MorphPointText(p.x, p.y), MorphPointText(q.x, q.y)));
    }
  }
  // Shared positions 3, 7 and 12 give edges 3 to 7 and 7 to 12; a closed boundary adds 12 to 3
  // below.
  for (std::size_t i = 1; i < positions.size(); ++i) AddEdge(b, k, positions[i - 1], positions[i]);
  if (!b.closed) return;
  if (positions.size() >= 2) {
    AddEdge(b, k, positions.back(), positions.front());
    return;
  }
  // A ring meeting the rest at one point is cut in two at the word after it.
  const int p = positions.front();
  // Skips an arc centre, which cannot be a node, and wraps to 0 when it reaches the closing word,
  // which repeats word 0. In a ring of five words with straight sides, p = 1 gives q = 2, while p
  // = 3 gives 4 and so 0.
  int q = p + 1;
  if (q < b.Count() && b.IsCentre(q)) q = p + 2;
  if (q >= last) q = 0;
  AddEdge(b, k, p, q);
  AddEdge(b, k, q, p);
}

void MorphGraph::BuildBoundaryGraph(const std::vector<MorphBoundary>& boundaries) {
  std::vector<VertexRecord> records;
  for (std::size_t k = 0; k < boundaries.size(); ++k) {
    const MorphBoundary& b = boundaries[k];
    // The last word of a ring is its first point again; counting it would record that vertex
    // twice.
    const int end = b.closed ? b.Count() - 1 : b.Count();
    for (int i = 0; i < end; ++i) {
      if (b.IsCentre(i)) continue;
      const CVector2f p = b.Point(i);
      records.push_back({p.x, p.y, static_cast<int>(k), i});
    }
  }
  std::sort(records.begin(), records.end(), [](const VertexRecord& a, const VertexRecord& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    if (a.boundary != b.boundary) return a.boundary < b.boundary;
    return a.position < b.position;
  });
  // Points where two or more boundaries share a vertex of exactly equal coordinates.
  std::vector<std::vector<int>> positions(boundaries.size());
  bool inGroup = false;
  for (std::size_t r = 1; r < records.size(); ++r) {
    const VertexRecord &a = records[r - 1], &b = records[r];
    if (a.x != b.x || a.y != b.y) {
      inGroup = false;
      continue;
    }
    if (a.boundary == b.boundary) continue;
    // The first boundary of a group is added once, when a second one turns up; after that only the
    // newcomer is added. Records of boundaries 0, 0, 1, 1, 2 at one point give the last position
    // of 0 and the first positions of 1 and 2, so no boundary is cut twice there.
    if (!inGroup) positions[static_cast<std::size_t>(a.boundary)].push_back(a.position);
    inGroup = true;
    positions[static_cast<std::size_t>(b.boundary)].push_back(b.position);
  }
  for (std::size_t k = 0; k < boundaries.size(); ++k) {
    if (boundaries[k].Count() == 0) continue;
    std::sort(positions[k].begin(), positions[k].end());
    AddBoundaryEdges(boundaries, static_cast<int>(k), std::move(positions[k]));
  }
  // Dead ends must go before the sort, because SortIncidences stores positions in the incidence
  // lists and sizes the visited flags to match them.
  RemoveDanglingEdges();
  for (MorphNode& node : nodes) node.SortIncidences(boundaries, edges);
}

// Peels each loose tail from its free end: taking an edge away may leave the node at the other end
// with a single edge, and the walk goes on from there. It stops at a node left with none, or with
// two or more. Edges stay in the edges array, so indices held elsewhere remain valid; only the
// incidences are removed.
void MorphGraph::RemoveDanglingEdges() {
  for (std::size_t n = 0; n < nodes.size(); ++n) {
    std::vector<int> removed;
    std::size_t current = n;
    while (nodes[current].incidences.size() == 1) {
      // Copied, since the list that holds it is cleared a few lines down.
      const MorphIncidence incidence = nodes[current].incidences.front();
      const MorphEdge& edge = edges[static_cast<std::size_t>(incidence.edge)];
      const auto other = static_cast<std::size_t>(incidence.startsHere ? edge.endNode : edge.startNode);
      removed.push_back(incidence.edge);
      nodes[current].incidences.clear();
      std::vector<MorphIncidence>& there = nodes[other].incidences;
      const auto found = std::find_if(there.begin(), there.end(),
                                      [&](const MorphIncidence& i) { return i.edge == incidence.edge; });
      if (found != there.end()) there.erase(found);
      current = other;
    }
    if (removed.empty()) continue;
    CString text = LoadResourceString(msg::RemovingEdges);
    FormatEdgeList(text, removed);
    Warn(text);
  }
}

void MorphGraph::FormatEdgeList(CString& text, const std::vector<int>& edgeList) const {
  for (std::size_t i = 0; i < edgeList.size(); ++i) {
    const MorphEdge& edge = edges[static_cast<std::size_t>(edgeList[i])];
    const MorphNode &a = nodes[static_cast<std::size_t>(edge.startNode)],
                    &b = nodes[static_cast<std::size_t>(edge.endNode)];
    if (i > 0) text += u", ";
    text += u"Edge{";
    text += MorphPointText(a.x, a.y);
    text += u", ";
    text += MorphPointText(b.x, b.y);
    text += u"}";
  }
}

// ---------------------------------------------------------------------------------------------------------
// Angular order and faces

void MorphNode::SortIncidences(const std::vector<MorphBoundary>& boundaries, const std::vector<MorphEdge>& edges) {
  angularOrder.clear();
  const CVector2f here{x, y};
  const CVector2d node = ToVector2d(here);
  for (std::size_t k = 0; k < incidences.size(); ++k) {
    const MorphEdge& edge = edges[static_cast<std::size_t>(incidences[k].edge)];
    const MorphBoundary& b = boundaries[static_cast<std::size_t>(edge.boundary)];
    const bool atStart = incidences[k].startsHere != 0;
    // The first word along the edge away from the node whose point differs from it.
    int p = atStart ? edge.firstPosition : edge.lastPosition;
    const int stop = atStart ? edge.lastPosition : edge.firstPosition;
    for (int steps = 0; p != stop && steps < b.Count(); ++steps) {
      p = atStart ? b.Next(p) : b.Prev(p);
      if (!(b.Point(p) == here)) break;
    }
    // The order depends on the direction in which an edge leaves the node. For an arc this is the
    // tangent, not the line to the centre. With the node at (1, 0) and the centre at (0, 0), a
    // clockwise arc starting here leaves towards (0, -1), to the right of the radius. If the arc
    // ends here it is followed backwards, which swaps right and left.
    CVector2d direction;
    if (b.IsCentre(p)) {
      const CVector2d radial = UnitVector2d(node - b.PointD(p));
      const bool clockwise = b.Kind(p) == GridVal::kClockwiseCentre;
      direction = (clockwise == atStart) ? PerpRight(radial) : PerpLeft(radial);
    } else {
      direction = UnitVector2d(b.PointD(p) - node);
    }
    angularOrder.emplace_back(direction.DiamondAngle(), static_cast<int>(k));
  }
  std::sort(angularOrder.begin(), angularOrder.end());
  visited.assign(incidences.size(), 0);
}

// Returns a position in incidences, not in angularOrder, or -1 when the edge does not touch this
// node. If the sorted order holds incidences 2, 0, 1 and the walk arrives along the edge of 1, the
// search wraps round and gives 2.
int MorphNode::NextIncidence(int arrivingEdge) const {
  for (std::size_t k = 0; k < angularOrder.size(); ++k) {
    if (incidences[static_cast<std::size_t>(angularOrder[k].second)].edge != arrivingEdge) continue;
    return angularOrder[(k + 1) % angularOrder.size()].second;
  }
  return -1;
}

// Each incidence stands for one edge walked away from one node, so an edge is followed once in
// each direction, once for the face on either side. Taking the next edge in angular order at every
// node keeps the walk on the border of a single face.
void MorphGraph::FindPatches(const std::vector<MorphBoundary>& boundaries) {
  for (std::size_t n = 0; n < nodes.size(); ++n) {
    for (std::size_t k = 0; k < nodes[n].incidences.size(); ++k) {
      if (nodes[n].visited[k]) continue;
      nodes[n].visited[k] = 1;
      MorphIncidence leaving = nodes[n].incidences[k];
      std::vector<int> faceEdges{leaving.edge};
      std::vector<std::uint8_t> senses{leaving.startsHere};
      bool closed = false;
      for (;;) {
        const MorphEdge& edge = edges[static_cast<std::size_t>(leaving.edge)];
        MorphNode& at = nodes[static_cast<std::size_t>(leaving.startsHere ? edge.endNode : edge.startNode)];
        const int next = at.NextIncidence(leaving.edge);
        if (next < 0) break;
        if (at.visited[static_cast<std::size_t>(next)]) {
          closed = true;
          break;
        }
        at.visited[static_cast<std::size_t>(next)] = 1;
        leaving = at.incidences[static_cast<std::size_t>(next)];
        faceEdges.push_back(leaving.edge);
        senses.push_back(leaving.startsHere);
      }
      if (closed && IsInteriorFace(faceEdges, senses, boundaries)) ValidatePatch(faceEdges, senses, boundaries);
    }
  }
}

// Strings the face's edges into one flat polyline in walking order and tests which way it turns.
// The walk round the outside of the graph turns the other way from the inner faces, so it is
// dropped here.
bool MorphGraph::IsInteriorFace(const std::vector<int>& faceEdges, const std::vector<std::uint8_t>& senses,
                                const std::vector<MorphBoundary>& boundaries) const {
  WorkMsArray store;
  store.planar = true;
  WorkGridC polyline;
  for (std::size_t i = 0; i < faceEdges.size(); ++i) {
    const MorphEdge& edge = edges[static_cast<std::size_t>(faceEdges[i])];
    const MorphBoundary& b = boundaries[static_cast<std::size_t>(edge.boundary)];
    std::vector<int> positions = EdgePositions(edge, b);
    if (!senses[i]) std::reverse(positions.begin(), positions.end());
    // Later edges start at the point where the previous one ended, so that point is not added
    // again.
    for (std::size_t j = i == 0 ? 0 : 1; j < positions.size(); ++j) {
      const int p = positions[j];
      // An arc followed backwards turns the other way, so its centre kind is swapped; otherwise
      // the polyline would bulge to the wrong side.
      int kind = b.Kind(p);
      if (!senses[i] && GridVal::IsPlanarArcCentre(b.words[static_cast<std::size_t>(p)]))
        kind = kind == GridVal::kClockwiseCentre ? GridVal::kCounterClockwiseCentre : GridVal::kClockwiseCentre;
      const CVector2f q = b.Point(p);
      store.Append(CVector3f{q.x, q.y, 0.0f});
      polyline.Append(GridVal::Make(store.Count() - 1, kind));
    }
  }
  CGridCCursor cursor(polyline);
  return PolylineOrientation(store.View(), cursor) == -1;
}

// ---------------------------------------------------------------------------------------------------------
// Validation

bool MorphGraph::ValidatePatch(std::vector<int> faceEdges, std::vector<std::uint8_t> senses,
                               const std::vector<MorphBoundary>& boundaries) {
  // The edge and sense lists were passed by value because they are rotated here. Both must be
  // rotated by the same amount, as they are read by a common index.
  const std::size_t m = faceEdges.size();
  const auto perpendicular = [&](std::size_t i) {
    return boundaries[static_cast<std::size_t>(edges[static_cast<std::size_t>(faceEdges[i])].boundary)].perpendicular;
  };
  // Start the walk at a change of edge type.
  if (perpendicular(0) == perpendicular(m - 1)) {
    // If the first and last edges share a type, the list begins inside a run and one side would be
    // counted as two. Types A, B, B, A give i = 1 and become B, B, A, A.
    std::size_t i = 1;
    while (i < m && perpendicular(i - 1) == perpendicular(i)) ++i;
    if (i == m) {
      CString text = FormatResourceString(msg::AllOneType, TypeWord(perpendicular(0)));
      FormatEdgeList(text, faceEdges);
      Warn(text);
      return false;
    }
    std::rotate(faceEdges.begin(), faceEdges.begin() + static_cast<std::ptrdiff_t>(i), faceEdges.end());
    std::rotate(senses.begin(), senses.begin() + static_cast<std::ptrdiff_t>(i), senses.end());
  }
  // Neighbouring edges merge into one side while both the type and the walking sense stay the
  // same. A change of sense alone also starts a new side.
  std::vector<MorphFaceSide> sides;
  for (std::size_t i = 0; i < m; ++i) {
    const bool type = perpendicular(i), forward = senses[i] != 0;
    if (sides.empty() || sides.back().perpendicular != type || sides.back().forward != forward)
      sides.push_back({{}, type, forward, 0});
    sides.back().edges.push_back(faceEdges[i]);
  }
  const std::size_t n = sides.size();
  if (n != 3 && n != 4) {
    CString text = FormatResourceString(MessageId::SideCount, static_cast<int>(n));
    FormatEdgeList(text, faceEdges);
    Warn(text);
    return false;
  }
  // Two sides fix all the labels: f, the first that is not perpendicular, and P, a perpendicular
  // side next to it. F2 tells whether P comes before f in the walk.
  std::size_t f = 0;
  while (f < n && sides[f].perpendicular) ++f;
  if (f == n) return false;
  std::size_t P = f == 0 ? n - 1 : f - 1;
  bool F2 = true;
  if (!sides[P].perpendicular) {
    P = f + 1 == n ? 0 : f + 1;
    F2 = false;
  }
  // Types 0 and 1 are the facing sides at v = 0 and v = 1, types 2 and 3 those at u = 0 and u = 1.
  // Take a walk of perpendicular forward, parallel forward, perpendicular backward, parallel
  // backward: f = 1, P = 0, and h, s and F2 are true. Then X is false, F and d are true, and the
  // sides get types 2, 1, 3, 0.
  const bool h = sides[f].forward, s = sides[P].forward;
  const bool X = F2 != s, F = F2 == h, d = X != h;
  for (std::size_t i = 0; i < n; ++i) {
    if (i == P) sides[i].type = F ? 2 : 3;
    else if (sides[i].perpendicular) sides[i].type = F ? 3 : 2;
    else if (i == f) sides[i].type = X ? 0 : 1;
    else sides[i].type = X ? 1 : 0;
  }
  for (const MorphFaceSide& side : sides) {
    // Facing sides have to run the same way along their boundaries, so the walk meets one of them
    // forwards and the other backwards. When d is true, types 1 and 2 must be forward and 0 and 3
    // backward; when it is false, the reverse holds.
    const bool withSense = side.type == 1 || side.type == 2;
    if ((side.forward == d) == withSense) continue;
    CString text = FormatResourceString(MessageId::BadlyOriented, TypeWord(side.type >= 2));
    FormatEdgeList(text, faceEdges);
    Warn(text);
    return false;
  }
  // The side after each type, going round the patch in its sense.
  static constexpr std::array<int, 4> kNextWithSense{2, 3, 1, 0}, kNextAgainstSense{3, 2, 0, 1};
  const std::array<int, 4>& next = d ? kNextWithSense : kNextAgainstSense;
  // On a three-sided face the missing side has shrunk to a point, so two facing types follow each
  // other directly. Facing types differ only in the lowest bit (0 ^ 1 and 2 ^ 3 are both 1). One
  // such pair is let through; a second one rejects the face.
  bool sameTypePairSeen = false;
  for (std::size_t j = 1; j < n; ++j) {
    const int a = sides[j - 1].type, b = sides[j].type;
    if (next[static_cast<std::size_t>(a)] == b) continue;
    const bool sameType = (a ^ b) == 1;
    if (sameType && !sameTypePairSeen) {
      sameTypePairSeen = true;
      continue;
    }
    CString text = LoadResourceString(MessageId::BadOrder);
    FormatEdgeList(text, faceEdges);
    Warn(text);
    return false;
  }
  BuildPatch(sides, boundaries, d);
  return true;
}

// ---------------------------------------------------------------------------------------------------------
// Patches

void MorphGraph::ExtractSide(MorphPatch& patch, const MorphFaceSide& side,
                             const std::vector<MorphBoundary>& boundaries, int patchIndex) {
  const auto type = static_cast<std::size_t>(side.type);
  std::vector<int> order = side.edges;
  // EdgePositions runs in boundary direction, so the edges of a side walked backwards are put back
  // into that order. Facing sides then run the same way, and equal parameters on them correspond.
  if (!side.forward) std::reverse(order.begin(), order.end());
  for (std::size_t k = 0; k < order.size(); ++k) {
    MorphEdge& edge = edges[static_cast<std::size_t>(order[k])];
    const MorphBoundary& b = boundaries[static_cast<std::size_t>(edge.boundary)];
    const std::vector<int> positions = EdgePositions(edge, b);
    for (std::size_t j = k == 0 ? 0 : 1; j < positions.size(); ++j) {
      patch.points.push_back(b.PointD(positions[j]));
      const CGridVal word = b.words[static_cast<std::size_t>(positions[j])];
      // The word gets a new index into the patch's own points but keeps its flags, so arc centres
      // are still recognised.
      patch.sides[type].push_back(static_cast<CGridVal>(patch.points.size() - 1) | GridVal::Flags(word));
    }
    (side.forward ? edge.forwardPatch : edge.backwardPatch) = patchIndex;
    patch.sideEdges[type].push_back(order[k]);
  }
}

void MorphGraph::BuildPatch(const std::vector<MorphFaceSide>& sides, const std::vector<MorphBoundary>& boundaries,
                            bool sense) {
  // The slot the patch will take when it is pushed at the end. ExtractSide writes it to the edges
  // beforehand, so nothing else may be added to patches in between.
  const int index = static_cast<int>(patches.size());
  MorphPatch patch;
  for (const MorphFaceSide& side : sides) ExtractSide(patch, side, boundaries, index);
  patch.valid = 1;
  patch.orientation = sense ? 1 : 0;
  patch.chain = 0;
  const auto point = [&](CGridVal w) { return patch.points[static_cast<std::size_t>(GridVal::Index(w))]; };
  for (std::size_t t = 0; t < 4; ++t) {
    const std::vector<CGridVal>& words = patch.sides[t];
    std::vector<double>& params = patch.sideParameters[t];
    if (words.empty()) {
      params = {1.0};
      patch.sideLengths[t] = 0.0;
      continue;
    }
    params = NormalisedLengths(words, patch.points, patch.sideLengths[t]);
  }
  const auto first = [&](int t) { return point(patch.sides[static_cast<std::size_t>(t)].front()); };
  const auto last = [&](int t) { return point(patch.sides[static_cast<std::size_t>(t)].back()); };
  // Finds the first missing side, or 4 if there is none, so that each corner is read from a side
  // that exists. c0, c2, c1 and c3 lie at (u, v) = (0, 0), (1, 0), (0, 1) and (1, 1). With side 0
  // missing, c0 and c2 are the starts of sides 2 and 3.
  int absent = 0;
  while (absent < 4 && patch.HasSide(absent)) ++absent;
  if (absent == 0) {
    patch.c0 = first(2), patch.c2 = first(3), patch.c1 = first(1), patch.c3 = last(1);
  } else if (absent == 1) {
    patch.c0 = first(0), patch.c2 = last(0), patch.c1 = last(2), patch.c3 = last(3);
  } else {
    patch.c0 = first(0), patch.c2 = last(0), patch.c1 = first(1), patch.c3 = last(1);
  }
  patches.push_back(std::move(patch));
}

// Gives each word its share of the path length from 0 to 1, and the unscaled total through length.
// Arc centres are marked -1 and the arc's length is booked on its end word. A line of length 2
// followed by an arc of length 6 gives 0, 0.25, -1, 1.
std::vector<double> NormalisedLengths(const std::vector<CGridVal>& words, const std::vector<CVector2d>& points,
                                      double& length) {
  const auto point = [&](std::size_t i) { return points[static_cast<std::size_t>(GridVal::Index(words[i]))]; };
  std::vector<double> params(words.size(), 0.0);
  double running = 0.0;
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (GridVal::IsPlanarArcCentre(words[i]) && i + 1 < words.size()) {
      const CArc2d arc(point(i - 1), point(i), point(i + 1), GridVal::Kind(words[i]) == GridVal::kClockwiseCentre);
      running += arc.Length();
      params[i] = -1.0;
      params[++i] = running;
      continue;
    }
    running += Distance(point(i - 1), point(i));
    params[i] = running;
  }
  length = running;
  // A path of zero length is left undivided, and the -1 marks must not be scaled.
  if (running != 0.0)
    for (double& value : params)
      if (value != -1.0) value /= running;
  // Sets the end to exactly 1, whatever rounding or a zero length left there.
  if (!params.empty()) params.back() = 1.0;
  return params;
}

// Finds, by halving the range, the first word after the start whose parameter is at least t, and
// steps from an arc centre to the arc's end. With 0, 0.25, -1, 1 and t = 0.5 the search stops at
// the centre, word 2, and returns 3. A t beyond the last value gives the last word.
std::size_t WordAtNormalisedLength(const std::vector<double>& parameters, double t) {
  const std::size_t n = parameters.size();
  if (n < 2) return n == 0 ? 0 : n - 1;
  // An arc centre (-1) is measured by the end of its arc, which keeps the values ascending for the search.
  const auto key = [&](std::size_t i) { return parameters[i] != -1.0 || i + 1 >= n ? parameters[i] : parameters[i + 1]; };
  std::size_t lo = 1, hi = n;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (key(mid) < t) lo = mid + 1;
    else hi = mid;
  }
  if (lo >= n) return n - 1;
  return parameters[lo] == -1.0 && lo + 1 < n ? lo + 1 : lo;
}

CVector2d PointAtNormalisedLength(const std::vector<CGridVal>& words, const std::vector<double>& params,
                                  const std::vector<CVector2d>& points, double t) {
  const auto point = [&](std::size_t i) { return points[static_cast<std::size_t>(GridVal::Index(words[i]))]; };
  if (words.size() < 2 || t == 0.0) return point(0);
  if (t >= 1.0) return point(words.size() - 1);
  const std::size_t i = WordAtNormalisedLength(params, t);
  // The word found is an arc's end, so its start lies two words back, beyond the centre. With 0,
  // 0.25, -1, 1 and t = 0.5 the fraction is (0.5 - 0.25) / (1 - 0.25), a third of the way along
  // the arc.
  if (GridVal::IsPlanarArcCentre(words[i - 1]) && i >= 2) {
    const CArc2d arc(point(i - 2), point(i - 1), point(i), GridVal::Kind(words[i - 1]) == GridVal::kClockwiseCentre);
    return arc.PointAtFraction((t - params[i - 2]) / (params[i] - params[i - 2]));
  }
  const CVector2d a = point(i - 1), b = point(i);
  // Coinciding points can have equal parameters, and the division below would then be 0 / 0.
  if (a == b) return a;
  return a + (b - a) * ((t - params[i - 1]) / (params[i] - params[i - 1]));
}

CVector2d MorphPatch::PointOnSide(int side, double t) const {
  const auto s = static_cast<std::size_t>(side);
  return PointAtNormalisedLength(sides[s], sideParameters[s], points, t);
}

// A Coons patch: it blends sides 0 and 1 across v and sides 2 and 3 across u, then subtracts the
// bilinear blend of the corners, which both blends contain. At u = v = 0 this leaves c0 + c0 - c0.
// A missing side is replaced by the corner it has shrunk to.
CVector2d MorphPatch::PointAt(double u, double v) const {
  const CVector2d C0 = HasSide(0) ? PointOnSide(0, u) : c0;
  const CVector2d C1 = HasSide(1) ? PointOnSide(1, u) : c1;
  const CVector2d D0 = HasSide(2) ? PointOnSide(2, v) : c0;
  const CVector2d D1 = HasSide(3) ? PointOnSide(3, v) : c2;
  const CVector2d corners =
      c0 * ((1 - u) * (1 - v)) + c2 * (u * (1 - v)) + c1 * ((1 - u) * v) + c3 * (u * v);
  return C0 * (1 - v) + C1 * v + D0 * (1 - u) + D1 * u - corners;
}

// Replaces list with the patches across the side, one entry per edge, so a patch may appear
// several times. Edges with no patch beyond them, or one that is not valid or has another
// orientation, add nothing. The result is true only in strict mode and only for a full match;
// otherwise the list is still filled but the result is false.
bool MorphGraph::FindNeighbours(int patch, int side, std::vector<int>& list, bool strict) const {
  const auto across = [&](int from, int fromSide, std::vector<int>& out) {
    out.clear();
    const MorphPatch& p = patches[static_cast<std::size_t>(from)];
    for (int e : p.sideEdges[static_cast<std::size_t>(fromSide)]) {
      const int other = PatchAcross(edges[static_cast<std::size_t>(e)], from);
      if (other < 0) continue;
      const MorphPatch& q = patches[static_cast<std::size_t>(other)];
      if (!q.valid || q.orientation != p.orientation) continue;
      out.push_back(other);
    }
  };
  // The size test catches edges that gave no neighbour: three edges with 5, 5, 5 pass, but 5, 5
  // fails although its entries agree.
  const auto wholeSideOfOne = [&](int from, int fromSide, const std::vector<int>& found) {
    const std::size_t count = patches[static_cast<std::size_t>(from)].sideEdges[static_cast<std::size_t>(fromSide)].size();
    return !found.empty() && found.size() == count &&
           std::all_of(found.begin(), found.end(), [&](int q) { return q == found.front(); });
  };
  across(patch, side, list);
  if (!strict || !wholeSideOfOne(patch, side, list)) return false;
  // The match must hold from the other patch too. Its facing side, 1 for 0 or 3 for 2 and the
  // reverse, must also border a single patch along its whole length, which fails if it is longer
  // and touches others.
  const int other = list.front();
  std::vector<int> back;
  across(other, side ^ 1, back);
  return wholeSideOfOne(other, side ^ 1, back);
}
