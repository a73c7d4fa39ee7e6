#pragma once
// The Voronoi diagram (medial axis) of a pocket's boundaries: boundary sites (segments and arcs, a point being an
// arc of radius 0), the boundary nodes between them, diagram vertices with their clearance radius and the
// bisector edges. Everything lives in the diagram's stores and is addressed by plain pointers that stay valid
// while the diagram lives.

#include <cstdint>
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "Geometry/Coordinates.h"
#include "Geometry/Polylines/Polyline.h"
#include "Geometry/Polylines/PointStore.h"
#include "Machining/Voronoi/VoronoiClearanceTree.h"
#include "Machining/Voronoi/VoronoiStore.h"
#include "Runtime/Memory/HeapAllocator.h"
#include "Runtime/NumericHelpers.h"

struct BoundaryNode;
struct VoronoiEdge;
struct VoronoiVertex;

// The counter-clockwise turn from s to v over the turn from s to e, both as diamond angles in (-2, 2] of the
// frame (s, PerpLeft(s)); -1 when the second turn is 0.
double DiamondAngleFraction(const CVector2d& s, const CVector2d& e, const CVector2d& v);
// s turned counter-clockwise by t times the diamond turn from s to e; not normalised.
CVector2d TurnByDiamondFraction(const CVector2d& s, const CVector2d& e, double t);

namespace VoronoiKind {
constexpr int kRemoved = 0;
constexpr int kBeyondSite = 1;
constexpr int kPeak = 2;
constexpr int kOrdinary = 3;
constexpr int kBridgeVertex = 4;
constexpr int kBottleneck = 5;
constexpr int kBottleneckRecord = 6;
constexpr int kCorner = 7;
constexpr int kJoint = 8;
constexpr int kBridgeNode = 9;
constexpr int kFootNode = 10;
constexpr int kRedirect = 11;
}  // namespace VoronoiKind

namespace BisectorKind {
constexpr int kNone = 0;
constexpr int kLine = 1;
constexpr int kMidLine = 2;
constexpr int kRay = 3;
constexpr int kConic = 4;
constexpr int kCircle = 5;
}  // namespace BisectorKind

struct VoronoiSite {
  // What the sweep reads, together at the front (kSiteSweepBytes): an event asks only for those lines.
  BoundaryNode* start = nullptr;
  BoundaryNode* end = nullptr;
  CVector2d normalOrCentre;   // segment: unit normal n; arc: centre C
  double offsetOrRadius = 0;  // segment: n.p = c on the line; arc: signed radius (0 for a point)
  // Sweep state: the open edges on either side of the site and its pending vanishing vertex.
  VoronoiEdge* sweepLeft = nullptr;
  VoronoiEdge* sweepRight = nullptr;
  VoronoiVertex* sweepEvent = nullptr;
  bool isArc = false;
  bool geometryValid = false;
  bool breakMarker = false;
  int32_t xoiIndex = -1;
  int32_t regionId = -1;
  VoronoiVertex* topVertex = nullptr;
  VoronoiVertex* topJunction = nullptr;
  VoronoiEdge* crossingEdgeAsRight = nullptr;
  VoronoiEdge* crossingEdgeAsLeft = nullptr;
  // The site that replaces a split half once the halves are merged again.
  VoronoiSite* mergedInto = nullptr;

  BoundaryNode* StartNode() const;
  BoundaryNode* EndNode() const;
  bool IsPoint() const { return isArc && offsetOrRadius == 0.0; }
  // Line data from the two end points: PerpLeft of the direction over its length (length 0 counts as 1).
  void SetSegment(const CVector2d& from, const CVector2d& to);
  void SetArc(const CVector2d& centre, double radius);

  double ParamOf(const CVector2d& p) const;
  CVector2d FootPoint(const CVector2d& p) const;
  // extend -1 prolongs a segment backwards, +1 forwards.
  double DistanceTo(const CVector2d& p, int extend = 0) const;
  // The point furthest along d and d.p there; false for an arc.
  bool ExtremePoint(const CVector2d& d, CVector2d& point, double& value) const;
  // X = o + a d, a >= 0, as far from o as from this site, with its parameter here.
  bool EquidistantOnRay(const CVector2d& o, const CVector2d& d, CVector2d& x, double& a, double& param) const;
  void Detach();
  // Unit normal towards the pocket at a point of the site (for an arc (p - C) / r, r = 1 for a point).
  CVector2d NormalAt(const CVector2d& p) const;
};

