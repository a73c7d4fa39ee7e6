#pragma once
// One move of a toolpath walk, and the walk as the copies of toolpaths and boundaries read it. The toolpath
// subsystem's move iterator provides the walk; the tessellated toolpaths below it reach it through this.

#include "Geometry/Coordinates.h"
#include "Geometry/Polylines/PointStore.h"

struct FragMove {
  CVector3d start;     // in walking order; the walk's start position on the first move
  CVector3d rawStart;  // the stored vertex point
  CVector3d end;       // in walking order; the walk's end position on the last move
  CVector3d rawEnd;
  CVector3d centre;  // arcs only
  bool clockwise = false;  // a planar arc turns clockwise in walking order
  double radius = 0.0;
  bool verticalDirection = false;  // a vertical arc with centre kind 6
  bool startDirect = true;
  bool endDirect = true;
  bool valid = false;  // start and end differ
  bool straight = true;
  bool verticalArc = false;
  bool planarArc = false;
};

class CToolpathMoveSource {
public:
  virtual ~CToolpathMoveSource() = default;
  virtual const FragMove& CurrentMove() const = 0;
  // Advances one move; false when nothing was left.
  virtual bool Next() = 0;
  // The store the walked polyline refers to (its planar flag, direction and offset).
  virtual CMsArrayView PointStore() const = 0;
  // The walked frag is closed, or the walk ends at the position (id and point) it started from.
  virtual bool ReturnsToStart() const = 0;
};
