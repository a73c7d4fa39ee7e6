#pragma once
// The in-memory records the outside CAD library hands out, as this build lays them out: every record kind
// begins with the common 144-byte header, then the kind's own fields in the library's order with the
// platform's own sizes and alignment (pointers are 8 bytes here). Fields the kernel never reads are left out.
// Counts are int32 beside their arrays; the kernel checks them before it reads an element (ToolkitConverter).

#include <cstddef>
#include <cstdint>

// The part every record begins with: colour code (0 none, above 0 a palette row, below 0 the library's custom
// colour table), level (0 none), blank and subordinate status, the NUL-terminated Windows-1252 name, and the
// item number the CATIA v5 library gives its faces (-1 none).
struct ToolkitRecordHeader {
  std::int32_t reserved0[4];
  std::int32_t colour;
  std::int32_t level;
  std::int32_t reserved24;
  std::int32_t blankStatus;
  std::int32_t subordinateStatus;
  std::int32_t reserved36[2];
  char name[84];
  std::int32_t itemNumber;
  std::int32_t reserved132[3];
};
static_assert(sizeof(ToolkitRecordHeader) == 144);
static_assert(offsetof(ToolkitRecordHeader, colour) == 16 && offsetof(ToolkitRecordHeader, level) == 20 &&
              offsetof(ToolkitRecordHeader, blankStatus) == 28 && offsetof(ToolkitRecordHeader, name) == 44 &&
              offsetof(ToolkitRecordHeader, itemNumber) == 128);

// The tagged wrapper through which curves, surfaces, placements and set members are referenced: the kind code
// says what `record` points to.
struct TkEntity {
  std::int32_t kind;
  ToolkitRecordHeader header;
  void* record;
};

// A record that only says which kind of record `record` points to (edges, loops, shells, vertex points) or
// that wraps an entity (nested curves and surfaces, whose `record` is a TkEntity).
struct TkSelect {
  ToolkitRecordHeader header;
  std::int32_t kind;
  void* record;
};

namespace ToolkitKind {
// Points and placements.
constexpr std::int32_t CartesianPoint = 30;
constexpr std::int32_t AxisPlacement2D = 12;
constexpr std::int32_t AxisPlacement3D = 13;
// Curves.
constexpr std::int32_t Line = 100, Polyline = 101, Conic = 110, Circle = 111, Ellipse = 112, Hyperbola = 113,
                       Parabola = 114, NestedCurve = 119, CurveEntity = 120, UniformCurve = 121,
                       QuasiUniformCurve = 122, BezierCurve = 123, BSplineCurveWithKnots = 124,
                       RationalBSplineCurve = 125, RationalBSplineCurveWithKnots = 126, BSplineCurve = 127,
                       TrimmedCurve = 130, PCurve = 140, CurveReplica = 150, CompositeCurve = 160,
                       CompositeCurveOnSurface = 161, BoundaryCurve = 162, OuterBoundaryCurve = 163,
                       CompositeCurveSegment = 170, OffsetCurve2D = 180, OffsetCurve3D = 181, SurfaceCurve = 190,
                       IntersectionCurve = 191, SeamCurve = 192;
// Surfaces.
constexpr std::int32_t Plane = 201, CylindricalSurface = 202, ConicalSurface = 203, SphericalSurface = 204,
                       ToroidalSurface = 205, SweptSurface = 210, SurfaceOfLinearExtrusion = 211,
                       SurfaceOfRevolution = 212, RectangularCompositeSurface = 220,
                       RectangularTrimmedSurface = 221, CurveBoundedSurface = 222, SurfacePatch = 223,
                       BSplineSurface = 230, BSplineSurfaceWithKnots = 231, UniformSurface = 232,
                       QuasiUniformSurface = 233, BezierSurface = 234, RationalBSplineSurface = 235,
                       RationalBSplineSurfaceWithKnots = 236, SurfaceEntity = 237, OffsetSurface = 240,
                       ParametricSurface = 245, SurfaceReplica = 250, NestedSurface = 251;
// Sets.
constexpr std::int32_t GeometricCurveSet = 260, GeometricSetReplica = 261, GeometricSet = 262, AnySet = -1;
// Transformation operators.
constexpr std::int32_t TransformationOperator = 20, TransformationOperator2D = 21, TransformationOperator3D = 22;
// Topology.
constexpr std::int32_t EdgeCurve = 310, OrientedEdge = 311, EdgeLoop = 321, FaceOuterBound = 331,
                       OrientedFace = 333, AdvancedFace = 334, OpenShell = 342, ClosedShell = 344;
// Ends of a trimmed curve.
constexpr std::int32_t TrimByPoint = 30, TrimByParameter = 10000;
}  // namespace ToolkitKind

