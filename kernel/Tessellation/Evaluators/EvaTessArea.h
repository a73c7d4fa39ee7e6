#pragma once
// The evaluator of everything made of triangles: the vertices it works on (rotated in the machining form), an
// edge table that links every edge to the next edge of each adjacent triangle, per-edge flags, smoothing control
// values and face normals, and the drawing of the area by draw type.

#include <cstdint>
#include <vector>

#include "Geometry/Coordinates.h"
#include "Runtime/Memory/HeapAllocator.h"
#include "Geometry/Curves/CutterShape.h"
#include "Geometry/CurvedTriangle.h"
#include "Tessellation/Evaluators/EvaTessBase.h"

class EvaTessArea;

// Per-part boxes of an area, on the constructing thread's heap: an area is used and destroyed on that thread.
using BoxVector = std::vector<CBox3f, HeapAllocator<CBox3f>>;

struct CAreaEdge {
  const CVector3f* lo = nullptr;
  const CVector3f* hi = nullptr;
  CAreaEdge* nextOnReverse = nullptr;  // next edge of the triangle running hi -> lo
  CAreaEdge* nextOnForward = nullptr;  // next edge of the triangle running lo -> hi
  EvaTessArea* area = nullptr;
};

namespace AreaEdgeFlag {
constexpr std::uint32_t FacesDown = 0x10000000u;
constexpr std::uint32_t ForwardSmoothed = 0x20000000u;
constexpr std::uint32_t ReverseSmoothed = 0x40000000u;
constexpr std::uint32_t Smoothable = 0x80000000u;
}  // namespace AreaEdgeFlag

// The triangles around one edge, reached through the links.
struct CAreaEdgeWalker {
  const CVector3f* a = nullptr;
  const CVector3f* b = nullptr;
  const CVector3f* c = nullptr;  // third vertex of the forward triangle
  const CVector3f* d = nullptr;  // third vertex of the reverse triangle
  const CAreaEdge* edge = nullptr;
  const CAreaEdge* second = nullptr;
  const CAreaEdge* third = nullptr;
  bool secondReversed = false, thirdReversed = false;
  const CAreaEdge* forwardRepresentative = nullptr;
  const CAreaEdge* reverseFirst = nullptr;
  const CAreaEdge* reverseSecond = nullptr;
  bool reverseFirstForward = false, reverseSecondForward = false;
  const CAreaEdge* reverseRepresentative = nullptr;

  void Init(const CAreaEdge& e);
  void InitBothSides(const CAreaEdge& e);
};

// The nine smoothing parameters; angles held as cosines.
struct CSmoothingParameters {
  double cosZNormLimit = 0, cosZNormLimitV = 0, cosAngThreshold = 0, cosEdgeAngleThreshold = 0,
         cosSurroundNormalDeviation = 0, smoothTol = 0, flatSmoothTol = 0, triangleExpandLimit = 0,
         minProportionSmoothed = 0;
  // The fixed values of the tool-offset drawing.
  static CSmoothingParameters DrawingDefaults();
};

struct CEdgeControl {
  float t = 0.0f;
  float height = 0.0f;
};

class EvaTessArea : public EvaTessBaseCollection {
public:
  EvaTessArea(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation, int depth);
  EvaTessArea(CEntityDatabase* database, const CEntityKey& key, int drawType, int transparentDrawType, int depth,
              bool releaseEntity);
  ~EvaTessArea() override = default;

  bool SetDrawTypes(int drawType, int transparentDrawType) override;
  void DrawGeometry(CGLDrawContext& context, float alpha) override;
  void SpoolVertices(CVertexSink&) override {}
  virtual void DrawShaded(CGLDrawContext&, float) {}
  virtual void Prepare() = 0;

  // Bytes of the edge table; 0 and nothing built without vertices. The triangles come from the surface feeding
  // walk over the prepared vertices.
  std::size_t BuildEdgeTable();
  void ComputeFaceNormals();
  void DrawEdges(CGLDrawContext& context, bool silhouettes, bool offset, const CVector3f& viewDirection);
  void DrawQuadrics(CGLDrawContext& context);
  bool SmoothOffset(const CCutterShape& cutter, const CSmoothingParameters& parameters);
  void SetUpQuadricDrawing();
  // The angle-weighted normal at vertex v, walking round it from edge e0; quality is the smallest squared
  // cosine between the normal and the triangles around it (-1 when there are none).
  CVector3d VertexNormal(const CVector3f* v, const CAreaEdge& e0, double* quality) const;

  const CVector3f* Vertices() const { return vertices_; }
  std::size_t VertexCount() const { return vertexCount_; }
  const std::vector<CAreaEdge>& Edges() const { return edges_; }
  const std::vector<std::uint32_t>& EdgeFlags() const { return edgeFlags_; }
  // The word of edge record i, for the queries that mark the records they handled.
  std::uint32_t& EdgeWord(std::size_t i) { return edgeFlags_[i]; }
  // Clears the query stamps (bits 0-27) of every edge word; the flags above them stay.
  void ClearEdgeStamps() {
    for (std::uint32_t& word : edgeFlags_) word &= 0xF0000000u;
  }
  const std::vector<CEdgeControl>& EdgeControls() const { return edgeControls_; }
  const std::vector<CVector3f>& FaceNormals() const { return faceNormals_; }
  const std::vector<CVector3f>& OffsetVertices() const { return offsetVertices_; }
  const std::vector<CVector3f>& RotatedVertices() const { return rotatedVertices_; }
  const CBox3f& AreaBox() const { return areaBox_; }
  bool QuadricsReady() const { return quadricsReady_; }
  std::size_t EdgeIndex(const CAreaEdge* e) const { return static_cast<std::size_t>(e - edges_.data()); }

protected:
  // With the identity rotation the entity's own points serve as the vertices (nothing is copied) and false is
  // returned. Otherwise the points are rotated into rotatedVertices, which become the vertices, areaBox is
  // emptied for the caller to rebuild from its parts, and true is returned.
  bool TakeVertices(const std::vector<CVector3f>& points);
  void SetVertices(const CVector3f* first, std::size_t count) {
    vertices_ = count ? first : nullptr;
    vertexCount_ = count;
  }

  std::vector<CVector3f> rotatedVertices_;
  CBox3f areaBox_;

private:
  std::size_t FillEdgeTable();
  void BuildEdgesIfMissing();
  void ClearEdgeData();

  const CVector3f* vertices_ = nullptr;
  std::size_t vertexCount_ = 0;
  std::vector<CVector3f> offsetVertices_;
  CCutterShape smoothingCutter_;
  std::vector<CAreaEdge> edges_;
  std::vector<std::uint32_t> edgeFlags_;
  std::vector<CEdgeControl> edgeControls_;
  std::vector<CVector3f> faceNormals_;
  bool quadricsReady_ = false;
  CCutterShape quadricCutter_;
  CSmoothingParameters quadricParameters_;
};
