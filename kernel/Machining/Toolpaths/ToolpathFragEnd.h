#pragma once
// Positions on one sub-path of a toolpath: the code index of the vertex word that ends the move holding the
// position, the point itself and whether it opens, lies inside or closes a range; and their order along the
// sub-path.

#include <cstdint>

#include "Geometry/Coordinates.h"
#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"

class EntityArchive;

namespace FragEndKind {
constexpr std::int32_t Opens = 0;
constexpr std::int32_t Interior = 1;
constexpr std::int32_t Closes = 2;
constexpr std::int32_t Unset = 3;
}  // namespace FragEndKind

struct CToolpathFragEnd {
  std::int32_t id = -1;
  CVector3d point;
  std::int32_t kind = FragEndKind::Unset;

  CToolpathFragEnd() = default;
  CToolpathFragEnd(std::int32_t id_, const CVector3d& point_, std::int32_t kind_) : id(id_), point(point_), kind(kind_) {}
  void Set(std::int32_t id_, const CVector3d& point_, std::int32_t kind_) { id = id_, point = point_, kind = kind_; }

  // Ids 0 and 1 name the same move.
  bool Equals(const CToolpathFragEnd& other) const;
  // Id 0 becomes the first move's end: 1, or 2 when word 1 is an arc centre.
  void NormaliseId(CGridCCursor& cursor);
  // The fraction along the move ending at `id` at which the point lies.
  double ParameterInMove(const CMsArrayView& points, CGridCCursor& cursor, bool clamp) const;
  // The point moved onto its move at the clamped parameter of its projection.
  void SnapToMove(const CMsArrayView& points, CGridCCursor& cursor);

  static bool IsNotAfter(const CMsArrayView& points, CGridCCursor& cursor, const CToolpathFragEnd& a,
                         const CToolpathFragEnd& b);
  // Whether the way from a to b (in code order) has to run over the closing vertex.
  static bool NeedsWrap(const CMsArrayView& points, CGridCCursor& cursor, const CToolpathFragEnd& a,
                        const CToolpathFragEnd& b, bool mayWrap);

  // id, x, y, z, kind: 36 bytes.
  void Write(EntityArchive& archive) const;
  void Read(EntityArchive& archive);
  // The older form without the kind.
  void ReadWithoutKind(EntityArchive& archive);
};

struct SubpathPosition {
  std::int32_t subpath = -1;
  CToolpathFragEnd end;

  SubpathPosition() = default;
  SubpathPosition(std::int32_t subpath_, const CToolpathFragEnd& end_) : subpath(subpath_), end(end_) {}
  bool operator==(const SubpathPosition& other) const { return subpath == other.subpath && end.Equals(other.end); }
};

// subpath, then id, x, y, z, then kind.
SubpathPosition ReadSubpathPosition(EntityArchive& archive);

// The point of vertex position r, widened.
CVector3d VertexPoint(const CMsArrayView& points, CGridCCursor& cursor, int r);
bool IsCentreWord(CGridVal word);

// An end inside a planar arc within 0.0003 of the arc's start or end vertex is moved onto that vertex.
void SnapEndToArcEnds(const CMsArrayView& points, CGridCCursor& cursor, CToolpathFragEnd& end);
