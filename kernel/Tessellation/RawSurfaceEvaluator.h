#pragma once
// The evaluator of a raw triangle surface: its vertices in the evaluator's rotated frame, a box per strip and
// for the whole surface, its vertices in triangle order to a sink and its triangles to a drawing context.
// It keeps the surface read-locked for its whole life, so the vertex view of an unrotated surface stays valid.

#include <cstddef>
#include <vector>

#include "Database/EntityKey.h"
#include "Geometry/Box3f.h"
#include "Geometry/Quaternion.h"
#include "Runtime/HeapAllocator.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/RawSurface.h"

class CEntityDatabase;

// Receives vertices one by one; `extra` is null for raw surfaces.
class CTessVertexSink {
public:
  virtual ~CTessVertexSink() = default;
  virtual void AddVertex(const CVector3f& point, const void* extra) = 0;
};

// The drawing side of a surface: triangles with the primitive they belong to, and the end of each primitive.
class CTessTriangleDrawContext {
public:
  enum class Mode { Triangles, TriangleStrip, TriangleFan };
  virtual ~CTessTriangleDrawContext() = default;
  virtual void AddTriangle(Mode mode, const CVector3f& a, const CVector3f& b, const CVector3f& c) = 0;
  virtual void EndPrimitive() = 0;
};

class EvaTessRawSurface {
public:
  // Raises the typed reference's errors when the key holds no raw surface.
  EvaTessRawSurface(CEntityDatabase* database, CEntityKey key, const CQuaternion& rotation);
  ~EvaTessRawSurface() = default;
  EvaTessRawSurface(const EvaTessRawSurface&) = delete;
  EvaTessRawSurface& operator=(const EvaTessRawSurface&) = delete;

  // Establishes the vertex view, the area box and the strip boxes for the rotation.
  void Prepare();
  // Every vertex that the strips visit (every vertex for a soup), in entity coordinates.
  void SpoolVertices(CTessVertexSink& sink) const;
  void Draw(CTessTriangleDrawContext& context) const;

  const CTessRawSurface& Surface() const { return *surface_; }
  const CVector3f* VertexView() const { return view_; }
  std::size_t VertexCount() const { return viewCount_; }
  const CBox3f& AreaBox() const { return areaBox_; }
  const std::vector<CBox3f, HeapAllocator<CBox3f>>& StripBoxes() const { return stripBoxes_; }

private:
  CTypedDtbObjectPtrR<CTessRawSurface> holder_;
  const CTessRawSurface* surface_;
  CQuaternion rotation_;
  std::vector<CVector3f> transformed_;
  const CVector3f* view_ = nullptr;
  std::size_t viewCount_ = 0;
  CBox3f areaBox_;
  std::vector<CBox3f, HeapAllocator<CBox3f>> stripBoxes_;
};
