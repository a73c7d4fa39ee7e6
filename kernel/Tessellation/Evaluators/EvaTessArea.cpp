/*
 * Turns the triangles of a surface into a table of linked edges and draws the area from it as
 * borders, silhouettes or smoothed quadratic patches. The table must exist before normals, edges
 * or patches can be computed, so the drawing code calls Prepare and BuildEdgeTable first when it
 * is empty. Per-edge vectors share the table's indices, and data about a whole triangle is stored
 * at one representative edge found with CAreaEdgeWalker. SmoothOffset runs its vertex, triangle
 * and edge passes in a fixed order, each reading the marks of the one before. DrawQuadrics then
 * uses the offsets, edge controls and flags it leaves behind.
 */
#include "Tessellation/Evaluators/EvaTessArea.h"

#include <algorithm>
#include <cmath>

#include "Database/EntityDatabase.h"
#include "Database/Lists.h"
#include "Database/TessCollection.h"
#include "Runtime/Exceptions.h"
#include "Runtime/LogOncePerPlan.h"
#include "Runtime/LogSink.h"
#include "Tessellation/Drawing/EdgeChainSet.h"
#include "Tessellation/Evaluators/EdgeTableBuild.h"
#include "Tessellation/Evaluators/SurfaceFeeding.h"
#include "Tessellation/Entities/TessBase.h"

namespace {

CVector3d D(const CVector3f& v) { return ToVector3d(v); }

// Not normalised: the length is twice the triangle's area. The vertices are widened to double
// before subtracting, so the differences are not rounded to float.
CVector3d TriangleNormal(const CVector3f& a, const CVector3f& b, const CVector3f& c) {
  return CrossProduct(D(b) - D(a), D(c) - D(a));
}

double LengthSquared(const CVector3d& v) { return v.Dot(v); }

const CVector3f* OtherEnd(const CAreaEdge& e, const CVector3f* v) { return e.lo == v ? e.hi : e.lo; }

// The edge of the same triangle that follows `e` when the triangle runs along `e` from `from`.
const CAreaEdge* Continuing(const CAreaEdge& e, const CVector3f* from) {
  return from == e.lo ? e.nextOnForward : e.nextOnReverse;
}

// Scales the unit normal of p x c by the arcsine of |n| / (|p||c|). For p = (1,0,0) and c =
// (0,2,0), n is (0,0,2), the ratio is 2/2 = 1 and the result is (0,0,pi/2). A degenerate corner
// contributes zero.
CVector3d AngleWeightedNormal(const CVector3d& p, const CVector3d& c) {
  const CVector3d n = CrossProduct(p, c);
  const double lp = std::sqrt(LengthSquared(p)), lc = std::sqrt(LengthSquared(c)), ln = std::sqrt(LengthSquared(n));
  if (lp == 0.0 || lc == 0.0 || ln == 0.0) return {0, 0, 0};
  // The min keeps a ratio that rounding pushed just above 1 from making asin return NaN.
  return n * (std::asin(std::min(1.0, ln / (lp * lc))) / ln);
}

CVector3f ToF(const CVector3d& v) { return ToVector3f(v); }

}  // namespace

// Follows the forward triangle a -> b -> c. Each following edge may be stored in either direction,
// so the walker compares its hi end with the vertex it arrives from to choose the next link.
// Without a forward triangle, c, second and third stay null.
void CAreaEdgeWalker::Init(const CAreaEdge& e) {
  *this = CAreaEdgeWalker();
  a = e.lo;
  b = e.hi;
  edge = &e;
  second = e.nextOnForward;
  if (!second) return;
  secondReversed = b == second->hi;
  c = secondReversed ? second->lo : second->hi;
  third = secondReversed ? second->nextOnReverse : second->nextOnForward;
  thirdReversed = third && c == third->hi;
}

// Also follows the triangle running b -> a -> d. When lo is the lower address of each edge, the
// representative is the edge that leaves the triangle's lowest vertex, so all edges of one
// triangle agree on the same record.
void CAreaEdgeWalker::InitBothSides(const CAreaEdge& e) {
  Init(e);
  // With addresses a=1, b=2, c=3 the edge represents itself; seen from the edge 2 -> 3, c is 1, so
  // the third edge, 1 -> 2, is chosen and the answer is the same.
  if (second) forwardRepresentative = a < c ? edge : third;
  reverseFirst = e.nextOnReverse;
  if (!reverseFirst) return;
  reverseFirstForward = a == reverseFirst->lo;
  d = reverseFirstForward ? reverseFirst->hi : reverseFirst->lo;
  reverseSecond = reverseFirstForward ? reverseFirst->nextOnForward : reverseFirst->nextOnReverse;
  reverseSecondForward = reverseSecond && d == reverseSecond->lo;
  reverseRepresentative = a < d ? reverseFirst : reverseSecond;
}

