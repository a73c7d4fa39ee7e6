#pragma once
// One offset region of a Voronoi diagram, flattened into plain arrays for offsetting: the region's boundary
// sites, its peaks, bottlenecks and ordinary vertices as nodes, one base node per site where the base level
// (the diagram's radius shift) crosses it, and the bisector edges between them. Radii are measured from the
// shift. Loop roots, peaks and bottlenecks form a tree along which offset levels are placed and traced.

#include <cstdint>
#include <utility>
#include <vector>

#include "Geometry/Coordinates.h"
#include "Geometry/Interval.h"
#include "Machining/Voronoi/VoronoiDiagram.h"

class ToolpathBuilder;
struct OffsetEdge;
struct OffsetNode;

namespace OffsetNodeKind {
constexpr int32_t kOrdinary = 1;
constexpr int32_t kPeak = 2;
constexpr int32_t kBottleneck = 3;
constexpr int32_t kBase = 4;
}  // namespace OffsetNodeKind

namespace OffsetEdgeKind {
constexpr int32_t kNone = 0;
constexpr int32_t kStraight = 1;
constexpr int32_t kRay = 2;
constexpr int32_t kParallel = 3;    // constant radius between parallel segments
constexpr int32_t kConicPlus = 4;   // conic, branch sign +1
constexpr int32_t kConicMinus = 5;  // conic, branch sign -1
constexpr int32_t kConcentric = 6;  // constant radius between concentric arcs
}  // namespace OffsetEdgeKind

struct OffsetNode {
  CVector2d pos;
  double radius = 0.0;
  int32_t kind = 0;
  int32_t index = -1;  // position in the vector of its kind
  OffsetEdge* lower1 = nullptr;
  OffsetEdge* lower2 = nullptr;
  OffsetEdge* third = nullptr;   // peak: its third edge
  OffsetEdge* upper1 = nullptr;  // ordinary: the edge up; bottleneck: first edge up; base: its crossing edge
  OffsetEdge* upper2 = nullptr;  // bottleneck: second edge up
  OffsetNode* parent1 = nullptr;
  OffsetNode* parent2 = nullptr;
  OffsetNode* child1 = nullptr;
  OffsetNode* child2 = nullptr;
  double rangeLo = kEmptyRangeLo;
  double rangeHi = kEmptyRangeHi;

  bool IsPeak() const { return kind == OffsetNodeKind::kPeak; }
  bool IsBottleneck() const { return kind == OffsetNodeKind::kBottleneck; }
  bool IsOrdinary() const { return kind == OffsetNodeKind::kOrdinary; }
  bool IsBase() const { return kind == OffsetNodeKind::kBase; }
};

struct OffsetSite {
  CVector2d centreOrNormal;   // arc centre, or unit normal of a segment
  double radiusOrOffset = 0;  // arc radius or line offset, plus the shift
  bool isArc = false;
  OffsetNode* startNode = nullptr;
  OffsetNode* endNode = nullptr;
  OffsetNode* topNode = nullptr;
  OffsetNode* climbNode = nullptr;
  int32_t loopIndex = -1;
  bool breakMarker = false;
  int32_t loopPosition = -1;
  int32_t index = -1;

  // Arc sites only: unit directions from the centre to the site's ends.
  CVector2d StartDirection() const;
  CVector2d EndDirection() const;
  double ParameterOf(const CVector2d& p) const;
  // The point at parameter t on the site's offset at radius r.
  CVector2d PointAt(double r, double t) const;
  // The edge of the site's face that crosses radius r, climbing from its start.
  OffsetEdge* CrossingEdge(double r, size_t edgeLimit) const;
};

struct OffsetEdge {
  int32_t kind = OffsetEdgeKind::kNone;
  OffsetSite* left = nullptr;
  OffsetSite* right = nullptr;
  OffsetNode* lower = nullptr;
  OffsetNode* upper = nullptr;
  int32_t index = -1;

  CVector2d PointAtRadius(double w) const;
  // A radius in [lo, hi] where the edge's point lies at the distance from p; the distance grows with radius.
  double RadiusAtDistance(const CVector2d& p, double distance, double lo, double hi, double tolerance) const;
  // The edge that continues upwards on the same right site through the upper node; null at a peak.
  OffsetEdge* NextUp() const;
  bool IsConstantRadius() const { return kind == OffsetEdgeKind::kParallel || kind == OffsetEdgeKind::kConcentric; }
};

// One offset profile to trace: the loop between two tree nodes at a radius.
struct OffsetLevel {
  OffsetNode* from = nullptr;
  OffsetNode* to = nullptr;
  double radius = 0.0;
  double smoothRadius = 0.0;  // reference radius of the corner smoothing
  VoronoiHeapVector<int32_t> predecessors{HeapAllocator<int32_t>(GetThreadHeap())};
};

struct BottleneckArrival {
  double first = -1.0;
  double second = -1.0;
  VoronoiHeapVector<int32_t> levels{HeapAllocator<int32_t>(GetThreadHeap())};
  int32_t state = 0;
};