struct TkCartesianPoint {
  ToolkitRecordHeader header;
  std::int32_t dimension;
  double x, y, z;
};

struct TkDirection {
  ToolkitRecordHeader header;
  double ratios[3];
};

struct TkVector {
  ToolkitRecordHeader header;
  TkDirection* orientation;
  double magnitude;
};

struct TkAxis1Placement {
  ToolkitRecordHeader header;
  TkCartesianPoint* location;
  TkDirection* axis;
};

struct TkAxisPlacement2D {
  ToolkitRecordHeader header;
  TkCartesianPoint* location;
  TkDirection* referenceDirection;
};

struct TkAxisPlacement3D {
  ToolkitRecordHeader header;
  TkCartesianPoint* location;
  TkDirection* referenceDirection;
  TkDirection* axis;
};

// Kind 20 is this record itself; 21 and 22 point to the 2D or 3D operator.
struct TkTransformationOperator {
  ToolkitRecordHeader header;
  std::int32_t kind;
  void* record;
  TkDirection* axis1;
  TkDirection* axis2;
  TkCartesianPoint* localOrigin;
  double scale;
};

struct TkTransformationOperator2D {
  ToolkitRecordHeader header;
  TkDirection* axis1;
  TkDirection* axis2;
  TkCartesianPoint* localOrigin;
  double scale;
};

struct TkTransformationOperator3D {
  ToolkitRecordHeader header;
  TkDirection* axis1;
  TkDirection* axis2;
  TkCartesianPoint* localOrigin;
  double scale;
  TkDirection* axis3;
};

struct TkLine {
  ToolkitRecordHeader header;
  TkCartesianPoint* point;
  TkCartesianPoint* secondPoint;
  TkVector* direction;
};

struct TkPolyline {
  ToolkitRecordHeader header;
  std::int32_t count;
  TkCartesianPoint** points;
};

// Circle, ellipse, hyperbola (`first` semi-axis, `second` the other) and parabola (`first` focal distance).
struct TkPlacedConic {
  ToolkitRecordHeader header;
  TkEntity* position;
  double first;
  double second;
};

// The general conic carries one word ahead of its header.
struct TkConic {
  std::int32_t lead;
  ToolkitRecordHeader header;
  TkEntity* position;
};

// Bezier, uniform, quasi-uniform and plain B-spline curves.
struct TkBSplineCurve {
  ToolkitRecordHeader header;
  std::int32_t degree;
  std::int32_t count;
  TkCartesianPoint** points;
  std::int32_t curveForm;
  std::int32_t closed;
  std::int32_t selfIntersect;
};

struct TkBSplineCurveWithKnots {
  TkBSplineCurve curve;
  std::int32_t knotCount;  // distinct knots
  std::int32_t* multiplicities;
  double* knots;
  std::int32_t knotKind;
};

struct TkRationalBSplineCurve {
  TkBSplineCurve curve;
  double* weights;  // one per control point
};

struct TkRationalBSplineCurveWithKnots {
  TkBSplineCurveWithKnots curve;
  double* weights;
};

// Not a record: one end of a trimmed curve.
struct TkTrimmingSelect {
  std::int32_t kind;
  std::int32_t unused;
  union {
    TkCartesianPoint* point;
    double parameter;
  };
};

struct TkTrimmedCurve {
  ToolkitRecordHeader header;
  TkEntity* basisCurve;
  TkTrimmingSelect trim1;
  TkTrimmingSelect trim2;
  std::int32_t senseAgreement;
  std::int32_t masterRepresentation;
};

struct TkDefinitionalRepresentation {
  ToolkitRecordHeader header;
  std::int32_t count;
  TkEntity** items;
};

struct TkPCurve {
  ToolkitRecordHeader header;
  TkEntity* basisSurface;
  TkDefinitionalRepresentation* referenceToCurve;
};

struct TkCurveReplica {
  ToolkitRecordHeader header;
  TkEntity* parentCurve;
  TkTransformationOperator* transformation;
};

struct TkOffsetCurve {
  ToolkitRecordHeader header;
  TkEntity* basisCurve;
  double distance;
  std::int32_t selfIntersect;
  TkDirection* referenceDirection;  // 3D only
};