// The angle limits are stored as cosines so the passes can compare dot products directly. A larger
// angle means a smaller cosine, so the 80 degree limit is about 0.174.
CSmoothingParameters CSmoothingParameters::DrawingDefaults() {
  const double degree = std::acos(-1.0) / 180.0;
  CSmoothingParameters p;
  p.cosZNormLimit = std::cos(80 * degree);
  p.cosZNormLimitV = std::cos(0.001 * degree);
  p.cosAngThreshold = std::cos(80 * degree);
  p.cosEdgeAngleThreshold = std::cos(80 * degree);
  p.cosSurroundNormalDeviation = std::cos(20 * degree);
  p.smoothTol = 0.04f;
  p.flatSmoothTol = 0.044f;
  p.minProportionSmoothed = 0.3f;
  p.triangleExpandLimit = 8.0;
  return p;
}

namespace {
// Only a required entity of another type throws; otherwise the default box is returned.
CBox3f AreaBoxOf(const CEntityBase* entity, const CQuaternion& rotation, bool required) {
  CBox3f box;
  if (const auto* geometry = dynamic_cast<const CTessGeometryBase*>(entity)) {
    box = geometry->box;
  } else if (const auto* surfaces = dynamic_cast<const CTessSurfaceCollection*>(entity)) {
    box = surfaces->Box();
  } else if (required) {
    ThrowAtSourceLocation("evatessarea", 0, MessageId::EntityWrongTypeInEvaluator);
  }
  return rotation.IsIdentity() ? box : rotation.RotateBox(box);
}
}  // namespace

EvaTessArea::EvaTessArea(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation, int depth)
    : EvaTessBaseCollection(database, key, rotation, depth) {
  areaBox_ = AreaBoxOf(Entity(), rotation_, true);
}

EvaTessArea::EvaTessArea(CEntityDatabase* database, const CEntityKey& key, int drawType, int transparentDrawType,
                         int depth, bool releaseEntity)
    : EvaTessBaseCollection(database, key, drawType, transparentDrawType, depth, false) {
  // Here an entity of another type is accepted, and the area then starts with a default box.
  areaBox_ = AreaBoxOf(Entity(), rotation_, false);
  if (const auto* surfaces = dynamic_cast<const CTessSurfaceCollection*>(Entity()))
    SetRotationAngles(surfaces->GetRotationA(), surfaces->GetRotationB(), surfaces->GetRotationC());
  // Must come last, because the box and the rotation angles above are read from the entity.
  if (releaseEntity) ReleaseEntity();
}

bool EvaTessArea::TakeVertices(const std::vector<CVector3f>& points) {
  if (rotation_.IsIdentity()) {
    SetVertices(points.data(), points.size());
    return false;
  }
  // Edge records hold raw pointers into the current vertices, and vertex indices are pointer
  // differences. An edge table built over earlier vertices therefore has to be rebuilt after this
  // buffer is refilled.
  rotatedVertices_.clear();
  rotatedVertices_.reserve(points.size());
  for (const CVector3f& p : points) rotatedVertices_.push_back(rotation_.Rotate(p));
  SetVertices(rotatedVertices_.data(), rotatedVertices_.size());
  areaBox_ = CBox3f();
  return true;
}

std::size_t EvaTessArea::BuildEdgeTable(int threads) {
  if (vertexCount_ == 0) return 0;
  // A stop while the table is built leaves no half-built table behind.
  try {
    CBuiltEdgeTable table = BuildAreaEdgeTable(*this, vertices_, vertexCount_, threads);
    // The records link to each other by address. Moving the vector keeps its buffer and so the
    // links; a copy would still point into the old table.
    edges_ = std::move(table.edges);
    edgeFlags_ = std::move(table.flags);
  } catch (...) {
    // This also drops controls, face normals and the quadric state, since they are indexed by or
    // depend on the table.
    ClearEdgeData();
    throw;
  }
  return edges_.size() * sizeof(CAreaEdge);
}

// Each normal sits at its triangle's representative edge; the other entries stay zero. They are
// left unnormalised, so where DrawEdges adds two of them, the larger triangle weighs more.
void EvaTessArea::ComputeFaceNormals() {
  faceNormals_.assign(edges_.size(), CVector3f{0, 0, 0});
  CAreaEdgeWalker w;
  for (std::size_t e = 0; e < edges_.size(); ++e) {
    w.Init(edges_[e]);
    if (w.second && w.a < w.c) faceNormals_[e] = ToF(TriangleNormal(*w.a, *w.b, *w.c));
  }
}

// After this, a quadric draw falls back to shading until SetUpQuadricDrawing is called again.
void EvaTessArea::ClearEdgeData() {
  edges_.clear();
  edgeFlags_.clear();
  edgeControls_.clear();
  faceNormals_.clear();
  quadricsReady_ = false;
}

