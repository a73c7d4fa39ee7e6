#pragma once
// The geometry of the returned plan, sent through the callback: boundaries as curves (800, 900/1000, 1100),
// a linked toolpath as one chain of points and arcs (300, [600], 400/500, 1200, 700). Fragments reach the
// stream through a move source, so the stream does not depend on how fragments are stored.

#include <cstdint>

#include "Database/EntityKey.h"
#include "Entry/HostCallback.h"
#include "Geometry/Quaternion.h"

struct CStreamPoint {
  double x = 0, y = 0, z = 0;
};

struct CStreamMove {
  CStreamPoint start, end, centre;
  double radius = 0;
  bool valid = true;  // false when start and end are equal
  bool straight = true;
  bool verticalArc = false;
  // Planar arcs: clockwise seen from +z. Vertical arcs: clockwise seen from the side the plane normal points to.
  bool clockwise = false;
  // Vertical arcs: the horizontal direction of their plane.
  double planeDirectionX = 1, planeDirectionY = 0;
};

class CStreamFragment {
public:
  virtual ~CStreamFragment() = default;
  virtual bool NextMove(CStreamMove& move) = 0;
  virtual bool IsHorizontal() const = 0;
  virtual bool IsRapidBreak() const = 0;
  virtual std::int32_t MoveClass() const = 0;
};

// The normal sent with an arc: (0, 0, ±1) for planar arcs; for vertical arcs the horizontal normal of the arc's
// plane, oriented by the arc's direction (a cross product of the radii vanishes for a half circle and turns
// over beyond one).
CStreamPoint ArcNormal(const CStreamMove& move);

class CResultStream {
public:
  // Points, centres and normals are sent rotated by the output collection's rotation; radii unchanged.
  CResultStream(KernelCallback callback, bool boundaries, const CQuaternion& rotation = CQuaternion())
      : callback_(callback), boundaries_(boundaries), rotation_(rotation) {}
  void SendFragment(CStreamFragment& fragment);
  void Finish();

private:
  void SendPoint(const CStreamPoint& point, std::int32_t feedType);
  CStreamPoint Rotated(const CStreamPoint& point) const;
  KernelCallback callback_;
  bool boundaries_;
  CQuaternion rotation_;
  bool first_ = true;
  // Whether the program's first point has gone: it is reached from wherever the machine stands, so it goes
  // as a rapid and the program never begins with a feed (from above its safe height, where a lead starts).
  bool started_ = false;
};

class CEntityDatabase;
// Streams the returned plan's first output, member by member as toolpath frags; a member that is no frag
// fails (throws) with "Entity wrong type in evaluator.".
void StreamPlanResults(CEntityDatabase& database, CEntityKey plan, bool boundaries, KernelCallback callback);
