/*
 * Places forms, lists their triangles, measures and moves them, and cuts them at a height. A cut
 * sorts the triangles against the plane, splits the crossing ones and gathers the segment each
 * split leaves in the plane. Those segments are chained into contours, oriented, and filled by the
 * GLU tessellator to cap the cut. Rotation, scale and position are applied when extents are
 * measured, while cutting, shifting and scaling work on the stored vertices. Facing follows vertex
 * order, so splitting and unfolding keep that order.
 */
#include "geometry/MeshTools.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/MainMessages.h"

namespace {

constexpr double kDegrees = 3.14159265358979323846 / 180;

TVector3f Minus(const TVector3f& a, const TVector3f& b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }

// The point of the edge from p to q at height h, with z set to h exactly.
TVector3f PointAtHeight(const TVector3f& p, const TVector3f& q, float h) {
  // Needs p and q at different heights; slicing passes only pairs that differ, since it returns
  // early unless corners lie strictly on both sides. From Z 0 to Z 10 at height 4, t is 0.4.
  const float t = (h - p.Z) / (q.Z - p.Z);
  return {p.X + (q.X - p.X) * t, p.Y + (q.Y - p.Y) * t, h};
}

// Ends of segments from neighbouring triangles can differ by rounding, hence the tolerance. Z is
// left out because the points compared lie at one cut height.
bool SameXY(const TVector3f& a, const TVector3f& b) {
  return std::fabs(a.X - b.X) < 1e-5f && std::fabs(a.Y - b.Y) < 1e-5f;
}

}  // namespace

TVector3f TMatrix3::Apply(const TVector3f& v) const {
  const double x = v.X, y = v.Y, z = v.Z;
  return {static_cast<float>(M[0][0] * x + M[0][1] * y + M[0][2] * z),
          static_cast<float>(M[1][0] * x + M[1][1] * y + M[1][2] * z),
          static_cast<float>(M[2][0] * x + M[2][1] * y + M[2][2] * z)};
}

TMatrix3 operator*(const TMatrix3& a, const TMatrix3& b) {
  TMatrix3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += a.M[i][k] * b.M[k][j];
      r.M[i][j] = s;
    }
  return r;
}

namespace {
// Exact at the quarter turns, so that turning a model by 90 degrees moves no vertex off its grid.
void SinCos(double degrees, double& s, double& c) {
  const double turns = degrees / 90;
  if (turns == std::floor(turns)) {
    // fmod keeps the value small enough for int, and adding 4 lifts negative turns into 0..3: -90
    // degrees gives turns -1, quarter 3, sine -1 and cosine 0.
    const int quarter = ((static_cast<int>(std::fmod(turns, 4)) % 4) + 4) % 4;
    const double sines[4] = {0, 1, 0, -1}, cosines[4] = {1, 0, -1, 0};
    s = sines[quarter];
    c = cosines[quarter];
    return;
  }
  s = std::sin(degrees * kDegrees);
  c = std::cos(degrees * kDegrees);
}
}  // namespace

