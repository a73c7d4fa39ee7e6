/*
 * Draws the cutter into a GL context, as lines or as shaded triangles. The wire frame combines
 * rings, meridians and the circles at the profile's corners; the shaded picture cuts the outline
 * into bands and sends their points, and those of the caps, through TriangleFanFeeder. Profile
 * heights are measured from the tip, while the view's visible range is measured from the centre of
 * the corner arc, so the cornerRadius is added or taken off wherever the two meet. Colours follow
 * from the height: 0 to 2 for lines, 3 to 5 for bands.
 */
#include "Machining/Toolpaths/CutterDisplayPicture.h"

#include <algorithm>
#include <cmath>

#include "Geometry/AngleConstants.h"
#include "Machining/Toolpaths/CutterDisplayModel.h"

namespace {

constexpr double kPointRadius = 1e-6;

// A height equal to a limit takes the upper colour: with limits 10 and 20, h = 10 gives 1 and h =
// 20 gives 2.
int LineColour(double h, const CutterPictureView& view, bool monochrome) {
  if (monochrome || h < view.colourHeight1) return 0;
  return h < view.colourHeight2 ? 1 : 2;
}

int BandColour(double h, const CutterPictureView& view) {
  if (h < view.colourHeight1) return 3;
  return h < view.colourHeight2 ? 4 : 5;
}

// With a cornerRadius of 2 the tip counts as -2, so a range starting at 0 hides everything below
// height 2. Both limits are included.
bool Visible(double h, const CCutterShape& shape, const CutterPictureView& view) {
  const double above = h - shape.cornerRadius;
  return above >= view.visibleHeights.lo && above <= view.visibleHeights.hi;
}

// Moves atan2's range to 0 up to a full turn, so a direction along -y gives three quarters of a
// turn.
double ViewAngle(const CVector3d& d) {
  double a = std::atan2(d.y, d.x);
  if (a < 0.0) a += kTwoPi;
  return a;
}

CVector3f At(const CVector3d& centre, double angle, double radius, double height) {
  return ToVector3f({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), centre.z + height});
}

void CircleStrip(CGLDrawContext& context, const CVector3d& centre, double radius, double height, int colour) {
  const CVector3f c = ToVector3f({centre.x, centre.y, centre.z + height});
  // Each arc starts where the last one ended, and the flag joins the later three to the strip.
  for (int i = 0; i < 4; ++i)
    context.DrawArcStrip(false, At(centre, i * kHalfPi, radius, height), c, At(centre, (i + 1) * kHalfPi, radius, height),
                         i > 0, colour);
}

// A band between two rings (radius, height), its normal given in (radial, axial) terms.
struct Band {
  double r0, h0, r1, h1;
  // Need not have unit length, as DrawBand scales it.
  double normalRadial, normalAxial;
};

void DrawBand(CGLDrawContext& context, const Band& band, const CVector3d& centre, double startAngle, double step,
              int segments, int colour) {
  TriangleFanFeeder feeder(context, colour);
  const double length = std::hypot(band.normalRadial, band.normalAxial);
  // A normal of zero length falls back to straight up instead of dividing by zero.
  const double nr = length > 0.0 ? band.normalRadial / length : 0.0, nz = length > 0.0 ? band.normalAxial / length : 1.0;
  for (int j = 0; j <= segments; ++j) {
    const double a = startAngle + j * step;
    // The second ring is turned by half a step, so its points fall between those of the first and
    // the triangles interlock.
    const double b = a + step / 2.0;
    feeder.Add(At(centre, a, band.r0, band.h0), ToVector3f({nr * std::cos(a), nr * std::sin(a), nz}));
    feeder.Add(At(centre, b, band.r1, band.h1), ToVector3f({nr * std::cos(b), nr * std::sin(b), nz}));
  }
}

// Feeds the centre before each rim point, so every second triangle has the centre twice and no
// area, and the others are the wedges. Going round the other way for a lower cap makes it face
// down. Too small a radius, as at a ball tip, draws no cap.
void DrawCap(CGLDrawContext& context, const CVector3d& centre, double radius, double height, bool up, int segments,
             int colour) {
  if (radius < kPointRadius) return;
  TriangleFanFeeder feeder(context, colour);
  const CVector3f normal(0.0f, 0.0f, up ? 1.0f : -1.0f);
  const double step = kTwoPi / segments;
  for (int j = 0; j <= segments; ++j) {
    feeder.Add(ToVector3f({centre.x, centre.y, centre.z + height}), normal);
    feeder.Add(At(centre, (up ? j : -j) * step, radius, height), normal);
  }
}

}  // namespace

