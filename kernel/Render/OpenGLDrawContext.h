#pragma once
// The draw context that turns the evaluators' primitives into immediate-mode OpenGL on the current context of a
// rendering state: consecutive segments form one line strip and consecutive triangles one block, a colour's
// material is applied only when a draw call asks for another entry, arcs are cut to chords of one pixel, and
// two ranges across the picture let collections skip what lies outside it.

#include <array>
#include <cstdint>
#include <string_view>

#include "Database/EntityKey.h"
#include "Geometry/Box3f.h"
#include "Geometry/Quaternion.h"
#include "Render/OutlineFont.h"
#include "Render/VectorRange.h"
#include "Tessellation/Drawing/DrawContext.h"

class CEntityDatabase;
class CRenderingState;
struct GLUquadric;

class COpenGLDrawContext final : public CGLDrawContext, public CMaterialTarget {
public:
  static constexpr int kNoPrimitive = 1280;
  static constexpr int kPoints = 0;
  static constexpr int kLineStrip = 3;
  static constexpr int kFirstGlyphList = 1000;

  COpenGLDrawContext(const CQuaternion& viewRotation, const CVector3f& viewOffset, float scale,
                     CEntityDatabase* database, CRenderingState* state, const CEntityKey& defaultColour);
  ~COpenGLDrawContext() override;
  COpenGLDrawContext(const COpenGLDrawContext&) = delete;
  COpenGLDrawContext& operator=(const COpenGLDrawContext&) = delete;

  // Turns the clipping ranges with the collection's angles; the modelling transform follows before the next
  // primitive.
  void SetRotation(float a, float b, float c) override;
  // True when the caller must begin a new primitive: the colour changed, or it did not and the caller does not
  // continue.
  bool SelectColour(int colourIndex, bool continues);
  // The diffuse colour of an entry; the outputs stay as they are for an empty list or a non-colour entry.
  void LookupColour(int colourIndex, float& red, float& green, float& blue) const;
  CEntityKey GetDefaultColour() const { return defaultColour_; }

  void AddVertex(const CVector3f& point, const void* extra) override;
  void DrawTriangle(const CVector3f& p0, const CVector3f& p1, const CVector3f& p2, int primitive, int colour) override;
  void DrawTriangleWithNormals(const CVector3f* points, const CVector3f* normals, int colour, bool smooth,
                               bool drawNormals) override;
  void DrawLineSegment(const CVector3f& start, const CVector3f& end, bool continues, int colour) override;
  void DrawArcStrip(bool clockwise, const CVector3f& start, const CVector3f& centre, const CVector3f& end,
                    bool continues, int colour) override;
  void DrawArcStrip3D(bool direction, const CVector3d& start, const CVector3d& centre, const CVector3d& end,
                      bool continues, int colour) override;
  void EndPrimitive() override;
  void DrawPoint(const CVector3f& point, int colour) override;
  void DrawBox(const CBox3f& box) override;
  void SetPolygonModeLines(bool lines) override;
  void DrawPointMarker(const CVector3f& point, float size, int colour) override;
  void DrawFrustum(const CVector3d& start, const CVector3d& end, double startRadius, double endRadius, int colour,
                   float opacity, bool filled, int slices, int stacks) override;
  void DrawDisc(const CVector3d& centre, const CVector3d& normal, double radius, const float* rgba) override;
  void DrawCircle(const CVector3d& centre, const CVector3d& normal, double radius, int colour) override;
  void GetColour(int entry, float* rgba) const override;
  bool IsSelectionMode() const override;
  void PushName(std::int32_t name) override;
  void PopName() override;
  void SetLineStipple(bool on, int factor, std::uint16_t pattern) override;

  void DrawSphere(const CVector3f& point, float radius, const float* rgba);
  // The inspection results' symbols: shaded, blended by their opacity; the label as the one below.
  void DrawSphere(const CVector3d& centre, double radius, const float* rgb, float opacity) override;
  void DrawSphereInPaletteColour(const CVector3f& centre, float radius, int paletteIndex, float opacity) override;
  void DrawCone(const CVector3d& apex, const CVector3d& axis, double topRadius, double height, const float* rgb,
                float opacity) override;
  void DrawLabel(const CVector3d& position, const CString& text, double textSize, double borderSpace,
                 double borderSize, const float* rgb, const float* frameRgb, float opacity) override;
  // An arc in the plane z = centre.z from one angle to another (radians, counter-clockwise), as four equal
  // pieces in colour 0; the strip is ended.
  void DrawArcByAngles(const CVector3f& centre, float radius, double fromAngle, double toAngle);
  // A line strip from `from` to `to` and a filled head facing the viewer.
  void DrawArrow(const CVector3f& from, const CVector3f& to, float headLength);
  // A boxed text facing the viewer, drawn over everything: border in the text colour, then background, then text.
  void DrawLabel(const CVector3f& point, std::u16string_view text, double height, double margin, double border,
                 const float* textRgb, const float* backgroundRgb, float alpha);

  // CMaterialTarget: what applying a colour definition does to OpenGL.
  void SetBlendOpaque(bool opaque) override;
  void SetLighting(bool lit) override;
  void SetMaterial(const float* ambient, const float* diffuse, const float* specular, float shininess,
                   const float* emission) override;
  void SetCurrentColour(const float* rgba) override;

  // 0 none, 1 an arrowhead at the end of every line strip, 2 one after every segment.
  int arrowMode = 0;
  int vertexCount = 0;
  int currentPrimitive = kNoPrimitive;
  CVector3f previousVertex, lastVertex;
  float chordTolerance = 1.0f;
  CVectorRange rangeX, rangeY;
  CEntityKey currentColour;

protected:
  bool IsShiftedBoxVisible(const CBox3f& box) const override;

private:
  void BeginPrimitive(int primitive);
  void EmitVertex(const CVector3f& point);
  void AddArcVertex(const CVector3f& point);
  // Sends the arrowhead at position t (0 at the end) as vertices of the open strip.
  void AddArrowHead(float t);
  // Brings the GL matrix to the modelling transform of the current angles and z offset; outside a primitive.
  void SyncTransform();
  // Saves the current colour, lights and blends a solid in the colour, then restores.
  template <class Draw>
  void DrawSolid(const float* rgba, Draw draw);
  void ColourOf(int colourIndex, float* rgba) const;
  GLUquadric* SolidQuadric();
  void BuildGlyphLists();

  CQuaternion viewRotation_;
  CVector3f viewOffset_;
  CEntityDatabase* database_;
  CRenderingState* state_;
  CEntityKey defaultColour_;
  GLUquadric* sphereQuadric_ = nullptr;
  GLUquadric* solidQuadric_ = nullptr;
  bool transformPushed_ = false;
  float appliedA_ = 0.0f, appliedB_ = 0.0f, appliedC_ = 0.0f, appliedZ_ = 0.0f;
  int appliedShadeModel_ = 0;
  bool glyphListsBuilt_ = false;
  std::array<COutlineGlyphMetrics, 256> glyphMetrics_{};
};
