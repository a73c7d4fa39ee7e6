// Untrimmed tessellations of closed-form surfaces through their nets: at three tolerances every triangle lies
// within the tolerance of the exact surface (sampled densely over each triangle's parameter region), and the
// triangle count grows no faster than the inverse tolerance.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ClosedFormSurfaces.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Evaluators/CurveTessellation.h"
#include "Tessellation/Surfaces/SurfaceTessellation.h"
#include "Tessellation/Surfaces/TessNet.h"
#include "Tessellation/TessellationClasses.h"

using namespace surface_testing;

namespace {

double Dot(const CVector3d& a, const CVector3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

double SegmentDistance(const CVector3d& p, const CVector3d& a, const CVector3d& b) {
  const CVector3d e = b - a;
  const double ee = Dot(e, e);
  const double t = ee == 0 ? 0 : std::clamp(Dot(p - a, e) / ee, 0.0, 1.0);
  const CVector3d d = p - (a + e * t);
  return std::sqrt(Dot(d, d));
}

// The distance from p to the closed triangle, in doubles.
double TriangleDistance(const CVector3d& p, const CVector3d& a, const CVector3d& b, const CVector3d& c) {
  const CVector3d n = CrossProduct(b - a, c - a);
  const double nn = Dot(n, n);
  if (nn > 0) {
    const double h = Dot(p - a, n) / nn;
    const CVector3d f = p - n * h;
    const bool inside = Dot(CrossProduct(b - a, f - a), n) >= 0 && Dot(CrossProduct(c - b, f - b), n) >= 0 &&
                        Dot(CrossProduct(a - c, f - c), n) >= 0;
    if (inside) return std::abs(h) * std::sqrt(nn);
  }
  return std::min({SegmentDistance(p, a, b), SegmentDistance(p, b, c), SegmentDistance(p, c, a)});
}

struct Measured {
  int triangles = 0;
  double worst = 0;
  int warnings = 0;
};

Measured Tessellate(EvaSurface& surface, const std::function<CVector3d(double, double)>& exact, double tolerance) {
  LoggedDatabase db;
  const CEntityKey key = TessellateUntrimmed(db.get(), surface, tolerance);
  CTypedDtbObjectPtrR<CTessUntrimmedSurface> s(db.get(), key, true);
  EXPECT_FALSE(s->inexact);
  Measured m;
  m.warnings = db.CountContaining("Too many insertions");
  constexpr int kSamples = 8;
  // Every sample of a cell's two triangles is measured against the nearer of them: a point on the diagonal
  // belongs to both.
  auto sampleCell = [&](std::uint32_t ll, std::uint32_t lr, std::uint32_t ur, std::uint32_t ul) {
    m.triangles += 2;
    auto P = [&](std::uint32_t w) { return ToVector3d(s->vertices[GridWord::Index(w)]); };
    auto UV = [&](std::uint32_t w) { return s->parameters[GridWord::Index(w)]; };
    for (std::uint32_t corner : {lr, ul})
      for (int i = 0; i <= kSamples; ++i)
        for (int j = 0; i + j <= kSamples; ++j) {
          const double wb = static_cast<double>(i) / kSamples, wc = static_cast<double>(j) / kSamples;
          const CVector2d uv = UV(corner) * (1 - wb - wc) + UV(ll) * wb + UV(ur) * wc;
          const CVector3d e = exact(uv.x, uv.y);
          const double d = std::min(TriangleDistance(e, P(lr), P(ll), P(ur)), TriangleDistance(e, P(ul), P(ll), P(ur)));
          m.worst = std::max(m.worst, d);
        }
  };
  for (const CTessGridPatch& patch : s->patches)
    for (int i = 1; i < patch.nu; ++i)
      for (int k = 0; k + 1 < patch.nv; ++k) {
        const std::uint32_t ll = patch.Word(i - 1, k), lr = patch.Word(i, k), ur = patch.Word(i, k + 1),
                            ul = patch.Word(i - 1, k + 1);
        sampleCell(ll, lr, ur, ul);
      }
  return m;
}

struct SurfaceCase {
  const char* name;
  std::function<std::unique_ptr<EvaSurface>()> make;
  std::function<CVector3d(double, double)> exact;
};

std::vector<SurfaceCase> Cases() {
  return {
      {"sphere", [] { return std::unique_ptr<EvaSurface>(SpherePatch()); },
       [](double u, double v) { return SpherePatch()->Exact(u, v); }},
      {"cylinder", [] { return std::unique_ptr<EvaSurface>(CylinderQuarter()); },
       [](double u, double v) { return CylinderQuarter()->Exact(u, v); }},
      {"torus", [] { return std::unique_ptr<EvaSurface>(TorusPatch()); },
       [](double u, double v) { return TorusPatch()->Exact(u, v); }},
      {"rational arc", [] { return std::unique_ptr<EvaSurface>(RationalArcPatch()); }, ExactArcPatch},
  };
}

}  // namespace

TEST(RationalArcPatch, SplineEvaluationIsTheExactArc) {
  auto patch = RationalArcPatch();
  for (double u : {0.0, 0.2, 0.5, 0.9, 1.0})
    for (double v : {0.0, 0.3, 1.0}) {
      const CVector3d p = patch->PointAt(u, v), q = ExactArcPatch(u, v);
      EXPECT_NEAR(p.x, q.x, 1e-9);
      EXPECT_NEAR(p.y, q.y, 1e-9);
      EXPECT_NEAR(p.z, q.z, 1e-9);
      EXPECT_NEAR(std::hypot(q.x, q.y), kArcRadius, 1e-9);
    }
}

TEST(SurfaceTessellationProperties, TrianglesKeepToTheToleranceAndCountsGrowNoFasterThanItsInverse) {
  RegisterTessellationEntityClasses();
  for (const SurfaceCase& c : Cases()) {
    int first = 0, previous = 0;
    for (double tolerance : {0.1, 0.01, 0.001}) {
      auto surface = c.make();
      const Measured m = Tessellate(*surface, c.exact, tolerance);
      EXPECT_LE(m.worst, tolerance * 1.001 + 4e-6) << c.name << " at " << tolerance;
      EXPECT_GT(m.triangles, 0);
      // Grid values come in halvings, so one tolerance may land up to twice above the ideal count; over two
      // decades the count still grows no faster than the inverse tolerance.
      if (previous > 0) {
        EXPECT_LE(m.triangles, previous * 10 * 2) << c.name << " at " << tolerance;
      }
      if (tolerance == 0.001) {
        EXPECT_LE(m.triangles, first * 100 * 1.5) << c.name;
      }
      if (first == 0) first = m.triangles;
      std::printf("%s at %g: %d triangles, worst %.6g, warnings %d\n", c.name, tolerance, m.triangles, m.worst, m.warnings);
      previous = m.triangles;
    }
  }
}
