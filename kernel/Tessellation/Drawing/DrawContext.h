#pragma once
// What the evaluators draw into and spool to. A vertex sink receives points (the drawing context is one, the
// measurement of drawn extents another); the drawing context adds primitives, colours by entity key, selection
// names and culling. The OpenGL implementation lives with the renderer; the recording one serves tests.

#include <cstdint>

#include "Database/Lists.h"
#include "Geometry/Box3f.h"
#include "Geometry/Coordinates.h"
#include "Geometry/Quaternion.h"
#include "Runtime/KString.h"

namespace DrawType {
constexpr int None = 1;
constexpr int BoundingBox = 2;
constexpr int PCurve3D = 4;
constexpr int ParameterEdges = 8;
constexpr int ParameterVertices = 9;
constexpr int ParameterCells = 10;
constexpr int Flat = 11;
constexpr int Quadrics = 12;
constexpr int Smooth = 13;
constexpr int Wireframe = 14;
constexpr int HiddenLine = 15;
constexpr int ParameterFilled = 16;
constexpr int EdgeShaded = 17;
// The parameter-space views, which never cull by box.
constexpr bool IsParameterSpace(int type) { return type == 8 || type == 9 || type == 10 || type == 16; }
}  // namespace DrawType

// The OpenGL primitive and shade model numbers, kept so that the context can hand them on unchanged.
namespace GLPrimitive {
constexpr int Triangles = 0x0004;
constexpr int TriangleStrip = 0x0005;
constexpr int TriangleFan = 0x0006;
constexpr int ForStripKind(int kind) { return kind == 2 ? TriangleStrip : kind == 3 ? TriangleFan : Triangles; }
}  // namespace GLPrimitive
namespace GLShadeModel {
constexpr int Flat = 0x1D00;
constexpr int Smooth = 0x1D01;
}  // namespace GLShadeModel

class CVertexSink {
public:
  virtual ~CVertexSink() = default;
  virtual void AddVertex(const CVector3f& point, const void* extra) = 0;
  virtual void SetRotation(float a, float b, float c);
  // True when the sink has no range limits, the box is empty, or the box overlaps the sink's range.
  virtual bool IsBoxInRange(const CBox3f& box) const;

  void DrawEdge(const CVector3f& start, const CVector3f& end, bool continues, const void* extra);
  // The points of a horizontal arc at the start's height, and of an arc in a vertical plane.
  virtual void DrawArcXY(bool clockwise, const CVector3f& start, const CVector3f& centre, const CVector3f& end,
                         bool continues, const void* extra);
  virtual void DrawArc3D(bool clockwise, const CVector3d& start, const CVector3d& centre, const CVector3d& end,
                         bool continues, const void* extra);

  float zOffset = 0.0f;
  float rotationA = 0.0f, rotationB = 0.0f, rotationC = 0.0f;
};

// The material and blending calls a colour definition makes when it is applied.
class CMaterialTarget {
public:
  virtual ~CMaterialTarget() = default;
  virtual void SetBlendOpaque(bool opaque) = 0;
  virtual void SetLighting(bool lit) = 0;
  // Ambient, diffuse, specular, shininess and emission for both faces, in that order.
  virtual void SetMaterial(const float* ambient, const float* diffuse, const float* specular, float shininess,
                           const float* emission) = 0;
  virtual void SetCurrentColour(const float* rgba) = 0;
};

class CGLDrawContext : public CVertexSink {
public:
  // Emits one triangle into an open primitive of that kind, starting one when none is open.
  virtual void DrawTriangle(const CVector3f& p0, const CVector3f& p1, const CVector3f& p2, int primitive,
                            int colour) = 0;
  virtual void DrawTriangleWithNormals(const CVector3f* points, const CVector3f* normals, int colour, bool smooth,
                                       bool drawNormals) = 0;
  // Part of a line strip; a new strip starts when not continuing or when the colour changes.
  virtual void DrawLineSegment(const CVector3f& start, const CVector3f& end, bool continues, int colour) = 0;
  virtual void DrawArcStrip(bool clockwise, const CVector3f& start, const CVector3f& centre, const CVector3f& end,
                            bool continues, int colour) = 0;
  virtual void DrawArcStrip3D(bool clockwise, const CVector3d& start, const CVector3d& centre, const CVector3d& end,
                              bool continues, int colour) = 0;
  virtual void EndPrimitive() = 0;
  // One point of a point primitive; contexts that show no points ignore it.
  virtual void DrawPoint(const CVector3f&, int) {}
  virtual void DrawBox(const CBox3f& box) = 0;
  virtual void SetPolygonModeLines(bool lines) = 0;

