/*
 * Averages the centres and radii of circles laid through point triples about a third of the list
 * apart, in the same way for both lists, so that their centres and radii can be compared.
 */
#include "Plans/Inspection/CircleTaskFit.h"

#include <cmath>

#include "Geometry/CircleThroughThreePoints.h"

namespace {

void AverageCircle(const std::vector<CVector3d>& points, CVector3d& centre, double& radius) {
  const std::size_t n = points.size();
  // With n = 8 both g and e are 3, giving the triples (0, 3, 6), (1, 4, 7) and (2, 5, 0); the
  // modulo wraps the last one round.
  const std::size_t g = (n + 1) / 3, e = (n + 2) / 3;
  CVector3d centres;
  double radii = 0.0;
  int fitted = 0;
  for (std::size_t j = 0; j < e; ++j) {
    CVector3d c, normal;
    double r = 0.0;
    if (!CircleThroughThreePoints(points[j], points[(j + g) % n], points[(j + 2 * g) % n], c, r, normal)) continue;
    centres = centres + c;
    radii += r;
    ++fitted;
  }
  centre = fitted ? centres / fitted : CVector3d();
  radius = fitted ? radii / fitted : 0.0;
}

}  // namespace

bool FitCircleTask(const std::vector<CVector3d>& nominal, const std::vector<CVector3d>& measured,
                   CCircleTaskFit& fit) {
  if (nominal.size() < 3 || measured.size() != nominal.size()) return false;
  AverageCircle(nominal, fit.nominalCentre, fit.nominalRadius);
  AverageCircle(measured, fit.measuredCentre, fit.measuredRadius);
  const CVector3d d = fit.nominalCentre - fit.measuredCentre;
  fit.centreDistance = std::sqrt(d.Dot(d));
  fit.radiusDifference = fit.measuredRadius - fit.nominalRadius;
  return true;
}
