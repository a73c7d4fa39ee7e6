#pragma once
// How far a point, a segment or an arc lies from the nearest element of a tool box set, and where. Each query
// is a visitor run through the cell walk; a candidate is taken only when strictly nearer than the best so far.

#include "Geometry/Curves/Arc2d.h"
#include "Geometry/Curves/Segment.h"
#include "Machining/CutterQueries/ToolBoxSet.h"
#include "Machining/CutterQueries/ToolBoxVisitor.h"

class CToolBoxOwnMarks;

struct CToolBoxDistance {
  double distance = 0.0;
  double t = -1.0;  // on the query; -1 when nothing was taken
};

double DistanceToToolBoxSet3d(const CVector3d& point, double limit, ToolBoxSet* set, double zScale);
// The same without the set's marks, for several threads at once over a built set.
double DistanceToBuiltToolBoxSet3dShared(const CVector3d& point, double limit, ToolBoxSet* set, double zScale);
// Writes the tag of the nearest element (0 when none was taken).
double DistanceToToolBoxSet2d(const CVector2d& point, double limit, ToolBoxSet* set, int modulus, int residue,
                              int* tagOut);
// a equal to b: the point distance with t = 0.5, the out points untouched.
CToolBoxDistance SegmentDistanceToToolBoxSet3d(const CVector3d& a, const CVector3d& b, double limit, ToolBoxSet* set,
                                               double zScale, CVector3f* outStart, CVector3f* outEnd);
// The same on a built set with one thread's visit marks, so that several threads may ask at once.
CToolBoxDistance SegmentDistanceToBuiltToolBoxSet3d(const CVector3d& a, const CVector3d& b, double limit,
                                                    ToolBoxSet* set, double zScale, CToolBoxOwnMarks& marks);
CToolBoxDistance SegmentDistanceToToolBoxSet2d(const CVector2d& a, const CVector2d& b, double limit, ToolBoxSet* set,
                                               CVector3f* outStart, CVector3f* outEnd);
// Only elements whose tag leaves `residue` by `modulus` (here -1 names no element); tag -1 when none taken.
CToolBoxDistance TaggedSegmentDistanceToToolBoxSet3d(const CVector3d& a, const CVector3d& b, double limit,
                                                     ToolBoxSet* set, double zScale, int modulus, int residue,
                                                     int* tagOut);
CToolBoxDistance TaggedSegmentDistanceToToolBoxSet2d(const CVector2d& a, const CVector2d& b, double limit,
                                                     ToolBoxSet* set, int modulus, int residue, int* tagOut);
// t is the angular fraction along the query arc.
CToolBoxDistance ArcDistanceToToolBoxSet(const CArc2d& arc, double limit, ToolBoxSet* set, int modulus, int residue,
                                         int* tagOut);

// The reach of a cell walk for a limit: a limit of -1 takes the first candidate anywhere, so every cell.
float ToolBoxReach(double distance, double extra);
// How far an arc strays from its chord, so that a walk along the chord still meets what is near the arc.
double ArcChordDeviation(const CArc2d& arc);

// The shared state of the distance queries and their taking rule.
struct CNearestCandidate {
  double distance = 0.0;
  double distanceSquared = 0.0;
  double t = -1.0;
  int nearestTag = -1;
  bool firstTakesAny = false;  // a limit of -1 takes the first candidate whatever its distance

  CNearestCandidate(double limit, bool segmentKind)
      : distance(limit), distanceSquared(limit * limit), firstTakesAny(segmentKind) {}
  bool Take(double t_, double d2, int tag) {
    if (!((firstTakesAny && distance == -1.0) || d2 < distanceSquared)) return false;
    distanceSquared = d2;
    distance = std::sqrt(d2);
    t = t_;
    nearestTag = tag;
    return true;
  }
};

class CPointDistanceVisitor3d : public ToolBoxVisitorDefaults {
public:
  static constexpr ToolBoxArcRule kArcRule = ToolBoxArcRule::Whole;
  CPointDistanceVisitor3d(const CVector3d& p, double limit, double zScale_)
      : zScale(zScale_), best(limit, false), point(p) {
    if (zScale != 1.0) point.z *= zScale;
  }
  bool AcceptsBox(const CBox3f& box, unsigned) const {
    return box.SquaredDistance(ToVector3f(point)) <= best.distanceSquared;
  }
  void AddSegment(const CVector3f& p0, const CVector3f& p1, bool, int tag);
  CToolBoxCellQuery CellQuery() const;