// The front of a site that the sweep reads. Objects lie one after another in their stores, not on line
// boundaries, so a site's front spans two lines where the whole site spans up to three.
inline constexpr std::size_t kSiteSweepBytes = offsetof(VoronoiSite, isArc) + sizeof(bool);
static_assert(sizeof(VoronoiSite) == 120, "a larger site costs fresh memory on every large pocket");

struct VoronoiVertex {
  // What the sweep reads of a vertex, together at the front (kVertexSweepBytes); a boundary node's position,
  // read by its sites' parameters, lies on a line of its own.
  double radius = -1.0;
  VoronoiSite* siteA = nullptr;
  double paramA = 0;
  VoronoiSite* siteB = nullptr;
  double paramB = 0;
  VoronoiSite* siteC = nullptr;
  double paramC = 0;
  VoronoiEdge* edge[4] = {nullptr, nullptr, nullptr, nullptr};
  int32_t kind = VoronoiKind::kRemoved;
  // Where the sweep's clearance query of this vertex's circle first reached a leaf of the tree: the next queries,
  // those of the event at this vertex, are asked near it.
  VoronoiClearanceTree::Hint clearanceHint = VoronoiClearanceTree::kNoHint;
  // Where the climb from here through ordinary vertices ends, once a site's climb has passed here. Beside the
  // kind and the edges, which the climb reads with it.
  VoronoiVertex* climbEnd = nullptr;
  int32_t regionId = -1;
  int32_t xoiIndex = -1;
  CVector2d pos;
  VoronoiSite* siteD = nullptr;
  double paramD = 0;

  double ParamOn(const VoronoiSite* site) const;
  void ReplaceEdge(VoronoiEdge* old, VoronoiEdge* replacement);
};

// The front of a vertex that the sweep reads: an event's own vertex and a pending one up to its clearance hint; an
// edge's lower end only its radius and parameters.
inline constexpr std::size_t kVertexSweepBytes =
    offsetof(VoronoiVertex, clearanceHint) + sizeof(VoronoiClearanceTree::Hint);
inline constexpr std::size_t kVertexParamBytes = offsetof(VoronoiVertex, edge);
static_assert(sizeof(VoronoiVertex) == 144, "a larger vertex costs fresh memory on every large pocket");

struct BoundaryNode : VoronoiVertex {
  BoundaryNode* redirectStart = nullptr;
  BoundaryNode* redirectEnd = nullptr;
  CVector2d dir;

  void Init(int kind, const CVector2d& point, double radius);
  void SetDirection(int kind, const CVector2d& direction) {
    this->kind = kind;
    dir = direction;
  }
  VoronoiSite* Incoming() const { return siteA; }
  VoronoiSite* Outgoing() const { return siteB; }
};
static_assert(sizeof(BoundaryNode) == 176, "a larger node costs fresh memory on every large pocket");

struct VertexCandidates {
  CVector2d pos1;
  double radius1 = -1.0;
  CVector2d pos2;
  double radius2 = -1.0;
  int32_t count = 0;

  void Add(const CVector2d& p, double r) {
    if (count == 0) pos1 = p, radius1 = r;
    else pos2 = p, radius2 = r;
    ++count;
  }
};

struct VoronoiEdge {
  double data[4] = {0, 0, 0, 0};
  VoronoiSite* left = nullptr;
  VoronoiSite* right = nullptr;
  VoronoiVertex* start = nullptr;  // upper end once oriented; null while open
  VoronoiVertex* end = nullptr;    // lower end
  // The pending vertex at the edge's open upper end during the sweep.
  VoronoiVertex* pending = nullptr;
  int32_t kind = BisectorKind::kNone;
  int32_t mark = -1;
  int32_t regionId = -1;
  bool branch = false;

  CVector2d P() const { return {data[0], data[1]}; }
  CVector2d D() const { return {data[2], data[3]}; }
  void SetBisector(VoronoiSite* s1, VoronoiSite* s2, double vanishingDistance);
  void SetAtNode(BoundaryNode* node);
  VertexCandidates IntersectWithSite(const VoronoiSite* site, double maxRadius) const;
  CVector2d PointAtRadius(double a) const;
  void Reverse();
  double RightParamOf(const VoronoiVertex* vertex) const;
  double RightParamAdvance(const CVector2d& point, double radius) const;
  bool InRange(double lo, double hi, const VoronoiVertex* vertex) const;
  bool ClearsVertex(bool& flag, const VoronoiEdge* other, bool useRight) const;
};

