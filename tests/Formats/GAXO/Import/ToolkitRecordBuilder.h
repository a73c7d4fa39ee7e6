#pragma once
// Records of the outside CAD library built in test memory, as the library would hand them out: each lives as
// long as the builder. Only the fields a test names are set; everything else is zero.

#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Formats/GAXO/Toolkit/ToolkitRecords.h"

namespace toolkit_testing {

struct Vec {
  double x = 0, y = 0, z = 0;
};

class RecordBuilder {
public:
  // A zeroed record of the kind, with no name, colour or level and item number -1.
  template <class T>
  T* New() {
    auto& block = blocks_.emplace_back(std::make_unique<unsigned char[]>(sizeof(T) + 16));
    std::memset(block.get(), 0, sizeof(T) + 16);
    T* record = reinterpret_cast<T*>(block.get());
    if constexpr (requires { record->header.itemNumber; }) record->header.itemNumber = -1;
    return record;
  }
  // An array of n elements.
  template <class T>
  T* Array(std::size_t n) {
    auto& block = blocks_.emplace_back(std::make_unique<unsigned char[]>(sizeof(T) * (n + 1)));
    std::memset(block.get(), 0, sizeof(T) * (n + 1));
    return reinterpret_cast<T*>(block.get());
  }
  template <class T>
  T* List(const std::vector<T>& values) {
    T* array = Array<T>(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) array[i] = values[i];
    return array;
  }

  static void Name(ToolkitRecordHeader& header, const char* name, std::int32_t colour = 0, std::int32_t level = 0) {
    std::strncpy(header.name, name, sizeof header.name - 1);
    header.colour = colour;
    header.level = level;
  }

  TkEntity* Entity(std::int32_t kind, void* record) {
    auto* e = New<TkEntity>();
    e->kind = kind;
    e->record = record;
    return e;
  }

  TkCartesianPoint* Point(Vec p, std::int32_t dimension = 3) {
    auto* r = New<TkCartesianPoint>();
    r->dimension = dimension;
    r->x = p.x, r->y = p.y, r->z = p.z;
    return r;
  }
  TkDirection* Direction(Vec d) {
    auto* r = New<TkDirection>();
    r->ratios[0] = d.x, r->ratios[1] = d.y, r->ratios[2] = d.z;
    return r;
  }
  TkAxisPlacement3D* Placement(Vec origin, Vec axis = {0, 0, 1}, Vec reference = {1, 0, 0}) {
    auto* r = New<TkAxisPlacement3D>();
    r->location = Point(origin);
    r->axis = Direction(axis);
    r->referenceDirection = Direction(reference);
    return r;
  }
  // The line from a to b over [0, 1].
  TkLine* Line(Vec a, Vec b, std::int32_t dimension = 3) {
    auto* r = New<TkLine>();
    r->point = Point(a, dimension);
    r->secondPoint = Point(b, dimension);
    r->direction = New<TkVector>();
    r->direction->orientation = Direction({b.x - a.x, b.y - a.y, b.z - a.z});
    r->direction->magnitude = 1.0;
    return r;
  }
  TkEntity* LineEntity(Vec a, Vec b, std::int32_t dimension = 3) { return Entity(ToolkitKind::Line, Line(a, b, dimension)); }

  TkCompositeCurveSegment* Segment(TkEntity* curve, std::int32_t transition = 1) {
    auto* r = New<TkCompositeCurveSegment>();
    r->transition = transition;
    r->sameSense = 1;
    r->parentCurve = curve;
    return r;
  }
  // A closed loop of lines through the corners (in a face's parameter space: x is u, y is v).
  TkCompositeCurve* Loop(const std::vector<Vec>& corners, std::int32_t dimension = 2) {
    std::vector<TkCompositeCurveSegment*> segments;
    for (std::size_t i = 0; i < corners.size(); ++i)
      segments.push_back(Segment(LineEntity(corners[i], corners[(i + 1) % corners.size()], dimension)));
    auto* r = New<TkCompositeCurve>();
    r->count = static_cast<std::int32_t>(segments.size());
    r->segments = List(segments);
    r->selfIntersect = 0;
    return r;
  }
  TkEntity* Plane(Vec origin) {
    auto* r = New<TkPlane>();
    r->position = Placement(origin);
    return Entity(ToolkitKind::Plane, r);
  }
  TkEntity* Sphere(Vec centre, double radius) {
    auto* r = New<TkElementarySurface>();
    r->position = Placement(centre);
    r->radius = radius;
    return Entity(ToolkitKind::SphericalSurface, r);
  }
  // A face on the basis with no boundary list of its own (the library gives its boundaries in parameter space).
  TkCurveBoundedSurface* Face(TkEntity* basis) {
    auto* r = New<TkCurveBoundedSurface>();
    r->basisSurface = basis;
    r->implicitOuter = 0;
    return r;
  }
  TkBoundaryCurve* Boundary(TkCompositeCurve* loop) {
    auto* r = New<TkBoundaryCurve>();
    r->count = loop->count;
    r->segments = loop->segments;
    r->kind = ToolkitKind::BoundaryCurve;
    return r;
  }
  // A clamped B-spline curve of the degree through the control points.
  TkBSplineCurveWithKnots* Spline(std::int32_t degree, const std::vector<Vec>& poles) {
    auto* r = New<TkBSplineCurveWithKnots>();
    r->curve.degree = degree;
    r->curve.count = static_cast<std::int32_t>(poles.size());
    std::vector<TkCartesianPoint*> points;
    for (const Vec& p : poles) points.push_back(Point(p));
    r->curve.points = List(points);
    r->curve.curveForm = 5;
    const std::int32_t inner = r->curve.count - degree - 1;
    std::vector<std::int32_t> multiplicities{degree + 1};
    std::vector<double> knots{0};
    for (std::int32_t i = 1; i <= inner; ++i) multiplicities.push_back(1), knots.push_back(i);
    multiplicities.push_back(degree + 1), knots.push_back(inner + 1);
    r->knotCount = static_cast<std::int32_t>(knots.size());
    r->multiplicities = List(multiplicities);
    r->knots = List(knots);
    return r;
  }
  TkRationalBSplineCurveWithKnots* RationalSpline(std::int32_t degree, const std::vector<Vec>& poles) {
    auto* r = New<TkRationalBSplineCurveWithKnots>();
    r->curve = *Spline(degree, poles);
    r->weights = List(std::vector<double>(poles.size(), 1.0));
    return r;
  }

private:
  std::deque<std::unique_ptr<unsigned char[]>> blocks_;
};

}  // namespace toolkit_testing
