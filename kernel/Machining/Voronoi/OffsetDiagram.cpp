// Flattening one offset region of a Voronoi diagram into an offset diagram, and the tree of its loop roots,
// peaks and bottlenecks with the radius range of every tree node.

#include "Machining/Voronoi/OffsetDiagram.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Exceptions.h"
#include "Runtime/LogFilePtr.h"

namespace {

constexpr const char* kSource = "Voronoi\\xoiDiagram";

// The caller passes its own __LINE__, so the exception tells which consistency check failed.
[[noreturn]] void Inconsistent(int line) { ThrowAtSourceLocation(kSource, line, MessageId::GenericAlgorithmFailure); }

// Positive when b points to the left of a, so the sign tells on which side of a directed line a
// point lies.
double Cross(const CVector2d& a, const CVector2d& b) { return a.x * b.y - a.y * b.x; }

// A conic starts out as the plus branch here; Build turns it into the minus branch once both sites
// and the upper node of the edge are linked.
int32_t EdgeKindOf(const VoronoiEdge& d) {
  switch (d.kind) {
    case BisectorKind::kLine: return OffsetEdgeKind::kStraight;
    case BisectorKind::kRay: return OffsetEdgeKind::kRay;
    case BisectorKind::kMidLine: return OffsetEdgeKind::kParallel;
    case BisectorKind::kCircle: return OffsetEdgeKind::kConcentric;
    case BisectorKind::kConic: return OffsetEdgeKind::kConicPlus;
    default: return OffsetEdgeKind::kNone;
  }
}

// The range must already hold a value, because one call moves at most one end: [2, 2] with 5
// becomes [2, 5]. BuildTree therefore sets both ends to the node's own radius first.
void Extend(OffsetNode& node, double value) {
  if (value < node.rangeLo) node.rangeLo = value;
  else if (value > node.rangeHi) node.rangeHi = value;
}

// A null parent is accepted because a bottleneck whose two upper sides lie on one loop ends up
// with parent2 cleared.
void AddChild(OffsetNode* parent, OffsetNode* child) {
  if (!parent) return;
  if (!parent->child1) parent->child1 = child;
  else if (!parent->child2) parent->child2 = child;
  // A third child means the loops and bottlenecks do not form a tree.
  else Inconsistent(__LINE__);
}

// An edge that climbs normally adds nothing. A constant-radius edge adds the radius of the end
// picked by useLower, which is true for the edges of a peak and false for the upper edges of a
// bottleneck. An edge whose lower node is the higher one widens the range to cover both ends.
void AbsorbEdge(OffsetNode& range, const OffsetEdge* edge, bool useLower) {
  if (!edge) return;
  if (edge->IsConstantRadius()) {
    Extend(range, useLower ? edge->lower->radius : edge->upper->radius);
  } else if (edge->lower->radius > edge->upper->radius) {
    CLogFilePtr(0x8000002).AppendText(u"Absorbing non-parallel bit");
    range.rangeLo = std::min(range.rangeLo, edge->upper->radius);
    range.rangeHi = std::max(range.rangeHi, edge->lower->radius);
  }
}

}  // namespace

OffsetDiagram::OffsetDiagram(double polyEpsilon_, double radialPrecision_, double avoidBottleneck_)
    : baseNodes(HeapAllocator<OffsetNode>(GetThreadHeap())), sites(HeapAllocator<OffsetSite>(GetThreadHeap())),
      loopRoots(HeapAllocator<OffsetNode*>(GetThreadHeap())), polyEpsilon(polyEpsilon_),
      radialPrecision(radialPrecision_), avoidBottleneck(avoidBottleneck_),
      peaks(HeapAllocator<OffsetNode>(GetThreadHeap())), bottlenecks(HeapAllocator<OffsetNode>(GetThreadHeap())),
      ordinaryNodes(HeapAllocator<OffsetNode>(GetThreadHeap())), edges(HeapAllocator<OffsetEdge>(GetThreadHeap())) {}

// True when b is above a, not the other way round: radii 2 for a and 3 for b give true. At equal
// radii only two bottlenecks are ordered, by index, so a tie between them has one definite winner;
// any other tie gives false in both directions.
bool OffsetDiagram::NodeAbove(const OffsetNode* a, const OffsetNode* b) {
  if (b->radius != a->radius) return b->radius > a->radius;
  return a->IsBottleneck() && b->IsBottleneck() && a->index < b->index;
}