// One corner of a traced offset profile, with its rounding.
struct OffsetCorner {
  OffsetEdge* edge = nullptr;
  double cornerRadius = 0.0;
  CVector2d centre;
  double roundRadius = 0.0;
  OffsetEdge* edge1 = nullptr;
  int32_t index1 = -1;
  OffsetSite* site1 = nullptr;
  double t1 = 0.0;
  CVector2d point1;
  OffsetEdge* edge2 = nullptr;
  int32_t index2 = -1;
  OffsetSite* site2 = nullptr;
  double t2 = 0.0;
  CVector2d point2;

  void Init(OffsetEdge* edge, int32_t index, double r);
  void Raise(double r, double candidate, double maxRadius);
};

using OffsetLinkList = VoronoiHeapVector<std::pair<int32_t, int32_t>>;

// The largest radius on the edge whose rounding circle, of radius (radius - r) + (r2 - r), still reaches p.
double LimitByTolerance(const OffsetEdge& edge, const CVector2d& p, double r, double r2, double fallback);
// How far up the edge a rounding centre may go before its tangent points pass the neighbouring corners' points
// pn (on the left site) and pp (on the right site); -1 when no limit is found.
double LimitByNeighbours(const OffsetEdge& edge, const CVector2d& pn, const CVector2d& pp, double tolerance);

class OffsetDiagram {
public:
  OffsetDiagram(double polyEpsilon, double radialPrecision, double avoidBottleneck);
  OffsetDiagram(const OffsetDiagram&) = delete;
  OffsetDiagram& operator=(const OffsetDiagram&) = delete;

  // Flattens region regionId of the diagram at the radius shift; the number of boundary loops.
  int Build(VoronoiDiagram& diagram, int32_t regionId, double shift);

  // Queries.
  static bool NodeAbove(const OffsetNode* a, const OffsetNode* b);
  void CollectSubtreeLoops(const OffsetNode* node, VoronoiHeapVector<int32_t>& loops) const;
  // Site indices of the loop between from and to; the highest bottleneck crossed, or null.
  OffsetNode* CollectLoopSites(VoronoiHeapVector<int32_t>& siteIndices, const OffsetNode* from,
                               const OffsetNode* to) const;
  OffsetNode* CollectCrossingEdges(VoronoiHeapVector<int32_t>& edgeIndices, const OffsetNode* from,
                                   const OffsetNode* to, double r) const;

  // Offset levels of the whole region, appended in placement order.
  void PositionOffsets(VoronoiHeapVector<OffsetLevel>& levels, double minOffset, double radExtra,
                       double cornerOffsetTolerance, double cornerTolerance);
  double NextLevelRadius(OffsetEdge* edge, double r, double current, double radExtra, double precision) const;

  // One closed offset profile into the builder; bottleneckList (when given) receives (bottleneck, -1) pairs.
  void TraceOffsetLevel(ToolpathBuilder& builder, const OffsetLevel& level, double minDeviation, double maxRadius,
                        double minRadius, double minArcChordLength, OffsetLinkList* bottleneckList, int32_t code,
                        bool flag) const;

  VoronoiHeapVector<OffsetNode> baseNodes;
  VoronoiHeapVector<OffsetSite> sites;
  VoronoiHeapVector<OffsetNode*> loopRoots;
  CVector2d topPeakPos;
  double polyEpsilon;
  double radialPrecision;
  double avoidBottleneck;
  VoronoiHeapVector<OffsetNode> peaks;
  VoronoiHeapVector<OffsetNode> bottlenecks;
  VoronoiHeapVector<OffsetNode> ordinaryNodes;
  VoronoiHeapVector<OffsetEdge> edges;

private:
  OffsetNode* NodeOfVertex(const VoronoiVertex* vertex);
  OffsetSite* SiteOf(const VoronoiSite* site);
  OffsetEdge* EdgeOf(const VoronoiEdge* edge);
  OffsetNode* BaseNodeOf(const VoronoiEdge* edge);

  OffsetNode* FindParent(const OffsetNode* node, OffsetSite* startSite, bool& sameLoop, int32_t loopIndex);
  void LinkSiteClimbs();
  void BuildTree();
  int NumberLoopSites();
  void PropagateRange(OffsetNode* node);
  void PositionLevels(VoronoiHeapVector<OffsetLevel>& levels, VoronoiHeapVector<BottleneckArrival>& arrivals,
                      OffsetNode* node, OffsetNode* parent, double minOffset, double radExtra,
                      double cornerOffsetTolerance);
  size_t NodeCount() const { return baseNodes.size() + peaks.size() + bottlenecks.size() + ordinaryNodes.size(); }

  int32_t regionId_ = -1;
  // Marks of the tree walks, one per node, compared with the walk's stamp.
  std::vector<uint32_t> visited_;
  uint32_t stamp_ = 0;
};
