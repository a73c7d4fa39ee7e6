/*
 * Lays out the cutter's side as segments of (radius, height) points, from the foot of the flank
 * upwards. The cutter part comes first and is counted before the holder is appended, so the count
 * marks where the holder begins.
 */
#include "Machining/Toolpaths/CutterProfile.h"

#include <cmath>

void BuildCutterProfile(std::vector<CutterProfileSegment>& profile, std::int32_t& cuttingSegmentCount,
                        double shaftRadius, double cornerRadius, double taperAngle, double fluteLength,
                        double shankRadius, std::int32_t fluteBodyState, double bodyLength, const RealList& holder) {
  const std::size_t first = profile.size();
  // Where the corner arc meets the flank, and the flank's radius at the flute length.
  CVector2d lower(shaftRadius, cornerRadius);
  double flankTop = shaftRadius;
  if (taperAngle != 0.0) {
    // The arc's centre is at (shaftRadius - cornerRadius, cornerRadius), and the flank touches the
    // arc at cos and -sin of the taper from there. With radius 5, corner 1, taper 30 degrees and
    // flute length 20, lower is (4.866, 0.5) and flankTop about 16.12.
    const double s = std::sin(taperAngle), c = std::cos(taperAngle);
    lower = CVector2d(shaftRadius - cornerRadius + cornerRadius * c, cornerRadius - cornerRadius * s);
    flankTop = lower.x + (fluteLength - lower.y) * s / c;
  }
  profile.push_back({lower, CVector2d(flankTop, fluteLength)});
  if (std::fabs(flankTop - shankRadius) >= 1e-6 && fluteBodyState != 0) {
    profile.push_back({CVector2d(flankTop, fluteLength), CVector2d(shankRadius, fluteLength)});
    profile.push_back({CVector2d(shankRadius, fluteLength), CVector2d(shankRadius, bodyLength)});
  } else {
    profile.push_back({CVector2d(flankTop, fluteLength), CVector2d(flankTop, bodyLength)});
  }
  cuttingSegmentCount = static_cast<std::int32_t>(profile.size() - first);

  const std::vector<double>& values = holder.Elements();
  // A single pair has no second point to join, so it is kept as a segment of zero length.
  if (values.size() == 2) {
    const CVector2d only(values[0] / 2.0, bodyLength + values[1]);
    profile.push_back({only, only});
    return;
  }
  // The holder starts at its own first point: it is not joined to the top of the body.
  CVector2d previous;
  for (std::size_t i = 1; i < values.size(); i += 2) {
    const CVector2d point(values[i - 1] / 2.0, bodyLength + values[i]);
    if (i > 1) profile.push_back({previous, point});
    previous = point;
  }
}
