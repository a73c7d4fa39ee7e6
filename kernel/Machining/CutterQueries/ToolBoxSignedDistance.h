#pragma once
// Inside or outside the closed profiles of a tool box set, and how far from them: +distance inside, -distance
// outside, inside meaning an odd signed count of crossings of the upward vertical ray from the point. Also the
// nearest distance outside one group of elements and the farthest distance to any element.

#include <span>

#include "Geometry/Curves/Arc2d.h"
#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"
#include "Machining/CutterQueries/ToolBoxAreaSets.h"
#include "Machining/CutterQueries/ToolBoxSet.h"
#include "Machining/CutterQueries/ToolBoxVisitor.h"

class CSignedDistanceVisitor : public ToolBoxVisitorDefaults {
public:
  static constexpr ToolBoxArcRule kArcRule = ToolBoxArcRule::Whole;
  CSignedDistanceVisitor(const CVector2d& p, double limit, double rayTop_)
      : distance(limit), distanceSquared(limit * limit), point(p), rayTop(rayTop_) {}

  void AddSegment(const CVector3f& p0, const CVector3f& p1, bool, int tag);
  void AddArc(bool clockwise, const CVector3f& start, const CVector3f& centre, const CVector3f& end, bool, int tag);
  CToolBoxCellQuery CellQuery() const;
  // Parity of the crossings: +distance when odd.
  double Signed() const;

  double distance;
  double distanceSquared;
  CVector2d point;
  double rayTop;
  int32_t crossings = 0;
  // Kept only by the tag kind: the element crossed lowest above the point.
  bool keepsNearestCrossing = false;
  int32_t nearestTag = -1;
  double nearestY = 0.0;

protected:
  // Counts one crossing at height y moving towards +x (+1) or -x (-1).
  void Cross(double y, int sense, int tag);
  void Nearest(double d2);
};

class CGroupSignedDistanceVisitor : public CSignedDistanceVisitor {
public:
  CGroupSignedDistanceVisitor(const CVector2d& p, double limit, double rayTop_, int modulus_, int residue_)
      : CSignedDistanceVisitor(p, limit, rayTop_), modulus(modulus_), residue(residue_) {}
  void AddSegment(const CVector3f& p0, const CVector3f& p1, bool c, int tag) {
    if (TagResidue(tag, modulus) == residue) CSignedDistanceVisitor::AddSegment(p0, p1, c, tag);
  }
  void AddArc(bool cw, const CVector3f& s, const CVector3f& c, const CVector3f& e, bool f, int tag) {
    if (TagResidue(tag, modulus) == residue) CSignedDistanceVisitor::AddArc(cw, s, c, e, f, tag);
  }
  int modulus, residue;
};

class CSignedDistanceTagVisitor : public CSignedDistanceVisitor {
public:
  CSignedDistanceTagVisitor(const CVector2d& p, double limit, double rayTop_) : CSignedDistanceVisitor(p, limit, rayTop_) {
    keepsNearestCrossing = true;
    nearestY = rayTop_ + 1.0;
  }
};

// The y the upward ray of a signed-distance query runs to over this set.
double SignedDistanceRayTop(const ToolBoxSet& set);

double SignedDistanceToToolBoxSet(const CVector2d& point, double limit, ToolBoxSet* set);
double GroupSignedDistanceToToolBoxSet(const CVector2f& point, double limit, ToolBoxSet* set, int modulus, int residue);
double GroupSignedDistanceToToolBoxSet(const CVector2d& point, double limit, ToolBoxSet* set, int modulus, int residue);
// tagOut: 0 inside; outside the tag of the element crossed lowest above the point, -1 when none is.
double SignedDistanceToToolBoxSetWithTag(const CVector2d& point, double limit, ToolBoxSet* set, int* tagOut);

// The profile polylines (tags 30 and 31) of a list over one store, limit 1000.
double SignedDistanceToProfiles(const CVector2f& point, const CMsArrayView& points, std::span<CGridCCursor> polylines);
double SignedDistanceToLinearEntity(const CVector2f& point, const CTessLinearBase& entity);

struct CAreaLoopDistance {
  int32_t loop = 0;
  double signedDistance = 0.0;
};
// The loop in which the point lies deepest (winding rule), limit tolerance + 1.
CAreaLoopDistance SignedDistanceToLoops(const EvaTessToolpathAreaClear& set, const CVector2d& point);

class CExcludingGroupDistanceVisitor : public ToolBoxVisitorDefaults {
public:
  static constexpr ToolBoxArcRule kArcRule = ToolBoxArcRule::Whole;
  CExcludingGroupDistanceVisitor(const CVector2d& p, double limit, int modulus_, int residue_)
      : distance(limit), distanceSquared(limit * limit), point(p), modulus(modulus_), residue(residue_) {}
  bool AcceptsBox(const CBox3f& box, unsigned) const {
    return box.SquaredDistance(CVector3f(static_cast<float>(point.x), static_cast<float>(point.y), box.zmin)) <=
           distanceSquared;
  }
  void AddSegment(const CVector3f& p0, const CVector3f& p1, bool, int tag);
  void AddArc(bool clockwise, const CVector3f& start, const CVector3f& centre, const CVector3f& end, bool, int tag);
  CToolBoxCellQuery CellQuery() const;

  double distance;
  double distanceSquared;
  CVector2d point;
  int modulus, residue;
};

class CFarthestDistanceVisitor : public ToolBoxVisitorDefaults {
public:
  static constexpr ToolBoxArcRule kArcRule = ToolBoxArcRule::Whole;
  explicit CFarthestDistanceVisitor(const CVector2d& p) : point(p) {}
  void AddSegment(const CVector3f& p0, const CVector3f& p1, bool continuesPrevious, int tag);
  void AddArc(bool clockwise, const CVector3f& start, const CVector3f& centre, const CVector3f& end,
              bool continuesPrevious, int tag);

  double maxDistanceSquared = 0.0;
  CVector2d point;

private:
  void Raise(const CVector2d& q);
};

double DistanceToToolBoxSetExcludingGroup(const CVector2f& point, double limit, ToolBoxSet* set, int modulus,
                                          int residue);
// Over every element, never through the grid.
double MaxDistanceToToolBoxSet(const CVector2d& point, ToolBoxSet* set);
