#pragma once
// Axis-aligned float box that counts the points that went into it. Bounds are always values that were added
// (never rounded outwards); distances and comparisons are evaluated in double.

#include <cstdint>

#include "Geometry/Coordinates.h"
#include "Geometry/Interval.h"

// The stored form of a box in an archive.
struct CBox3fRecord {
  int32_t version = 2;
  int32_t count = 0;
  float xmin = 0, xmax = 0, ymin = 0, ymax = 0, zmin = 0, zmax = 0;
};

class CBox3f {
public:
  int32_t count = 0;
  float xmin = kEmptyRangeLoF, xmax = kEmptyRangeHiF;
  float ymin = kEmptyRangeLoF, ymax = kEmptyRangeHiF;
  float zmin = kEmptyRangeLoF, zmax = kEmptyRangeHiF;

  CBox3f() = default;
  CBox3f(const CVector3f& p, const CVector3f& q);
  CBox3f(const CVector3f& p, const CVector3f& q, const CVector3f& r);

  bool IsEmpty() const { return count == 0; }
  void AddPoint(const CVector3f& p);
  void AddBox(const CBox3f& b);
  // A horizontal arc at the start's height: its ends and the axis extremes it passes strictly inside.
  void AddArc(bool clockwise, const CVector3f& start, const CVector3f& centre, const CVector3f& end,
              bool skipStart);
  // An arc in the vertical plane through its chord, in the upper or lower half of its circle.
  void AddVerticalArc(bool upper, const CVector3d& start, const CVector3d& centre, const CVector3d& end,
                      bool skipStart);

  CIntervalF ProjectOnAxis(const CVector3f& d) const;
  double SquaredDistance(const CVector3f& p) const;
  double SquaredDistanceXY(const CBox3f& b) const;
  bool Intersects(const CBox3f& b) const;
  bool Contains(const CVector3f& p) const;
  CVector3f Centre() const;
  double DiagonalLength() const;

  CBox3fRecord ToRecord() const;
  // Versions 1 and 2 share one layout; any other version is the archive's newer-version error.
  static CBox3f FromRecord(const CBox3fRecord& record);

  bool operator==(const CBox3f& o) const {
    return count == o.count && xmin == o.xmin && xmax == o.xmax && ymin == o.ymin && ymax == o.ymax &&
           zmin == o.zmin && zmax == o.zmax;
  }

private:
  void Widen(const CVector3f& p);
};

// 4 for a positive x, plus 2 for a positive y, plus 1 for a positive z.
constexpr int Octant(const CVector3f& d) { return (d.x > 0 ? 4 : 0) + (d.y > 0 ? 2 : 0) + (d.z > 0 ? 1 : 0); }