// A positive angle turns Y towards Z.
TMatrix3 RotationX(double degrees) {
  double s, c;
  SinCos(degrees, s, c);
  TMatrix3 r;
  r.M = {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
  return r;
}

// A positive angle turns Z towards X.
TMatrix3 RotationY(double degrees) {
  double s, c;
  SinCos(degrees, s, c);
  TMatrix3 r;
  r.M = {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
  return r;
}

// A positive angle turns X towards Y.
TMatrix3 RotationZ(double degrees) {
  double s, c;
  SinCos(degrees, s, c);
  TMatrix3 r;
  r.M = {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
  return r;
}

// Read from the right: a vertex is pitched about X, turned about Y, rolled about Z, then scaled
// evenly. Another order of the factors would place the same three angles differently.
TMatrix3 TFreeForm::Matrix() const {
  TMatrix3 m = RotationZ(RollAngle) * RotationY(TurnAngle) * RotationX(PitchAngle);
  for (auto& row : m.M)
    for (double& value : row) value *= Scale;
  return m;
}

TVector3f TFreeForm::Placed(const TVector3f& v) const {
  const TVector3f p = Matrix().Apply(v);
  return {p.X + Position.X, p.Y + Position.Y, p.Z + Position.Z};
}

// Leftover vertices that make no whole triangle are not counted: 7 plain vertices give 2
// triangles. A group in any mode but Triangles counts as a strip, where 5 indices give 3.
int TMeshObject::TriangleCount() const {
  if (!FaceGroupMode) return static_cast<int>(Vertices.size() / 3);
  std::size_t count = 0;
  for (const TFaceGroup& group : FaceGroups)
    count += group.Mode == TFaceGroup::TMode::Triangles ? group.Indices.size() / 3
                                                        : (group.Indices.size() >= 3 ? group.Indices.size() - 2 : 0);
  return static_cast<int>(count);
}

TAffineVectorList TMeshObject::TriangleVertices() const {
  if (!FaceGroupMode) return {Vertices.begin(), Vertices.begin() + TriangleCount() * 3};
  TAffineVectorList triangles;
  triangles.reserve(static_cast<std::size_t>(TriangleCount()) * 3);
  // An index outside the vertex list yields the zero point rather than dropping a triangle, so the
  // result keeps the length TriangleCount gives.
  const auto vertex = [this](int index) {
    return index >= 0 && static_cast<std::size_t>(index) < Vertices.size() ? Vertices[static_cast<std::size_t>(index)]
                                                                            : TVector3f{};
  };
  for (const TFaceGroup& group : FaceGroups) {
    const std::vector<int>& s = group.Indices;
    if (group.Mode == TFaceGroup::TMode::Triangles) {
      for (std::size_t k = 0; k + 2 < s.size(); k += 3) triangles.insert(triangles.end(), {vertex(s[k]), vertex(s[k + 1]), vertex(s[k + 2])});
      continue;
    }
    // Each strip triangle reuses the last two corners of the one before. Swapping two corners on
    // odd steps keeps the facing the same: indices 0 1 2 3 give 0 1 2 and 2 1 3.
    for (std::size_t k = 0; k + 2 < s.size(); ++k) {
      if (k % 2 == 0)
        triangles.insert(triangles.end(), {vertex(s[k]), vertex(s[k + 1]), vertex(s[k + 2])});
      else
        triangles.insert(triangles.end(), {vertex(s[k + 1]), vertex(s[k]), vertex(s[k + 2])});
    }
  }
  return triangles;
}

bool TFreeForm::HasVertices() const {
  return std::any_of(MeshObjects.begin(), MeshObjects.end(), [](const TMeshObject& m) { return m.TriangleCount() > 0; });
}

int TFreeForm::TriangleCount() const {
  int count = 0;
  for (const TMeshObject& mesh : MeshObjects) count += mesh.TriangleCount();
  return count;
}

TAffineVectorList TFreeForm::Triangles() const {
  TAffineVectorList triangles;
  triangles.reserve(static_cast<std::size_t>(TriangleCount()) * 3);
  for (const TMeshObject& mesh : MeshObjects) {
    if (!mesh.FaceGroupMode) {
      triangles.insert(triangles.end(), mesh.Vertices.begin(), mesh.Vertices.begin() + mesh.TriangleCount() * 3);
      continue;
    }
    const TAffineVectorList named = mesh.TriangleVertices();
    triangles.insert(triangles.end(), named.begin(), named.end());
  }
  return triangles;
}

// Unit normal pointing to the side from which a, b, c run counter-clockwise; a triangle without
// area gives the zero vector.
TVector3f FaceNormal(const TVector3f& a, const TVector3f& b, const TVector3f& c) {
  const TVector3f u = Minus(b, a), v = Minus(c, a);
  const double x = static_cast<double>(u.Y) * v.Z - static_cast<double>(u.Z) * v.Y;
  const double y = static_cast<double>(u.Z) * v.X - static_cast<double>(u.X) * v.Z;
  const double z = static_cast<double>(u.X) * v.Y - static_cast<double>(u.Y) * v.X;
  const double length = std::sqrt(x * x + y * y + z * z);
  if (length == 0) return {0, 0, 0};
  return {static_cast<float>(x / length), static_cast<float>(y / length), static_cast<float>(z / length)};
}

void AddTriangle(TMeshObject& mesh, const TVector3f& a, const TVector3f& b, const TVector3f& c) {
  mesh.Vertices.insert(mesh.Vertices.end(), {a, b, c});
  const TVector3f n = FaceNormal(a, b, c);
  mesh.Normals.insert(mesh.Normals.end(), {n, n, n});
}

void TExtents::Widen(const TVector3f& p) {
  Min = {std::min(Min.X, p.X), std::min(Min.Y, p.Y), std::min(Min.Z, p.Z)};
  Max = {std::max(Max.X, p.X), std::max(Max.Y, p.Y), std::max(Max.Z, p.Z)};
}

// Box of the vertices after the form's rotation, scale and position. Meshes that are not
// understood are reported, when a sink is given, and left out. If no vertex is counted the extents
// come back as constructed, so a caller has to check for that.
TExtents GetMeshWorldExtents(const TFreeForm& form, const TMessageSink& report) {
  TExtents extents;
  const TMatrix3 m = form.Matrix();
  for (const TMeshObject& mesh : form.MeshObjects) {
    if (mesh.Unsupported) {
      if (report) report(MainMessage(TMainMessage::MeshNotUnderstood));
      continue;
    }
    // In face-group mode the groups name every vertex, but only a first group of plain triangles is understood.
    if (mesh.FaceGroupMode && (mesh.FaceGroups.empty() || mesh.FaceGroups.front().Mode != TFaceGroup::TMode::Triangles)) {
      if (report) report(MainMessage(TMainMessage::MeshNotUnderstood));
      continue;
    }
    for (const TVector3f& v : mesh.Vertices) {
      const TVector3f p = m.Apply(v);
      extents.Widen({p.X + form.Position.X, p.Y + form.Position.Y, p.Z + form.Position.Z});
    }
  }
  return extents;
}

// Reflects Z about the middle of the form's box: with Z from 0 to 10 a vertex at 2 moves to 8. The
// middle comes from placed extents but is applied to stored vertices, so it presumes a form
// without rotation, scale or Z offset.
void MirrorModelZ(TFreeForm& form) {
  const TExtents e = GetMeshWorldExtents(form);
  const float mid = e.Max.Z - (e.Max.Z - e.Min.Z) / 2;
  for (TMeshObject& mesh : form.MeshObjects) {
    const int used = mesh.FaceGroupMode ? static_cast<int>(mesh.Vertices.size()) : mesh.TriangleCount() * 3;
    for (int k = 0; k < used; ++k) {
      float& z = mesh.Vertices[static_cast<std::size_t>(k)].Z;
      z = mid - (z - mid);
    }
  }
}

void TranslateVertices(TFreeForm& form, const TVector3f& offset) {
  for (TMeshObject& mesh : form.MeshObjects)
    for (TVector3f& v : mesh.Vertices) v = {v.X + offset.X, v.Y + offset.Y, v.Z + offset.Z};
}

void ScaleVertices(TFreeForm& form, float factor) {
  for (TMeshObject& mesh : form.MeshObjects)
    for (TVector3f& v : mesh.Vertices) v = {v.X * factor, v.Y * factor, v.Z * factor};
}

// The lists receive vertex indices, three per triangle, not triangle numbers. At height 5, corners
// at Z 6, 7, 8 go to above, 1, 2, 3 to below and 4, 6, 7 to crossing.
void ClassifyTrianglesAtZ(const TAffineVectorList& vertices, TIndexList& above, TIndexList& below, float height,
                          TIndexList& crossing) {
  const int triangles = static_cast<int>(vertices.size() / 3);
  for (int t = 0; t < triangles; ++t) {
    const int k = 3 * t;
    const float d0 = vertices[static_cast<std::size_t>(k)].Z - height;
    const float d1 = vertices[static_cast<std::size_t>(k + 1)].Z - height;
    const float d2 = vertices[static_cast<std::size_t>(k + 2)].Z - height;
    TIndexList& list = (d0 > 0 && d1 > 0 && d2 > 0) ? above : (d0 >= 0 || d1 >= 0 || d2 >= 0) ? crossing : below;
    list.insert(list.end(), {k, k + 1, k + 2});
  }
}

void SliceTriangleAtZ(const TVector3f& a, const TVector3f& b, const TVector3f& c, TAffineVectorList& segments,
                      TAffineVectorList& belowPieces, TAffineVectorList& abovePieces, float height) {
  const float low = std::min({a.Z, b.Z, c.Z}), high = std::max({a.Z, b.Z, c.Z});
  if (low >= height || high <= height) return;
  const float da = a.Z - height, db = b.Z - height, dc = c.Z - height;
  const auto sameSide = [](float p, float q) { return (p > 0 && q > 0) || (p < 0 && q < 0); };
  // lone is the corner whose two edges are cut. k and m follow it in the triangle's own order, so
  // lone, k, m is a rotation of a, b, c and the pieces built from it keep the facing.
  const TVector3f *lone, *k, *m;
  if (sameSide(da, db)) {
    lone = &c, k = &a, m = &b;
  } else if (sameSide(db, dc)) {
    lone = &a, k = &b, m = &c;
  } else {
    lone = &b, k = &c, m = &a;
  }
  const TVector3f p1 = PointAtHeight(*lone, *k, height), p2 = PointAtHeight(*lone, *m, height);
  segments.insert(segments.end(), {p1, p2});
  TAffineVectorList& loneSide = lone->Z > height ? abovePieces : belowPieces;
  TAffineVectorList& pairSide = lone->Z > height ? belowPieces : abovePieces;
  // With Z 0, 0, 10 and height 4, c is the lone corner: the tip lone, p1, p2 goes above and the
  // remaining four-sided part goes below as two triangles.
  loneSide.insert(loneSide.end(), {*lone, p1, p2});
  pairSide.insert(pairSide.end(), {p1, *k, *m, *m, p2, p1});
}

// The output lists share one type and come in a different order here than in SliceTriangleAtZ, so
// a mix-up would compile and swap the halves.
void SliceTrianglesAtZ(const TIndexList& crossing, const TAffineVectorList& vertices, TAffineVectorList& abovePieces,
                       float height, TAffineVectorList& segments, TAffineVectorList& belowPieces) {
  for (std::size_t i = 0; i + 2 < crossing.size(); i += 3)
    SliceTriangleAtZ(vertices[static_cast<std::size_t>(crossing[i])],
                     vertices[static_cast<std::size_t>(crossing[i + 1])],
                     vertices[static_cast<std::size_t>(crossing[i + 2])], segments, belowPieces, abovePieces, height);
}

void BuildMeshFromIndexedTriangles(const TIndexList& indices, const TAffineVectorList& vertices, TFreeForm& target) {
  TMeshObject& mesh = target.MeshObjects.emplace_back();
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
    AddTriangle(mesh, vertices[static_cast<std::size_t>(indices[i])],
                vertices[static_cast<std::size_t>(indices[i + 1])],
                vertices[static_cast<std::size_t>(indices[i + 2])]);
}

void AddTrianglesToMesh(const TAffineVectorList& vertices, TFreeForm& target, bool newObject) {
  if (newObject || target.MeshObjects.empty()) target.MeshObjects.emplace_back();
  TMeshObject& mesh = target.MeshObjects.back();
  for (std::size_t i = 0; i + 2 < vertices.size(); i += 3) AddTriangle(mesh, vertices[i], vertices[i + 1], vertices[i + 2]);
}

// Joins loose segments, two points each, into chains by matching ends. A square outline of four
// segments becomes five points, the last repeating the first. An empty or odd list leaves the
// polygon as it was.
void ChainSegmentsToContours(const TAffineVectorList& segments, TMultiPolygon& polygon) {
  if (segments.size() <= 1 || segments.size() % 2 != 0) return;
  const std::size_t count = segments.size() / 2;
  // used marks segments already in a contour; tried marks those that do not fit the present end.
  std::vector<char> used(count, 0), tried(count, 0);
  polygon.Contours.assign(1, {});
  std::size_t usedCount = 0;
  const auto firstFree = [&]() -> std::size_t {
    for (std::size_t s = 0; s < count; ++s)
      if (!used[s] && !tried[s]) return s;
    return count;
  };
  for (;;) {
    const std::size_t start = firstFree();
    if (start == count) break;
    TAffineVectorList& contour = polygon.Contours.back();
    contour.push_back(segments[2 * start]);
    contour.push_back(segments[2 * start + 1]);
    TVector3f end = segments[2 * start + 1];
    used[start] = 1;
    ++usedCount;
    for (std::size_t s = firstFree(); s < count; s = firstFree()) {
      const TVector3f& p = segments[2 * s];
      const TVector3f& q = segments[2 * s + 1];
      if (SameXY(p, end) || SameXY(q, end)) {
        end = SameXY(p, end) ? q : p;
        contour.push_back(end);
        used[s] = 1;
        ++usedCount;
        // The end has moved, so segments rejected before may fit now.
        std::fill(tried.begin(), tried.end(), 0);
      } else {
        tried[s] = 1;
      }
    }
    if (usedCount == count) break;
    std::fill(tried.begin(), tried.end(), 0);
    polygon.Contours.emplace_back();
  }
}

void RemoveDegenerateContours(TMultiPolygon& polygon) {
  // Fewer than three points enclose no area. Going backwards, an erase shifts only contours
  // already checked.
  for (int i = static_cast<int>(polygon.Contours.size()) - 1; i >= 0; --i)
    if (polygon.Contours[static_cast<std::size_t>(i)].size() < 3)
      polygon.Contours.erase(polygon.Contours.begin() + i);
}

// Sums the cross products of successive points, twice the signed area seen from +Z. The points
// (0,0), (0,1), (1,1), (1,0) give -2, so they run clockwise.
bool IsContourClockwise(const TMultiPolygon& polygon, int index) {
  const TAffineVectorList& c = polygon.Contours[static_cast<std::size_t>(index)];
  if (c.size() < 2) return false;
  double sum = 0;
  for (std::size_t i = 0; i + 1 < c.size(); ++i)
    sum += static_cast<double>(c[i].X) * c[i + 1].Y - static_cast<double>(c[i].Y) * c[i + 1].X;
  const TVector3f &first = c.front(), &last = c.back();
  const bool closed = std::fabs(first.X - last.X) <= 1e-4f && std::fabs(first.Y - last.Y) <= 1e-4f &&
                      std::fabs(first.Z - last.Z) <= 1e-4f;
  if (!closed) sum += static_cast<double>(last.X) * first.Y - static_cast<double>(last.Y) * first.X;
  return sum < 0;
}

void ReverseContour(TMultiPolygon& polygon, int index) {
  TAffineVectorList& c = polygon.Contours[static_cast<std::size_t>(index)];
  std::reverse(c.begin(), c.end());
}

// Makes the first contour counter-clockwise and the others clockwise. Under the tessellator's
// nonzero rule a contour directly inside the first then counts 1 - 1 = 0 and stays open as a hole.
void OrientContours(TMultiPolygon& polygon) {
  for (int i = 0; i < static_cast<int>(polygon.Contours.size()); ++i) {
    const bool clockwise = IsContourClockwise(polygon, i);
    if (i == 0 ? clockwise : !clockwise) ReverseContour(polygon, i);
  }
}

namespace {

// The tessellator's callbacks gather triangles; fans and strips are unfolded into plain triples.
struct TTessellation {
  std::vector<TAffineVectorList> Lists;
  TAffineVectorList Primitive;
  GLenum Kind = GL_TRIANGLES;
  std::vector<std::unique_ptr<double[]>> Extra;  // points the tessellator creates at crossings
  bool Failed = false;
};

void TessBegin(GLenum kind, void* data) {
  auto* t = static_cast<TTessellation*>(data);
  t->Kind = kind;
  t->Primitive.clear();
}

void TessVertex(void* vertex, void* data) {
  const auto* p = static_cast<const double*>(vertex);
  static_cast<TTessellation*>(data)->Primitive.push_back(
      {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
}

void TessEnd(void* data) {
  auto* t = static_cast<TTessellation*>(data);
  const TAffineVectorList& v = t->Primitive;
  TAffineVectorList triples;
  if (t->Kind == GL_TRIANGLES) {
    triples.assign(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 3 * 3));
  } else if (t->Kind == GL_TRIANGLE_FAN) {
    for (std::size_t i = 2; i < v.size(); ++i) triples.insert(triples.end(), {v[0], v[i - 1], v[i]});
  } else if (t->Kind == GL_TRIANGLE_STRIP) {
    for (std::size_t i = 2; i < v.size(); ++i) {
      if (i % 2 == 0)
        triples.insert(triples.end(), {v[i - 2], v[i - 1], v[i]});
      else
        triples.insert(triples.end(), {v[i - 1], v[i - 2], v[i]});
    }
  }
  if (!triples.empty()) t->Lists.push_back(std::move(triples));
}

void TessCombine(double coords[3], void*[4], float[4], void** out, void* data) {
  auto* t = static_cast<TTessellation*>(data);
  // GLU asks for a point where contours cross or vertices merge and hands it to TessVertex later,
  // so it must outlive the tessellation. The heap array keeps its address when Extra grows.
  auto point = std::make_unique<double[]>(3);
  std::copy(coords, coords + 3, point.get());
  *out = point.get();
  t->Extra.push_back(std::move(point));
}

void TessError(GLenum, void* data) { static_cast<TTessellation*>(data)->Failed = true; }

using TessCallback = void (*)();

}  // namespace

// Fills the contours with triangles, one list per GLU primitive. If GLU reports an error the lists
// gathered so far are dropped and the result is empty, so no cap is added.
std::vector<TAffineVectorList> TriangulateContours(const TMultiPolygon& polygon) {
  TTessellation result;
  GLUtesselator* tess = gluNewTess();
  if (tess == nullptr) return {};
  gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<TessCallback>(&TessBegin));
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<TessCallback>(&TessVertex));
  gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<TessCallback>(&TessEnd));
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<TessCallback>(&TessCombine));
  gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<TessCallback>(&TessError));
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
  gluTessProperty(tess, GLU_TESS_BOUNDARY_ONLY, GL_FALSE);
  // The fixed normal settles which side the triangles face, so the caller can decide on flipping
  // without looking at them.
  gluTessNormal(tess, 0, 0, 1);
  // GLU keeps the pointers it is given until gluTessEndPolygon, so these buffers are filled
  // completely before the first vertex is passed and not changed until then.
  std::vector<std::vector<double>> coordinates;
  for (const TAffineVectorList& contour : polygon.Contours) {
    std::vector<double>& c = coordinates.emplace_back();
    c.reserve(contour.size() * 3);
    for (const TVector3f& p : contour) c.insert(c.end(), {p.X, p.Y, p.Z});
  }
  gluTessBeginPolygon(tess, &result);
  for (std::vector<double>& c : coordinates) {
    gluTessBeginContour(tess);
    // The same address serves as coordinates and as the vertex data that TessVertex receives.
    for (std::size_t i = 0; i + 2 < c.size(); i += 3) gluTessVertex(tess, &c[i], &c[i]);
    gluTessEndContour(tess);
  }
  gluTessEndPolygon(tess);
  gluDeleteTess(tess);
  if (result.Failed) return {};
  return std::move(result.Lists);
}