// The index on a vertex only has meaning together with its kind, which selects the array. A vertex
// of another region or with an index out of range gives null, and Build treats a null end of an
// edge as an inconsistency.
OffsetNode* OffsetDiagram::NodeOfVertex(const VoronoiVertex* vertex) {
  if (!vertex || vertex->regionId != regionId_) return nullptr;
  const auto at = [&](VoronoiHeapVector<OffsetNode>& nodes) -> OffsetNode* {
    const int32_t i = vertex->xoiIndex;
    return i >= 0 && static_cast<size_t>(i) < nodes.size() ? &nodes[i] : nullptr;
  };
  switch (vertex->kind) {
    case VoronoiKind::kPeak: return at(peaks);
    case VoronoiKind::kOrdinary: return at(ordinaryNodes);
    case VoronoiKind::kBottleneck: return at(bottlenecks);
    case VoronoiKind::kCorner:
    case VoronoiKind::kJoint: return at(baseNodes);
    default: return nullptr;
  }
}

OffsetSite* OffsetDiagram::SiteOf(const VoronoiSite* site) {
  if (!site || site->regionId != regionId_ || site->xoiIndex < 0 || static_cast<size_t>(site->xoiIndex) >= sites.size())
    return nullptr;
  return &sites[site->xoiIndex];
}

// The mark is the edge's position in the edges array. Build resets it to -1 on every edge it
// leaves out, so an edge outside the region gives null here.
OffsetEdge* OffsetDiagram::EdgeOf(const VoronoiEdge* edge) {
  if (!edge || edge->kind == BisectorKind::kNone || edge->regionId != regionId_ || edge->mark < 0 ||
      static_cast<size_t>(edge->mark) >= edges.size())
    return nullptr;
  return &edges[edge->mark];
}

// A base node shares the index of the left site of its crossing edge. Base node i is thus the end
// node of site i and the start node of the site after it.
OffsetNode* OffsetDiagram::BaseNodeOf(const VoronoiEdge* edge) {
  const OffsetSite* left = edge ? SiteOf(edge->left) : nullptr;
  return left ? &baseNodes[left->index] : nullptr;
}

