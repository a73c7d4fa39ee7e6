#pragma once
// A drawing context that records every call instead of drawing: for tests and for checking what a view would
// show without a display.

#include <string>
#include <vector>

#include "Tessellation/Drawing/DrawContext.h"
#include "Tessellation/Drawing/SegmentProcessor.h"

struct CDrawRecord {
  enum Kind {
    Vertex, Triangle, TriangleWithNormals, Line, Arc, Arc3D, End, Box, PushName, PopName, PolygonMode, Point,
    Marker, Frustum, Disc, Circle, Sphere, ColourSphere, Cone, Label
  };
  Kind kind;
  std::vector<CVector3f> points;  // arcs: start, centre, end
  std::vector<CVector3f> normals;
  bool continues = false;
  bool clockwise = false;
  bool smooth = false, drawNormals = false;  // triangles with normals
  int primitive = 0;
  int colour = 0;
  std::int32_t name = 0;
  int lineStripMode = 0;
  bool stipple = false;
  std::vector<CEntityKey> keys;  // the current colour keys when the record was made
  // Round shapes: the centres (frustum start and end; disc and circle centre and normal) in double precision,
  // the radii (a marker's size), opacity, filled and subdivisions.
  std::vector<CVector3d> centres;
  std::vector<double> radii;
  float opacity = 1.0f;
  bool filled = false;
  int slices = 0, stacks = 0;
  // Shapes in a colour of their own: the colour, and a label's text with its frame colour.
  float rgba[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float frameRgb[3] = {0.0f, 0.0f, 0.0f};
  CString text;
};

class CRecordingDrawContext : public CGLDrawContext {
public:
  void AddVertex(const CVector3f& point, const void* extra) override;
  void DrawTriangle(const CVector3f& p0, const CVector3f& p1, const CVector3f& p2, int primitive, int colour) override;
  void DrawTriangleWithNormals(const CVector3f* points, const CVector3f* normals, int colour, bool smooth,
                               bool drawNormals) override;
  void DrawLineSegment(const CVector3f& start, const CVector3f& end, bool continues, int colour) override;
  void DrawArcStrip(bool clockwise, const CVector3f& start, const CVector3f& centre, const CVector3f& end,
                    bool continues, int colour) override;
  void DrawArcStrip3D(bool clockwise, const CVector3d& start, const CVector3d& centre, const CVector3d& end,
                      bool continues, int colour) override;
  void DrawArcXY(bool clockwise, const CVector3f& start, const CVector3f& centre, const CVector3f& end,
                 bool continues, const void* extra) override;
  void DrawArc3D(bool clockwise, const CVector3d& start, const CVector3d& centre, const CVector3d& end, bool continues,
                 const void* extra) override;
  void EndPrimitive() override;
  void DrawPoint(const CVector3f& point, int colour) override;
  void DrawBox(const CBox3f& box) override;
  void SetPolygonModeLines(bool lines) override;
  void DrawPointMarker(const CVector3f& point, float size, int colour) override;
  void DrawFrustum(const CVector3d& start, const CVector3d& end, double startRadius, double endRadius, int colour,
                   float opacity, bool filled, int slices, int stacks) override;
  void DrawDisc(const CVector3d& centre, const CVector3d& normal, double radius, const float* rgba) override;
  void DrawCircle(const CVector3d& centre, const CVector3d& normal, double radius, int colour) override;
  void DrawSphereInPaletteColour(const CVector3f& centre, float radius, int paletteIndex, float opacity) override;
  // Colour spheres: centres {centre}, radii {radius}. Cones: centres {apex, axis}, radii {top radius, height}.
  // Labels: centres {position}, radii {text size, border space, border size}.
  void DrawSphere(const CVector3d& centre, double radius, const float* rgb, float opacity) override;
  void DrawCone(const CVector3d& apex, const CVector3d& axis, double topRadius, double height, const float* rgb,
                float opacity) override;
  void DrawLabel(const CVector3d& position, const CString& text, double textSize, double borderSpace,
                 double borderSize, const float* rgb, const float* frameRgb, float opacity) override;
  bool IsSelectionMode() const override { return selectionMode; }
  void PushName(std::int32_t name) override;
  void PopName() override;

  std::size_t Count(CDrawRecord::Kind kind) const;

  std::vector<CDrawRecord> records;
  bool selectionMode = false;
  // Boxes whose x range lies wholly below this are reported invisible, to test culling.
  float visibleFromX = -1e30f;

protected:
  bool IsShiftedBoxVisible(const CBox3f& box) const override { return box.xmax >= visibleFromX; }

private:
  CDrawRecord& Add(CDrawRecord::Kind kind);
};

// A sink that records the vertices it is sent.
class CRecordingVertexSink : public CVertexSink {
public:
  void AddVertex(const CVector3f& point, const void*) override { vertices.push_back(point); }
  bool IsBoxInRange(const CBox3f& box) const override { return box.IsEmpty() || box.xmax >= inRangeFromX; }
  std::vector<CVector3f> vertices;
  float inRangeFromX = -1e30f;
};

// A segment processor that records what it is sent.
class CRecordingSegmentProcessor : public CSegmentProcessor {
public:
  struct Piece {
    bool arc = false;
    bool clockwise = false;
    CVector3f start, centre, end;
    bool continues = false;
    int tag = 0;
  };
  void SetRotation(float a, float b, float c) override { rotations.push_back({a, b, c}); }
  void AddSegment(const CVector3f& start, const CVector3f& end, bool continues, int tag) override {
    pieces.push_back({false, false, start, {}, end, continues, tag});
  }
  void AddArc(bool clockwise, const CVector3f& start, const CVector3f& centre, const CVector3f& end, bool continues,
              int tag) override {
    pieces.push_back({true, clockwise, start, centre, end, continues, tag});
  }
  void AddTriangle(const CVector3f& a, const CVector3f& b, const CVector3f& c, int kind, int tag) override {
    triangles.push_back({{a, b, c}, kind, tag});
  }
  struct Triangle {
    CVector3f corners[3];
    int kind = 0;
    int tag = 0;
  };
  std::vector<Piece> pieces;
  std::vector<Triangle> triangles;
  std::vector<CVector3f> rotations;
};
