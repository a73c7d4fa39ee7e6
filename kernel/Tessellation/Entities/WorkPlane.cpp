/*
 * Builds and applies the affine transformation of a work plane. Steps enter through AppendStep,
 * which records each one and multiplies it into the matrix, so the matrix is the product of the
 * list. Points and vectors are transformed with the matrix alone, while the questions about
 * mirrors, rotations and scalings are answered from the list. Both are archived and read back side
 * by side. The work plane entity wraps one transformation and caches its determinant.
 */
#include "Tessellation/Entities/WorkPlane.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Ids.h"
#include "Runtime/LengthUnits.h"
#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"
#include "Tessellation/Entities/TessArchive.h"

namespace {

constexpr std::int32_t kTransformVersion = 1;
constexpr std::int32_t kStepVersion = 2;
constexpr std::int32_t kOldStepVersion = 1;
constexpr std::int32_t kWorkPlaneVersion = 1;
constexpr double kSnapAngle = 0.0001;

const double kTwoPi = 2.0 * std::acos(-1.0);

// A zero vector gets length 1, so dividing leaves it zero instead of NaN. A rotation about a zero
// axis or a mirror with a zero normal then comes out as the identity.
double LengthOrOne(double x, double y, double z) {
  const double length = std::sqrt(x * x + y * y + z * z);
  return length == 0.0 ? 1.0 : length;
}

CString Number(double value) { return FormatReal(value, GetDisplayDecimalPlaces(), false, u".", true, false); }

}  // namespace

void CWorkPlaneTransform::Reset() {
  matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  steps.clear();
}

void CWorkPlaneTransform::SetFromValues(const std::vector<double>& values) {
  Reset();
  // Twelve values give two steps, and the last two values are ignored. The kind is cut to an
  // integer, so 2.9 would read as 2.
  for (std::size_t i = 0; i + 5 <= values.size(); i += 5) {
    CWorkPlaneStep step;
    step.kind = static_cast<std::int32_t>(values[i]);
    step.a = values[i + 1];
    step.b = values[i + 2];
    step.c = values[i + 3];
    step.d = values[i + 4];
    AppendStep(step);
  }
}

void CWorkPlaneTransform::SetFromRealList(const RealList& values) {
  std::vector<double> copy;
  for (int i = 0; i < values.GetCount(); ++i) copy.push_back(values[i]);
  SetFromValues(copy);
}

void CWorkPlaneTransform::AppendSteps(const CWorkPlaneTransform& other) {
  const std::vector<CWorkPlaneStep> copy = other.steps;  // `other` may be this transformation
  for (const CWorkPlaneStep& step : copy) AppendStep(step);
}

// Keeps list and matrix in step; a change to one alone would make the arc tests disagree with
// where the points go.
void CWorkPlaneTransform::AppendStep(const CWorkPlaneStep& step) {
  steps.push_back(step);
  Apply(step);
}

void CWorkPlaneTransform::MultiplyLeft(const double r[3][3]) {
  // The fourth column is the translation, so later steps also turn, scale or mirror earlier
  // offsets: a translation by (5, 0, 0) followed by 90 degrees about Z ends as (0, 5, 0).
  for (int column = 0; column < 4; ++column) {
    double* v = &matrix[static_cast<std::size_t>(column * 3)];
    // All three values are saved before the column is overwritten, since every row needs the old
    // ones.
    const double x = v[0], y = v[1], z = v[2];
    for (int row = 0; row < 3; ++row) v[row] = r[row][0] * x + r[row][1] * y + r[row][2] * z;
  }
}