// DrawGeometry smooths for quadrics only when it finds no edge table, so a table left from draw
// type 14 or 15 must go before the switch. The old type is compared here, which is why the base
// call that takes the new one comes last. The clear also resets quadricsReady_, so
// SetUpQuadricDrawing belongs after such a switch.
bool EvaTessArea::SetDrawTypes(int drawType, int transparentDrawType) {
  const bool fromQuadrics = drawType_ == DrawType::Quadrics && (drawType == 14 || drawType == 15);
  const bool toQuadrics = (drawType_ == 14 || drawType_ == 15) && drawType == DrawType::Quadrics;
  if (fromQuadrics || toQuadrics) ClearEdgeData();
  return EvaTessBaseCollection::SetDrawTypes(drawType, transparentDrawType);
}

// Prepare goes first because the table is built over vertices_. With no vertices the table stays
// empty, and the next draw tries again.
void EvaTessArea::BuildEdgesIfMissing() {
  if (!edges_.empty()) return;
  Prepare();
  BuildEdgeTable();
}

void EvaTessArea::DrawGeometry(CGLDrawContext& context, float alpha) {
  const int type = GetDrawType(alpha);
  switch (type) {
    case DrawType::BoundingBox:
      if (context.IsBoxVisible(areaBox_)) context.DrawBox(areaBox_);
      break;
    case DrawType::Flat:
    case DrawType::Smooth: DrawShaded(context, alpha); break;
    case DrawType::Quadrics:
      // Until SetUpQuadricDrawing has filled the cutter and parameters, there is nothing to smooth
      // with.
      if (!quadricsReady_) {
        DrawShaded(context, alpha);
        break;
      }
      if (edges_.empty()) {
        Prepare();
        BuildEdgeTable();
        // The result is not needed here: on failure SmoothOffset returns before setting
        // ForwardSmoothed, and DrawQuadrics skips edges without that flag.
        SmoothOffset(quadricCutter_, quadricParameters_);
      }
      DrawQuadrics(context);
      break;
    case DrawType::Wireframe:
      BuildEdgesIfMissing();
      DrawEdges(context, false, false, {0, 0, 0});
      break;
    case DrawType::HiddenLine:
    case DrawType::EdgeShaded: {
      const bool opaque = alpha >= 1.0f;
      // A copy, taken before the key calls below, so the caller's keys can be put back afterwards.
      const EntityList remembered = context.currentKeys;
      if (type == DrawType::HiddenLine) {
        // A transparent hidden-line draw skips the shaded surface, and below it gets neither
        // silhouettes nor offsets, so only border edges appear.
        if (opaque) {
          if (!remembered.IsEmpty()) context.SetEntityKey(context.ownColourKey);
          DrawShaded(context, alpha);
          if (!remembered.IsEmpty()) context.AddEntityKeys(remembered);
        }
      } else {
        DrawShaded(context, alpha);
        if (!remembered.IsEmpty() && GetDatabase()) context.SetEntityKey(GetDatabase()->GetSelectionColourKey());
      }
      BuildEdgesIfMissing();
      // DrawEdges tests silhouettes against these normals and draws none while they are empty.
      if (faceNormals_.empty()) ComputeFaceNormals();
      DrawEdges(context, opaque, opaque, ToF(context.rotation.AxisZ()));
      if (type == DrawType::EdgeShaded && !remembered.IsEmpty()) context.AddEntityKeys(remembered);
      break;
    }
    default: break;
  }
}

// Draws edges with a triangle on one side only as borders and, on request, the edges where the
// surface turns away from the viewer. Silhouettes need face normals; borders do not.
void EvaTessArea::DrawEdges(CGLDrawContext& context, bool silhouettes, bool offset, const CVector3f& view) {
  CEdgeChainSet borders, outlines, outlinesBelow;
  // Moves borders along the view direction; with a scale of 0.5 the shift is one unit.
  const CVector3f borderOffset = offset ? view * (2.0 * context.scale) : CVector3f{0, 0, 0};
  CAreaEdgeWalker w;
  for (const CAreaEdge& edge : edges_) {
    if (!context.IsBoxVisible(CBox3f(*edge.lo, *edge.hi))) continue;
    w.InitBothSides(edge);
    if (!w.second || !w.reverseFirst) {
      borders.AddSegment(edge.lo, edge.hi, borderOffset);
      continue;
    }
    if (!silhouettes || !w.forwardRepresentative || !w.reverseRepresentative || faceNormals_.empty()) continue;
    const CVector3f& n1 = faceNormals_[EdgeIndex(w.forwardRepresentative)];
    const CVector3f& n2 = faceNormals_[EdgeIndex(w.reverseRepresentative)];
    // Skips edges whose two triangles face the same way. Dot products of 0.3 and -0.1 make a
    // silhouette, 0.3 and 0.2 do not; exactly 0 counts as facing away.
    if ((n1.Dot(view) > 0.0) == (n2.Dot(view) > 0.0)) continue;
    // The silhouette is drawn twice, shifted to both sides of the surface along the mean normal.
    // If the two normals cancel, the divisor 1 leaves the shift at zero instead of dividing by
    // zero.
    if (offset) {
      CVector3d n = D(n1) + D(n2);
      const double length = std::sqrt(LengthSquared(n));
      n = n / (length == 0.0 ? 1.0 : length);
      const CVector3f shift = ToF(n * context.scale);
      outlines.AddSegment(edge.lo, edge.hi, shift);
      outlinesBelow.AddSegment(edge.lo, edge.hi, shift * -1.0);
    } else {
      outlines.AddSegment(edge.lo, edge.hi, {0, 0, 0});
    }
  }
  borders.Draw(context);
  outlines.Draw(context);
  if (offset) outlinesBelow.Draw(context);
  context.EndPrimitive();
}

