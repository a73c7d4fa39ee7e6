#pragma once
// Small generated parts in real machining box sets for the link movement tests: a plane, a step with a
// vertical wall, a hemisphere on a plane and a V-groove, with the plan's and the link cutter dropped by the
// kernel's drop cutter, and the brute-force height of either cutter over every triangle to check paths with.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "BoxSetTestSupport.h"
#include "DropCutterOracle.h"
#include "Geometry/Curves/StepCriteria.h"
#include "Machining/Linking/LinkSettings.h"
#include "Machining/BoxSets/MachiningModel.h"

namespace link_testing {

using drop_oracle::Triangle;

inline void AddQuad(std::vector<Triangle>& t, const CVector3f& a, const CVector3f& b, const CVector3f& c,
                    const CVector3f& d) {
  t.push_back({{a, b, c}});
  t.push_back({{a, c, d}});
}

// A height field of n x n cells over [0, size]^2.
template <class Height>
std::vector<Triangle> Field(int n, float size, Height height) {
  std::vector<Triangle> t;
  auto P = [&](int i, int j) {
    const float x = size * i / n, y = size * j / n;
    return CVector3f(x, y, static_cast<float>(height(x, y)));
  };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) AddQuad(t, P(i, j), P(i + 1, j), P(i + 1, j + 1), P(i, j + 1));
  return t;
}

inline std::vector<Triangle> Plane() {
  return Field(4, 40, [](double, double) { return 0.0; });
}
// Level 0 for x < 20, level 5 beyond, joined by a vertical wall at x = 20.
inline std::vector<Triangle> Step() {
  std::vector<Triangle> t;
  AddQuad(t, {0, 0, 0}, {20, 0, 0}, {20, 40, 0}, {0, 40, 0});
  AddQuad(t, {20, 0, 0}, {20, 40, 0}, {20, 40, 5}, {20, 0, 5});
  AddQuad(t, {20, 0, 5}, {40, 0, 5}, {40, 40, 5}, {20, 40, 5});
  return t;
}
inline std::vector<Triangle> Hemisphere() {
  return Field(40, 40, [](double x, double y) {
    const double r2 = (x - 20) * (x - 20) + (y - 20) * (y - 20);
    return r2 < 144.0 ? std::sqrt(144.0 - r2) : 0.0;
  });
}
inline std::vector<Triangle> VGroove() {
  return Field(8, 40, [](double x, double) { return 0.5 * std::abs(x - 20.0); });
}

struct NamedMesh {
  std::string name;
  std::vector<Triangle> triangles;
};
inline std::vector<NamedMesh> AllMeshes() {
  return {{"plane", Plane()}, {"step", Step()}, {"hemisphere", Hemisphere()}, {"v-groove", VGroove()}};
}

using boxset_testing::BoxOf;
using boxset_testing::FillTriangles;

// Link parameters of an ordinary finishing link.
inline LinkParameters TypicalLinkParameters() {
  LinkParameters p;
  p.linkMinArcAngle = static_cast<float>(5.0 * M_PI / 180.0);
  p.linkMinThinningTolerance = 0.02f;
  p.linkClearSurfaceBy = 0.5;
  p.linkClearSurfaceWithin = 3.0;
  p.linkSmoothingRadius = 0.0;
  p.linkMinSmoothingAngle = 30.0 * M_PI / 180.0;
  p.linkCurlOverradius = 3.0;
  p.linkCurlDownRadius = 3.0;
  p.linkVerticalLeadInRadius = 2.0;
  p.linkVerticalLeadOutRadius = 2.0;
  p.linkTrimMinOverlapDiff = 0.01f;
  p.linkWanderInitialOffset = 1.0;
  p.wanderDistanceRatio = {0.5, 2.0};
  return p;
}

