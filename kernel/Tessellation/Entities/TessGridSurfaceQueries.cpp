// What the grid surfaces answer about themselves: a point at a parameter, the grid positions nearest to a
// point, their deviation from the surface, their normals and the keys they depend on.

#include <algorithm>
#include <cmath>
#include <memory>

#include "Database/EntityDatabase.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Geometry/Interval.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Entities/TessGridSurface.h"
#include "Tessellation/Entities/TessToleranceCheck.h"

namespace {

constexpr int kNodeKindShift = 24;
int NodeKind(std::uint32_t w) { return static_cast<int>((w >> kNodeKindShift) & 0xF); }
bool IsNode(std::uint32_t w) { return NodeKind(w) == 1; }

// Distance from x to the interval between a and b, in either order.
double DistanceToSpan(double x, double a, double b) {
  const double lo = std::min(a, b), hi = std::max(a, b);
  return x < lo ? lo - x : (x > hi ? x - hi : 0.0);
}

double Distance2(const CVector3f& a, const CVector3f& b) {
  const CVector3f d = a - b;
  return d.Dot(d);
}

// Measures the two triangles of every cell whose four corners exist (and, when asked, whose lower-left word
// marks the cell present) with the far vertices of the neighbouring triangles.
void MeasureGridCells(const CTessUntrimmedSurface& s, CTessToleranceCheck& check, EvaSurface& surface,
                      bool presentOnly) {
  for (const CTessGridPatch& patch : s.patches) {
    auto node = [&](int i, int k) -> const CVector3f* {
      if (i < 0 || k < 0 || i >= patch.nu || k >= patch.nv) return nullptr;
      const std::uint32_t w = patch.Word(i, k);
      return IsNode(w) ? &s.vertices[static_cast<std::size_t>(GridWord::Index(w))] : nullptr;
    };
    for (int i = 1; i < patch.nu; ++i)
      for (int k = 0; k + 1 < patch.nv; ++k) {
        const std::uint32_t d = patch.Word(i - 1, k), f = patch.Word(i, k), e = patch.Word(i, k + 1),
                            g = patch.Word(i - 1, k + 1);
        if (!IsNode(d) || !IsNode(f) || !IsNode(e) || !IsNode(g)) continue;
        if (presentOnly && GridWord::State(d) != GridWord::kPresent) continue;
        auto P = [&](std::uint32_t w) -> const CVector3f& { return s.vertices[GridWord::Index(w)]; };
        auto UV = [&](std::uint32_t w) -> const CVector2d& { return s.parameters[GridWord::Index(w)]; };
        check.MeasureTriangle(UV(f), UV(d), UV(e), P(f), P(d), P(e), surface, &P(g), node(i + 1, k + 1),
                              node(i - 1, k - 1));
        check.MeasureTriangle(UV(g), UV(d), UV(e), P(g), P(d), P(e), surface, &P(f), node(i, k + 2),
                              node(i - 2, k));
      }
  }
}

}  // namespace

CVector3f CTessUntrimmedSurface::PointAtParameter(double u, double v, bool* found) const {
  u = std::clamp(u, std::min(uMin, uMax), std::max(uMin, uMax));
  v = std::clamp(v, std::min(vMin, vMax), std::max(vMin, vMax));
  if (found) *found = false;
  for (const CTessGridPatch& patch : patches) {
    if (patch.nu < 1 || patch.nv < 1) continue;
    auto uv = [&](int i, int j) -> const CVector2d& { return parameters[GridWord::Index(patch.Word(i, j))]; };
    auto P = [&](int i, int j) -> const CVector3f& { return vertices[GridWord::Index(patch.Word(i, j))]; };
    const CVector2d first = uv(0, 0), last = uv(patch.nu - 1, patch.nv - 1);
    if (DistanceToSpan(u, first.x, last.x) != 0.0 || DistanceToSpan(v, first.y, last.y) != 0.0) continue;
    int i = 1, j = 1;
    while (i < patch.nu - 1 && uv(i, 0).x < u) ++i;
    while (j < patch.nv - 1 && uv(0, j).y < v) ++j;
    if (patch.nu == 1) i = 0;
    if (patch.nv == 1) j = 0;
    const int i0 = std::max(i - 1, 0), j0 = std::max(j - 1, 0);
    const CVector2d ll = uv(i0, j0), ur = uv(i, j);
    const double du = ur.x - ll.x, dv = ur.y - ll.y;
    const double s = (u - ll.x) / (du == 0.0 ? 1.0 : du), t = (v - ll.y) / (dv == 0.0 ? 1.0 : dv);
    if (found) *found = true;
    if (s >= t) return P(i, j) * t + P(i0, j0) * (1 - s) + P(i, j0) * (s - t);
    return P(i, j) * s + P(i0, j0) * (1 - t) + P(i0, j) * (t - s);
  }
  return {-1.0f, -2.0f, -3.0f};
}