// Draws the smoothed triangles from the offsets and controls of the last SmoothOffset. When the
// controls do not match the table in size, nothing is drawn except the closing EndPrimitive.
void EvaTessArea::DrawQuadrics(CGLDrawContext& context) {
  if (!offsetVertices_.empty() && edgeControls_.size() == edges_.size()) {
    // PlaceOffsetVertices took cornerRadius off each z; this adds it back.
    const CVector3f lift{0, 0, static_cast<float>(smoothingCutter_.cornerRadius)};
    const auto offsetOf = [&](const CVector3f* v) { return offsetVertices_[static_cast<std::size_t>(v - vertices_)] + lift; };
    const auto mid = [&](const CAreaEdge& e) {
      const CVector3f s = offsetOf(e.lo), t = offsetOf(e.hi);
      const CEdgeControl& control = edgeControls_[EdgeIndex(&e)];
      // The control stores the fraction relative to the middle: a fraction of 0.6 is kept as 0.1
      // and gives u = 0.6 again. The point is placed along the edge by u, then its z is replaced
      // by the control height.
      const double u = 0.5 + control.t;
      CVector3f m = s == t ? s : s * (1.0 - u) + t * u;
      m.z = control.height + lift.z;
      return m;
    };
    CAreaEdgeWalker w;
    for (std::size_t e = 0; e < edges_.size(); ++e) {
      if (!(edgeFlags_[e] & AreaEdgeFlag::ForwardSmoothed)) continue;
      w.Init(edges_[e]);
      // The flag can sit on several edges of one triangle, so a < c picks the single edge that
      // draws it.
      if (!w.second || !w.third || !(w.a < w.c)) continue;
      const CVector3f corners[3] = {offsetOf(w.a), offsetOf(w.b), offsetOf(w.c)};
      const CVector3f mids[3] = {mid(edges_[e]), mid(*w.second), mid(*w.third)};  // AB, BC, CA
      // Corner normals of the quadratic patch through the corners and mid-edge points.
      const auto tangent = [](const CVector3f& p, const CVector3f& m, const CVector3f& q) {
        // The slope at p of the parabola through p, m and q. For the heights 0, 0.25 and 1 of u
        // squared it gives 4 * 0.25 - 0 - 1 = 0, the slope at u = 0.
        return D(m) * 4.0 - D(p) * 3.0 - D(q);
      };
      CVector3f normals[3];
      for (int k = 0; k < 3; ++k) {
        const CVector3f& p = corners[k];
        // Crossing the slope towards the next corner with the slope towards the previous one keeps
        // the a, b, c orientation at each corner.
        const CVector3d along = tangent(p, mids[k], corners[(k + 1) % 3]);
        const CVector3d back = tangent(p, mids[(k + 2) % 3], corners[(k + 2) % 3]);
        CVector3d n = CrossProduct(along, back);
        const double length = std::sqrt(LengthSquared(n));
        normals[k] = ToF(n / (length == 0.0 ? 1.0 : length));
      }
      context.DrawTriangleWithNormals(corners, normals, 0, true, false);
    }
  }
  context.EndPrimitive();
}

// Only stores the settings and logs them; the smoothing itself waits for the next quadric draw.
// Repeated calls do nothing until ClearEdgeData resets the flag.
void EvaTessArea::SetUpQuadricDrawing() {
  if (quadricsReady_) return;
  quadricCutter_ = CCutterShape(4.0, 4.0);
  quadricParameters_ = CSmoothingParameters::DrawingDefaults();
  quadricsReady_ = true;
  if (CEntityDatabase* database = GetDatabase()) {
    const auto line = [](const char16_t* label, double v) {
      CString text(label);
      text += FormatListReal(v);
      return text;
    };
    const CString rule(u":::::::::::::::::::::::::::::::::::::::::::::");
    database->LogLine(LogSeverity::Information, u"\n");
    database->LogLine(LogSeverity::Information, rule);
    database->LogLine(LogSeverity::Information, u":: Drawing surface as quadrics, parameters used:");
    database->LogLine(LogSeverity::Information, line(u":: Shaftradius :\t\t", quadricCutter_.radius));
    database->LogLine(LogSeverity::Information, line(u":: Cornerradius :\t\t", quadricCutter_.cornerRadius));
    database->LogLine(LogSeverity::Information, line(u":: Tolerance :\t\t", quadricParameters_.smoothTol));
    CString last = rule;
    last += u"\n";
    database->LogLine(LogSeverity::Information, last);
  }
}

