/*
 * Keeps a list of what was drawn instead of showing it, one record per call, in call order. Every
 * drawing method goes through Add, which stamps the record with the current line strip mode,
 * stippling and entity keys, and then fills in the fields its kind uses. State that must show in a
 * record therefore has to be set before the drawing call. The records share one layout, so the
 * meaning of fields such as radii, centres and continues depends on the kind.
 */
#include "Tessellation/Drawing/RecordingDrawContext.h"

#include <algorithm>

CDrawRecord& CRecordingDrawContext::Add(CDrawRecord::Kind kind) {
  CDrawRecord& r = records.emplace_back();
  r.kind = kind;
  r.lineStripMode = lineStripMode;
  r.stipple = stippleOn;
  // The keys are copied one by one, so a later SetEntityKey or ClearEntityKeys does not alter
  // records already made.
  for (int i = 0; i < currentKeys.GetCount(); ++i) r.keys.push_back(currentKeys[i]);
  return r;
}

// DrawEdge of the base class arrives here, so an edge sent to this context as a sink shows up as
// Vertex records, not as a Line: two for a new edge, one for a continuing one.
void CRecordingDrawContext::AddVertex(const CVector3f& point, const void*) { Add(CDrawRecord::Vertex).points = {point}; }

void CRecordingDrawContext::DrawTriangle(const CVector3f& p0, const CVector3f& p1, const CVector3f& p2, int primitive,
                                         int colour) {
  CDrawRecord& r = Add(CDrawRecord::Triangle);
  r.points = {p0, p1, p2};
  r.primitive = primitive;
  r.colour = colour;
}

void CRecordingDrawContext::DrawTriangleWithNormals(const CVector3f* points, const CVector3f* normals, int colour, bool smooth,
                                                    bool drawNormals) {
  CDrawRecord& r = Add(CDrawRecord::TriangleWithNormals);
  // Exactly three points and three normals are read and copied, so the caller's arrays may be
  // reused afterwards.
  r.points = {points[0], points[1], points[2]};
  r.normals = {normals[0], normals[1], normals[2]};
  r.colour = colour;
  r.smooth = smooth;
  r.drawNormals = drawNormals;
}

void CRecordingDrawContext::DrawLineSegment(const CVector3f& start, const CVector3f& end, bool continues, int colour) {
  CDrawRecord& r = Add(CDrawRecord::Line);
  r.points = {start, end};
  r.continues = continues;
  r.colour = colour;
}

void CRecordingDrawContext::DrawArcStrip(bool clockwise, const CVector3f& start, const CVector3f& centre,
                                         const CVector3f& end, bool continues, int colour) {
  CDrawRecord& r = Add(CDrawRecord::Arc);
  // The middle point is the centre and does not lie on the arc; code that measures drawn extents
  // from points has to leave it out.
  r.points = {start, centre, end};
  r.clockwise = clockwise;
  r.continues = continues;
  r.colour = colour;
}

void CRecordingDrawContext::DrawArcStrip3D(bool clockwise, const CVector3d& start, const CVector3d& centre,
                                           const CVector3d& end, bool continues, int colour) {
  CDrawRecord& r = Add(CDrawRecord::Arc3D);
  // The positions are narrowed to float here, so comparisons with the double input need a
  // tolerance.
  r.points = {ToVector3f(start), ToVector3f(centre), ToVector3f(end)};
  r.clockwise = clockwise;
  r.continues = continues;
  r.colour = colour;
}

void CRecordingDrawContext::DrawArcXY(bool clockwise, const CVector3f& start, const CVector3f& centre,
                                      const CVector3f& end, bool continues, const void*) {
  // Replaces the base behaviour of sending only the arc's ends. The sink interface passes no
  // colour, so -1 marks arcs that came this way rather than through DrawArcStrip.
  DrawArcStrip(clockwise, start, centre, end, continues, -1);
}

void CRecordingDrawContext::DrawArc3D(bool clockwise, const CVector3d& start, const CVector3d& centre,
                                      const CVector3d& end, bool continues, const void*) {
  DrawArcStrip3D(clockwise, start, centre, end, continues, -1);
}

