/*
 * Turns small, hand-written shapes into CAD entities that the kernel can store and evaluate. The
 * entity classes hold and archive plain data, and the matching evaluators read it through a
 * pointer to the entity, which has to outlive them. A face's evaluator builds its base surface
 * first and hands it to its loops, which lay their (u, v) traces on it; a loop evaluated alone
 * builds the surface itself. RegisterTestSurfaceClasses has to run before entities of these types
 * are created or evaluated, since both go by type number.
 */
#pragma once
// CAD surfaces for the tessellation plan tests, registered in the test program only (no CAD reader brings
// its classes yet): a rational Bezier patch entity with its evaluator, archived and evaluated by the
// kernel's spline code, and its closed form written here independently (de Casteljau in homogeneous
// coordinates) for the brute-force checks.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "../Tessellation/Surfaces/SplineSurfaces.h"
#include "Database/Archive/EntityArchive.h"
#include "Database/EntityBase.h"
#include "Database/GeometryBase.h"
#include "Database/EntityFactory.h"
#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaPCurve.h"
#include "Evaluator/Nurbs/EvaRationalBSplineSurface.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Plans/Loading/DetectTopSurfacesPlan.h"
#include "Runtime/Exceptions.h"

namespace cad_testing {

// Types of the exchange toolkit's table, standing in for the toolkit's own classes of those numbers: an
// untrimmed surface, a face and a boundary curve. Registering them replaces the toolkit's classes, so a test
// binary that also reads toolkit entities puts those back afterwards (InstallGAXOGeometryClasses).
constexpr std::int32_t kPatchType = 2099;
constexpr std::int32_t kTrimmedType = 2001;
constexpr std::int32_t kLoopType = 2006;
constexpr std::int32_t kCircleType = 2018;

// (degree u + 1) x (degree v + 1) control points, u major, with their weights.
struct PatchShape {
  // The closed form at (u, v) in [0, 1]^2.
  CVector3d Exact(double u, double v) const {
    // Reduces each row along v to one homogeneous point, then reduces that column along u. The
    // grid must not be empty, and weights must have the shape of points. Example in one direction:
    // values 0 and 1 with weights 1 and 3 at t = 0.5 give 1.5 with weight 2, so 0.75.
    std::vector<CVector3d> column;
    std::vector<double> columnWeights;
    for (std::size_t i = 0; i < points.size(); ++i) {
      std::vector<CVector3d> h;
      // A copy, because Casteljau overwrites its arguments and the shape has to stay intact for
      // the next call.
      std::vector<double> w = weights[i];
      for (std::size_t j = 0; j < points[i].size(); ++j) h.push_back(points[i][j] * w[j]);
      Casteljau(h, w, v);
      column.push_back(h[0]);
      columnWeights.push_back(w[0]);
    }
    Casteljau(column, columnWeights, u);
    // The division waits until both directions are done; dividing after the v pass would lose the
    // weights that the u pass needs.
    return column[0] / columnWeights[0];
  }

