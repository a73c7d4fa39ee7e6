// The tool picture: wire-frame rings, meridians and silhouettes within the visible heights, and the shaded
// bands with their band and segment counts, outward normals and caps.

#include <gtest/gtest.h>

#include <cmath>

#include "Geometry/AngleConstants.h"
#include "Machining/Toolpaths/CutterDisplayModel.h"
#include "Machining/Toolpaths/CutterDisplayPicture.h"
#include "Tessellation/Drawing/RecordingDrawContext.h"

namespace {

// A corner-radiused cutter of radius 3, corner 1 and a flank up to 20, then a shank.
CutterDisplayModel Model() {
  return CutterDisplayModel(CToolpathToolData(1.0, 6.0, 0.0, 3.0, 20.0, 6.0, 0, 30.0, 0, 0, 0, RealList(), 0, 0, 1.0));
}

CutterPictureView View(double lo, double hi) {
  CutterPictureView view;
  view.visibleHeights = {lo, hi};
  view.centre = {0, 0, 0};
  view.colourHeight1 = 10.0;
  view.colourHeight2 = 25.0;
  return view;
}

int Circles(const CRecordingDrawContext& context) {
  int circles = 0;
  for (const CDrawRecord& r : context.records)
    if (r.kind == CDrawRecord::Arc && !r.continues) ++circles;
  return circles;
}

int MeridianStarts(const CRecordingDrawContext& context) {
  int n = 0;
  for (const CDrawRecord& r : context.records)
    if (r.kind == CDrawRecord::Line && !r.continues && r.points[0].x == 0.0f && r.points[0].y == 0.0f &&
        r.points[0].z == 0.0f)
      ++n;
  return n;
}

}  // namespace

TEST(CutterWireframe, RingsMeridiansAndSilhouettesWithinTheVisibleHeights) {
  const CutterDisplayModel model = Model();
  const std::vector<CutterProfileSegment>& profile = model.plainProfile;
  struct Case {
    int rings, meridians;
    bool silhouettes;
    CVector3d direction;
    int meridianStarts;
  };
  for (const Case& c : {Case{4, 6, false, {1, 0, 0}, 6}, Case{4, 6, true, {1, 1, 0}, 8}, Case{4, 0, true, {}, 0}}) {
    CRecordingDrawContext context;
    CutterPictureView view = View(-1.0, 29.0);
    view.direction = c.direction;
    DrawCutterWireframe(context, model.shape, profile, c.rings, c.meridians, view, c.silhouettes, false);
    // Each meridian starts with the flat bottom out of the axis at the tip.
    EXPECT_EQ(MeridianStarts(context), c.meridianStarts);
    // rings + 1 rings, then for each profile segment that does not continue another a start circle, and an end
    // circle for every segment.
    int expected = c.rings + 1;
    for (std::size_t i = 0; i < profile.size(); ++i) expected += (i == 0 || !(profile[i - 1].end == profile[i].start)) ? 2 : 1;
    EXPECT_EQ(Circles(context), expected);
    EXPECT_EQ(context.records.back().kind, CDrawRecord::End);
  }
}

TEST(CutterWireframe, HeightsOutsideTheRangeAreLeftOutAndColoursFollowHeight) {
  const CutterDisplayModel model = Model();
  CRecordingDrawContext context;
  // Only 4 to 9 above the corner centre: of the rings every 1 (t x 10 / 10), those at 5 to 10.
  DrawCutterWireframe(context, model.shape, model.plainProfile, 10, 0, View(4.0, 9.0), false, false);
  std::vector<float> heights;
  for (const CDrawRecord& r : context.records)
    if (r.kind == CDrawRecord::Arc && !r.continues) heights.push_back(r.points[1].z);
  EXPECT_EQ(heights, (std::vector<float>{5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f}));
  CRecordingDrawContext coloured;
  DrawCutterWireframe(coloured, model.shape, model.plainProfile, 10, 0, View(-1.0, 29.0), false, false);
  CRecordingDrawContext mono;
  DrawCutterWireframe(mono, model.shape, model.plainProfile, 10, 0, View(-1.0, 29.0), false, true);
  for (const CDrawRecord& r : coloured.records) {
    if (r.kind != CDrawRecord::Arc) continue;
    const float h = r.points[1].z;
    EXPECT_EQ(r.colour, h < 10.0f ? 0 : (h < 25.0f ? 1 : 2)) << h;
  }
  for (const CDrawRecord& r : mono.records) {
    if (r.kind == CDrawRecord::Arc) {
      EXPECT_EQ(r.colour, 0);
    }
  }
}

TEST(CutterShaded, ACoarseScaleStillGetsThreeCornerBandsAndSixteenSegments) {
  const CutterDisplayModel model = Model();
  CRecordingDrawContext context;
  context.pixelSize = 1.0f;
  DrawCutterShaded(context, model.shape, model.plainProfile, 100.0, 50, 200, View(-1.0, 100.0), true, false, false);
  // Upward, every band one half turn: 16 segments, two triangles each.
  const std::size_t bands = 3 + model.plainProfile.size();
  EXPECT_EQ(context.Count(CDrawRecord::TriangleWithNormals), bands * 32);
  EXPECT_EQ(context.Count(CDrawRecord::End), bands);
}

TEST(CutterShaded, NormalsPointOutwardAndCapsCloseTheEnds) {
  const CutterDisplayModel model = Model();
  CRecordingDrawContext context;
  context.pixelSize = 0.05f;
  DrawCutterShaded(context, model.shape, model.plainProfile, 1.0, 8, 64, View(-1.0, 100.0), false, true, true);
  int up = 0, down = 0;
  for (const CDrawRecord& r : context.records) {
    if (r.kind != CDrawRecord::TriangleWithNormals) continue;
    for (int i = 0; i < 3; ++i) {
      const CVector3f& p = r.points[static_cast<std::size_t>(i)];
      const CVector3f& n = r.normals[static_cast<std::size_t>(i)];
      // Away from the axis wherever the point is off it.
      if (std::hypot(p.x, p.y) > 1e-3) {
        EXPECT_GE(p.x * n.x + p.y * n.y, -1e-4);
      }
      if (n.z == 1.0f && n.x == 0.0f) ++up;
      if (n.z == -1.0f && n.x == 0.0f) ++down;
    }
    EXPECT_GE(r.colour, 3);
    EXPECT_LE(r.colour, 5);
  }
  EXPECT_GT(up, 0);
  EXPECT_GT(down, 0);
}