// Sums the angle-weighted normals while stepping from edge to edge round v. The cross products run
// against the triangle direction, so the result points opposite to TriangleNormal; callers
// therefore use absolute or squared values, or flip it.
CVector3d EvaTessArea::VertexNormal(const CVector3f* v, const CAreaEdge& e0, double* quality) const {
  const CVector3d origin = D(*v);
  CVector3d sum{0, 0, 0};
  std::vector<CVector3d> contributions;
  const auto add = [&](const CVector3d& f) {
    sum = sum + f;
    contributions.push_back(f);
  };
  CVector3d p = D(*OtherEnd(e0, v)) - origin;
  const CAreaEdge* e = &e0;
  bool border = false;
  // The bound ends the walk even if the links never lead back to e0.
  for (std::size_t guard = 0; guard <= edges_.size(); ++guard) {
    const CAreaEdge* next = v == e->lo ? e->nextOnReverse : e->nextOnForward;
    if (!next) {
      border = true;
      break;
    }
    if (next == &e0) break;
    const CVector3d c = D(*OtherEnd(*next, v)) - origin;
    add(AngleWeightedNormal(p, c));
    p = c;
    e = next;
  }
  // The first walk stopped at an open border, so the triangles on the other side of e0 have not
  // been reached yet.
  if (border) {
    // The other way round: each triangle in which the current edge leaves v, reached through its far edge.
    p = D(*OtherEnd(e0, v)) - origin;
    e = &e0;
    for (std::size_t guard = 0; guard <= edges_.size(); ++guard) {
      const CAreaEdge* far = Continuing(*e, v);
      if (!far) break;
      const CAreaEdge* back = Continuing(*far, OtherEnd(*e, v));
      // The third edge must come back to v; otherwise the links do not close a triangle here.
      if (!back || (back->lo != v && back->hi != v)) break;
      const CVector3d c = D(*OtherEnd(*back, v)) - origin;
      // The operands are swapped because this walk turns the other way; without that, the two
      // parts of the fan would work against each other.
      add(AngleWeightedNormal(c, p));
      p = c;
      e = back;
      if (e == &e0) break;
    }
  }
  const double length = std::sqrt(LengthSquared(sum));
  const CVector3d n = sum / (length == 0.0 ? 1.0 : length);
  if (quality) {
    // Contributions at 10 and 30 degrees from n give about 0.97 and 0.75, so q becomes 0.75.
    // Degenerate ones are skipped, as they have no direction.
    double q = -1.0;
    for (const CVector3d& f : contributions) {
      const double ff = LengthSquared(f);
      if (ff == 0.0) continue;
      const double value = f.Dot(n) * f.Dot(n) / ff;
      q = q < 0.0 ? value : std::min(q, value);
    }
    *quality = q;
  }
  return n;
}