void CWorkPlaneTransform::Apply(const CWorkPlaneStep& step) {
  switch (step.kind) {
    case WorkPlaneStepKind::Rotate: {
      const double length = LengthOrOne(step.a, step.b, step.c);
      // The rotation goes through a unit quaternion, which takes half the angle; the factor
      // converts degrees to radians.
      const double half = step.d * (kTwoPi / 360.0) / 2.0;
      const double s = std::sin(half);
      const double x = step.a / length * s, y = step.b / length * s, z = step.c / length * s;
      // A half turn about a coordinate axis makes one component exactly 1, but the computed cosine
      // is a tiny nonzero number. Setting w to 0 keeps the matrix exact: 180 degrees about Z gives
      // the diagonal -1, -1, 1 and zeros elsewhere.
      const double w = (x == 1.0 || y == 1.0 || z == 1.0) ? 0.0 : std::cos(half);
      const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                              {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                              {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
      MultiplyLeft(r);
      break;
    }
    case WorkPlaneStepKind::Translate:
      matrix[9] += step.a;
      matrix[10] += step.b;
      matrix[11] += step.c;
      break;
    case WorkPlaneStepKind::Scale: {
      const double r[3][3] = {{step.a, 0, 0}, {0, step.b, 0}, {0, 0, step.c}};
      MultiplyLeft(r);
      break;
    }
    case WorkPlaneStepKind::Mirror: {
      const double length = LengthOrOne(step.a, step.b, step.c);
      const double nx = step.a / length, ny = step.b / length, nz = step.c / length;
      // This is the identity minus twice the outer product of the unit normal with itself. A
      // normal of (2, 0, 0) becomes (1, 0, 0) and simply negates X, the X offset included.
      const double r[3][3] = {{1 - 2 * nx * nx, -2 * nx * ny, -2 * nx * nz},
                              {-2 * nx * ny, 1 - 2 * ny * ny, -2 * ny * nz},
                              {-2 * nx * nz, -2 * ny * nz, 1 - 2 * nz * nz}};
      MultiplyLeft(r);
      break;
    }
    default: break;  // an unknown kind is kept in the list but moves nothing
  }
}

// The strict form passes mirrors with c equal to 0, whose planes are vertical and leave horizontal
// arcs horizontal. Steps are judged singly, so two mirrors that cancel each other still count.
bool CWorkPlaneTransform::HasReflection(bool strict) const {
  for (const CWorkPlaneStep& s : steps)
    if (s.kind == WorkPlaneStepKind::Mirror && (!strict || s.c != 0.0)) return true;
  return false;
}

// The strict form compares the axis as given, not normalised: (0, 0, 1) passes, while (0, 0, 2)
// counts as a rotation that bends arcs.
bool CWorkPlaneTransform::HasRotation(bool strict) const {
  for (const CWorkPlaneStep& s : steps)
    if (s.kind == WorkPlaneStepKind::Rotate && (!strict || !(s.a == 0.0 && s.b == 0.0 && s.c == 1.0))) return true;
  return false;
}

// In the strict form factors (2, 2, 2) pass, because circles stay circles, whereas (2, 2, 1)
// counts.
bool CWorkPlaneTransform::HasScaling(bool strict) const {
  for (const CWorkPlaneStep& s : steps)
    if (s.kind == WorkPlaneStepKind::Scale && (!strict || s.a != s.b || s.a != s.c)) return true;
  return false;
}

// Covers the 3 by 3 part only, as a translation changes neither volume nor handedness. Uniform
// scaling by 2 gives 8, and one mirror alone gives -1.
double CWorkPlaneTransform::Determinant() const {
  const auto& m = matrix;
  return (m[4] * m[8] - m[7] * m[5]) * m[0] - (m[8] * m[1] - m[7] * m[2]) * m[3] + (m[5] * m[1] - m[4] * m[2]) * m[6];
}

// Leaves the translation out, as suits directions and differences of points. The result is not
// normalised.
CVector3d CWorkPlaneTransform::TransformVector(const CVector3d& v) const {
  const auto& m = matrix;
  return {m[0] * v.x + m[3] * v.y + m[6] * v.z, m[1] * v.x + m[4] * v.y + m[7] * v.z,
          m[2] * v.x + m[5] * v.y + m[8] * v.z};
}

CVector3d CWorkPlaneTransform::TransformPoint(const CVector3d& p) const {
  const CVector3d v = TransformVector(p);
  return {v.x + matrix[9], v.y + matrix[10], v.z + matrix[11]};
}

CVector3d CWorkPlaneTransform::TransformDirectionSnapped(const CVector3d& v) const {
  const CVector3d t = TransformVector(v);
  const double pi = std::acos(-1.0);
  const CVector3d axes[3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
  for (const CVector3d& axis : axes) {
    // Rounding can push the product of two unit vectors just past 1, where acos would return NaN.
    const double dot = std::clamp(t.Dot(axis), -1.0, 1.0);
    const double angle = std::acos(dot);
    if (std::fabs(angle) < kSnapAngle) return axis;
    // An angle near pi means the direction runs against the axis, so the negated axis is returned.
    if (std::fabs(angle - pi) < kSnapAngle) return -axis;
  }
  return t;
}

CString CWorkPlaneTransform::DescribeStep(const CWorkPlaneStep& step) {
  switch (step.kind) {
    case WorkPlaneStepKind::Rotate:
      // The angle goes first and the axis after it; the argument order has to match the
      // placeholders of the message text.
      return FormatResourceString(MessageId::RotateAxis, Number(step.d), Number(step.a), Number(step.b),
                                  Number(step.c));
    case WorkPlaneStepKind::Translate: {
      // Offsets are lengths and go through the distance formatter, unlike angles, factors and
      // normals, which are plain numbers.
      const auto length = [](double v) { return FormatDistance(v, GetDisplayDecimalPlaces(), false, u".", true, false); };
      return FormatResourceString(MessageId::Translate, length(step.a), length(step.b), length(step.c));
    }
    case WorkPlaneStepKind::Scale:
      return FormatResourceString(MessageId::ScaleByFactors, Number(step.a), Number(step.b), Number(step.c));
    case WorkPlaneStepKind::Mirror:
      return FormatResourceString(MessageId::MirrorInPlane, Number(step.a), Number(step.b), Number(step.c));
    default: return CString();
  }
}

void CWorkPlaneTransform::Write(EntityArchive& archive) const {
  WriteClassVersion(archive, kTransformVersion);
  for (double m : matrix) archive.WriteDouble(m);
  archive.WriteInt(static_cast<std::int32_t>(steps.size()));
  for (const CWorkPlaneStep& s : steps) {
    WriteClassVersion(archive, kStepVersion);
    archive.WriteInt(s.kind).WriteDouble(s.a).WriteDouble(s.b).WriteDouble(s.c).WriteDouble(s.d);
  }
}

void CWorkPlaneTransform::Read(EntityArchive& archive) {
  if (ReadClassVersion(archive) != kTransformVersion) ThrowBadTessRecord();
  // Everything is read into locals and assigned at the end, so a bad version in the middle leaves
  // the transformation as it was.
  std::array<double, 12> readMatrix{};
  for (double& m : readMatrix) archive.ReadDouble(m);
  const std::int32_t count = ReadRecordCount(archive);
  std::vector<CWorkPlaneStep> readSteps;
  readSteps.reserve(std::min<std::size_t>(static_cast<std::size_t>(count), kReadReserveLimit));
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t version = ReadClassVersion(archive);
    if (version != kStepVersion && version != kOldStepVersion) ThrowBadTessRecord();
    CWorkPlaneStep s;
    archive.ReadInt(s.kind).ReadDouble(s.a).ReadDouble(s.b).ReadDouble(s.c).ReadDouble(s.d);
    // The old scaling step was uniform and kept its factor in d.
    if (version == kOldStepVersion && s.kind == WorkPlaneStepKind::Scale) {
      // An old step with d = 2 becomes factors (2, 2, 2) with d cleared. The matrix needs no such
      // conversion, because it is taken from the record and not rebuilt from the steps.
      s.a = s.b = s.c = s.d;
      s.d = 0.0;
    }
    readSteps.push_back(s);
  }
  matrix = readMatrix;
  steps = std::move(readSteps);
}

void CTessWorkPlane::SetTransformSteps(const CWorkPlaneTransform& source, int repeat) {
  // The source may be this entity's own transformation, which Reset would empty before it could be
  // repeated.
  const CWorkPlaneTransform copy = source;
  transform.Reset();
  // Three repeats of a translation by (1, 0, 0) move points by 3 along X. A repeat of 0 or less
  // leaves the identity with determinant 1, and it is still marked valid.
  for (int i = 0; i < repeat; ++i) transform.AppendSteps(copy);
  // The cached value is refreshed only here and on reading, so code that alters the public
  // transform directly has to update it as well.
  determinant = transform.Determinant();
  valid = true;
}

void CTessWorkPlane::Write(EntityArchive& archive) const {
  WriteClassVersion(archive, kWorkPlaneVersion);
  WriteTessBase(archive, *this);
  transform.Write(archive);
  archive.WriteDouble(determinant);
  archive.WriteBool(valid);
}

// The determinant and the valid flag come from the record and are not recalculated from the matrix
// just read.
void CTessWorkPlane::Read(EntityArchive& archive) {
  if (ReadClassVersion(archive) != kWorkPlaneVersion) ThrowBadTessRecord();
  ReadTessBase(archive, *this);
  transform.Read(archive);
  archive.ReadDouble(determinant);
  archive.ReadBool(valid);
}