  std::vector<std::vector<CVector3d>> points;
  std::vector<std::vector<double>> weights;

private:
  // Works in place and leaves the result in h[0] and w[0]. Four points take three passes of 3, 2
  // and 1 blends. Because i rises, h[i + 1] still holds the value of the previous pass when it is
  // read. A single point is left as it is.
  static void Casteljau(std::vector<CVector3d>& h, std::vector<double>& w, double t) {
    for (std::size_t r = 1; r < h.size(); ++r)
      for (std::size_t i = 0; i + r < h.size(); ++i) {
        h[i] = h[i] * (1 - t) + h[i + 1] * t;
        w[i] = w[i] * (1 - t) + w[i + 1] * t;
      }
  }
};

class CTestPatch : public CGeometryBase {
public:
  CTestPatch() : CGeometryBase(kPatchType) {}
  void Write(EntityArchive& archive) const override {
    CGeometryBase::Write(archive);
    const auto& points = shape.points;
    const auto& weights = shape.weights;
    // Both counts come first so that Read can size its arrays. The second is taken from the first
    // row, so the rows must have equal length; an empty patch writes 0 and 0.
    archive.WriteInt(static_cast<std::int32_t>(points.size()));
    archive.WriteInt(static_cast<std::int32_t>(points.empty() ? 0 : points[0].size()));
    for (std::size_t i = 0; i < points.size(); ++i)
      for (std::size_t j = 0; j < points[i].size(); ++j) {
        archive.WriteDouble(points[i][j].x), archive.WriteDouble(points[i][j].y), archive.WriteDouble(points[i][j].z);
        archive.WriteDouble(weights[i][j]);
      }
  }
  void Read(EntityArchive& archive) override {
    CGeometryBase::Read(archive);
    auto& points = shape.points;
    auto& weights = shape.weights;
    // The two reads run in this order because declarators are evaluated from left to right; as
    // arguments of one call their order would not be fixed.
    const std::int32_t nu = archive.ReadInt(), nv = archive.ReadInt();
    points.assign(static_cast<std::size_t>(nu), std::vector<CVector3d>(static_cast<std::size_t>(nv)));
    weights.assign(static_cast<std::size_t>(nu), std::vector<double>(static_cast<std::size_t>(nv)));
    for (std::int32_t i = 0; i < nu; ++i)
      for (std::int32_t j = 0; j < nv; ++j) {
        CVector3d& p = points[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
        // The comma operator keeps the reads in the order x, y, z, matching Write.
        archive.ReadDouble(p.x), archive.ReadDouble(p.y), archive.ReadDouble(p.z);
        archive.ReadDouble(weights[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
      }
  }

  PatchShape shape;
};

class EvaTestPatch : public EvaRationalBSplineSurface {
public:
  explicit EvaTestPatch(const CGeometryEvaluatorArgs& a)
      : EvaRationalBSplineSurface(a.database, a.key, a.workPlane, a.depth, a.reserved, a.parent) {
    const auto* patch = dynamic_cast<const CTestPatch*>(Entity());
    // Refuses an entity of another class, where the cast gives null, and a grid with fewer than
    // two points in a direction, which has no span to evaluate.
    if (!patch || patch->shape.points.size() < 2 || patch->shape.points[0].size() < 2)
      ThrowAtSourceLocation("tests\\EvaTestPatch", 1, MessageId::EntityWrongTypeInEvaluator);
    spline_ = surface_testing::BezierPatch(patch->shape.points, patch->shape.weights);
    SetFullParameterRanges();
  }
};

// A trim loop in a surface's (u, v): a circle (centre, radius, counter-clockwise when turn is 1) or a closed
// polygon, over t in [0, 1] per circle quarter or polygon side.
class CTestLoop : public CGeometryBase {
public:
  CTestLoop() : CGeometryBase(kLoopType) {}
  void Write(EntityArchive& archive) const override {
    CGeometryBase::Write(archive);
    // Read takes the fields in exactly this order; a new field has to be added at the same place
    // in both.
    archive.WriteEntityReference(surface);
    archive.WriteDouble(centre.x), archive.WriteDouble(centre.y), archive.WriteDouble(radius);
    archive.WriteInt(turn);
    archive.WriteInt(static_cast<std::int32_t>(corners.size()));
    for (const CVector2d& c : corners) archive.WriteDouble(c.x), archive.WriteDouble(c.y);
    archive.WriteInt(modelSpace);
    archive.WriteDouble(lift);
  }
  void Read(EntityArchive& archive) override {
    CGeometryBase::Read(archive);
    archive.ReadEntityReference(surface);
    archive.ReadDouble(centre.x), archive.ReadDouble(centre.y), archive.ReadDouble(radius);
    turn = archive.ReadInt();
    corners.resize(static_cast<std::size_t>(archive.ReadInt()));
    for (CVector2d& c : corners) archive.ReadDouble(c.x), archive.ReadDouble(c.y);
    modelSpace = archive.ReadInt();
    archive.ReadDouble(lift);
  }
  void AddDependents(EntityList& keys) const override {
    // The surface is reported as a dependent once it is set; a loop may exist without one.
    if (!surface.IsNull()) keys.Add(surface);
  }
  // An empty corner list is what marks a circle, here and in At and DerivativeAt. A square has 4
  // spans as well, a triangle 3.
  int Spans() const { return corners.empty() ? 4 : static_cast<int>(corners.size()); }
  // Circle: with turn 1, t = 1 is a quarter turn and gives (centre.x, centre.y + radius). Polygon:
  // t = 2.25 lies a quarter of the way from corner 2 to corner 3.
  CVector2d At(double t) const {
    if (corners.empty()) {
      const double a = turn * t * 3.14159265358979323846 / 2;
      return {centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)};
    }
    const int n = static_cast<int>(corners.size());
    // At t = n floor gives n, one side too many. The clamp keeps side n - 1 with h = 1, which ends
    // on corner 0 and closes the loop.
    const int j = std::clamp(static_cast<int>(std::floor(t)), 0, n - 1);
    const double h = t - j;
    const CVector2d& a = corners[static_cast<std::size_t>(j)];
    const CVector2d& b = corners[static_cast<std::size_t>((j + 1) % n)];
    return {a.x + (b.x - a.x) * h, a.y + (b.y - a.y) * h};
  }
  // Derivative by t, not by angle, hence the factor k: its length on a circle is radius * pi / 2.
  // On a polygon it is constant along a side and jumps at whole t, where the side that starts
  // there is taken, except at the very end.
  CVector2d DerivativeAt(double t) const {
    if (corners.empty()) {
      const double k = turn * 3.14159265358979323846 / 2, a = k * t;
      return {-radius * k * std::sin(a), radius * k * std::cos(a)};
    }
    const int n = static_cast<int>(corners.size());
    const int j = std::clamp(static_cast<int>(std::floor(t)), 0, n - 1);
    const CVector2d& a = corners[static_cast<std::size_t>(j)];
    const CVector2d& b = corners[static_cast<std::size_t>((j + 1) % n)];
    return {b.x - a.x, b.y - a.y};
  }

  CEntityKey surface;
  CVector2d centre;
  double radius = 0.0;
  // 1 runs counter-clockwise and -1 clockwise. It affects circles; a polygon's direction is the
  // order of its corners.
  std::int32_t turn = 1;
  // The first corner is not repeated at the end, since the last side leads back to it by the
  // modulo. With corners present, centre and radius are ignored.
  std::vector<CVector2d> corners;
  // 1: the evaluator gives only the model-space trace, as exchange files without parameter curves do.
  std::int32_t modelSpace = 0;
  // Raises the model-space trace off the surface, as a curve that misses its surface.
  double lift = 0.0;
};

class EvaTestLoop : public EvaPCurve {
public:
  explicit EvaTestLoop(const CGeometryEvaluatorArgs& a)
      : EvaPCurve(a.database, a.key, a.workPlane, a.depth, a.reserved, a.parent),
        loop_(dynamic_cast<const CTestLoop*>(Entity())) {
    // The initializer can cast Entity() because the base class is built before loop_. A null
    // result means that the key names an entity of another class.
    if (!loop_) ThrowAtSourceLocation("tests\\EvaTestLoop", 1, MessageId::EntityWrongTypeInEvaluator);
    // A face passes in its own base surface, and the loop then uses that one. Without it, the loop
    // creates an evaluator from the surface key stored in its entity.
    if (a.surface && *a.surface) {
      surface_ = *a.surface;
    } else {
      EvaluatorHolder<EvaSurface> none;
      surface_.Assign(CreateGeometryEvaluator(a.database, loop_->surface, a.workPlane, a.depth, a.reserved, none, -1,
                                              CEntityKey()));
    }
    representation_ = loop_->modelSpace ? PCurveRepresentation::ModelSpace : PCurveRepresentation::ParameterSpace;
  }
  // Whole numbers from 0 to Spans() inclusive, so a square gives the five values 0 to 4. The
  // corners of a polygon fall on breaks, which keeps the jumps of the derivative out of the spans.
  int GetBreakPoints(std::vector<double>& breaks) override {
    breaks.clear();
    for (int i = 0; i <= loop_->Spans(); ++i) breaks.push_back(i);
    return static_cast<int>(breaks.size());
  }
  CVector3d ParameterPointAt(double t) override {
    const CVector2d p = loop_->At(t);
    return {p.x, p.y, 0};
  }
  CVector3d ParameterDerivativeAt(double t) override {
    const CVector2d d = loop_->DerivativeAt(t);
    return {d.x, d.y, 0};
  }
  // The lift is added before the transform, so it acts along the entity's own Z. The (u, v) trace
  // is not affected by it.
  CVector3d PointAt(double t) override {
    return ApplyTransformToPoint(SurfacePointAt(t) + CVector3d(0, 0, loop_->lift));
  }
  // The lift is constant and drops out of the derivative, so the surface's derivative is enough
  // here.
  CVector3d DerivativeAt(double t, int) override { return ApplyTransformToVector(SurfaceDerivativeAt(t)); }

private:
  // Not owned; it points at the entity this evaluator was made for.
  const CTestLoop* loop_;
};

// A face: a base patch with an optional outer loop and inner loops.
class CTestTrimmed : public CGeometryBase {
public:
  CTestTrimmed() : CGeometryBase(kTrimmedType) {}
  void Write(EntityArchive& archive) const override {
    CGeometryBase::Write(archive);
    archive.WriteEntityReference(base);
    // Written even when null, so that the record has the same layout with and without an outer
    // loop.
    archive.WriteEntityReference(outer);
    archive.WriteInt(static_cast<std::int32_t>(inner.size()));
    for (CEntityKey key : inner) archive.WriteEntityReference(key);
  }
  void Read(EntityArchive& archive) override {
    CGeometryBase::Read(archive);
    archive.ReadEntityReference(base);
    archive.ReadEntityReference(outer);
    inner.resize(static_cast<std::size_t>(archive.ReadInt()));
    for (CEntityKey& key : inner) archive.ReadEntityReference(key);
  }
  void AddDependents(EntityList& keys) const override {
    // Base and outer may be unset and are skipped then; the inner keys are added unchecked, so the
    // list should hold real loops.
    for (CEntityKey key : {base, outer})
      if (!key.IsNull()) keys.Add(key);
    for (CEntityKey key : inner) keys.Add(key);
  }

  // A null outer key means a face without an outer loop; its evaluator then leaves the outer
  // boundary fields untouched.
  CEntityKey base, outer;
  std::vector<CEntityKey> inner;
};

class EvaTestTrimmed : public EvaTrimmedSurface {
public:
  explicit EvaTestTrimmed(const CGeometryEvaluatorArgs& a)
      : EvaTrimmedSurface(a.database, a.key, a.workPlane, a.depth, a.reserved, a.parent) {
    const auto* face = dynamic_cast<const CTestTrimmed*>(Entity());
    if (!face) ThrowAtSourceLocation("tests\\EvaTestTrimmed", 1, MessageId::EntityWrongTypeInEvaluator);
    EvaluatorHolder<EvaSurface> none;
    // Has to be assigned before the lambda below is called, because the loops receive this holder
    // as their surface.
    baseSurface_.Assign(CreateGeometryEvaluator(a.database, face->base, a.workPlane, a.depth, a.reserved, none, -1,
                                                CEntityKey()));
    auto loop = [&](CEntityKey key) {
      EvaluatorHolder<EvaPCurve> curve;
      // Passes on the representation that was asked of the face, so its loops are created for the
      // same one.
      curve.Assign(CreateGeometryEvaluator(a.database, key, a.workPlane, a.depth, a.reserved, baseSurface_,
                                           a.representation, CEntityKey()));
      return curve;
    };
    if (!face->outer.IsNull()) {
      outerBoundaryGiven_ = 1;
      outerBoundary_ = loop(face->outer);
    }
    // The count is kept beside the vector and has to equal its size.
    innerBoundaryCount_ = static_cast<int>(face->inner.size());
    for (CEntityKey key : face->inner) innerBoundaries_.push_back(loop(key));
  }
};

// A horizontal circle in model space over t in [0, 4], one quarter per span.
class CTestCircle : public CGeometryBase {
public:
  CTestCircle() : CGeometryBase(kCircleType) {}
  void Write(EntityArchive& archive) const override {
    CGeometryBase::Write(archive);
    archive.WriteDouble(centre.x), archive.WriteDouble(centre.y), archive.WriteDouble(centre.z);
    archive.WriteDouble(radius);
  }
  void Read(EntityArchive& archive) override {
    CGeometryBase::Read(archive);
    archive.ReadDouble(centre.x), archive.ReadDouble(centre.y), archive.ReadDouble(centre.z);
    archive.ReadDouble(radius);
  }
  CVector3d centre;
  double radius = 1.0;
};

class EvaTestCircle : public EvaCurve {
public:
  explicit EvaTestCircle(const CGeometryEvaluatorArgs& a)
      : EvaCurve(a.database, a.key, a.workPlane, a.depth, a.reserved, a.parent),
        circle_(dynamic_cast<const CTestCircle*>(Entity())) {
    if (!circle_) ThrowAtSourceLocation("tests\\EvaTestCircle", 1, MessageId::EntityWrongTypeInEvaluator);
  }
  // Five breaks bound the four quarters. t = 4 comes back to the start point, up to rounding.
  int GetBreakPoints(std::vector<double>& breaks) override {
    breaks = {0, 1, 2, 3, 4};
    return 5;
  }
  CVector3d PointAt(double t) override {
    const double a = t * 3.14159265358979323846 / 2;
    return ApplyTransformToPoint(circle_->centre + CVector3d(std::cos(a), std::sin(a), 0) * circle_->radius);
  }
  // k is the angle per unit of t, so the vector has length radius * pi / 2 before the transform.
  // At t = 0 it points along +Y.
  CVector3d DerivativeAt(double t, int) override {
    const double k = 3.14159265358979323846 / 2, a = t * k;
    return ApplyTransformToVector(CVector3d(-std::sin(a), std::cos(a), 0) * (circle_->radius * k));
  }

private:
  const CTestCircle* circle_;
};

// Pairs each type number with a factory for the entity and one for its evaluator. It is inline
// because a header included by several test sources may define a function only in that way.
inline void RegisterTestSurfaceClasses() {
  RegisterEntityClass(kPatchType, [](std::int32_t) -> CEntityBase* { return new CTestPatch(); });
  RegisterGeometryEvaluator(kPatchType, GeometryEvaluatorInputs::Parent,
                            [](const CGeometryEvaluatorArgs& a) -> EvaBase* { return new EvaTestPatch(a); });
  RegisterEntityClass(kCircleType, [](std::int32_t) -> CEntityBase* { return new CTestCircle(); });
  RegisterGeometryEvaluator(kCircleType, GeometryEvaluatorInputs::Common,
                            [](const CGeometryEvaluatorArgs& a) -> EvaBase* { return new EvaTestCircle(a); });
  RegisterEntityClass(kLoopType, [](std::int32_t) -> CEntityBase* { return new CTestLoop(); });
  // The loop's constructor reads a.surface, so its registration asks for the surface among the
  // inputs.
  RegisterGeometryEvaluator(kLoopType, GeometryEvaluatorInputs::SurfaceRepresentationParent,
                            [](const CGeometryEvaluatorArgs& a) -> EvaBase* { return new EvaTestLoop(a); });
  RegisterEntityClass(kTrimmedType, [](std::int32_t) -> CEntityBase* { return new CTestTrimmed(); });
  RegisterGeometryEvaluator(kTrimmedType, GeometryEvaluatorInputs::Representation,
                            [](const CGeometryEvaluatorArgs& a) -> EvaBase* { return new EvaTestTrimmed(a); });
  // Visible and independent: every test surface is a top surface, a face's base patch is not.
  RegisterTopSurfaceFactReader(kPatchType, [](const CEntityBase&, CTopSurfaceFacts&) {});
  // Naming the base as referenced takes it out of the top surfaces: with a face over patch A and a
  // separate patch B, the face and B remain.
  RegisterTopSurfaceFactReader(kTrimmedType, [](const CEntityBase& entity, CTopSurfaceFacts& facts) {
    facts.referenced.Append(dynamic_cast<const CTestTrimmed&>(entity).base);
  });
}

// A bicubic dome over [x0, x0 + size] x [y0, y0 + size]: flat rim at z0, the four inner control points
// raised by height.
inline PatchShape Dome(double x0, double y0, double size, double z0, double height) {
  // The surface passes below its raised control points. At the middle, the two inner points carry
  // 3/4 of the weight in each direction, so the top lies at z0 + 9/16 * height: a height of 16
  // gives 9.
  PatchShape patch;
  patch.points.assign(4, std::vector<CVector3d>(4));
  patch.weights.assign(4, std::vector<double>(4, 1.0));
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      const bool inner = i > 0 && i < 3 && j > 0 && j < 3;
      // Even steps of size / 3 with unit weights make x and y linear in u and v, so (u, v) maps to
      // x0 + size * u and y0 + size * v. size is a double, so i / 3 is not cut to a whole number.
      patch.points[i][j] = CVector3d(x0 + size * i / 3, y0 + size * j / 3, z0 + (inner ? height : 0.0));
    }
  return patch;
}

// A bilinear plane patch at height z.
inline PatchShape PlanePatch(double x0, double y0, double sizeX, double sizeY, double z) {
  PatchShape patch;
  // Rows run along X and the entries of a row along Y, so u goes with X and v with Y: (1, 0) is
  // the corner (x0 + sizeX, y0, z).
  patch.points = {{CVector3d(x0, y0, z), CVector3d(x0, y0 + sizeY, z)},
                  {CVector3d(x0 + sizeX, y0, z), CVector3d(x0 + sizeX, y0 + sizeY, z)}};
  patch.weights.assign(2, std::vector<double>(2, 1.0));
  return patch;
}

}  // namespace cad_testing