// Recorded on every call, even with nothing drawn since the last one, so the number of End records
// is the number of calls, not of primitives.
void CRecordingDrawContext::EndPrimitive() { Add(CDrawRecord::End); }
void CRecordingDrawContext::DrawPoint(const CVector3f& point, int colour) {
  CDrawRecord& r = Add(CDrawRecord::Point);
  r.points = {point};
  r.colour = colour;
}
void CRecordingDrawContext::DrawBox(const CBox3f& box) {
  // Two opposite corners, the low one first.
  Add(CDrawRecord::Box).points = {{box.xmin, box.ymin, box.zmin}, {box.xmax, box.ymax, box.zmax}};
}
// The flag is kept in continues, which for this kind says whether polygons are drawn as lines.
void CRecordingDrawContext::SetPolygonModeLines(bool lines) { Add(CDrawRecord::PolygonMode).continues = lines; }
void CRecordingDrawContext::DrawPointMarker(const CVector3f& point, float size, int colour) {
  CDrawRecord& r = Add(CDrawRecord::Marker);
  r.points = {point};
  r.radii = {size};
  r.colour = colour;
}
void CRecordingDrawContext::DrawFrustum(const CVector3d& start, const CVector3d& end, double startRadius,
                                        double endRadius, int colour, float opacity, bool filled, int slices,
                                        int stacks) {
  CDrawRecord& r = Add(CDrawRecord::Frustum);
  // Both centres and both radii are in start, end order, so entry 0 of each describes the same end
  // of the frustum.
  r.centres = {start, end};
  r.radii = {startRadius, endRadius};
  r.colour = colour;
  r.opacity = opacity;
  r.filled = filled;
  r.slices = slices;
  r.stacks = stacks;
}
void CRecordingDrawContext::DrawDisc(const CVector3d& centre, const CVector3d& normal, double radius,
                                     const float* rgba) {
  CDrawRecord& r = Add(CDrawRecord::Disc);
  // The second entry is the normal, a direction rather than a position; the circle record is laid
  // out the same way.
  r.centres = {centre, normal};
  r.radii = {radius};
  // All four colour values are read, and the alpha is kept twice, as opacity and in rgba, in line
  // with what SetColour does for the coloured symbols.
  r.opacity = rgba[3];
  r.filled = true;
  for (int i = 0; i < 4; ++i) r.rgba[i] = rgba[i];
}
void CRecordingDrawContext::DrawCircle(const CVector3d& centre, const CVector3d& normal, double radius, int colour) {
  CDrawRecord& r = Add(CDrawRecord::Circle);
  r.centres = {centre, normal};
  r.radii = {radius};
  r.colour = colour;
}
void CRecordingDrawContext::DrawSphereInPaletteColour(const CVector3f& centre, float radius, int paletteIndex,
                                                      float opacity) {
  CDrawRecord& r = Add(CDrawRecord::Sphere);
  r.points = {centre};
  r.radii = {radius};
  // The palette index is kept as given, without limiting it to the palette size, so a test sees
  // what the caller asked for.
  r.colour = paletteIndex;
  r.opacity = opacity;
}
namespace {
// Reads three colour values only; the fourth entry comes from the opacity, so callers need not
// supply an alpha.
void SetColour(CDrawRecord& r, const float* rgb, float opacity) {
  for (int i = 0; i < 3; ++i) r.rgba[i] = rgb[i];
  r.rgba[3] = opacity;
  r.opacity = opacity;
}
}  // namespace

void CRecordingDrawContext::DrawSphere(const CVector3d& centre, double radius, const float* rgb, float opacity) {
  CDrawRecord& r = Add(CDrawRecord::ColourSphere);
  r.centres = {centre};
  r.radii = {radius};
  SetColour(r, rgb, opacity);
}
void CRecordingDrawContext::DrawCone(const CVector3d& apex, const CVector3d& axis, double topRadius, double height,
                                     const float* rgb, float opacity) {
  CDrawRecord& r = Add(CDrawRecord::Cone);
  r.centres = {apex, axis};
  // The second value is the height, not a radius; the second centre above is likewise the axis
  // direction.
  r.radii = {topRadius, height};
  SetColour(r, rgb, opacity);
}
void CRecordingDrawContext::DrawLabel(const CVector3d& position, const CString& text, double textSize,
                                      double borderSpace, double borderSize, const float* rgb, const float* frameRgb,
                                      float opacity) {
  CDrawRecord& r = Add(CDrawRecord::Label);
  r.centres = {position};
  // Holds three sizes in the order text, border space, border size.
  r.radii = {textSize, borderSpace, borderSize};
  r.text = text;
  SetColour(r, rgb, opacity);
  // The frame colour has three values and no alpha; the label's opacity is held only in the fields
  // set by SetColour.
  for (int i = 0; i < 3; ++i) r.frameRgb[i] = frameRgb[i];
}
// Pushes and pops are recorded without a check that they pair up; comparing the counts of both
// kinds shows whether they do.
void CRecordingDrawContext::PushName(std::int32_t name) { Add(CDrawRecord::PushName).name = name; }
void CRecordingDrawContext::PopName() { Add(CDrawRecord::PopName); }

// Walks all records on each call and returns 0 for a kind that was not drawn.
std::size_t CRecordingDrawContext::Count(CDrawRecord::Kind kind) const {
  return static_cast<std::size_t>(
      std::count_if(records.begin(), records.end(), [&](const CDrawRecord& r) { return r.kind == kind; }));
}