// One part in a machining box set with the linking plan over it.
class LinkPart {
public:
  LinkPart(testing_support::TestDatabase& db, const std::vector<Triangle>& triangles, double radius, double corner,
           const LinkParameters& parameters, double holderThickness = 0.0)
      : triangles_(triangles),
        planCutter_(radius, corner),
        criteria_(0.05, 0.01, 0.5, 0.02, -1.0, planCutter_) {
    CEntityKey surface;
    {
      CEntityHolderW<CTriangulatedSurface> s(db.get(), surface, TriangulatedSurfaceType::Plain);
      FillTriangles(*s.get(), triangles);
    }
    CEntityKey collection;
    {
      CEntityHolderW<CTessSurfaceCollection> c(db.get(), collection, CollectionType::Surface);
      c->Add(surface);
    }
    set_ = std::make_unique<EvaBoxSet>(db.get(), collection, CQuaternion(), 0);
    settings_ = std::make_unique<LinkSettingsOnBoxSet>(db.get(), *set_, planCutter_, holderThickness, parameters);
    CProgressScope silent = CProgressScope::ConstructSilent();
    BuildMachiningModel(*set_, planCutter_, BoxOf(triangles), silent);
    floor_ = MachiningFloorHeight(BoxOf(triangles), settings_->LinkCutter());
    for (const Triangle& t : triangles) boxes_.push_back(BoxOf({t}));
  }

  LinkSettingsOnBoxSet& Settings() { return *settings_; }
  const EvaBoxSet& Set() const { return *set_; }
  CStepCriteria& Criteria() { return criteria_; }
  double Floor() const { return floor_; }
  const std::vector<Triangle>& Triangles() const { return triangles_; }

  // The brute-force tip height of a cutter at (x, y): over every triangle (those whose plan box lies beyond the
  // cutter's reach cannot touch it), the floor where none is in reach.
  double Height(const CCutterShape& cutter, double x, double y) const {
    const drop_oracle::Cutter k{cutter.radius, cutter.cornerRadius};
    std::vector<Triangle> near;
    for (std::size_t i = 0; i < triangles_.size(); ++i) {
      const CBox3f& b = boxes_[i];
      const double dx = std::max({b.xmin - x, x - b.xmax, 0.0}), dy = std::max({b.ymin - y, y - b.ymax, 0.0});
      if (dx * dx + dy * dy <= k.R * k.R) near.push_back(triangles_[i]);
    }
    const auto h = drop_oracle::Drop(k, x, y, near);
    return h ? std::max(*h, floor_) : floor_;
  }
  double PlanHeight(double x, double y) const { return Height(planCutter_, x, y); }

  // Whether the plan's cutter with its tip at q reaches at most `depth` into the part, measured along the
  // surface normal: the height below the drop overstates the depth on a steep flank by the slope's secant, and
  // beside a vertical wall it is the whole wall. The cutter shrunk by d all round (radius and corner radius less
  // d), its tip raised by d, is clear exactly when no point of the part lies more than d inside the cutter. For
  // a ball or a corner of radius at least d that is the depth along the normal; a sharp rim on a flank of slope
  // a reads lower by the factor cos a + sin a, at most sqrt 2, so a sharp cutter is shrunk by depth / sqrt 2.
  bool PlanCutterWithin(const CVector3d& q, double depth) const {
    if (q.z >= PlanHeight(q.x, q.y) - depth) return true;
    const double d = planCutter_.cornerRadius >= depth ? depth : depth / std::sqrt(2.0);
    if (d >= planCutter_.radius) return true;
    const CCutterShape shrunk(planCutter_.radius - d, std::max(planCutter_.cornerRadius - d, 0.0));
    return q.z + d >= Height(shrunk, q.x, q.y);
  }
  // How deep the plan's cutter with its tip at q reaches into the part by the measure above, to 1e-6.
  double PlanCutterDepth(const CVector3d& q) const {
    double lo = 0.0, hi = std::max(PlanHeight(q.x, q.y) - q.z, 0.0);
    if (PlanCutterWithin(q, lo)) return 0.0;
    while (hi - lo > 1e-6) {
      const double mid = (lo + hi) / 2.0;
      (PlanCutterWithin(q, mid) ? hi : lo) = mid;
    }
    return hi;
  }
  double LinkHeight(double x, double y) const { return Height(settings_->LinkCutter(), x, y); }

private:
  std::vector<Triangle> triangles_;
  std::vector<CBox3f> boxes_;
  CCutterShape planCutter_;
  CStepCriteria criteria_;
  std::unique_ptr<EvaBoxSet> set_;
  std::unique_ptr<LinkSettingsOnBoxSet> settings_;
  double floor_ = 0.0;
};

class LinkFixture : public boxset_testing::BoxSetFixture {};

}  // namespace link_testing