  // The round shapes of point, hole and drilling displays; contexts that draw no quadrics ignore them.
  // A square point marker of the model size.
  virtual void DrawPointMarker(const CVector3f&, float /*size*/, int /*colour*/) {}
  // A cone frustum between two centres, `slices` around and `stacks` along, filled or as wires.
  virtual void DrawFrustum(const CVector3d& /*start*/, const CVector3d& /*end*/, double /*startRadius*/,
                           double /*endRadius*/, int /*colour*/, float /*opacity*/, bool /*filled*/, int /*slices*/,
                           int /*stacks*/) {}
  // A filled disc and a circle outline perpendicular to the normal.
  virtual void DrawDisc(const CVector3d& /*centre*/, const CVector3d& /*normal*/, double /*radius*/,
                        const float* /*rgba*/) {}
  virtual void DrawCircle(const CVector3d& /*centre*/, const CVector3d& /*normal*/, double /*radius*/,
                          int /*colour*/) {}
  // A shaded sphere in a colour of the context's palette (an index beyond the palette takes its last entry).
  virtual void DrawSphereInPaletteColour(const CVector3f& /*centre*/, float /*radius*/, int /*paletteIndex*/,
                                         float /*opacity*/) {}
  // The inspection results' symbols in a colour of their own (red, green, blue from 0 to 1): a sphere, a cone
  // whose apex is at `apex` and which opens along `axis` to `topRadius` at `height`, and a framed text label.
  virtual void DrawSphere(const CVector3d& /*centre*/, double /*radius*/, const float* /*rgb*/, float /*opacity*/) {}
  virtual void DrawCone(const CVector3d& /*apex*/, const CVector3d& /*axis*/, double /*topRadius*/, double /*height*/,
                        const float* /*rgb*/, float /*opacity*/) {}
  virtual void DrawLabel(const CVector3d& /*position*/, const CString& /*text*/, double /*textSize*/,
                         double /*borderSpace*/, double /*borderSize*/, const float* /*rgb*/,
                         const float* /*frameRgb*/, float /*opacity*/) {}
  // The colour of an entry of the context's colour list; white when it has none.
  virtual void GetColour(int /*entry*/, float* rgba) const { rgba[0] = rgba[1] = rgba[2] = rgba[3] = 1.0f; }

  // OpenGL selection: names around each entity drawn while picking.
  virtual bool IsSelectionMode() const { return false; }
  virtual void PushName(std::int32_t name) = 0;
  virtual void PopName() = 0;

  // Flat or smooth for the shaded types; the draw type is always recorded.
  void SetShadeModel(int drawType);
  void ClearEntityKeys() { currentKeys.Clear(); }
  void AddEntityKeys(const EntityList& keys);
  void SetEntityKey(CEntityKey key);
  void SetRotation(float a, float b, float c) override;
  void SetZOffset(float z) { zOffset = z; }
  // An empty box is visible; otherwise the box shifted by the z offset is tested against the view.
  bool IsBoxVisible(const CBox3f& box) const;

  // Line stippling of what is drawn next: a repeat factor and a 16-bit pattern.
  virtual void SetLineStipple(bool on, int factor, std::uint16_t pattern) {
    stippleOn = on;
    stippleFactor = factor;
    stipplePattern = pattern;
  }

  int shadeModel = GLShadeModel::Flat;
  int drawType = DrawType::None;
  int lineStripMode = 0;  // 2: vertices marked
  bool stippleOn = false;
  int stippleFactor = 1;
  std::uint16_t stipplePattern = 0xFFFF;
  float scale = 1.0f;
  float pixelSize = 1.0f;  // model length of one pixel
  int paletteSize = 0;     // colours in the context's colour list
  CEntityKey ownColourKey;
  CQuaternion rotation;
  EntityList currentKeys{false};

protected:
  // The view test of a box already shifted by the z offset; everything is visible by default.
  virtual bool IsShiftedBoxVisible(const CBox3f&) const { return true; }
};
