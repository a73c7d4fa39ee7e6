#pragma once
// The program's own mesh geometry: triangle-soup mesh objects and the free form that places them, their
// extents, mirroring in Z, cutting with a horizontal plane and closing the cut with a flat cap.

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/ArcInterpolator.h"
#include "model/MachiningTypes.h"


// Indices into a mesh object's vertices: three per triangle, or a strip in which every index after the second
// closes a triangle with the two before it (every second one turned round, so that all face the same way).
struct TFaceGroup {
  enum class TMode : std::uint8_t { Triangles, Strip };
  TMode Mode = TMode::Triangles;
  std::vector<int> Indices;
  QString MaterialName;
};

// Vertices 3k, 3k+1, 3k+2 are triangle k (a trailing incomplete triple is ignored); Normals runs beside them.
// In face-group mode the triangles are those the face groups name instead, and every vertex is used once.
// A mesh object read from a file whose faces were not triangles keeps no vertices and is marked unsupported.
struct TMeshObject {
  TAffineVectorList Vertices;
  TAffineVectorList Normals;
  std::vector<TFaceGroup> FaceGroups;
  bool FaceGroupMode = false;
  bool Unsupported = false;
  int TriangleCount() const;
  // Every triangle, three vertices each, in either mode.
  TAffineVectorList TriangleVertices() const;
};

// A 3 x 3 linear map applied as M * v.
struct TMatrix3 {
  std::array<std::array<double, 3>, 3> M{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  TVector3f Apply(const TVector3f& v) const;
  friend TMatrix3 operator*(const TMatrix3& a, const TMatrix3& b);
};
TMatrix3 RotationX(double degrees);
TMatrix3 RotationY(double degrees);
TMatrix3 RotationZ(double degrees);

// A placed mesh: vertex v shows at Matrix() * v + Position. The orientation turns about X by PitchAngle first,
// then about Y by TurnAngle, then about Z by RollAngle; Scale multiplies before turning.
struct TFreeForm {
  std::vector<TMeshObject> MeshObjects;
  TVector3f Position;
  double PitchAngle = 0, TurnAngle = 0, RollAngle = 0;
  double Scale = 1;

  TMatrix3 Matrix() const;
  TVector3f Placed(const TVector3f& v) const;
  bool HasVertices() const;
  int TriangleCount() const;
  void ResetRotations() { PitchAngle = TurnAngle = RollAngle = 0; }
  // Every triangle of every mesh object, three vertices each, untransformed.
  TAffineVectorList Triangles() const;
};

// Reports a message to the user (a message box in the program, a recorder in tests).
using TMessageSink = std::function<void(const QString&)>;

TVector3f FaceNormal(const TVector3f& a, const TVector3f& b, const TVector3f& c);
// Appends a triangle with its face normal three times.
void AddTriangle(TMeshObject& mesh, const TVector3f& a, const TVector3f& b, const TVector3f& c);

struct TExtents {
  TVector3f Min{1e9f, 1e9f, 1e9f};
  TVector3f Max{-1e9f, -1e9f, -1e9f};
  void Widen(const TVector3f& p);
};

// Extents of the form's vertices as placed; an unsupported mesh object is reported once and left out.
TExtents GetMeshWorldExtents(const TFreeForm& form, const TMessageSink& report = {});
void MirrorModelZ(TFreeForm& form);
void TranslateVertices(TFreeForm& form, const TVector3f& offset);
void ScaleVertices(TFreeForm& form, float factor);

using TIndexList = std::vector<int>;

void ClassifyTrianglesAtZ(const TAffineVectorList& vertices, TIndexList& above, TIndexList& below, float height,
                          TIndexList& crossing);
void SliceTriangleAtZ(const TVector3f& a, const TVector3f& b, const TVector3f& c, TAffineVectorList& segments,
                      TAffineVectorList& belowPieces, TAffineVectorList& abovePieces, float height);
void SliceTrianglesAtZ(const TIndexList& crossing, const TAffineVectorList& vertices, TAffineVectorList& abovePieces,
                       float height, TAffineVectorList& segments, TAffineVectorList& belowPieces);
void BuildMeshFromIndexedTriangles(const TIndexList& indices, const TAffineVectorList& vertices, TFreeForm& target);
void AddTrianglesToMesh(const TAffineVectorList& vertices, TFreeForm& target, bool newObject);

// Contours of nodes; contour 0 is the outer one.
struct TMultiPolygon {
  std::vector<TAffineVectorList> Contours;
};

void ChainSegmentsToContours(const TAffineVectorList& segments, TMultiPolygon& polygon);
void RemoveDegenerateContours(TMultiPolygon& polygon);
void OrientContours(TMultiPolygon& polygon);
bool IsContourClockwise(const TMultiPolygon& polygon, int index);
void ReverseContour(TMultiPolygon& polygon, int index);
// Triangles covering the region where the contours wind a non-zero number of times, as one point list of
// triples; the contours are taken in the XY plane.
std::vector<TAffineVectorList> TriangulateContours(const TMultiPolygon& polygon);
void AddPolygonTriangles(const std::vector<TAffineVectorList>& triangulation, TFreeForm& target, bool flip);

// Merges equal vertices of the form's triangles into one mesh object in face-group mode: per-vertex normals
// (the area-weighted mean of the faces around each vertex), face group 0 the triangles no strip took, then one
// strip per face group, material names the group's number modulo 16.
void WeldLoadedMesh(TFreeForm& form);

// The "Invert Model" command: mirrors the loaded model (centred on the origin) in Z and, the first time, trims
// its new top 0.05 under the former base and closes it with a plate 1 wider than the model on every side.
void InvertLoadedModel(TFreeForm& loaded, bool& currentModelCropped, double modelSizeZ);

// Fills `target` with the part of `source` below (or above) `height`; with `cap` the cut is closed by a flat
// cap, with `border` the cap reaches 1 beyond the source's extents on every side.
void CutModelAtZ(bool keepBelow, bool cap, bool border, float height, TFreeForm& target, const TFreeForm& source);
