#pragma once
// The tool picture of the cutter page: a cutter drawn as a solid of revolution, in wire frame (rings,
// meridians, silhouettes and the profile's corners) or shaded (bands of triangles with normals and caps).
// Colour indices 0 to 2 (lines) and 3 to 5 (bands) go up with height past the two colour heights.

#include <vector>

#include "Geometry/Curves/CutterShape.h"
#include "Geometry/Interval.h"
#include "Tessellation/Drawing/DrawContext.h"

struct CutterPictureView {
  CVector3d direction;       // towards the viewer; zero for none
  CInterval visibleHeights;  // above the corner centre
  CVector3d centre;          // the tool tip
  double colourHeight1 = 0.0, colourHeight2 = 0.0;
};

void DrawCutterWireframe(CGLDrawContext& context, const CCutterShape& shape,
                         const std::vector<CutterProfileSegment>& profile, int ringCount, int meridianCount,
                         const CutterPictureView& view, bool silhouettes, bool monochrome);
void DrawCutterShaded(CGLDrawContext& context, const CCutterShape& shape, const std::vector<CutterProfileSegment>& profile,
                      double scale, int maxBands, int maxSegments, const CutterPictureView& view, bool upward,
                      bool bottomCap, bool topCap);

void DrawCutterRing(CGLDrawContext& context, double height, double radius, const CVector3d& centre, int colour);
void DrawCutterMeridian(CGLDrawContext& context, const CCutterShape& shape,
                        const std::vector<CutterProfileSegment>& profile, double angle, const CutterPictureView& view,
                        bool monochrome);

// Turns a stream of points and normals into a strip of triangles, three points at a time.
class TriangleFanFeeder {
public:
  TriangleFanFeeder(CGLDrawContext& context, int colour) : context_(context), colour_(colour) {}
  ~TriangleFanFeeder() { context_.EndPrimitive(); }
  void Add(const CVector3f& point, const CVector3f& normal);
  int Triangles() const { return triangles_; }

private:
  CGLDrawContext& context_;
  int colour_;
  CVector3f points_[3];
  CVector3f normals_[3];
  int count_ = 0;
  int triangles_ = 0;
};
