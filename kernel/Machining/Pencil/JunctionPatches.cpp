// Junction patches: where three pencil chains meet, the three-sided gap between their fillet strips is closed
// by a transfinite blend of the strips' end sections lifted onto the envelope of the swept cutter.

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "Geometry/Quaternion.h"
#include "Machining/Pencil/FilletPaths.h"
#include "Machining/Pencil/PencilChain.h"
#include "Machining/Pencil/PencilNetModel.h"
#include "Tessellation/Entities/TessGridSurface.h"

namespace {

double Distance(const CVector2d& a, const CVector2d& b) {
  const CVector2d d = a - b;
  return std::sqrt(d.Dot(d));
}

// The two curve ends at a corner may differ slightly; their midpoint serves as the common corner.
CVector2d Meeting(const CVector2d& a, const CVector2d& b) { return a == b ? a : (a + b) * 0.5; }

}  // namespace

EntityList BuildJunctionPatches(CEntityDatabase* database, std::vector<CPencilPath>& paths,
                                std::vector<CPencilJunctionEnd>& ends, const CCutterShape& fillet,
                                double netCornerRadius, int facets, const CQuaternion& rotation, ToolBoxSet& passes) {
  EntityList patches(false);
  // Brings the ends of one junction next to each other, which the scan below depends on. Path and
  // end break ties, so the result does not depend on the input order. The caller's list is
  // reordered.
  std::sort(ends.begin(), ends.end(), [](const CPencilJunctionEnd& x, const CPencilJunctionEnd& y) {
    return std::tie(x.key, x.path, x.atEnd) < std::tie(y.key, y.path, y.atEnd);
  });
  const size_t n = static_cast<size_t>(facets);
  // Looks for three consecutive ends with one key, moving on by one when they differ: keys 4, 7,
  // 7, 7 fail at 0 and match at 1. Adding 3 on the left avoids an unsigned subtraction that would
  // wrap for short lists.
  for (size_t g = 0; g + 3 <= ends.size();) {
    if (!(ends[g].key == ends[g + 1].key && ends[g].key == ends[g + 2].key)) {
      ++g;
      continue;
    }
    CPencilJunctionEnd r[3] = {ends[g], ends[g + 1], ends[g + 2]};
    // Advances before the checks below, so that a junction they skip is not visited again.
    g += 3;

    const CPencilPath& first = paths[static_cast<size_t>(r[0].path)];
    const CPencilPoint* corner = r[0].atEnd ? first.chain->endPoint : first.chain->startPoint;
    if (!corner) continue;
    const double lift = r[0].atEnd ? fillet.cornerRadius : netCornerRadius;
    const CVector3d centre(corner->x, corner->y, static_cast<double>(corner->z) + lift);

    const auto capped = [&](const CPencilJunctionEnd& e) {
      const CPencilPath& path = paths[static_cast<size_t>(e.path)];
      return e.atEnd ? path.endCap : path.startCap;
    };
    // Must come before the curves are fetched, as an uncapped end has no stored profile to read.
    if (!capped(r[0]) || !capped(r[1]) || !capped(r[2])) continue;

    const auto height = [&](const CPencilJunctionEnd& e) {
      const CPencilPath& path = paths[static_cast<size_t>(e.path)];
      return (e.atEnd ? path.links.back() : path.links.front()).Centre().z;
    };
    // Puts a strictly highest end into the last slot, where it becomes the side C: heights 5, 3, 4
    // become 4, 3, 5.
    if (height(r[0]) > height(r[1]) && height(r[0]) > height(r[2])) std::swap(r[0], r[2]);
    if (height(r[1]) > height(r[0]) && height(r[1]) > height(r[2])) std::swap(r[1], r[2]);

    const auto curve = [&](const CPencilJunctionEnd& e) {
      return paths[static_cast<size_t>(e.path)].JunctionEdgeCurve(e.atEnd, centre, facets);
    };
    std::vector<CVector2d> A = curve(r[0]), B = curve(r[1]), C = curve(r[2]);
    // The worst corner gap is measured for both ways round the triangle, A-B-C and A-C-B. If the
    // second closes better, exchanging A and B turns it into the first, the only arrangement the
    // blend handles.
    const double gap1 = std::max({Distance(C.back(), A.front()), Distance(B.back(), C.front()),
                                  Distance(A.back(), B.front())});
    const double gap2 = std::max({Distance(C.back(), B.front()), Distance(A.back(), C.front()),
                                  Distance(B.back(), A.front())});
    if (gap2 < gap1) {
      std::swap(A, B);
      std::swap(r[0], r[1]);
    }
    const CVector2d xbc = Meeting(B.back(), C.front());
    const CVector2d xca = Meeting(C.back(), A.front());
    // Taken after the exchange, since they refer into the final A and B. These two ends are not
    // averaged: the segment between them forms the fourth side of the patch, shrinking to a point
    // when they coincide.
    const CVector2d& aLast = A.back();
    const CVector2d& bFirst = B.front();

    const size_t side = n + 1;
    std::vector<CVector3f> points;
    points.reserve(side * side);
    std::vector<std::uint32_t> words(side * side);
    for (size_t i = 0; i <= n; ++i) {
      const double u = static_cast<double>(i) / static_cast<double>(n);
      for (size_t j = 0; j <= n; ++j) {
        const double v = static_cast<double>(j) / static_cast<double>(n);
        // A is read backwards and B forwards, so both leave the collapsed side at u = 0 and reach
        // C at u = 1. C is read backwards to run from A's end to B's.
        const CVector2d& a = A[n - i];
        const CVector2d& b = B[i];
        const CVector2d& c = C[n - j];
        const CVector2d s = aLast == bFirst ? aLast : aLast * (1.0 - v) + bFirst * v;
        const CVector2d corners = aLast * ((1.0 - u) * (1.0 - v)) + bFirst * ((1.0 - u) * v) +
                                  xca * (u * (1.0 - v)) + xbc * (u * v);
        // Adds the blend of A with B to the blend of the collapsed side with C, then subtracts the
        // bilinear corner part that both contain. Where the corners meet exactly, the patch edges
        // follow the curves; otherwise, along v = 0, the point drifts from A by u times half the
        // gap to C.
        const CVector2d p = a * (1.0 - v) + b * v + s * (1.0 - u) + c * u - corners;
        const CVector3d lifted = rotation.Rotate(LiftOntoPasses(fillet, centre, p, passes));
        const size_t index = i * side + j;
        points.push_back(CVector3f(static_cast<float>(lifted.x), static_cast<float>(lifted.y),
                                   static_cast<float>(lifted.z)));
        // Words are transposed against the points: i runs along the columns, while points are
        // stored with j fastest.
        words[j * side + i] = GridWord::Make(static_cast<int>(index));
      }
    }
    patches.Append(StoreFilletSurface(database, TessGridSurfaceType::UnparametrizedTria, std::move(points),
                                      std::move(words), static_cast<int>(side), static_cast<int>(side)));
  }
  return patches;
}