// Works in passes whose order matters: first the diagram's sites, edges and vertices get their
// indices, then the arrays take their final size, and only then are pointers between the elements
// set. Resizing an array after that would leave those pointers dangling. The return value is the
// number of loop roots.
int OffsetDiagram::Build(VoronoiDiagram& diagram, int32_t regionId, double shift) {
  // Set before any lookup, since NodeOfVertex, SiteOf and EdgeOf all compare against it.
  regionId_ = regionId;
  // Stale region tags from a count at another radius are recognised by the radius.
  const auto inRegion = [&](const VoronoiVertex& v) { return v.regionId == regionId && v.radius > shift; };
  std::vector<VoronoiSite*> regionSites;
  // The bound is inclusive: a profileCount of 2 visits polygons 0, 1 and 2, if there are that
  // many.
  for (int p = 0; p <= diagram.profileCount && static_cast<size_t>(p) < diagram.polygons.size(); ++p)
    for (VoronoiSite& s : diagram.polygons[p].sites)
      if (s.regionId == regionId && s.geometryValid && s.StartNode() && s.EndNode()) {
        s.xoiIndex = static_cast<int32_t>(regionSites.size());
        regionSites.push_back(&s);
      }
  std::vector<VoronoiEdge*> regionEdges;
  for (VoronoiEdge& e : diagram.edges) {
    // Cleared before the filter, so a mark from an earlier build cannot survive on a skipped edge.
    e.mark = -1;
    // The start of an edge is its upper end. If that is not above the shift, the edge does not
    // rise over the base level and is dropped; an end below the shift is allowed and becomes a
    // base node later.
    if (e.kind == BisectorKind::kNone || e.regionId != regionId || !e.start || !e.end || !inRegion(*e.start))
      continue;
    e.mark = static_cast<int32_t>(regionEdges.size());
    regionEdges.push_back(&e);
  }
  std::vector<VoronoiVertex*> regionPeaks, regionOrdinary, regionBottlenecks;
  for (VoronoiVertex& v : diagram.vertices) {
    if (v.kind != VoronoiKind::kPeak && v.kind != VoronoiKind::kOrdinary) continue;
    if (!inRegion(v)) {
      v.xoiIndex = -1;
      continue;
    }
    auto& list = v.kind == VoronoiKind::kPeak ? regionPeaks : regionOrdinary;
    v.xoiIndex = static_cast<int32_t>(list.size());
    list.push_back(&v);
  }
  for (VoronoiVertex& v : diagram.bottlenecks) {
    if (v.kind != VoronoiKind::kBottleneck || !inRegion(v)) {
      v.xoiIndex = -1;
      continue;
    }
    v.xoiIndex = static_cast<int32_t>(regionBottlenecks.size());
    regionBottlenecks.push_back(&v);
  }
  const auto sized = [](VoronoiHeapVector<OffsetNode>& nodes, size_t n, int32_t kind) {
    nodes.assign(n, OffsetNode{});
    for (size_t i = 0; i < n; ++i) nodes[i].kind = kind, nodes[i].index = static_cast<int32_t>(i);
  };
  // One base node per site, because every site of a closed loop has exactly one end.
  sized(baseNodes, regionSites.size(), OffsetNodeKind::kBase);
  sized(peaks, regionPeaks.size(), OffsetNodeKind::kPeak);
  sized(ordinaryNodes, regionOrdinary.size(), OffsetNodeKind::kOrdinary);
  sized(bottlenecks, regionBottlenecks.size(), OffsetNodeKind::kBottleneck);
  sites.assign(regionSites.size(), OffsetSite{});
  edges.assign(regionEdges.size(), OffsetEdge{});
  loopRoots.clear();
  for (size_t i = 0; i < sites.size(); ++i) sites[i].index = static_cast<int32_t>(i);
  for (size_t i = 0; i < edges.size(); ++i) edges[i].index = static_cast<int32_t>(i);

  // Sites and the base nodes where the base level crosses their faces.
  for (size_t i = 0; i < regionSites.size(); ++i) {
    const VoronoiSite& s = *regionSites[i];
    const VoronoiEdge* e = s.crossingEdgeAsRight;
    OffsetNode* base = BaseNodeOf(e);
    OffsetNode* end = BaseNodeOf(s.crossingEdgeAsLeft);
    // Both crossing edges must belong to the region, and the start edge must come down to the base
    // level. A filled upper1 means that two sites claim the same base node as their start.
    if (!EdgeOf(e) || !base || !end || !EdgeOf(s.crossingEdgeAsLeft) || e->end->radius > shift || base->upper1)
      Inconsistent(__LINE__);
    // The position is taken at the shift but the radius is stored as zero, since all node radii
    // count from there: with a shift of 2, a vertex of radius 5 becomes a node of radius 3.
    base->pos = e->PointAtRadius(shift);
    base->radius = 0.0;
    base->upper1 = EdgeOf(e);
    OffsetSite& site = sites[i];
    site.centreOrNormal = s.normalOrCentre;
    site.isArc = s.isArc;
    // With the shift included, callers only add the radius above the base level. An arc of radius
    // 4 with shift 1 stores 5, and its offset at radius 2 lies 7 from the centre.
    site.radiusOrOffset = s.offsetOrRadius + shift;
    site.startNode = base;
    site.endNode = end;
    site.breakMarker = s.breakMarker;
  }
  // Following a site's end node and its crossing edge must lead to the next site of the loop.
  for (size_t i = 0; i < regionSites.size(); ++i)
    if (baseNodes[i].upper1 != EdgeOf(regionSites[i]->crossingEdgeAsLeft)) Inconsistent(__LINE__);
  // The slots are positions in the vertex's edge array. A slot of -1 leaves the link null, while a
  // real slot whose edge is not in the region is an error. A peak has no way up, so its slot 0
  // goes to third instead of upper1.
  const auto node = [&](OffsetNode& n, const VoronoiVertex& v, int s1, int s3, int s0, int s2) {
    n.pos = v.pos;
    n.radius = v.radius - shift;
    const auto link = [&](int slot) -> OffsetEdge* {
      if (slot < 0) return nullptr;
      OffsetEdge* e = EdgeOf(v.edge[slot]);
      if (!e) Inconsistent(__LINE__);
      return e;
    };
    n.lower1 = link(s1);
    n.lower2 = link(s3);
    if (n.IsPeak()) n.third = link(s0);
    else n.upper1 = link(s0);
    n.upper2 = link(s2);
  };
  for (size_t i = 0; i < regionOrdinary.size(); ++i) node(ordinaryNodes[i], *regionOrdinary[i], 1, 3, 0, -1);
  for (size_t i = 0; i < regionPeaks.size(); ++i) node(peaks[i], *regionPeaks[i], 1, 3, 0, -1);
  // Only a bottleneck uses slot 2, as it has two edges down (1 and 3) and two edges up (0 and 2).
  for (size_t i = 0; i < regionBottlenecks.size(); ++i) node(bottlenecks[i], *regionBottlenecks[i], 1, 3, 0, 2);

  for (size_t i = 0; i < regionEdges.size(); ++i) {
    const VoronoiEdge& d = *regionEdges[i];
    OffsetEdge& e = edges[i];
    // An edge whose end is at or below the shift is cut at the base level, so its lower node is
    // the base node of its left site instead of a vertex.
    e.lower = d.end->radius > shift ? NodeOfVertex(d.end) : BaseNodeOf(&d);
    e.upper = NodeOfVertex(d.start);
    e.left = SiteOf(d.left);
    e.right = SiteOf(d.right);
    if (!e.lower || !e.upper || !e.left || !e.right) Inconsistent(__LINE__);
    // A base-level crossing must be the one its left site's base node lies on.
    if (e.lower->IsBase() && e.lower->upper1 != &e) Inconsistent(__LINE__);
    e.kind = EdgeKindOf(d);
    if (e.kind == OffsetEdgeKind::kConicPlus) {
      const bool twoArcs = e.left->isArc && e.right->isArc;
      const OffsetSite* arc = e.left->isArc ? e.left : e.right;
      const OffsetSite* segment = e.left->isArc ? e.right : e.left;
      // The reference direction is the one PointAtRadius uses: from left centre to right centre
      // for two arcs, otherwise the segment's normal. The two must agree, or the branch sign picks
      // the mirrored point.
      const CVector2d w = twoArcs ? e.right->centreOrNormal - e.left->centreOrNormal : segment->centreOrNormal;
      const CVector2d c = twoArcs ? e.right->centreOrNormal : arc->centreOrNormal;
      // The upper node decides the branch. With w = (1, 0), an upper node at (2, 3) from c gives a
      // cross product of 3 and stays plus; (2, -3) gives -3 and becomes minus. Zero counts as
      // minus.
      if (Cross(w, e.upper->pos - c) <= 0.0) e.kind = OffsetEdgeKind::kConicMinus;
    }
  }
  // One mark per node, all zero; the first walk raises the stamp to 1, so nothing looks visited at
  // the start.
  visited_.assign(NodeCount(), 0);
  stamp_ = 0;
  // Must run before BuildTree, because FindParent starts from the top nodes set here.
  // NumberLoopSites in turn needs the loop roots that BuildTree picks.
  LinkSiteClimbs();
  BuildTree();
  return NumberLoopSites();
}

