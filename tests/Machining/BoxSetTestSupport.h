#pragma once
// Surface collections of random height-field meshes for the box-set tests, and the plain geometry the tests
// check the cells against: which cell holds a point, and the highest point of a segment or a triangle over a
// closed rectangle, by clipping.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "Database/CollectionRegistration.h"
#include "Database/DatabaseTestSupport.h"
#include "Database/TessCollection.h"
#include "Machining/BoxSets/EvaBoxSet.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Evaluators/EvaTriangulatedSurface.h"
#include "Tessellation/TessellationClasses.h"
#include "tests/Tessellation/MeshFixtures.h"
#include "DropCutterOracle.h"

namespace boxset_testing {

// An n x n height field over [x0, x0 + size]^2 with jittered inner nodes and random heights, as strips of rows.
inline void FillRandomField(CTriangulatedSurface& s, int n, float x0, float size, unsigned seed, float amplitude) {
  tess_testing::FillPlate(s, n, size);
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> jitter(-0.3f, 0.3f), height(-amplitude, amplitude);
  const float step = size / n;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      CVector3f& p = s.points[static_cast<std::size_t>(j * (n + 1) + i)];
      const bool inner = i > 0 && j > 0 && i < n && j < n;
      p = {x0 + step * (i + (inner ? jitter(random) : 0)), x0 + step * (j + (inner ? jitter(random) : 0)),
           height(random)};
    }
  s.RecomputeBoxes();
}

class BoxSetFixture : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterCollectionClasses();
    RegisterTessellationEntityClasses();
    RegisterTriangulatedSurfaceEvaluators();
  }

  template <class Fill>
  CEntityKey Surface(Fill fill) {
    CEntityKey key;
    CEntityHolderW<CTriangulatedSurface> s(db.get(), key, TriangulatedSurfaceType::Plain);
    fill(*s.get());
    return key;
  }

  CEntityKey Collection(std::initializer_list<CEntityKey> members) {
    CEntityKey key;
    CEntityHolderW<CTessSurfaceCollection> c(db.get(), key, CollectionType::Surface);
    for (const CEntityKey& m : members) c->Add(m);
    return key;
  }

  // The machining model with its areas prepared and their edge tables built on `threads` threads.
  std::unique_ptr<EvaBoxSet> Model(const CEntityKey& collection, const CQuaternion& rotation = CQuaternion(),
                                   int threads = 1) {
    auto set = std::make_unique<EvaBoxSet>(db.get(), collection, rotation, 0);
    set->Prepare();
    CProgressScope silent = CProgressScope::ConstructSilent();
    set->BuildEdgeTables(false, silent, threads);
    return set;
  }

  static void Build(EvaBoxSet& set, float x0, float x1, float y0, float y1, float margin, float width,
                    float z0 = -100, float z1 = 100) {
    const float xr[2] = {x0, x1}, yr[2] = {y0, y1}, zr[2] = {z0, z1};
    CProgressScope silent = CProgressScope::ConstructSilent();
    set.Build(xr, yr, margin, zr, width, false, silent);
  }

  testing_support::TestDatabase db;
};

// The cell of a coordinate by scanning the boundaries: [b[i], b[i + 1]), the last boundary outside.
inline int CellByScan(const std::vector<double>& b, double x) {
  for (std::size_t i = 0; i + 1 < b.size(); ++i)
    if (b[i] <= x && x < b[i + 1]) return static_cast<int>(i);
  return -1;
}

// The highest z of the part of segment p-q inside the closed rectangle, or NaN when they do not meet.
inline double SegmentMaxInRect(const CVector3d& p, const CVector3d& q, double x0, double x1, double y0, double y1) {
  double t0 = 0, t1 = 1;
  const double d[2] = {q.x - p.x, q.y - p.y}, lo[2] = {x0 - p.x, y0 - p.y}, hi[2] = {x1 - p.x, y1 - p.y};
  for (int k = 0; k < 2; ++k) {
    if (d[k] == 0) {
      if (lo[k] > 0 || hi[k] < 0) return NAN;
      continue;
    }
    double a = lo[k] / d[k], b = hi[k] / d[k];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a), t1 = std::min(t1, b);
    if (t0 > t1) return NAN;
  }
  return std::max(p.z + t0 * (q.z - p.z), p.z + t1 * (q.z - p.z));
}

// The highest z of the triangle over the closed rectangle (clipping the triangle by the four sides), or NaN.
inline double TriangleMaxInRect(const CVector3d& a, const CVector3d& b, const CVector3d& c, double x0, double x1,
                                double y0, double y1) {
  std::vector<CVector3d> poly{a, b, c};
  const auto clip = [&](auto inside, auto cross) {
    std::vector<CVector3d> out;
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const CVector3d& s = poly[i];
      const CVector3d& e = poly[(i + 1) % poly.size()];
      if (inside(e)) {
        if (!inside(s)) out.push_back(cross(s, e));
        out.push_back(e);
      } else if (inside(s)) {
        out.push_back(cross(s, e));
      }
    }
    poly = out;
  };
  const auto atX = [](double X) {
    return [X](const CVector3d& s, const CVector3d& e) { const double t = (X - s.x) / (e.x - s.x); return s + (e - s) * t; };
  };
  const auto atY = [](double Y) {
    return [Y](const CVector3d& s, const CVector3d& e) { const double t = (Y - s.y) / (e.y - s.y); return s + (e - s) * t; };
  };
  clip([&](const CVector3d& p) { return p.x >= x0; }, atX(x0));
  clip([&](const CVector3d& p) { return p.x <= x1; }, atX(x1));
  clip([&](const CVector3d& p) { return p.y >= y0; }, atY(y0));
  clip([&](const CVector3d& p) { return p.y <= y1; }, atY(y1));
  if (poly.empty()) return NAN;
  double top = -INFINITY;
  for (const CVector3d& p : poly) top = std::max(top, p.z);
  return top;
}

// The triangles as one surface, vertices shared where their coordinates are equal.
inline void FillTriangles(CTriangulatedSurface& s, const std::vector<drop_oracle::Triangle>& triangles) {
  std::map<std::tuple<float, float, float>, int> index;
  s.points.clear();
  CTessStrip strip;
  for (const drop_oracle::Triangle& t : triangles) {
    for (const CVector3f& p : t.p) {
      const auto [it, added] = index.try_emplace({p.x, p.y, p.z}, static_cast<int>(s.points.size()));
      if (added) s.points.push_back(p);
      strip.words.push_back(StripWord::Make(it->second, strip.words.empty() ? StripWord::kTriangles : 0));
    }
  }
  s.strips = {strip};
  s.RecomputeBoxes();
}

inline CBox3f BoxOf(const std::vector<drop_oracle::Triangle>& triangles) {
  CBox3f box;
  for (const drop_oracle::Triangle& t : triangles)
    for (const CVector3f& p : t.p) box.AddPoint(p);
  return box;
}

}  // namespace boxset_testing
