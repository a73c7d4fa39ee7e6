#include "compute/KernelMoveKinds.h"

#include <cmath>

namespace {

// A move that goes down more than it goes across drives the cutter's end into the stock below the billet's top
// (Z 0).
bool SteepIntoStock(const TVector3f& from, const TVector3f& to) {
  const double down = double(from.Z) - to.Z;
  return to.Z < 0 && down > 0 && down > std::hypot(double(to.X) - from.X, double(to.Y) - from.Y);
}

// An arc in a vertical plane (a lead into the stock) plunges where its direction, at either end, does: the
// direction at p of an arc turning right-handed about n is n x (p - c).
bool ArcSteepIntoStock(const TVector3f& s, const TVector3f& e, const TVector3f& c, const TVector3f& n) {
  if (!(e.Z < s.Z)) return false;
  for (const TVector3f& p : {s, e}) {
    const double rx = double(p.X) - c.X, ry = double(p.Y) - c.Y, rz = double(p.Z) - c.Z;
    const TVector3f along{static_cast<float>(n.Y * rz - n.Z * ry), static_cast<float>(n.Z * rx - n.X * rz),
                          static_cast<float>(n.X * ry - n.Y * rx)};
    if (SteepIntoStock({0, 0, 0}, along) && e.Z < 0) return true;
  }
  return false;
}

}  // namespace

void TKernelMoveKinds::Restart() {
  entering_ = false;
  cutting_ = false;
}

TMoveKind TKernelMoveKinds::Marked(int feedType) const {
  switch (feedType) {
    case 0: return TMoveKind::Rapid;
    case 2: return TMoveKind::Cut;
    default: return TMoveKind::Lead;
  }
}

TMoveKind TKernelMoveKinds::Line(int feedType, bool down, const TVector3f& from, const TVector3f& to) {
  const bool goesOn = feedType == 2 && cutting_;
  const bool plunge = feedType != 0 && down && ((feedType == 1 && entering_) || (!goesOn && SteepIntoStock(from, to)));
  entering_ = feedType == 0 || plunge;
  cutting_ = feedType == 2 && !plunge;
  return plunge ? TMoveKind::Plunge : Marked(feedType);
}

void TKernelMoveKinds::StartArc(int feedType) {
  entering_ = false;
  arcGoesOn_ = feedType == 2 && cutting_;
  cutting_ = feedType == 2;
  arcFeedType_ = feedType;
}

TMoveKind TKernelMoveKinds::ArcPiece(const TVector3f& from, const TVector3f& to) const {
  return !arcGoesOn_ && SteepIntoStock(from, to) ? TMoveKind::Plunge : Marked(arcFeedType_);
}

TMoveKind TKernelMoveKinds::Arc(const TVector3f& start, const TVector3f& end, const TVector3f& centre,
                                const TVector3f& normal) const {
  return !arcGoesOn_ && ArcSteepIntoStock(start, end, centre, normal) ? TMoveKind::Plunge : Marked(arcFeedType_);
}