// Climbs from each site's start in two stages. While the edge up still has the site on its right,
// the climb follows the site's own face, and where that stops is climbNode. From there it goes on
// through ordinary nodes to the first peak or bottleneck, which becomes topNode.
void OffsetDiagram::LinkSiteClimbs() {
  // No climb without a cycle can take more steps than there are nodes, so exceeding this means the
  // links run in a circle.
  const size_t limit = NodeCount() + 1;
  // Where the climb from an ordinary node ends, once some site's climb has passed it: the chains of ordinary
  // nodes up a long medial axis are shared by many sites and walked once.
  std::vector<OffsetNode*> topOf(ordinaryNodes.size(), nullptr);
  std::vector<OffsetNode*> path;
  for (OffsetSite& p : sites) {
    OffsetEdge* e = p.startNode->upper1;
    OffsetNode* n = e->upper;
    // A bottleneck met at once is passed straight away, pairing lower2 with upper1 and lower1 with
    // upper2 as NextUp does, so the climb stays on the same site.
    if (n->IsBottleneck()) n = (e == n->lower2 ? n->upper1 : n->upper2)->upper;
    size_t steps = 0;
    while (!n->IsPeak()) {
      const OffsetEdge* f = n->upper1;
      if (f->right != &p) break;
      n = f->upper;
      if (++steps > limit) Inconsistent(__LINE__);
    }
    p.climbNode = n;
    steps = 0;
    path.clear();
    while (n->IsOrdinary()) {
      // If one site has walked ordinary nodes 3 and 5 to a peak, a later site arriving at node 5
      // takes that peak without walking on.
      if (OffsetNode* top = topOf[static_cast<size_t>(n->index)]) {
        n = top;
        break;
      }
      path.push_back(n);
      n = n->upper1->upper;
      if (++steps > limit) Inconsistent(__LINE__);
    }
    for (OffsetNode* passed : path) topOf[static_cast<size_t>(passed->index)] = n;
    p.topNode = n;
  }
}

