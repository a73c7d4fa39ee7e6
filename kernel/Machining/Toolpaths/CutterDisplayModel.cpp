/*
 * Turns a tool record into outlines, boxes and shapes, and draws them into a vertex sink as a
 * point, a cross or rings. The constructor adjusts the radii first, because the profiles, the
 * shape and the offset shape are all derived from them. Draw sends the four outlines through
 * DrawPart, and rings ask CutterRadiusAtHeight for their size, which joins the shape's corner arc
 * to the segments above it.
 */
#include "Machining/Toolpaths/CutterDisplayModel.h"

#include <cmath>

#include "Machining/Toolpaths/CutterProfile.h"
#include "Runtime/NumericHelpers.h"

namespace {

constexpr double kThicknessDifference = 1e-6;
constexpr double kStateTolerance = 0.001;
constexpr double kPointRadius = 1e-6;
constexpr int kDefaultRingCount = 10;
constexpr float kDefaultCrossHalfSize = 1.0f;

// Carries a small integer in the pointer the sink takes as a tag; it points to no object.
const void* Tag(std::intptr_t value) { return reinterpret_cast<const void*>(value); }

CVector3f Float(const CVector3d& p) { return ToVector3f(p); }

// Four points on the axes are enough for the box of a circle of this radius around z.
void AddSegmentEnd(CBox3f& box, const CVector2d& rh) {
  const float r = static_cast<float>(rh.x), h = static_cast<float>(rh.y);
  box.AddPoint({r, 0.0f, h});
  box.AddPoint({-r, 0.0f, h});
  box.AddPoint({0.0f, r, h});
  box.AddPoint({0.0f, -r, h});
}

}  // namespace

CutterDisplayModel::CutterDisplayModel(const CToolpathToolData& tool) {
  if (!tool.HasKind()) return;
  filled = true;
  cornerRadius = tool.cornerRadius;
  cutterDiameter = tool.cutterDiameter;
  taperAngle = tool.taperAngle;
  shaftRadius = tool.shaftRadius;
  fluteLength = tool.fluteLength;
  shankDiameter = tool.shankDiameter;
  fluteBodyState = tool.shankStep;
  bodyLength = tool.bodyLength;
  rotationA = tool.rotationA;
  rotationB = tool.rotationB;
  rotationC = tool.rotationC;
  holderDefinition = tool.fluteBodyState;
  secondList = tool.shaftProfile;
  thicknessXY = tool.thicknessXY;
  thicknessZ = tool.thicknessZ;
  holderThickness = tool.holderThickness;
  kind = tool.kind;

  // Unequal thicknesses change the radius by their difference: with 0.5 in XY and 0.2 in Z, a
  // shaftRadius of 5 becomes 4.7 and a cutterDiameter of 10 becomes 9.4. Neither goes below 0.
  if (std::fabs(thicknessXY - thicknessZ) > kThicknessDifference) {
    const double d = thicknessXY - thicknessZ;
    shaftRadius = shaftRadius - d > 0.0 ? shaftRadius - d : 0.0;
    cutterDiameter = cutterDiameter - 2.0 * d > 0.0 ? cutterDiameter - 2.0 * d : 0.0;
  }
  const double s = taperAngle == 0.0 ? 0.0 : std::sin(taperAngle);
  const double c = taperAngle == 0.0 ? 1.0 : std::cos(taperAngle);
  const double k = cornerRadius;
  // Radius at the top of the flute: the end of the corner arc plus the taper's growth over the
  // height left. With shaftRadius 5, corner 1, a taper of 30 degrees and fluteLength 10.5 this is
  // 4.866 + 5.774 = 10.64.
  const double flank = taperAngle != 0.0 ? k * c + (shaftRadius - k) + s * (fluteLength - (k - k * s)) / c : shaftRadius;
  const double shank = shankDiameter / 2.0;
  // Replaces the value copied from the record: 0 when flank and shank agree within the tolerance,
  // -1 when the flank is wider, 1 when the shank is. A flank of 5 under a shank of 6 gives 1.
  fluteBodyState = std::fabs(flank - shank) < kStateTolerance ? 0 : (flank > shank ? -1 : 1);
  // Compares with the shaftRadius as adjusted above, and exactly.
  if (kind != ToolKind::Unset) kind = k == 0.0 ? ToolKind::FlatEnd : (shaftRadius == k ? ToolKind::BallEnd : ToolKind::CornerRadius);

  std::int32_t cuttingCount = 0;
  BuildCutterProfile(holderProfile, cuttingCount, shaftRadius, k, taperAngle, fluteLength, shank, fluteBodyState,
                     bodyLength, holderDefinition);
  CutterProfileBox(holderProfileBox, holderProfile);
  BuildCutterProfile(secondProfile, cuttingCount, shaftRadius, k, taperAngle, fluteLength, shank, fluteBodyState,
                     bodyLength, secondList);
  CutterProfileBox(secondProfileBox, secondProfile);
  BuildCutterProfile(plainProfile, cuttingCount, shaftRadius, k, taperAngle, fluteLength, shank, fluteBodyState,
                     bodyLength, RealList());
  CutterProfileBox(plainProfileBox, plainProfile);

  shape = CCutterShape::ConstructWithProfile(shaftRadius, k, holderProfile, cuttingCount, fluteBodyState);
  offsetShape = CCutterShape::ConstructOffset(shape, holderThickness, thicknessZ, 0.0);
  // Neighbouring table points become segments, so n points give n - 1, and a table of one point or
  // none gives none.
  for (std::size_t i = 1; i < shape.profileTable.size(); ++i)
    shapeProfile.push_back({shape.profileTable[i - 1], shape.profileTable[i]});
  ringCount = kDefaultRingCount;
  crossHalfSize = kDefaultCrossHalfSize;
}