struct TkCompositeCurveSegment {
  ToolkitRecordHeader header;
  std::int32_t transition;
  std::int32_t sameSense;
  TkEntity* parentCurve;
};

// Also the library's parameter-space boundaries of a face.
struct TkCompositeCurve {
  ToolkitRecordHeader header;
  std::int32_t count;
  TkCompositeCurveSegment** segments;
  std::int32_t selfIntersect;
};

struct TkCompositeCurveOnSurface {
  ToolkitRecordHeader header;
  std::int32_t count;
  TkCompositeCurveSegment** segments;
  std::int32_t selfIntersect;
};

struct TkOuterBoundaryCurve {
  ToolkitRecordHeader header;
  std::int32_t count;
  TkCompositeCurveSegment** segments;
  std::int32_t selfIntersect;
};

// Kind 162 (or -1) is this record; 163 points to an outer boundary curve.
struct TkBoundaryCurve {
  ToolkitRecordHeader header;
  std::int32_t count;
  TkCompositeCurveSegment** segments;
  std::int32_t selfIntersect;
  std::int32_t kind;
  TkOuterBoundaryCurve* outer;
};

// Kind 0 or 190 is this record; 191 and 192 point to an intersection or seam curve.
struct TkSurfaceCurve {
  ToolkitRecordHeader header;
  std::int32_t kind;
  void* record;
  TkEntity* curve3D;
  std::int32_t count;
  TkEntity** associatedGeometry;  // p-curves or surfaces
  std::int32_t masterRepresentation;
};

struct TkIntersectionCurve {
  ToolkitRecordHeader header;
  TkEntity* curve3D;
  std::int32_t count;
  TkEntity** associatedGeometry;
  std::int32_t masterRepresentation;
};

struct TkPlane {
  ToolkitRecordHeader header;
  TkAxisPlacement3D* position;
};

// Cylinder and sphere (`radius`), cone (`radius`, `second` the semi-angle), torus (major, minor radius).
struct TkElementarySurface {
  ToolkitRecordHeader header;
  TkAxisPlacement3D* position;
  double radius;
  double second;
};

// Kind 210 (or -1) is this record; 211 and 212 point to the extrusion or the revolution.
struct TkSweptSurface {
  ToolkitRecordHeader header;
  std::int32_t kind;
  void* record;
  TkEntity* sweptCurve;
};

struct TkSurfaceOfLinearExtrusion {
  ToolkitRecordHeader header;
  TkEntity* sweptCurve;
  TkVector* extrusionAxis;
};

struct TkSurfaceOfRevolution {
  ToolkitRecordHeader header;
  TkEntity* sweptCurve;
  TkAxis1Placement* axisPosition;
};

struct TkSurfaceReplica {
  ToolkitRecordHeader header;
  TkEntity* parentSurface;
  TkTransformationOperator3D* transformation;
};

struct TkOffsetSurface {
  ToolkitRecordHeader header;
  TkEntity* basisSurface;
  double distance;
  TkDirection* direction;
  std::int32_t selfIntersect;
};

// Every B-spline surface form; `points` has uCount rows of vCount point pointers.
struct TkBSplineSurface {
  ToolkitRecordHeader header;
  std::int32_t uDegree, vDegree;
  std::int32_t uCount, vCount;
  TkCartesianPoint*** points;
  std::int32_t surfaceForm;
  std::int32_t uClosed, vClosed;
  std::int32_t selfIntersect;
};

struct TkBSplineSurfaceWithKnots {
  TkBSplineSurface surface;
  std::int32_t uKnotCount, vKnotCount;  // distinct knots
  std::int32_t* uMultiplicities;
  std::int32_t* vMultiplicities;
  double* uKnots;
  double* vKnots;
  std::int32_t knotKind;
};

struct TkRationalBSplineSurface {
  TkBSplineSurface surface;
  double** weights;  // the shape of the points
};

struct TkRationalBSplineSurfaceWithKnots {
  TkBSplineSurfaceWithKnots surface;
  double** weights;
};

struct TkRectangularTrimmedSurface {
  ToolkitRecordHeader header;
  TkEntity* basisSurface;
  double u1, u2, v1, v2;
  std::int32_t uSense, vSense;
};

struct TkSurfacePatch {
  ToolkitRecordHeader header;
  TkEntity* parentSurface;
  std::int32_t uTransition, vTransition;
  std::int32_t uSense, vSense;
};