// Adds one mesh object per list; flip swaps two corners, which also reverses the normals
// AddTriangle computes.
void AddPolygonTriangles(const std::vector<TAffineVectorList>& triangulation, TFreeForm& target, bool flip) {
  for (const TAffineVectorList& list : triangulation) {
    TMeshObject& mesh = target.MeshObjects.emplace_back();
    for (std::size_t i = 0; i + 2 < list.size(); i += 3) {
      if (flip)
        AddTriangle(mesh, list[i], list[i + 2], list[i + 1]);
      else
        AddTriangle(mesh, list[i], list[i + 1], list[i + 2]);
    }
  }
}

// Mirrors the model and, unless it is already marked as cropped, also cuts and caps it; the flag
// makes later calls mirror only. For a size of 20 the cut is at 20 / 2 - 0.05 = 9.95.
void InvertLoadedModel(TFreeForm& loaded, bool& currentModelCropped, double modelSizeZ) {
  MirrorModelZ(loaded);
  if (currentModelCropped) return;
  // A separate target is needed because CutModelAtZ clears its target before reading the source.
  // Only the meshes are moved back, so the form's placement stays.
  TFreeForm work;
  CutModelAtZ(true, true, true, static_cast<float>(modelSizeZ / 2 - 0.05), work, loaded);
  loaded.MeshObjects = std::move(work.MeshObjects);
  currentModelCropped = true;
}