// Works as a strip: from the third point on, each new point makes a triangle with the two before
// it. Points 0 to 4 give (0, 1, 2), (2, 1, 3) and (2, 3, 4). Normals move along with their points.
void TriangleFanFeeder::Add(const CVector3f& point, const CVector3f& normal) {
  if (count_ < 3) {
    points_[count_] = point;
    normals_[count_] = normal;
    ++count_;
  } else {
    points_[0] = points_[1], normals_[0] = normals_[1];
    points_[1] = points_[2], normals_[1] = normals_[2];
    points_[2] = point, normals_[2] = normal;
  }
  if (count_ < 3) return;
  // Every second triangle of a strip turns the other way; swapping two corners keeps them all facing out.
  if (triangles_ % 2 == 0) {
    context_.DrawTriangleWithNormals(points_, normals_, colour_, true, false);
  } else {
    const CVector3f p[3] = {points_[1], points_[0], points_[2]};
    const CVector3f n[3] = {normals_[1], normals_[0], normals_[2]};
    context_.DrawTriangleWithNormals(p, n, colour_, true, false);
  }
  ++triangles_;
}

void DrawCutterRing(CGLDrawContext& context, double height, double radius, const CVector3d& centre, int colour) {
  if (radius < kPointRadius) {
    // The point is no part of a line strip, so the open primitive is ended first.
    context.EndPrimitive();
    context.DrawPoint(ToVector3f({centre.x, centre.y, centre.z + height}), colour);
    return;
  }
  CircleStrip(context, centre, radius, height, colour);
}

// Draws half the outline in the upright plane at this angle: the flat from the axis, the corner
// arc, the segments, and a line back to the axis at the top. Flat and arc are shown or hidden
// together, by the visibility of the tip.
void DrawCutterMeridian(CGLDrawContext& context, const CCutterShape& shape,
                        const std::vector<CutterProfileSegment>& profile, double angle, const CutterPictureView& view,
                        bool monochrome) {
  if (profile.empty()) return;
  const CVector3d& c = view.centre;
  const CVector3d u{std::cos(angle), std::sin(angle), 0.0};
  const auto point = [&](double r, double h) { return CVector3d{c.x + u.x * r, c.y + u.y * r, c.z + h}; };
  const double flat = shape.flatRadius, k = shape.cornerRadius;
  const bool tipVisible = Visible(0.0, shape, view);
  if (flat > 0.0 && tipVisible)
    context.DrawLineSegment(ToVector3f(point(0, 0)), ToVector3f(point(flat, 0)), false, LineColour(0.0, view, monochrome));
  if (k > 0.0 && tipVisible) {
    const CutterProfileSegment& first = profile.front();
    context.DrawArcStrip3D(false, point(flat, 0), point(flat, k), point(first.start.x, first.start.y), flat > 0.0,
                           LineColour(first.start.y, view, monochrome));
  }
  bool continues = false;
  for (std::size_t i = 0; i < profile.size(); ++i) {
    const CutterProfileSegment& s = profile[i];
    // The start alone decides, so a segment that begins within the range is drawn to its end even
    // beyond it. After a hidden one the next segment starts a new strip.
    if (!Visible(s.start.y, shape, view)) {
      continues = false;
      continue;
    }
    // The flag can be set just after a first segment was drawn, so reading index i - 1 is within
    // bounds.
    const bool joins = continues && profile[i - 1].end == s.start;
    context.DrawLineSegment(ToVector3f(point(s.start.x, s.start.y)), ToVector3f(point(s.end.x, s.end.y)), joins,
                            LineColour(s.end.y, view, monochrome));
    continues = true;
  }
  const CutterProfileSegment& last = profile.back();
  if (Visible(last.end.y, shape, view))
    context.DrawLineSegment(ToVector3f(point(last.end.x, last.end.y)), ToVector3f(point(0, last.end.y)), continues,
                            LineColour(last.end.y, view, monochrome));
}

void DrawCutterWireframe(CGLDrawContext& context, const CCutterShape& shape,
                         const std::vector<CutterProfileSegment>& profile, int ringCount, int meridianCount,
                         const CutterPictureView& view, bool silhouettes, bool monochrome) {
  if (profile.empty()) return;
  if (ringCount > 0) {
    // Adding the cornerRadius turns the upper limit into a height above the tip. With a corner of
    // 2, a limit of 18 and 10 rings the step is 2, and rings below the range are skipped.
    const double step = (shape.cornerRadius + view.visibleHeights.hi) / ringCount;
    for (int t = 0; t <= ringCount; ++t) {
      const double h = t * step;
      if (!Visible(h, shape, view)) continue;
      DrawCutterRing(context, h, CutterRadiusAtHeight(shape, profile, h), view.centre, LineColour(h, view, monochrome));
    }
  }
  for (int i = 0; i < meridianCount; ++i)
    DrawCutterMeridian(context, shape, profile, kTwoPi * i / meridianCount, view, monochrome);
  const CVector3d& d = view.direction;
  // A zero direction has no angle to place the two meridians at.
  if (silhouettes && !(d.x == 0.0 && d.y == 0.0 && d.z == 0.0)) {
    const double theta = ViewAngle(d);
    DrawCutterMeridian(context, shape, profile, theta, view, monochrome);
    DrawCutterMeridian(context, shape, profile, theta + kPi, view, monochrome);
  }
  for (std::size_t i = 0; i < profile.size(); ++i) {
    const CutterProfileSegment& s = profile[i];
    if (!Visible(s.start.y, shape, view)) continue;
    const bool continues = i > 0 && profile[i - 1].end == s.start;
    // A joined segment's start circle was already drawn as the end of the one before; a gap or a
    // step needs its own.
    if (!continues) {
      if (s.start.x < kPointRadius) {
        context.DrawPoint(ToVector3f({view.centre.x, view.centre.y, view.centre.z + s.start.y}),
                          LineColour(s.start.y, view, monochrome));
      } else {
        CircleStrip(context, view.centre, s.start.x, s.start.y, LineColour(s.start.y, view, monochrome));
      }
    }
    DrawCutterRing(context, s.end.y, s.end.x, view.centre, LineColour(s.end.y, view, monochrome));
  }
  context.EndPrimitive();
}