void CutterDisplayModel::Draw(CVertexSink& sink, const int partTypes[4], const CVector3d& position) const {
  sink.SetRotation(static_cast<float>(rotationA), static_cast<float>(rotationB), static_cast<float>(rotationC));
  DrawPart(sink, plainProfile, partTypes[0], position);
  DrawPart(sink, holderProfile, partTypes[1], position);
  DrawPart(sink, secondProfile, partTypes[2], position);
  DrawPart(sink, shapeProfile, partTypes[3], position);
  sink.zOffset = 0.0f;
  sink.SetRotation(0.0f, 0.0f, 0.0f);
}

// A type outside these cases draws nothing. On an unfilled model rings shrink to one vertex, since
// the profile is empty.
void CutterDisplayModel::DrawPart(CVertexSink& sink, const std::vector<CutterProfileSegment>& profile, int type,
                                  const CVector3d& position) const {
  if (type == CutterPartDraw::Point) {
    sink.AddVertex(Float(position), nullptr);
  } else if (type == CutterPartDraw::Cross) {
    const double s = crossHalfSize;
    for (const CVector3d& d : {CVector3d{s, 0, 0}, CVector3d{-s, 0, 0}, CVector3d{0, s, 0}, CVector3d{0, -s, 0}})
      sink.AddVertex(Float(position + d), nullptr);
  } else if (CutterPartDraw::IsRings(type)) {
    DrawCutterRings(sink, shape, profile, ringCount, position);
  }
}

double CutterRadiusAtHeight(const CCutterShape& shape, const std::vector<CutterProfileSegment>& profile, double h) {
  if (profile.empty()) return 0.0;
  if (h <= profile.front().start.y) {
    const double c = shape.cornerRadius;
    // The arc's centre lies at radius flatRadius and height c. With c = 2, flatRadius 3 and h = 1
    // the radius is 3 + sqrt(4 - 1) = 4.732.
    return SafeSqrt(c * c - (c - h) * (c - h)) + shape.flatRadius;
  }
  for (const CutterProfileSegment& s : profile) {
    const double h0 = s.start.y, h1 = s.end.y;
    // Level segments are passed over, which also keeps the division below from meeting zero. At a
    // step from radius 5 to 8 at height 20, h = 20 gives 5, from the segment beneath.
    if (!(h0 < h1) || h < h0 || h > h1) continue;
    const double r0 = s.start.x, r1 = s.end.x;
    return r0 == r1 ? r0 : r0 + (r1 - r0) * (h - h0) / (h1 - h0);
  }
  return profile.back().end.x;
}

void CutterProfileBox(CBox3f& box, const std::vector<CutterProfileSegment>& profile) {
  box.AddPoint({0.0f, 0.0f, 0.0f});
  for (std::size_t i = 0; i < profile.size(); ++i) {
    // A start that equals the end before it is already in the box.
    if (i == 0 || !(profile[i - 1].end == profile[i].start)) AddSegmentEnd(box, profile[i].start);
    AddSegmentEnd(box, profile[i].end);
  }
}

void DrawCircleAsQuarterArcs(CVertexSink& sink, const CVector3d& centre, double radius, int colour) {
  const CVector3f c = Float(centre);
  const float r = static_cast<float>(radius);
  // The fifth point repeats the first, so the circle closes exactly.
  const CVector3f q[5] = {{c.x + r, c.y, c.z}, {c.x, c.y + r, c.z}, {c.x - r, c.y, c.z}, {c.x, c.y - r, c.z},
                          {c.x + r, c.y, c.z}};
  for (int i = 0; i < 4; ++i) sink.DrawArcXY(false, q[i], c, q[i + 1], i > 0, Tag(colour));
}

void DrawCutterRings(CVertexSink& sink, const CCutterShape& shape, const std::vector<CutterProfileSegment>& profile,
                     int count, const CVector3d& position) {
  // A count of zero would otherwise divide by zero below.
  if (profile.empty() || count <= 0) {
    sink.AddVertex(Float(position), nullptr);
    return;
  }
  const double top = shape.cornerRadius + profile.back().end.y;
  for (int i = 0; i <= count; ++i) {
    const double h = i * top / count;
    const double r = CutterRadiusAtHeight(shape, profile, h);
    const CVector3d centre{position.x, position.y, position.z + h};
    // The tip of a ball end has radius 0 at height 0, so it comes out as a vertex.
    if (r >= kPointRadius) DrawCircleAsQuarterArcs(sink, centre, r, 0);
    else sink.AddVertex(Float(centre), nullptr);
  }
}