// Walks the site loop backwards, from each site to the one before it, and returns the lowest
// bottleneck above node, or the start site's top node if no bottleneck beats it. A null node means
// the base level, where the walk goes once round the whole loop; otherwise it ends at a site whose
// first edge runs up into node.
OffsetNode* OffsetDiagram::FindParent(const OffsetNode* node, OffsetSite* startSite, bool& sameLoop,
                                      int32_t loopIndex) {
  OffsetNode* result = startSite->topNode;
  OffsetSite* p = startSite;
  const size_t limit = sites.size() + 1;
  size_t steps = 0;
  while (true) {
    // With -1 the sites keep their loop numbers; only the base-level walk of BuildTree assigns
    // them.
    if (loopIndex != -1) p->loopIndex = loopIndex;
    const OffsetEdge* e = p->startNode->upper1;
    OffsetNode* r = e->upper;
    OffsetSite* next;
    if (r->IsBottleneck() && (!node || NodeAbove(node, r))) {
      // The lowest bottleneck of the loop wins over its top node.
      if (!result->IsBottleneck() || r->radius < result->radius ||
          (r->radius == result->radius && r->index < result->index))
        result = r;
      next = e->left;
    } else if (r->IsBottleneck()) {
      // This bottleneck is not above node, so at that level the passage is already closed and the
      // offset loop turns back in it. The walk hops to the site on the opposite boundary.
      next = (e == r->lower2 ? r->lower1 : r->lower2)->left;
    } else {
      next = e->left;
    }
    if (++steps > limit) Inconsistent(__LINE__);
    if (!node && next == startSite) {
      p = next;
      break;
    }
    if (node && next->startNode->upper1->upper == node) {
      p = next;
      break;
    }
    p = next;
  }
  // True when the walk ended at the site that begins where startSite ends. Both upper sides of the
  // bottleneck then belong to the same loop and need only one parent.
  sameLoop = node && startSite->endNode == p->startNode;
  return result;
}

