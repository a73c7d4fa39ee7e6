#pragma once
// Machining boundaries: toolpath entities whose polylines lie in one horizontal plane (z = 0 for every builder
// here) and may hold planar arcs, and the builders that make them from boxes, polylines, curves and frags.

#include <cstdint>
#include <functional>

#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"
#include "Geometry/Quaternion.h"
#include "Tessellation/Entities/TessLinearBase.h"

class CEntityDatabase;
class CToolpathMoveSource;

// The toolpath part a boundary is made of: polylines and one integer (-1 when new).
class CTessToolpath : public CTessLinearBase {
public:
  explicit CTessToolpath(std::int32_t typeNumber) : CTessLinearBase(typeNumber) {}
  ~CTessToolpath() override = default;
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

  // Fills this empty toolpath with one polyline (tag 25) of the walk's moves, each point rotated by `before`,
  // mapped through the work plane and rotated by `after`, and takes the source's attributes. Arcs are kept
  // as centre vertices unless the work plane bends them out of their plane, when they become chords within
  // the tolerances. A boundary source with a planar store gives a planar store.
  virtual void CopyFromMoves(CToolpathMoveSource& moves, const CEntityBase& source, const CEntityKey& workPlaneKey,
                             double planarTolerance, double verticalTolerance, const CQuaternion* before,
                             const CQuaternion* after);

  std::int32_t toolpathValue = -1;
};

void WriteTessToolpath(EntityArchive& archive, const CTessToolpath& entity);
void ReadTessToolpath(EntityArchive& archive, CTessToolpath& entity);

class CTessBoundary : public CTessToolpath {
public:
  static constexpr std::int32_t kTypeNumber = 5036;
  CTessBoundary() : CTessToolpath(kTypeNumber) {}
  ~CTessBoundary() override = default;
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

  bool IsPerpendicular() const { return perpendicular; }
  // The copy of the moves, then the source's flag. The source must be a boundary (std::bad_cast otherwise,
  // raised before anything is copied).
  virtual void CopyBoundaryFrom(CToolpathMoveSource& moves, const CEntityBase& source, const CEntityKey& workPlaneKey,
                                double planarTolerance, double verticalTolerance, const CQuaternion* before,
                                const CQuaternion* after);

  bool perpendicular = true;
};

// Reads the points of a store in 3D, optionally with z replaced, then rotated.
class CBoundaryPointSource {
public:
  CBoundaryPointSource(const CMsArrayView& store, const CQuaternion& rotation, bool replaceZ, float z)
      : store_(store), rotation_(rotation), replaceZ_(replaceZ), z_(z) {}
  CVector3f Get(int i) const;
  int Count() const { return store_.Count(); }

private:
  CMsArrayView store_;
  CQuaternion rotation_;
  bool replaceZ_;
  float z_;
};

// Replaces the boundary's store by the polyline flattened to height z and appends the polyline.
void SetBoundaryFromPolyline(CTessBoundary& boundary, const CMsArrayView& store, const CGridCView& polyline, float z);
void SetBoundaryFromPointSource(CTessBoundary& boundary, const CBoundaryPointSource& source,
                                const CGridCView& polyline, float z);
// Keys of new boundaries at z = 0.
CEntityKey CreateBoundaryFromPolyline(CEntityDatabase* database, const CMsArrayView& store, const CGridCView& polyline);
CEntityKey CreateBoundaryFromPointSource(CEntityDatabase* database, const CBoundaryPointSource& source,
                                         const CGridCView& polyline);
// The rectangle (clockwise from (xmin, ymin)) or the largest circle of a box's XY extent.
CEntityKey CreateBoundaryFromBox(CEntityDatabase* database, const CBox3f& box, bool circular);
// The first polyline of a tessellated curve or pcurve, rotated and flattened.
CEntityKey CreateBoundaryFromCurve(CEntityDatabase* database, CEntityKey curveKey, bool keepZ,
                                   const CQuaternion& rotation);

// Cuts a boundary into toolpath frags and returns the first frag's key (0 when there is none). The toolpath
// subsystem installs it; until then the frag-returning builders fail with a clear error.
using BoundaryFragMaker = std::function<CEntityKey(CEntityDatabase* database, CEntityKey boundaryKey)>;
void SetBoundaryFragMaker(BoundaryFragMaker maker);

CEntityKey CreateBoundaryFrag(CEntityDatabase* database, const CMsArrayView& store, const CGridCView& polyline);
CEntityKey BoundaryFromBox(CEntityDatabase* database, const CBox3f& box, bool circular);
CEntityKey BoundaryFromCurve(CEntityDatabase* database, CEntityKey curveKey, bool keepZ, const CQuaternion& rotation);
// A boundary copied from the moves of a frag, rotated, and cut into frags; the toolpath subsystem installs
// the copy, until then it fails with a clear error.
using BoundaryFromFragMaker =
    std::function<CEntityKey(CEntityDatabase* database, CEntityKey fragKey, const CQuaternion& rotation)>;
void SetBoundaryFromFragMaker(BoundaryFromFragMaker maker);
CEntityKey BoundaryFromFrag(CEntityDatabase* database, CEntityKey fragKey, const CQuaternion& rotation);

// Grows the box over the boundary's first polyline.
void UpdateBoundaryBox(CTessBoundary& boundary);
