#pragma once
// A VRML 2.0 world written from the draw primitives the evaluators already make: the triangles and polyline of
// one entity at a time are collected, turned by the current tool axis, and flushed as one Shape in a colour;
// closing writes camera viewpoints fitted to everything written. Plain text or one gzip member.

#include <cstdint>
#include <string>
#include <vector>

#include "Database/EntityKey.h"
#include "Geometry/Box3f.h"
#include "Geometry/Coordinates.h"
#include "Geometry/Quaternion.h"
#include "Runtime/Compression/GzipTextFile.h"
#include "Runtime/KString.h"
#include "Tessellation/Drawing/DrawContext.h"

class CEntityDatabase;

struct CVRMLViewpoint {
  // The whole description line, with its line end.
  CString description;
  CQuaternion orientation;
};

class CVRMLWriter final : public CGLDrawContext {
public:
  static constexpr int kNoPrimitive = 1280;
  static constexpr int kLineStrip = 3;
  static constexpr int kTriangles = 4;
  static constexpr float kChordTolerance = 0.02f;

  // Opens the file (CFileException when it cannot be opened or the level is not a deflate level), writes the
  // header and lists the ten standard viewpoints. Errors name `shownName` when given: the file the user named,
  // where `fileName` is a temporary one that stands in for it.
  CVRMLWriter(const CBox3f& sceneBox, CEntityDatabase* database, const CString& fileName, bool compressed,
              int compressionLevel, const CString& shownName = CString());
  // Writes the viewpoints and closes the file, also when the caller leaves by an exception.
  ~CVRMLWriter() override;
  CVRMLWriter(const CVRMLWriter&) = delete;
  CVRMLWriter& operator=(const CVRMLWriter&) = delete;

  // Writes the viewpoints and finishes the file; CFileException when anything written was lost.
  void Close();

  void SetToolAxis(double a, double b, double c);
  const CQuaternion& ToolRotation() const { return toolRotation_; }
  void SetBoundaryHeight(float height) { boundaryHeight = height; }

  void DrawLineSegment(const CVector3f& start, const CVector3f& end, bool continues, int colour) override;
  void DrawArcStrip(bool clockwise, const CVector3f& start, const CVector3f& centre, const CVector3f& end,
                    bool continues, int colour) override;
  void DrawArcStrip3D(bool direction, const CVector3d& start, const CVector3d& centre, const CVector3d& end,
                      bool continues, int colour) override;
  void DrawTriangle(const CVector3f& p0, const CVector3f& p1, const CVector3f& p2, int primitive, int colour) override;
  void EndPrimitive() override { primitive_ = kNoPrimitive; }

  // The surface feeds hand triangles and strip breaks.
  void OnTriangle(const CVector3f& a, const CVector3f& b, const CVector3f& c, int kind, int) { DrawTriangle(a, b, c, kind, 0); }
  void BreakStrip() {}
  // Stock pieces with points of their own come with a palette colour, which a world of one colour per shape
  // does not keep.
  void OnStockColour(const CVector3f& a, const CVector3f& b, const CVector3f& c, int) {
    DrawTriangle(a, b, c, kTriangles, 0);
  }

  void WriteFaceSet(const CEntityKey& colour) { WriteFaces(colour, false); }
  void WriteSmoothFaceSet(const CEntityKey& colour) { WriteFaces(colour, true); }
  void WriteLineSet(const CEntityKey& colour);

  const std::vector<CVRMLViewpoint>& Viewpoints() const { return viewpoints_; }
  std::size_t TriangleVertexCount() const { return triangles_.size(); }
  std::size_t LineVertexCount() const { return lines_.size(); }

  // The draw context's other duties mean nothing in a scene file.
  void AddVertex(const CVector3f&, const void*) override {}
  void DrawTriangleWithNormals(const CVector3f* points, const CVector3f*, int colour, bool, bool) override {
    DrawTriangle(points[0], points[1], points[2], kTriangles, colour);
  }
  void DrawBox(const CBox3f&) override {}
  void SetPolygonModeLines(bool) override {}
  void PushName(std::int32_t) override {}
  void PopName() override {}

  CBox3f sceneBox;
  float boundaryHeight = 0.0f;

private:
  CVector3f Turned(const CVector3f& p) const;
  void AppendLinePoint(const CVector3f& p);
  void WriteFaces(const CEntityKey& colour, bool smooth);
  void WritePoints(const std::vector<CVector3f>& points);
  // The colour's red, green, blue and 1 - alpha.
  void ReadColour(const CEntityKey& colour, double rgbt[4]) const;
  void WriteViewpoints();
  void Put(std::u16string_view text);
  void PutNumber(double value);
  // Three numbers separated by single blanks.
  void PutTriple(double a, double b, double c);
  void Flush();
  // Raises the failure of the last write or close: the stop of the run it waited through, or the file and errno's reason.
  [[noreturn]] void Refuse() const;

  CGzipTextFile file_;
  CString fileName_;
  std::vector<CVector3f> triangles_;
  std::vector<CVector3f> lines_;
  double toolA_ = 0.0, toolB_ = 0.0, toolC_ = 0.0;
  CQuaternion toolRotation_;
  std::vector<CVRMLViewpoint> viewpoints_;
  int primitive_ = kNoPrimitive;
  CEntityDatabase* database_;
  std::u16string pending_;
  bool closed_ = false;
};

// The description text of a tool-axis view from its angles in radians: "ToolAxis A90 B0 C12.5". The angles
// the tool data holds are named, not ones recovered from the rotation, so 30 degrees reads 30.
CString ToolAxisViewName(double a, double b, double c);

// The description of a standard view (0 to 9) as the scene's viewpoints name it; empty for any other number.
CString StandardViewDescription(int view);