void OffsetDiagram::BuildTree() {
  const size_t limit = sites.size() + 1;
  // Loops: the root is found by three sweeps, each taking the base node farthest from the previous one.
  for (OffsetSite& c : sites) {
    // FindParent numbers all sites of a loop at once, so each loop is handled when its first site
    // comes up.
    if (c.loopIndex != -1) continue;
    OffsetNode* from = c.endNode;
    for (int sweep = 0; sweep < 3; ++sweep) {
      OffsetNode* best = from;
      // Starts below zero so that the first node, at distance 0, is accepted. Distances stay
      // squared, as they are only compared, and the first of several equal ones wins.
      double bestDistance = -1.0;
      OffsetNode* n = from;
      size_t steps = 0;
      do {
        const CVector2d d = n->pos - from->pos;
        const double distance = d.Dot(d);
        if (distance > bestDistance) bestDistance = distance, best = n;
        n = n->upper1->left->startNode;
        if (++steps > limit) Inconsistent(__LINE__);
      } while (n != from);
      from = best;
    }
    OffsetNode* root = from;
    const int32_t loop = static_cast<int32_t>(loopRoots.size());
    loopRoots.push_back(root);
    bool unused = false;
    OffsetNode* parent = FindParent(nullptr, &c, unused, loop);
    root->parent1 = parent;
    AddChild(parent, root);
  }
  double best = -1.0;
  for (OffsetNode& b : peaks) {
    b.rangeLo = b.rangeHi = b.radius;
    AbsorbEdge(b, b.lower1, true);
    AbsorbEdge(b, b.lower2, true);
    AbsorbEdge(b, b.third, true);
    if (b.radius > best) best = b.radius, topPeakPos = b.pos;
  }
  // Needs the loop numbering and top nodes from above. Each upper side is searched separately,
  // since the offset splits in two above a bottleneck.
  for (OffsetNode& e : bottlenecks) {
    e.rangeLo = e.rangeHi = e.radius;
    AbsorbEdge(e, e.upper1, false);
    AbsorbEdge(e, e.upper2, false);
    bool sameLoop = false, unused = false;
    e.parent1 = FindParent(&e, e.upper1->left, sameLoop, -1);
    e.parent2 = FindParent(&e, e.upper2->left, unused, -1);
    if (sameLoop) {
      // With a single loop only one parent is kept. The second replaces the first if the first is
      // a peak, or if the second is a bottleneck lower than the first.
      if (e.parent1 != e.parent2 &&
          (e.parent1->IsPeak() || (e.parent2->IsBottleneck() && NodeAbove(e.parent2, e.parent1))))
        e.parent1 = e.parent2;
      e.parent2 = nullptr;
    }
    AddChild(e.parent1, &e);
    // Both sides can lead to the same parent; linking the child twice would use up both of its
    // child slots.
    if (e.parent2 != e.parent1) AddChild(e.parent2, &e);
  }
  // Ranges are spread only after all links exist, as each call walks the finished tree.
  for (OffsetNode& b : peaks) PropagateRange(&b);
  for (OffsetNode& e : bottlenecks) PropagateRange(&e);
}

// Widens the node's range where relatives overlap it: descendants whose range reaches above the
// node's radius raise the top, ancestors whose range reaches below it lower the bottom. A node at
// radius 4 over a bottleneck with range [3, 4.5] gets an upper end of at least 4.5.
void OffsetDiagram::PropagateRange(OffsetNode* node) {
  // Lays the four arrays end to end to give each node its own mark: with 10 base nodes and 3
  // peaks, bottleneck 1 has id 14.
  const auto id = [&](const OffsetNode* n) -> size_t {
    size_t base = 0;
    if (n->IsBase()) return n->index;
    base += baseNodes.size();
    if (n->IsPeak()) return base + n->index;
    base += peaks.size();
    if (n->IsBottleneck()) return base + n->index;
    return base + bottlenecks.size() + n->index;
  };
  std::vector<OffsetNode*> stack;
  const auto walk = [&](bool down) {
    // A new stamp makes all earlier marks stale without clearing the array. Marks are needed
    // because a node with two parents can be reached by two paths.
    ++stamp_;
    stack.assign(1, node);
    visited_[id(node)] = stamp_;
    while (!stack.empty()) {
      OffsetNode* q = stack.back();
      stack.pop_back();
      if (q != node) {
        if (down && q->rangeHi > node->radius) Extend(*node, q->rangeHi);
        if (!down && node->radius > q->rangeLo) Extend(*node, q->rangeLo);
      }
      OffsetNode* const around[2] = {down ? q->child1 : q->parent1, down ? q->child2 : q->parent2};
      for (OffsetNode* next : around) {
        if (!next || (down && next->IsBase()) || visited_[id(next)] == stamp_) continue;
        visited_[id(next)] = stamp_;
        stack.push_back(next);
      }
    }
  };
  walk(true);
  walk(false);
}

// Numbers the sites forwards from the loop root, so the site starting at the root has position 0.
// It steps through end nodes, opposite to the walk in FindParent.
int OffsetDiagram::NumberLoopSites() {
  for (OffsetNode* root : loopRoots) {
    OffsetSite* start = root->upper1->right;
    OffsetSite* s = start;
    int32_t position = 0;
    do {
      if (static_cast<size_t>(position) >= sites.size())
        ThrowAtSourceLocation(kSource, 298, MessageId::UnspecifiedException);
      s->loopPosition = position++;
      s = s->endNode->upper1->right;
    } while (s != start);
  }
  return static_cast<int>(loopRoots.size());
}
