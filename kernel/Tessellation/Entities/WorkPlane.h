#pragma once
// Work planes: an affine transformation of model space built from rotate, translate, scale and mirror steps,
// each acting after the ones before it, and the entity that keeps one in the database by key.

#include <array>
#include <cstdint>
#include <vector>

#include "Database/Archive/EntityArchive.h"
#include "Database/Lists.h"
#include "Evaluator/EntityTransform.h"
#include "Geometry/Coordinates.h"
#include "Runtime/KString.h"
#include "Tessellation/Entities/TessBase.h"

namespace WorkPlaneStepKind {
constexpr std::int32_t Rotate = 0;     // axis (a, b, c), angle d in degrees
constexpr std::int32_t Translate = 1;  // offset (a, b, c)
constexpr std::int32_t Scale = 2;      // factors a, b, c along X, Y, Z
constexpr std::int32_t Mirror = 3;     // plane through the origin with normal (a, b, c)
}  // namespace WorkPlaneStepKind

struct CWorkPlaneStep {
  std::int32_t kind = 0;
  double a = 0, b = 0, c = 0, d = 0;
};

class CWorkPlaneTransform {
public:
  // m0-m2, m3-m5 and m6-m8 are the images of the X, Y and Z axes, m9-m11 the translation.
  std::array<double, 12> matrix{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  std::vector<CWorkPlaneStep> steps;

  // Groups of five values (kind, a, b, c, d); a trailing partial group is not used.
  void SetFromRealList(const RealList& values);
  void SetFromValues(const std::vector<double>& values);
  void AppendSteps(const CWorkPlaneTransform& other);
  void AppendStep(const CWorkPlaneStep& step);
  void Reset();
  const CWorkPlaneStep& GetStep(int index) const { return steps.at(static_cast<std::size_t>(index)); }

  // The strict forms ask only for the steps that a polyline's arcs cannot follow.
  bool HasReflection(bool strict) const;
  bool HasRotation(bool strict) const;
  bool HasScaling(bool strict) const;
  // Horizontal arcs leave their plane or stop being circles: copies turn them into chords.
  bool BendsArcs() const { return HasReflection(true) || HasRotation(true) || HasScaling(true); }
  // What remains of a transformation that does not bend arcs: whether it mirrors the XY orientation (planar
  // arc senses swap) and whether it turns Z over (the halves of vertical arcs swap).
  bool FlipsXY() const { return matrix[0] * matrix[4] - matrix[3] * matrix[1] < 0.0; }
  bool FlipsZ() const { return matrix[8] < 0.0; }

  double Determinant() const;
  CVector3d TransformPoint(const CVector3d& p) const;
  CVector3d TransformVector(const CVector3d& v) const;
  // Directions within 0.0001 radians of an axis become that axis exactly.
  CVector3d TransformDirectionSnapped(const CVector3d& v) const;

  static CString DescribeStep(const CWorkPlaneStep& step);

  void Write(EntityArchive& archive) const;
  void Read(EntityArchive& archive);

private:
  void Apply(const CWorkPlaneStep& step);
  void MultiplyLeft(const double r[3][3]);
};

// Geometry evaluators reach it through the point-transform interface to apply it last.
class CTessWorkPlane : public CTessBase, public CEntityPointTransform {
public:
  static constexpr std::int32_t kTypeNumber = 5102;
  CTessWorkPlane() : CTessBase(kTypeNumber) {}
  ~CTessWorkPlane() override = default;
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

  // The source's steps `repeat` times over, then the determinant is cached.
  void SetTransformSteps(const CWorkPlaneTransform& source, int repeat);
  CVector3d TransformPoint(const CVector3d& p) const override { return transform.TransformPoint(p); }
  CVector3f TransformPointF(const CVector3f& p) const { return ToVector3f(transform.TransformPoint(ToVector3d(p))); }
  CVector3d TransformVector(const CVector3d& v) const override { return transform.TransformVector(v); }
  CVector3d TransformDirectionSnapped(const CVector3d& v) const { return transform.TransformDirectionSnapped(v); }
  double GetDeterminant() const { return determinant; }

  CWorkPlaneTransform transform;
  double determinant = 0;
  bool valid = false;
};