struct TkRectangularCompositeSurface {
  ToolkitRecordHeader header;
  std::int32_t rows, columns;
  TkSurfacePatch*** segments;  // rows of patch pointers
};

// A face: its basis surface with the boundary curves on it.
struct TkCurveBoundedSurface {
  ToolkitRecordHeader header;
  TkEntity* basisSurface;
  std::int32_t count;
  TkBoundaryCurve** boundaries;
  std::int32_t implicitOuter;
};

// Three coefficient grids of uTerms rows of vTerms doubles, and values kept as the library gives them.
struct TkParametricPatch {
  ToolkitRecordHeader header;
  double** x;
  double** y;
  double** z;
  std::int32_t uTerms, vTerms;
  std::int32_t values[2];
  double reals[4];
};

struct TkParametricSurface {
  ToolkitRecordHeader header;
  std::int32_t flag;
  std::int32_t firstValue;
  std::int32_t secondValue;
  std::int32_t uPatches, vPatches;
  TkParametricPatch*** patches;  // uPatches rows of vPatches
  double uStart, uEnd, vStart, vEnd;
};

struct TkGeometricCurveSet {
  ToolkitRecordHeader header;
  std::int32_t count;
  TkEntity** items;
};

// Kind 262 (or -1) is this record; 260 and 261 point to a curve set or a set replica.
struct TkGeometricSet {
  ToolkitRecordHeader header;
  std::int32_t kind;
  void* record;
  std::int32_t count;
  TkEntity** elements;
};

struct TkGeometricSetReplica {
  ToolkitRecordHeader header;
  TkGeometricSet* parentSet;
  TkTransformationOperator* transformation;
};

struct TkParametricRepresentationContext {
  ToolkitRecordHeader header;
  const char* identifier;
  const char* type;
  std::int32_t value;
};

struct TkVertex {
  ToolkitRecordHeader header;
  TkSelect* vertexPoint;  // kind 30: a cartesian point
};

struct TkEdgeCurve {
  ToolkitRecordHeader header;
  TkVertex* start;
  TkVertex* end;
  TkEntity* geometry;
  std::int32_t sameSense;
};

struct TkOrientedEdge {
  ToolkitRecordHeader header;
  TkVertex* start;
  TkVertex* end;
  TkSelect* edge;  // kind 310 edge curve, 311 oriented edge
  std::int32_t orientation;
};

struct TkEdgeLoop {
  ToolkitRecordHeader header;
  std::int32_t count;
  TkOrientedEdge** edges;
};

struct TkFaceBound {
  ToolkitRecordHeader header;
  std::int32_t kind;  // 331 the outer bound
  TkSelect* loop;     // kind 321 an edge loop
  std::int32_t orientation;
};

struct TkAdvancedFace {
  ToolkitRecordHeader header;
  std::int32_t count;
  TkFaceBound** bounds;
  TkEntity* faceGeometry;
  std::int32_t sameSense;
};

struct TkFace;

struct TkOrientedFace {
  ToolkitRecordHeader header;
  std::int32_t count;
  TkFaceBound** bounds;
  TkFace* faceElement;
  std::int32_t orientation;
};

// A member of a shell: kind 333 an oriented face, 334 an advanced face; with `boundedSurface` set, that
// face instead.
struct TkFace {
  ToolkitRecordHeader header;
  std::int32_t kind;
  void* record;
  TkCurveBoundedSurface* boundedSurface;
};

struct TkConnectedFaceSet {
  ToolkitRecordHeader header;
  std::int32_t count;
  TkFace** faces;
};

// CATIA v4: the geometry table of the model being read, one entry per item.
struct TkGeometryEntry {
  std::int32_t kind;
  std::int32_t skip;
  std::int32_t faceCount;  // kinds 7 and 13
  std::int32_t* faceItems;
  std::int32_t blank;
};

struct TkGeometryTable {
  std::int32_t count;
  TkGeometryEntry* entries;
};

// CATIA v4: a solid's shells as lists of face item numbers and colour codes (0: the solid's colour).
struct TkCATIASolid {
  std::int32_t shellCount;
  std::int32_t* faceCounts;
  std::int32_t** faceItems;
  std::int32_t** faceColours;
};

// Parasolid: the bodies of the file being read.
struct TkParasolidReadState {
  std::int32_t bodyCount;
  void** bodies;
};
