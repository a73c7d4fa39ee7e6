#pragma once
// Free geometric routines of the Voronoi construction: circles tangent to three sites, the bottleneck of an edge,
// the tests used when edges are oriented downhill, the direction along which holes are linked, the relinking of
// a face's edges to a new site and the clearance measure that caps a retried build's perturbation.

#include <vector>

#include "Machining/Voronoi/VoronoiDiagram.h"

// The smallest distance between a profile vertex and a segment of any profile it is not an end of.
double MinimumClearance(const CMsArrayView& points, const std::vector<CGridCView>& profiles);

// True when the edge has a bottleneck, then written to record; on false the record's parameters may be unset.
bool EdgeBottleneck(VoronoiVertex& record, VoronoiEdge& edge, double tolerance);
int CountLeavingEdges(const VoronoiVertex& vertex);
bool MayReverse(const VoronoiEdge& edge, const VoronoiVertex* vertex, double tolerance);
void ClassifyEdgeKind(VoronoiEdge*& conicSlot, bool& rayFlag, bool& parallelFlag, VoronoiEdge* edge);

// Unit vector; polygons 0 to count - 1 are walked from their firstSite.
CVector2d ChooseLinkDirection(VoronoiHeapVector<VoronoiPolygon>& polygons, int count);
void FindExtremeSite(VoronoiPolygon& polygon, const CVector2d& direction);
// Gives the face of newSite every edge from the node's edge up to stopEdge; raises 8008 on a broken face.
bool ReassignFaceEdges(BoundaryNode* node, VoronoiEdge* stopEdge, VoronoiSite* newSite, int side);

void SolveSegmentArcArc(VertexCandidates& out, const VoronoiSite& segment, const VoronoiSite& arc1,
                        const VoronoiSite& arc2, double maxRadius);
void SolveThreePoints(VertexCandidates& out, const VoronoiSite& point1, const VoronoiSite& point2,
                      const VoronoiSite& point3);
void SolveSegmentSegmentArc(VertexCandidates& out, const VoronoiSite& segment1, const VoronoiSite& segment2,
                            const VoronoiSite& arc);
// The circle tangent to three segment lines on their normal sides.
void SolveThreeSegments(VertexCandidates& out, const VoronoiSite& s1, const VoronoiSite& s2,
                        const VoronoiSite& s3);
// Circles on the mid-line of the two facing parallel segments a and c that touch the third site.
void SolveParallel(VertexCandidates& out, const VoronoiSite& a, const VoronoiSite& c, const VoronoiSite& third);
// Newton steps towards the circle tangent to three sites from a nearby centre and radius: each site's distance, on
// the side the centre lies, made equal to the radius. The closed forms lose digits where two sites are nearly
// parallel lines far longer than the gap between them. False when a step cannot be solved.
bool PolishTangentCircle(CVector2d& centre, double& radius, const VoronoiSite& a, const VoronoiSite& b,
                         const VoronoiSite& c);
