#pragma once
// Toolkit B-spline curves and surfaces in their six forms each. Control points, degrees, knots and weights
// are kept as the toolkit delivers them; the class decides how an evaluator builds the knot vector. Explicit
// knots and weights are checked when read back: distinct knots must increase, their multiplicities add up to
// degree + control points + 1, and weights must be positive (8012 otherwise).

#include "Formats/GAXO/Entities/GAXOCurves.h"
#include "Formats/GAXO/Entities/GAXOSurfaces.h"

// Distinct knots with their multiplicities, as the toolkit gives them.
struct GAXOKnots {
  std::int32_t count = 0;
  std::vector<std::int32_t> multiplicities;
  std::vector<double> values;
};

class CGAXOBSplineCurve : public CGAXOBoundedCurve {
public:
  static constexpr std::int32_t kTypeNumber = 2046;
  explicit CGAXOBSplineCurve(std::int32_t type = kTypeNumber) : CGAXOBoundedCurve(type) {}

  std::int32_t degree = 0;
  std::int32_t controlPointCount = 0;
  std::vector<double> x, y, z;
  std::int32_t curveForm = 5;
  // 1 closes the curve.
  std::int32_t closed = -1;
  std::int32_t selfIntersect = -1;

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOBezierCurve : public CGAXOBSplineCurve {
public:
  static constexpr std::int32_t kTypeNumber = 2058;
  explicit CGAXOBezierCurve(std::int32_t type = kTypeNumber) : CGAXOBSplineCurve(type) {}

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOQuasiUniformCurve : public CGAXOBSplineCurve {
public:
  static constexpr std::int32_t kTypeNumber = 2013;
  explicit CGAXOQuasiUniformCurve(std::int32_t type = kTypeNumber) : CGAXOBSplineCurve(type) {}

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOUniformCurve : public CGAXOBSplineCurve {
public:
  static constexpr std::int32_t kTypeNumber = 2057;
  explicit CGAXOUniformCurve(std::int32_t type = kTypeNumber) : CGAXOBSplineCurve(type) {}

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOBSplineCurveWithKnots : public CGAXOBSplineCurve {
public:
  static constexpr std::int32_t kTypeNumber = 2037;
  explicit CGAXOBSplineCurveWithKnots(std::int32_t type = kTypeNumber) : CGAXOBSplineCurve(type) {}

  GAXOKnots knots;
  std::int32_t knotKind = 1;

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXORationalBSplineCurve : public CGAXOBSplineCurve {
public:
  static constexpr std::int32_t kTypeNumber = 2059;
  explicit CGAXORationalBSplineCurve(std::int32_t type = kTypeNumber) : CGAXOBSplineCurve(type) {}

  std::vector<double> weights;

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXORationalBSplineCurveWithKnots : public CGAXOBSplineCurve {
public:
  static constexpr std::int32_t kTypeNumber = 2098;
  explicit CGAXORationalBSplineCurveWithKnots(std::int32_t type = kTypeNumber) : CGAXOBSplineCurve(type) {}

  GAXOKnots knots;
  std::int32_t knotKind = 1;
  std::vector<double> weights;

protected:
  void Fields(RecordFields& fields) override;
};

// Row i of a grid holds the values of u index i, one per v index.
using GAXOGrid = std::vector<std::vector<double>>;

class CGAXOBSplineSurface : public CGAXOBoundedSurface {
public:
  static constexpr std::int32_t kTypeNumber = 2049;
  explicit CGAXOBSplineSurface(std::int32_t type = kTypeNumber) : CGAXOBoundedSurface(type) {}

  std::int32_t uDegree = 0, vDegree = 0;
  std::int32_t uCount = 0, vCount = 0;
  GAXOGrid x, y, z;
  std::int32_t surfaceForm = 11;
  std::int32_t uClosed = -1, vClosed = -1, selfIntersect = -1;

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOBezierSurface : public CGAXOBSplineSurface {
public:
  static constexpr std::int32_t kTypeNumber = 2078;
  explicit CGAXOBezierSurface(std::int32_t type = kTypeNumber) : CGAXOBSplineSurface(type) {}

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOQuasiUniformSurface : public CGAXOBSplineSurface {
public:
  static constexpr std::int32_t kTypeNumber = 2077;
  explicit CGAXOQuasiUniformSurface(std::int32_t type = kTypeNumber) : CGAXOBSplineSurface(type) {}

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOUniformSurface : public CGAXOBSplineSurface {
public:
  static constexpr std::int32_t kTypeNumber = 2004;
  explicit CGAXOUniformSurface(std::int32_t type = kTypeNumber) : CGAXOBSplineSurface(type) {}

protected:
  void Fields(RecordFields& fields) override;
};

// The knots of both directions; the record writes the two distinct-knot counts last.
struct GAXOSurfaceKnots {
  GAXOKnots u, v;
  std::int32_t kind = 1;
};

class CGAXOBSplineSurfaceWithKnots : public CGAXOBSplineSurface {
public:
  static constexpr std::int32_t kTypeNumber = 2076;
  explicit CGAXOBSplineSurfaceWithKnots(std::int32_t type = kTypeNumber) : CGAXOBSplineSurface(type) {}

  GAXOSurfaceKnots knots;

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXORationalBSplineSurface : public CGAXOBSplineSurface {
public:
  static constexpr std::int32_t kTypeNumber = 2079;
  explicit CGAXORationalBSplineSurface(std::int32_t type = kTypeNumber) : CGAXOBSplineSurface(type) {}

  GAXOGrid weights;

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXORationalBSplineSurfaceWithKnots : public CGAXOBSplineSurface {
public:
  static constexpr std::int32_t kTypeNumber = 2099;
  explicit CGAXORationalBSplineSurfaceWithKnots(std::int32_t type = kTypeNumber) : CGAXOBSplineSurface(type) {}

  GAXOGrid weights;
  GAXOSurfaceKnots knots;

protected:
  void Fields(RecordFields& fields) override;
};

// What makes stored knots unusable for a spline of that degree and control point count: a distinct-knot
// list whose multiplicities do not pair with it, a multiplicity below 1, knots that do not increase, or a
// total that is not degree + count + 1. Empty text when sound, and for a spline not yet
// filled (no control points, no knots).
const char* KnotFault(const GAXOKnots& knots, std::int32_t degree, std::int32_t controlPointCount);
// Whether every weight is above zero.
bool WeightsPositive(const std::vector<double>& weights);
bool WeightsPositive(const GAXOGrid& weights);
// Knots expanded by their multiplicities.
std::vector<double> ExpandKnots(const GAXOKnots& knots);