void CutModelAtZ(bool keepBelow, bool cap, bool border, float height, TFreeForm& target, const TFreeForm& source) {
  target.MeshObjects.clear();
  // Pieces and segments are gathered over the whole source, since a contour may pass from one mesh
  // to the next.
  TAffineVectorList segments, belowPieces, abovePieces;
  for (const TMeshObject& mesh : source.MeshObjects) {
    TIndexList above, below, crossing;
    const TAffineVectorList vertices = mesh.FaceGroupMode ? mesh.TriangleVertices() : mesh.Vertices;
    ClassifyTrianglesAtZ(vertices, above, below, height, crossing);
    SliceTrianglesAtZ(crossing, vertices, abovePieces, height, segments, belowPieces);
    BuildMeshFromIndexedTriangles(keepBelow ? below : above, vertices, target);
  }
  AddTrianglesToMesh(keepBelow ? belowPieces : abovePieces, target, false);
  if (!cap) return;
  TMultiPolygon polygon;
  ChainSegmentsToContours(segments, polygon);
  RemoveDegenerateContours(polygon);
  OrientContours(polygon);
  if (border) {
    const TExtents e = GetMeshWorldExtents(source);
    // The rectangle lies 1 outside the box on each side and runs counter-clockwise. Being first,
    // it moves the former first contour to index 1, so the loop starts with the former second.
    polygon.Contours.insert(polygon.Contours.begin(), TAffineVectorList{{e.Min.X - 1, e.Min.Y - 1, height},
                                                                        {e.Max.X + 1, e.Min.Y - 1, height},
                                                                        {e.Max.X + 1, e.Max.Y + 1, height},
                                                                        {e.Min.X - 1, e.Max.Y + 1, height}});
    for (int i = 2; i < static_cast<int>(polygon.Contours.size()); ++i) ReverseContour(polygon, i);
  }
  // The cap faces away from the kept part: upwards over a kept lower part, flipped downwards under
  // a kept upper one.
  AddPolygonTriangles(TriangulateContours(polygon), target, !keepBelow);
}
