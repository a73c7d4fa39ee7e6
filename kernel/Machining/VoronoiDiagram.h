#pragma once
// The Voronoi diagram (medial axis) of a pocket's boundaries: boundary sites (segments and arcs, a point being an
// arc of radius 0), the boundary nodes between them, diagram vertices with their clearance radius and the
// bisector edges. Everything lives in the diagram's lists on the building thread's heap and is addressed by plain
// pointers that stay valid while the diagram lives.

#include <cstdint>
#include <list>
#include <vector>

#include "Geometry/Coordinates.h"
#include "Geometry/Polyline.h"
#include "Geometry/PointStore.h"
#include "Machining/VoronoiClearanceTree.h"
#include "Runtime/HeapAllocator.h"
#include "Runtime/NumericHelpers.h"

template <class T>
using VoronoiHeapList = std::list<T, HeapAllocator<T>>;
template <class T>
using VoronoiHeapVector = std::vector<T, HeapAllocator<T>>;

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
  BoundaryNode* start = nullptr;
  BoundaryNode* end = nullptr;
  bool geometryValid = false;
  bool isArc = false;
  CVector2d normalOrCentre;   // segment: unit normal n; arc: centre C
  double offsetOrRadius = 0;  // segment: n.p = c on the line; arc: signed radius (0 for a point)
  int32_t xoiIndex = -1;
  VoronoiVertex* topVertex = nullptr;
  VoronoiVertex* topJunction = nullptr;
  VoronoiEdge* crossingEdgeAsRight = nullptr;
  VoronoiEdge* crossingEdgeAsLeft = nullptr;
  int32_t regionId = -1;
  bool breakMarker = false;
  // Sweep state: the open edges on either side of the site and its pending vanishing vertex; the site that
  // replaces a split half once the halves are merged again.
  VoronoiEdge* sweepLeft = nullptr;
  VoronoiEdge* sweepRight = nullptr;
  VoronoiVertex* sweepEvent = nullptr;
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

struct VoronoiVertex {
  CVector2d pos;
  double radius = -1.0;
  int32_t kind = VoronoiKind::kRemoved;
  VoronoiSite* siteA = nullptr;
  double paramA = 0;
  VoronoiSite* siteB = nullptr;
  double paramB = 0;
  VoronoiSite* siteC = nullptr;
  double paramC = 0;
  VoronoiSite* siteD = nullptr;
  double paramD = 0;
  VoronoiEdge* edge[4] = {nullptr, nullptr, nullptr, nullptr};
  int32_t xoiIndex = -1;
  int32_t regionId = -1;
  // Sequence number of the vertex's queue entry; equal radii leave the queue in insertion order.
  int64_t sequence = 0;
  // Where the climb from here through ordinary vertices ends, once a site's climb has passed here.
  VoronoiVertex* climbEnd = nullptr;

  double ParamOn(const VoronoiSite* site) const;
  void ReplaceEdge(VoronoiEdge* old, VoronoiEdge* replacement);
};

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
  int32_t kind = BisectorKind::kNone;
  double data[4] = {0, 0, 0, 0};
  VoronoiSite* left = nullptr;
  VoronoiSite* right = nullptr;
  VoronoiVertex* start = nullptr;  // upper end once oriented; null while open
  VoronoiVertex* end = nullptr;    // lower end
  int32_t mark = -1;
  double reserved = -1.0;
  int32_t regionId = -1;
  bool branch = false;
  // The pending vertex at the edge's open upper end during the sweep.
  VoronoiVertex* pending = nullptr;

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

struct VoronoiPolygon {
  explicit VoronoiPolygon(CThreadHeap* heap) : nodes(HeapAllocator<BoundaryNode>(heap)),
                                               sites(HeapAllocator<VoronoiSite>(heap)) {}
  VoronoiHeapList<BoundaryNode> nodes;
  VoronoiHeapList<VoronoiSite> sites;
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

  // The offset radius pushed off the radii where the diagram changes shape (12.142).
  double ChooseOffsetRadius(double requested, double pushUp, double pushUpLimit);
  // Tags every object above the radius with its region; the number of regions.
  int32_t CountRegions(double radius);

  VoronoiHeapVector<VoronoiPolygon> polygons;
  int32_t profileCount = -1;
  VoronoiHeapVector<BoundaryNode*> bridgeOtherNodes;
  VoronoiHeapVector<BoundaryNode*> bridgeHoleNodes;
  BoundaryNode* startNode = nullptr;
  VoronoiHeapList<VoronoiVertex> vertices;
  VoronoiHeapList<VoronoiEdge> edges;
  double boxPerimeter = 0;
  double vanishingDistance;
  double smallBisectorLength;
  double smallBisectorSplit;
  double perturbation = 0;
  VoronoiHeapList<VoronoiVertex> bottlenecks;

  // Figures of the last build: attempts made and events taken from the queue.
  int32_t attempts = 0;
  int64_t events = 0;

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