namespace {

// What the passes of the offset smoothing decide, per vertex and per edge record (triangles are kept at their
// representative edge).
struct CSmoothingMarks {
  std::vector<CVector3d> normals;
  std::vector<char> vertexSmooth;
  std::vector<char> triangleSmooth;
  // Really twice the area, which is harmless because only ratios of sums are used.
  std::vector<double> triangleArea;
  std::vector<char> edgeSmooth;
  // A single kink or fold makes SmoothOffset reject the whole area.
  bool kinkOrFold = false;
};

// Valid only for pointers into the area's vertex array; equal points stored at two places count as
// two vertices.
std::size_t VertexIndex(const EvaTessArea& area, const CVector3f* v) {
  return static_cast<std::size_t>(v - area.Vertices());
}

// Vertex pass: one normal per vertex, from the first edge that has it as an end.
void MarkSmoothVertices(const EvaTessArea& area, const CSmoothingParameters& prm, CSmoothingMarks& marks) {
  // Vertices that no edge uses keep a zero normal and stay not smooth.
  const std::size_t nv = area.VertexCount();
  marks.normals.assign(nv, CVector3d{0, 0, 0});
  marks.vertexSmooth.assign(nv, 0);
  std::vector<char> vertexDone(nv, 0);
  for (const CAreaEdge& edge : area.Edges()) {
    for (const CVector3f* v : {edge.lo, edge.hi}) {
      const std::size_t i = VertexIndex(area, v);
      if (vertexDone[i]) continue;
      vertexDone[i] = 1;
      double quality = -1.0;
      const CVector3d n = area.VertexNormal(v, edge, &quality);
      marks.normals[i] = n;
      const double nz = std::fabs(n.z);
      // With the drawing defaults a normal tilted 30 degrees passes (z = 0.87), one tilted 85
      // degrees fails (0.09), and so does an exactly vertical one. Quality is a squared cosine, so
      // the limit is squared too; its value -1, meaning no usable triangle, fails whenever the
      // comparison is reached.
      marks.vertexSmooth[i] = !(n == CVector3d{0, 0, 0} || nz < prm.cosZNormLimit || nz > prm.cosZNormLimitV ||
                                quality < prm.cosSurroundNormalDeviation * prm.cosSurroundNormalDeviation);
    }
  }
}

// Where the cutter tip lies when it touches the surface at each smooth vertex with that vertex's normal.
void PlaceOffsetVertices(const EvaTessArea& area, const CCutterShape& cutter, const CSmoothingMarks& marks,
                         std::vector<CVector3f>& offsets) {
  const std::size_t nv = area.VertexCount();
  offsets.resize(nv);
  for (std::size_t i = 0; i < nv; ++i) {
    // Offsets of other vertices are not written, so later passes must check the smooth marks
    // before reading them.
    if (!marks.vertexSmooth[i]) continue;
    CVector3d n = marks.normals[i];
    // The vertex normal may point either way; the contact is computed for the upward one.
    if (n.z < 0) n = -n;
    CVector3d offset = cutter.ContactOffsetForNormal(n);
    offset.z -= cutter.cornerRadius;
    offsets[i] = ToF(D(area.Vertices()[i]) + offset);
  }
}

// Triangle pass, at representative edges: smooth corners, and for other cutters than balls a flat part whose
// offset does not spread the corners' horizontal normals too far.
void MarkSmoothTriangles(const EvaTessArea& area, const CCutterShape& cutter, const CSmoothingParameters& prm,
                         CSmoothingMarks& marks) {
  const std::vector<CAreaEdge>& edges = area.Edges();
  marks.triangleSmooth.assign(edges.size(), 0);
  marks.triangleArea.assign(edges.size(), 0.0);
  const auto smoothVertex = [&](const CVector3f* v) { return marks.vertexSmooth[VertexIndex(area, v)] != 0; };
  CAreaEdgeWalker w;
  for (std::size_t e = 0; e < edges.size(); ++e) {
    w.Init(edges[e]);
    if (!w.second || !w.third || !(w.a < w.c)) continue;
    // Recorded before the smoothness tests, so the total in SmoothOffset also includes rejected
    // triangles.
    marks.triangleArea[e] = std::sqrt(LengthSquared(TriangleNormal(*w.a, *w.b, *w.c)));
    bool smooth = smoothVertex(w.a) && smoothVertex(w.b) && smoothVertex(w.c);
    // A limit of -1 switches this test off.
    if (smooth && prm.triangleExpandLimit != -1.0 && cutter.kind != CCutterShape::Ball) {
      CVector3d h[3];
      const CVector3f* corners[3] = {w.a, w.b, w.c};
      for (int k = 0; k < 3; ++k) {
        const CVector3d& n = marks.normals[VertexIndex(area, corners[k])];
        const double length = std::hypot(n.x, n.y);
        // A vertical normal has no horizontal direction and gives a zero vector.
        h[k] = CVector3d{n.x, n.y, 0} / (length == 0.0 ? 1.0 : length);
      }
      double largest = 0.0;
      for (int k = 0; k < 3; ++k) largest = std::max(largest, std::sqrt(LengthSquared(h[k] - h[(k + 1) % 3])));
      // Two unit directions differ by at most 2. With flatRadius 5 and limit 8, directions 90
      // degrees apart spread 7.07 and pass, while 120 degrees apart spread 8.66 and fail.
      if (prm.triangleExpandLimit < largest * cutter.flatRadius) smooth = false;
    }
    marks.triangleSmooth[e] = smooth;
  }
}

// Edge pass: an edge is smooth when its ends and the far corners of its triangles are, the triangles and their
// offsets face the same way, it is no kink or fold, and its offset midpoint stays near the surface. Smooth
// edges get their curve control and flag.
void MarkSmoothEdges(const EvaTessArea& area, const CCutterShape& cutter, const CSmoothingParameters& prm,
                     const std::vector<CVector3f>& offsets, CSmoothingMarks& marks,
                     std::vector<CEdgeControl>& edgeControls, std::vector<std::uint32_t>& edgeFlags) {
  const std::vector<CAreaEdge>& edges = area.Edges();
  marks.edgeSmooth.assign(edges.size(), 0);
  const auto index = [&](const CVector3f* v) { return VertexIndex(area, v); };
  const auto offsetOf = [&](const CVector3f* v) { return D(offsets[index(v)]); };
  const auto& vertexSmooth = marks.vertexSmooth;
  const auto& normals = marks.normals;
  CAreaEdgeWalker w;
  for (std::size_t e = 0; e < edges.size(); ++e) {
    const CAreaEdge& edge = edges[e];
    w.InitBothSides(edge);
    const bool hasT1 = w.second != nullptr, hasT2 = w.reverseFirst != nullptr;
    if (!hasT1 && !hasT2) continue;
    bool smooth = vertexSmooth[index(w.a)] && vertexSmooth[index(w.b)] && (!hasT1 || vertexSmooth[index(w.c)]) &&
                  (!hasT2 || vertexSmooth[index(w.d)]);
    const CVector3d n1 = hasT1 ? TriangleNormal(*w.a, *w.b, *w.c) : CVector3d{};
    const CVector3d n2 = hasT2 ? TriangleNormal(*w.b, *w.a, *w.d) : CVector3d{};
    // One triangle sets the direction that both triangles and both of their offsets must share.
    const bool down = (hasT1 ? n1.z : n2.z) < 0.0;
    if (!hasT1 && down) edgeFlags[e] |= AreaEdgeFlag::FacesDown;
    const auto offsetNormal = [&](const CVector3f* p, const CVector3f* q, const CVector3f* r) {
      return CrossProduct(offsetOf(q) - offsetOf(p), offsetOf(r) - offsetOf(p));
    };
    if (smooth) {
      const auto facing = [&](double z) { return down ? z < 0.0 : z > 0.0; };
      // An offset triangle that turns over, or stands upright with z = 0, rules the edge out even
      // where the surface itself looks fine. Offsets are read only while smooth holds, so they
      // have been written.
      if (hasT1 && !(facing(n1.z) && facing(offsetNormal(w.a, w.b, w.c).z))) smooth = false;
      if (hasT2 && !(facing(n2.z) && facing(offsetNormal(w.b, w.a, w.d).z))) smooth = false;
    }
    if (smooth && hasT1 && hasT2) {
      const double dot = n1.Dot(n2);
      // Compares squares to avoid roots. At a limit of 80 degrees cos squared is 0.030; normals 85
      // degrees apart give 0.0076 and count as a kink.
      if (prm.cosAngThreshold * prm.cosAngThreshold * LengthSquared(n1) * LengthSquared(n2) > dot * dot) {
        smooth = false;
        marks.kinkOrFold = true;
      }
    }
    if (smooth) {
      const CVector3d along = D(*w.b) - D(*w.a);
      for (const CVector3f* v : {w.a, w.b}) {
        const CVector3d& n = normals[index(v)];
        const double dot = along.Dot(n);
        // The edge must run nearly at right angles to the normals at its ends: with an 80 degree
        // limit, at most 10 degrees out of the tangent plane. The negated comparison makes a NaN
        // count as a fold too.
        if (!(prm.cosEdgeAngleThreshold * prm.cosEdgeAngleThreshold * LengthSquared(n) * LengthSquared(along) >=
              dot * dot)) {
          smooth = false;
          marks.kinkOrFold = true;
          break;
        }
      }
    }
    if (smooth) {
      const CVector3d a = offsetOf(w.a), b = offsetOf(w.b);
      const CVector3d mid = a == b ? a : (a + b) * 0.5;
      const CVector3d surfaceMid = *w.a == *w.b ? D(*w.a) : (D(*w.a) + D(*w.b)) * 0.5;
      const CVector3d i = surfaceMid - mid;
      const double h = std::hypot(i.x, i.y);
      // Measures how far the surface midpoint lies from the cutter profile with its tip at the
      // offset midpoint: under the flat part the height itself, farther out the distance to the
      // corner circle. With flatRadius 0 and cornerRadius 4, h = 2.4 and i.z = 0.8 give sqrt(5.76
      // + 10.24) - 4 = 0, an exact contact.
      const double deviation = h < cutter.flatRadius
                                   ? i.z
                                   : std::sqrt((h - cutter.flatRadius) * (h - cutter.flatRadius) +
                                               (i.z - cutter.cornerRadius) * (i.z - cutter.cornerRadius)) -
                                         cutter.cornerRadius;
      if (std::fabs(deviation) >= prm.flatSmoothTol) smooth = false;
    }
    if (smooth) {
      const CCurvedEdgeControl control =
          CurvedEdgeControl(prm.smoothTol, ToVector3f(offsetOf(w.a)), ToVector3f(normals[index(w.a)]),
                            ToVector3f(offsetOf(w.b)), ToVector3f(normals[index(w.b)]));
      edgeControls[e] = {static_cast<float>(control.fraction - 0.5), static_cast<float>(control.height)};
      edgeFlags[e] |= AreaEdgeFlag::Smoothable;
    }
    marks.edgeSmooth[e] = smooth;
  }
}

// The three edge records of the triangle represented at edge e.
void TriangleEdges(const EvaTessArea& area, std::size_t e, std::size_t out[3]) {
  CAreaEdgeWalker w;
  w.Init(area.Edges()[e]);
  out[0] = e;
  out[1] = area.EdgeIndex(w.second);
  out[2] = area.EdgeIndex(w.third);
}

// A triangle is smoothed only with all three of its edges; then up to five rounds drop smoothed triangles with
// too few smoothed neighbours. Returns how many the last round still dropped.
std::size_t KnockOutLonelyTriangles(const EvaTessArea& area, CSmoothingMarks& marks) {
  const std::vector<CAreaEdge>& edges = area.Edges();
  std::vector<char>& triangleSmooth = marks.triangleSmooth;
  for (std::size_t e = 0; e < edges.size(); ++e) {
    if (!triangleSmooth[e]) continue;
    std::size_t three[3];
    TriangleEdges(area, e, three);
    if (!marks.edgeSmooth[three[0]] || !marks.edgeSmooth[three[1]] || !marks.edgeSmooth[three[2]])
      triangleSmooth[e] = 0;
  }
  // Counts for each edge, from 0 to 2, the sides that are a border or hold a smoothed triangle, so
  // a border does not make a triangle lonely.
  std::vector<int> sides(edges.size(), 0);
  CAreaEdgeWalker w;
  for (std::size_t e = 0; e < edges.size(); ++e) {
    w.InitBothSides(edges[e]);
    if (!w.second || (w.forwardRepresentative && triangleSmooth[area.EdgeIndex(w.forwardRepresentative)]))
      ++sides[e];
    if (!w.reverseFirst || (w.reverseRepresentative && triangleSmooth[area.EdgeIndex(w.reverseRepresentative)]))
      ++sides[e];
  }
  std::size_t removed = 0;
  for (int scan = 0; scan < 5; ++scan) {
    removed = 0;
    for (std::size_t e = 0; e < edges.size(); ++e) {
      if (!triangleSmooth[e]) continue;
      std::size_t three[3];
      TriangleEdges(area, e, three);
      // The triangle itself accounts for 3 of the sum, so it stays only if at least two of its
      // edges have a smoothed neighbour or a border: 3 + 1 = 4 is dropped, 3 + 2 = 5 stays.
      if (sides[three[0]] + sides[three[1]] + sides[three[2]] > 4) continue;
      triangleSmooth[e] = 0;
      // The counts change at once, so triangles visited later in the same scan already see this
      // removal.
      for (std::size_t k : three) --sides[k];
      ++removed;
    }
    if (removed == 0) break;
  }
  return removed;
}

}  // namespace

