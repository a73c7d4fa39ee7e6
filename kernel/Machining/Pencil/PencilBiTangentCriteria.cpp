/*
 * Decides whether two neighbouring pencil points need another point between them, judging both
 * distance and how the cutter's contact changes. The constructor prepares the flat and slot
 * limits, mostly as squares or cosines so the tests need no roots or angles. SplitNeeded calls
 * ContactSwitch after its minimum-distance test and then adds its own tests for flat passages,
 * step lengths and deviation. A limit of -1.0 marks a test as switched off.
 */
#include "Machining/Pencil/PencilBiTangentCriteria.h"

#include <cmath>

#include "Machining/Pencil/PencilNetModel.h"

namespace {

// The single-precision 0.16 widened.
constexpr double kFlatSin2Limit = static_cast<double>(0.16f);

}  // namespace

CPencilBiTangentCriteria::CPencilBiTangentCriteria(double minHorizontalChange, double machTolerance,
                                                   double maxHorizontalChange, double contactChordChange,
                                                   double maxVerticalChange, const CCutterShape& cutter,
                                                   double flatAngle, double slotLimit_)
    : CStepCriteria(minHorizontalChange, machTolerance, maxHorizontalChange, contactChordChange, maxVerticalChange,
                    cutter) {
  // Leaves the flat and slot members at their declared defaults when no flat angle is given.
  if (IsOff(flatAngle)) return;
  cosFlatAngle = std::cos(flatAngle);
  const double t = 1.0 - cosFlatAngle * cosFlatAngle;
  // The squared sine of the flat angle, capped. An angle of 10 degrees gives about 0.03 and is
  // kept; 30 degrees gives 0.25 and is cut to 0.16.
  flatSin2 = t < kFlatSin2Limit ? t : kFlatSin2Limit;
  slotLimit = slotLimit_;
  slotLimit2 = IsOff(slotLimit_) ? -1.0 : slotLimit_ * slotLimit_;
}

namespace {

// Only the first profile segment, off its profile points, is judged, and only when the criteria take a
// profile at all. A cutter that rests on nothing (the undefined contact) touches no surface to switch from.
bool JudgedProfileContact(const CCutterContact& contact, bool profileFlag) {
  if (contact.IsUndefined()) return false;
  // Segment 0 is judged whatever the flag says.
  return contact.Segment() == 0 || (profileFlag && contact.Segment() == 1 && !contact.Slope());
}

double SquaredDifference(const CVector3f& a, const CVector3f& b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

}  // namespace

bool CPencilBiTangentCriteria::ContactSwitch(const CPencilPoint& a, const CPencilPoint& b) const {
  if (!JudgedProfileContact(a.contact, profileFlag) || !JudgedProfileContact(b.contact, profileFlag)) return false;
  const CCutterShape& shape = Cutter();
  const CVector3f na = a.contact.Normal(shape), nb = b.contact.Normal(shape);
  // Compares the chord between the normals, which for unit normals is 1 at 60 degrees apart.
  if (SquaredDifference(na, nb) > contactChordChange * contactChordChange) return true;
  if (shape.kind == CCutterShape::Flat && std::fabs(static_cast<double>(a.z) - b.z) > maxVerticalChange) return true;
  if (cosFlatAngle == -1.0) return false;
  const bool flatA = na.z >= cosFlatAngle, flatB = nb.z >= cosFlatAngle;
  // One flat and one steep contact count as a switch even when their normals are close; two steep
  // ones have nothing more to compare.
  if (flatA != flatB) return true;
  if (!flatA) return false;
  const CVector3d oa = a.contact.Offset(shape), ob = b.contact.Offset(shape);
  const CVector3d d = oa - ob;
  return d.Dot(d) > slotLimit2;
}

bool CPencilBiTangentCriteria::SplitNeeded(const CPencilPoint& a, const CPencilPoint& b) const {
  const double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
  const double h2 = dx * dx + dy * dy;
  // Comes first so that refinement ends: points this close are not split, even across a contact
  // switch.
  if (h2 <= minHorizontalChange * minHorizontalChange) return false;
  if (ContactSwitch(a, b)) return true;
  if (cosFlatAngle != -1.0) {
    const CCutterShape& shape = Cutter();
    const CVector3f na = a.contact.Normal(shape), nb = b.contact.Normal(shape);
    if (na.z < cosFlatAngle && nb.z < cosFlatAngle) {
      // The normal may swing through a flat orientation between two steep contacts.
      const float pax = na.x, pay = na.y, pbx = nb.x, pby = nb.y;
      const float dxn = pbx - pax, dyn = pby - pay;
      const float dd = dxn * dxn + dyn * dyn;
      if (dd != 0.0f) {
        // Finds where the line between the two normals' XY parts comes nearest to the vertical.
        // Normals (0.5, 0.1) and (-0.5, 0.1) give t = 0.5 and the point (0, 0.1); its squared
        // length 0.01 is below the 0.03 of a 10 degree flat angle, so a split is needed. Outside 0
        // to 1 the nearest point is an end, already known to be steep.
        const float t = -(pax * dxn + pay * dyn) / dd;
        if (t >= 0.0f && t <= 1.0f) {
          const bool same = pax == pbx && pay == pby;
          const float cx = same ? pax : pax * (1.0f - t) + pbx * t;
          const float cy = same ? pay : pay * (1.0f - t) + pby * t;
          if (static_cast<double>(cx) * cx + static_cast<double>(cy) * cy < flatSin2) return true;
        }
      }
    }
  }
  if (maxHorizontalChange != -1.0 && h2 > maxHorizontalChange * maxHorizontalChange) return true;
  const double dz = std::fabs(static_cast<double>(a.z) - b.z);
  if (dz > maxVerticalChange) return true;
  // Without a machining tolerance the deviation is not tested, and the pair is accepted on the
  // earlier tests alone.
  if (machTolerance == -1.0) return false;
  return DeviationSquared(h2, dz) > machTolerance * machTolerance;
}