void DrawCutterShaded(CGLDrawContext& context, const CCutterShape& shape, const std::vector<CutterProfileSegment>& profile,
                      double scale, int maxBands, int maxSegments, const CutterPictureView& view, bool upward,
                      bool bottomCap, bool topCap) {
  if (profile.empty()) return;
  const double p = context.pixelSize * scale;
  const double cornerTop = profile.front().start.y;
  // One band for each p of corner height, within limits: a height of 5 gives 10 bands at p = 0.5,
  // but 3 at p = 5. The inner max keeps the upper limit from falling below the lower, which clamp
  // requires.
  const int n = std::clamp(static_cast<int>(cornerTop / p), 3, std::max(3, maxBands));
  const int m = std::clamp(static_cast<int>(kTwoPi * std::max(2.0 * profile.front().end.x, 0.1) / p), 16,
                           std::max(16, maxSegments));
  // The m steps cover half a turn, so one pass of DrawBand draws half a ring and two passes the
  // whole.
  const double step = kPi / m;
  const CVector3d& d = view.direction;
  double start = 0.0;
  if (!(d.x == 0.0 && d.y == 0.0 && d.z == 0.0)) {
    // Half a turn from the view direction, brought back below a full turn: 270 degrees becomes 450
    // and then 90.
    start = ViewAngle(d) + kPi;
    if (start >= kTwoPi) start -= kTwoPi;
  }

  std::vector<Band> bands;
  const double k = shape.cornerRadius, flat = shape.flatRadius;
  for (int i = 0; i < n; ++i) {
    const double h0 = i * cornerTop / n, h1 = (i + 1) * cornerTop / n;
    const double r0 = CutterRadiusAtHeight(shape, profile, h0), r1 = CutterRadiusAtHeight(shape, profile, h1);
    // The normal runs from the arc's centre to the middle of the band. A middle at radius 4 and
    // height 1, with flat 3 and k = 2, gives (1, -1), outward and down.
    bands.push_back({r0, h0, r1, h1, (r0 + r1) / 2.0 - flat, (h0 + h1) / 2.0 - k});
  }
  for (const CutterProfileSegment& s : profile) {
    const double r0 = s.start.x, h0 = s.start.y, r1 = s.end.x, h1 = s.end.y;
    // A level ring faces up where the outline narrows and down where it widens.
    if (h0 == h1) bands.push_back({r0, h0, r1, h1, 0.0, r0 >= r1 ? 1.0 : -1.0});
    else bands.push_back({r0, h0, r1, h1, 1.0, -(r1 - r0) / (h1 - h0)});
  }
  const auto visible = [&](const Band& b) {
    // Unlike the line picture, a band is kept as soon as part of it reaches into the range.
    return std::max(b.h0, b.h1) - k >= view.visibleHeights.lo && std::min(b.h0, b.h1) - k <= view.visibleHeights.hi;
  };
  const auto draw = [&](const Band& b, int passes) {
    if (!visible(b)) return;
    const int colour = BandColour((b.h0 + b.h1) / 2.0, view);
    for (int pass = 0; pass < passes; ++pass) DrawBand(context, b, view.centre, start + pass * kPi, step, m, colour);
  };
  if (upward) {
    for (const Band& b : bands) draw(b, 1);
  } else {
    // Draws from the top down, with the second half ring for bands that start at or below the
    // centre of the corner arc.
    for (auto it = bands.rbegin(); it != bands.rend(); ++it) draw(*it, std::min(it->h0, it->h1) <= k ? 2 : 1);
  }
  // At least three corner bands exist, so front and back are valid. A cap spans a full turn, so 2
  // * m segments give its rim the same step as the bands.
  if (bottomCap) DrawCap(context, view.centre, bands.front().r0, bands.front().h0, false, 2 * m, BandColour(0.0, view));
  if (topCap) DrawCap(context, view.centre, bands.back().r1, bands.back().h1, true, 2 * m, BandColour(bands.back().h1, view));
}