// The front of an edge that the sweep reads: all but its region and branch.
inline constexpr std::size_t kEdgeSweepBytes = offsetof(VoronoiEdge, kind) + sizeof(int32_t);
static_assert(sizeof(VoronoiEdge) == 88, "a larger edge costs fresh memory on every large pocket");

struct VoronoiPolygon {
  explicit VoronoiPolygon(CThreadHeap* heap) : nodes(heap), sites(heap) {}
  VoronoiStore<BoundaryNode> nodes;
  VoronoiStore<VoronoiSite> sites;
  int32_t isHole = 0;
  VoronoiSite* firstSite = nullptr;
  VoronoiSite* extremeSite = nullptr;
  CVector2d extremePoint;
  double extremeValue = 0;

  BoundaryNode* AddNode(int kind, const CVector2d& point);
  VoronoiSite* AddSite(BoundaryNode* from, BoundaryNode* to);
  void BuildFromProfile(const CMsArrayView& points, const CGridCView& profile, bool isHole,
                        double vanishingDistance, double perturbation);
  BoundaryNode* SplitSite(VoronoiSite* site, const CVector2d& x);
  BoundaryNode* AddBridgeNode(const CVector2d& x, double a, BoundaryNode* from, BoundaryNode* to);
  VoronoiSite* MergeAtNode(BoundaryNode* node);
};

// The (perturbed) XY point of a profile word.
CVector2d ProfilePoint(const CMsArrayView& points, const CGridCView& profile, int index, double perturbation);

class VoronoiDiagram {
public:
  VoronoiDiagram(double vanishingDistance, double smallBisectorLength, double smallBisectorSplit);
  VoronoiDiagram(const VoronoiDiagram&) = delete;
  VoronoiDiagram& operator=(const VoronoiDiagram&) = delete;
  ~VoronoiDiagram();

  // Builds with up to six perturbed retries after a failed first attempt. False when every attempt failed.
  bool BuildWithPerturbation(const CMsArrayView& points, const std::vector<CGridCView>& profiles,
                             double perturbationTolerance);
  bool BuildAttempt(const CMsArrayView& points, const std::vector<CGridCView>& profiles, double perturbation);
  void Reset();

  // The offset radius, pushed off the radii where the diagram changes shape (its vertices, bottlenecks and
  // edges of changing radius), so that no offset curve passes through a point where its topology changes.
  double ChooseOffsetRadius(double requested, double pushUp, double pushUpLimit);
  // Tags every object above the radius with its region; the number of regions.
  int32_t CountRegions(double radius);

  VoronoiHeapVector<VoronoiPolygon> polygons;
  int32_t profileCount = -1;
  VoronoiHeapVector<BoundaryNode*> bridgeOtherNodes;
  VoronoiHeapVector<BoundaryNode*> bridgeHoleNodes;
  BoundaryNode* startNode = nullptr;
  VoronoiStore<VoronoiVertex> vertices;
  VoronoiStore<VoronoiEdge> edges;
  double boxPerimeter = 0;
  double vanishingDistance;
  double smallBisectorLength;
  double smallBisectorSplit;
  double perturbation = 0;
  VoronoiStore<VoronoiVertex> bottlenecks;

  // Figures of the last build: attempts made, events taken from the queue, and the clearance queries the sweeps
  // asked with the tree nodes their walks visited.
  int32_t attempts = 0;
  int64_t events = 0;
  VoronoiClearanceTree::Work clearanceWork;

  // The attempt's boundary segments: a vertex is taken only when its circle holds no other boundary point.
  VoronoiClearanceTree clearanceTree;

  VoronoiPolygon& Scratch() { return polygons.back(); }
  VoronoiEdge* NewEdge();
  VoronoiVertex* NewVertex();

  bool LinkBoundaries();
  bool ProcessEvents();
  void RemoveBridges();
  bool OrientEdges();
  void SplitBottlenecks();
  void FinishVertices();
  void ClimbSites();

  // Every site (scratch polygon included) in polygon and list order.
  template <class F>
  void ForEachSite(F&& f) {
    for (VoronoiPolygon& polygon : polygons)
      for (VoronoiSite& site : polygon.sites) f(site);
  }

private:
  CThreadHeap* heap_;
};