  double zScale;
  CNearestCandidate best;
  CVector3d point;
};

class CPointDistanceVisitor2d : public ToolBoxVisitorDefaults {
public:
  static constexpr ToolBoxArcRule kArcRule = ToolBoxArcRule::Whole;
  CPointDistanceVisitor2d(const CVector2d& p, double limit, int modulus_, int residue_)
      : best(limit, false), point(p), modulus(modulus_), residue(residue_) {
    best.nearestTag = 0;
  }
  bool AcceptsBox(const CBox3f& box, unsigned) const {
    return box.SquaredDistance(CVector3f(static_cast<float>(point.x), static_cast<float>(point.y), box.zmin)) <=
           best.distanceSquared;
  }
  void AddSegment(const CVector3f& p0, const CVector3f& p1, bool, int tag);
  void AddArc(bool clockwise, const CVector3f& start, const CVector3f& centre, const CVector3f& end, bool, int tag);
  CToolBoxCellQuery CellQuery() const;

  CNearestCandidate best;
  CVector2d point;
  int modulus, residue;

private:
  bool Passes(int tag) const { return residue == -1 || TagResidue(tag, modulus) == residue; }
};

// The three segment kinds: 3D with a z scale (optionally tag-filtered) and plain 2D.
class CSegmentDistanceVisitor3d : public ToolBoxVisitorDefaults {
public:
  static constexpr ToolBoxArcRule kArcRule = ToolBoxArcRule::Whole;
  CSegmentDistanceVisitor3d(const CVector3d& a, const CVector3d& b, double limit, double zScale_);
  void AddSegment(const CVector3f& p0, const CVector3f& p1, bool, int tag);
  CToolBoxCellQuery CellQuery() const;

  double zScale;
  CNearestCandidate best;
  CVector3f* outStart = nullptr;
  CVector3f* outEnd = nullptr;
  CSegment3d query;
  // A tag filter, when set (-1 is an ordinary residue here).
  bool filtered = false;
  int modulus = 1, residue = 0;
};
using CTaggedSegmentDistanceVisitor3d = CSegmentDistanceVisitor3d;

class CSegmentDistanceVisitor2d : public ToolBoxVisitorDefaults {
public:
  static constexpr ToolBoxArcRule kArcRule = ToolBoxArcRule::Whole;
  CSegmentDistanceVisitor2d(const CVector2d& a, const CVector2d& b, double limit) : best(limit, true), query(a, b) {}
  void AddSegment(const CVector3f& p0, const CVector3f& p1, bool, int tag);
  CToolBoxCellQuery CellQuery() const;

  CNearestCandidate best;
  CVector3f* outStart = nullptr;
  CVector3f* outEnd = nullptr;
  CSegment2d query;
};

class CTaggedSegmentDistanceVisitor2d : public ToolBoxVisitorDefaults {
public:
  static constexpr ToolBoxArcRule kArcRule = ToolBoxArcRule::Whole;
  CTaggedSegmentDistanceVisitor2d(const CVector2d& a, const CVector2d& b, double limit, int modulus_, int residue_)
      : best(limit, true), query(a, b), modulus(modulus_), residue(residue_) {}
  void AddSegment(const CVector3f& p0, const CVector3f& p1, bool, int tag);
  void AddArc(bool clockwise, const CVector3f& start, const CVector3f& centre, const CVector3f& end, bool, int tag);
  CToolBoxCellQuery CellQuery() const;

  CNearestCandidate best;
  CSegment2d query;
  int modulus, residue;
};

class CArcDistanceVisitor : public ToolBoxVisitorDefaults {
public:
  static constexpr ToolBoxArcRule kArcRule = ToolBoxArcRule::Whole;
  CArcDistanceVisitor(const CArc2d& arc, double limit, int modulus_, int residue_)
      : best(limit, true), query(arc), modulus(modulus_), residue(residue_) {}
  void AddSegment(const CVector3f& p0, const CVector3f& p1, bool, int tag);
  void AddArc(bool clockwise, const CVector3f& start, const CVector3f& centre, const CVector3f& end, bool, int tag);
  CToolBoxCellQuery CellQuery() const;

  CNearestCandidate best;
  CArc2d query;
  int modulus, residue;
};