void CTessUntrimmedSurface::RefineProjections(std::vector<CProjectionSample>& samples, const CVector3f& point,
                                              double uWindow, double vWindow) const {
  const CVector3d P = ToVector3d(point);
  for (std::size_t k = 0; k < samples.size(); ++k) {
    // Whether the element's parameter spans lie within the windows of an earlier sample.
    auto excluded = [&](double uA, double uB, double vA, double vB) {
      for (std::size_t e = 0; e < k; ++e)
        if (DistanceToSpan(samples[e].u, uA, uB) <= uWindow && DistanceToSpan(samples[e].v, vA, vB) <= vWindow)
          return true;
      return false;
    };
    CProjectionSample& sample = samples[k];
    double best = -1.0;
    auto offer = [&](double d, const CVector2d& uv, const CVector3f& p) {
      if (best != -1.0 && !(d < best)) return;
      best = d;
      sample.u = uv.x;
      sample.v = uv.y;
      sample.point = p;
    };
    auto offerEdge = [&](std::size_t a, std::size_t b) {
      const CVector3f &A = vertices[a], &B = vertices[b];
      const CVector3f e = B - A;
      const double ee = e.Dot(e);
      if (ee == 0.0) return;
      const double t = ToVector3d(point - A).Dot(ToVector3d(e)) / ee;
      if (!(t > 0.0 && t < 1.0)) return;
      const CVector3f p = A == B ? A : A + e * t;
      const CVector2d &uvA = parameters[a], &uvB = parameters[b];
      offer(Distance2(p, point), uvA == uvB ? uvA : uvA * (1 - t) + uvB * t, p);
    };
    for (const CTessGridPatch& patch : patches) {
      if (best != -1.0 && patch.box.count > 0) {
        const double dx = std::max({0.0, patch.box.xmin - P.x, P.x - patch.box.xmax});
        const double dy = std::max({0.0, patch.box.ymin - P.y, P.y - patch.box.ymax});
        const double dz = std::max({0.0, patch.box.zmin - P.z, P.z - patch.box.zmax});
        if (dx * dx + dy * dy + dz * dz > best + 0.01) continue;
      }
      auto at = [&](int i, int j) { return static_cast<std::size_t>(GridWord::Index(patch.Word(i, j))); };
      for (int i = 0; i < patch.nu; ++i)
        for (int j = 0; j < patch.nv; ++j) {
          const CVector2d& uv = parameters[at(i, j)];
          if (!excluded(uv.x, uv.x, uv.y, uv.y)) offer(Distance2(vertices[at(i, j)], point), uv, vertices[at(i, j)]);
        }
      for (int i = 0; i < patch.nu; ++i)
        for (int j = 0; j < patch.nv; ++j) {
          const CVector2d& a = parameters[at(i, j)];
          if (j + 1 < patch.nv) {
            const CVector2d& b = parameters[at(i, j + 1)];
            if (!excluded(a.x, a.x, a.y, b.y)) offerEdge(at(i, j), at(i, j + 1));
          }
          if (i + 1 < patch.nu) {
            const CVector2d& b = parameters[at(i + 1, j)];
            if (!excluded(a.x, b.x, a.y, a.y)) offerEdge(at(i, j), at(i + 1, j));
          }
        }
      for (int i = 1; i < patch.nu; ++i)
        for (int j = 1; j < patch.nv; ++j) {
          const std::size_t ll = at(i - 1, j - 1), lr = at(i, j - 1), ul = at(i - 1, j), ur = at(i, j);
          if (excluded(parameters[ul].x, parameters[ur].x, parameters[lr].y, parameters[ur].y)) continue;
          offerEdge(ll, ur);
          for (std::size_t corner : {lr, ul}) {
            const CTriangleFoot foot = ProjectOnTriangle(ToVector3d(vertices[corner]), ToVector3d(vertices[ll]),
                                                         ToVector3d(vertices[ur]), P);
            if (!foot.inside) continue;
            const double w0 = 1 - foot.w1 - foot.w2;
            const CVector3d p = ToVector3d(vertices[corner]) * w0 + ToVector3d(vertices[ll]) * foot.w1 +
                                ToVector3d(vertices[ur]) * foot.w2;
            const CVector2d uv = parameters[corner] * w0 + parameters[ll] * foot.w1 + parameters[ur] * foot.w2;
            offer(foot.d, uv, ToVector3f(p));
          }
        }
    }
    sample.u = std::clamp(sample.u, std::min(uMin, uMax), std::max(uMin, uMax));
    sample.v = std::clamp(sample.v, std::min(vMin, vMax), std::max(vMin, vMax));
  }
}