// Needs a built edge table. Returns false when the area should not be smoothed; by then the
// offsets, controls and Smoothable flags have been written, but no triangle has been flagged as
// smoothed.
bool EvaTessArea::SmoothOffset(const CCutterShape& cutter, const CSmoothingParameters& prm) {
  // Kept because DrawQuadrics needs the corner radius of the cutter that made the offsets.
  smoothingCutter_ = cutter;
  edgeControls_.resize(edges_.size());
  edgeFlags_.resize(edges_.size(), 0);
  CSmoothingMarks marks;
  MarkSmoothVertices(*this, prm, marks);
  PlaceOffsetVertices(*this, cutter, marks, offsetVertices_);
  MarkSmoothTriangles(*this, cutter, prm, marks);
  MarkSmoothEdges(*this, cutter, prm, offsetVertices_, marks, edgeControls_, edgeFlags_);
  const std::size_t removed = KnockOutLonelyTriangles(*this, marks);
  CEntityDatabase* database = GetDatabase();
  if (removed > 0 && database) {
    CString text(u"Still knocking out lonely triangles after 5 scans ");
    text += FormatListReal(static_cast<double>(removed));
    database->LogLine(LogSeverity::Information, text);
  }

  double total = 0.0, smoothed = 0.0;
  for (std::size_t e = 0; e < edges_.size(); ++e) {
    total += marks.triangleArea[e];
    if (marks.triangleSmooth[e]) smoothed += marks.triangleArea[e];
  }
  // With a minimum proportion of 0.3 and a total of 10, a smoothed sum of 2.5 is rejected and 4 is
  // accepted. An area with no triangle area gives 0 >= 0 and is rejected as well.
  if (marks.kinkOrFold || total * prm.minProportionSmoothed >= smoothed) {
    if (database) {
      // Met once per area: a plan says it once, with the count.
      const CString key(u"Surface kink or fold encountered:  should not smooth this.");
      LogOncePerPlan(LogSeverity::Warning, key, key + u"  " + FormatListReal(total == 0.0 ? 0.0 : smoothed / total), 1,
                     database);
    }
    return false;
  }
  CAreaEdgeWalker w;
  for (std::size_t e = 0; e < edges_.size(); ++e) {
    if (!marks.triangleSmooth[e]) continue;
    w.Init(edges_[e]);
    edgeFlags_[e] |= AreaEdgeFlag::ForwardSmoothed;
    // The flag records which side of the edge the triangle lies on, so an edge between two
    // smoothed triangles can carry both flags.
    edgeFlags_[EdgeIndex(w.second)] |= w.secondReversed ? AreaEdgeFlag::ReverseSmoothed : AreaEdgeFlag::ForwardSmoothed;
    edgeFlags_[EdgeIndex(w.third)] |= w.thirdReversed ? AreaEdgeFlag::ReverseSmoothed : AreaEdgeFlag::ForwardSmoothed;
  }
  return true;
}