double CTessUntrimmedSurface::MeasureDeviation(EvaSurface& surface, double tolerance, int* count) const {
  CTessToleranceCheck check(1, tolerance);
  MeasureGridCells(*this, check, surface, false);
  return check.MaxDeviation(count);
}

double CTessTrimmedSurface::MeasureDeviation(EvaSurface& surface, double tolerance, int* count) const {
  CTessToleranceCheck check(1, tolerance);
  MeasureGridCells(*this, check, surface, true);
  for (const CTessStrip& strip : trimStrips) {
    // The walk of one strip: each triangle with the far vertices of its neighbours inside the primitive.
    std::vector<int> run;
    int runKind = 0;
    auto flush = [&] {
      const int n = static_cast<int>(run.size());
      auto P = [&](int i) -> const CVector3f& { return vertices[static_cast<std::size_t>(run[i])]; };
      auto UV = [&](int i) -> const CVector2d& { return parameters[static_cast<std::size_t>(run[i])]; };
      if (runKind == 1 || runKind == 4) {
        for (int t = 0; t + 2 < n; t += 3)
          check.MeasureTriangle(UV(t), UV(t + 1), UV(t + 2), P(t), P(t + 1), P(t + 2), surface, nullptr, nullptr,
                                nullptr);
      } else if (runKind == 2) {
        // Triangle t has words t-2, t-1, t in alternating order; the word before shares the edge of the two
        // oldest words, the word after the edge of the two newest.
        for (int t = 2; t < n; ++t) {
          const CVector3f* before = t >= 3 ? &P(t - 3) : nullptr;
          const CVector3f* after = t + 1 < n ? &P(t + 1) : nullptr;
          if (t % 2 == 0)
            check.MeasureTriangle(UV(t - 2), UV(t - 1), UV(t), P(t - 2), P(t - 1), P(t), surface, after, nullptr,
                                  before);
          else
            check.MeasureTriangle(UV(t - 1), UV(t - 2), UV(t), P(t - 1), P(t - 2), P(t), surface, nullptr, after,
                                  before);
        }
      } else if (runKind == 3) {
        // Triangle (0, t-1, t): edge 0-(t-1) borders the previous triangle, edge t-0 the next.
        for (int t = 2; t < n; ++t) {
          const CVector3f* before = t >= 3 ? &P(t - 2) : nullptr;
          const CVector3f* after = t + 1 < n ? &P(t + 1) : nullptr;
          check.MeasureTriangle(UV(0), UV(t - 1), UV(t), P(0), P(t - 1), P(t), surface, nullptr, after, before);
        }
      }
      run.clear();
    };
    for (std::uint32_t w : strip.words) {
      const int kind = StripWord::Kind(w);
      if (kind != 0) {
        flush();
        runKind = kind;
      }
      run.push_back(StripWord::Index(w));
    }
    flush();
  }
  return check.MaxDeviation(count);
}

void CTessUntrimmedSurface::ComputeNormals(int representation) {
  if (normalsValid) return;
  normals.assign(parameters.size(), CVector3f());
  EvaluatorHolder<EvaSurface> surfaceSlot;
  std::unique_ptr<EvaBase> evaluator(CreateGeometryEvaluator(GetDatabase(), GetSourceKey(), CEntityKey(), 0, 0,
                                                              surfaceSlot, representation, CEntityKey()));
  auto* surface = dynamic_cast<EvaSurface*>(evaluator.get());
  if (!surface) return;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const CVector3d n = surface->ToModelVector(surface->NormalAt(parameters[i].x, parameters[i].y));
    const double length = std::sqrt(n.Dot(n));
    normals[i] = ToVector3f(n / (length == 0.0 ? 1.0 : length));
  }
  normalsValid = true;
}

CEntityKey CTessTrimmedSurface::GetSourceKey() const {
  CTypedDtbObjectPtrR<CTessGeometryBase> net(GetDatabase(), netKey, true);
  return net->sourceKey;
}

void CTessTrimmedSurface::AddDependencyKeys(EntityList& keys) const {
  auto add = [&](CEntityKey key) {
    if (!keys.IsSorted()) keys.Append(key);
    else if (!keys.Contains(key)) keys.InsertSorted(key);
  };
  if (!exteriorPCurveKey.IsNull()) add(exteriorPCurveKey);
  for (CEntityKey key : interiorPCurveKeys) add(key);
}
