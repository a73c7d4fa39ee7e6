#pragma once
// Constant-stepover plans over a flat plate: boundary plans made of real boundary frags (a circle, polygons),
// the boundaries read through the kernel's own boundary tool boxes, and the rings read back from the plan's
// output with the passes that precede each one.

#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "Geometry/GridVal.h"
#include "Machining/Toolpaths/FragAdjacencyTree.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Machining/CutterQueries/ToolBoxFragSets.h"
#include "MachiningBaseFixture.h"
#include "MillFragFixture.h"
#include "Plans/Passes/ConstantStepoverEvaluator.h"
#include "Plans/Passes/ConstantStepoverPlans.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/TimerCategory.h"
#include "Runtime/Ids.h"

namespace constant_stepover_test {

using namespace machining_base_test;

// One stored ring pass: its order value, its points and the order values of the passes before it.
struct Ring {
  std::int32_t order = -1;
  std::vector<CVector3f> points;
  std::set<std::int32_t> before;

  CVector2d Centroid() const {
    CVector2d c(0, 0);
    for (const CVector3f& p : points) c = c + CVector2d(p.x, p.y);
    return points.empty() ? c : c * (1.0 / static_cast<double>(points.size()));
  }
};

class ConstantStepoverTest : public MachiningBaseTest {
protected:
  ConstantStepoverTest() {
    RegisterConstantStepoverPlans();
    // The rings are measured from the boundaries themselves, not from the base fixture's box stand-ins.
    RegisterToolBoxFragEvaluators();
    RegisterFragAdjacencyEvaluator();
    Edit<CTriangulatedSurface>(surface, [](CTriangulatedSurface& s) {
      for (CVector3f& p : s.points) p.z = 0.0f;
      s.RecomputeBoxes();
    });
  }

  CEntityKey BoundaryPlan(const std::vector<CEntityKey>& frags) {
    CEntityKey key;
    {
      CEntityHolderW<CEntityCollection> c(&db, key, CollectionType::Boundary);
      for (const CEntityKey& f : frags) c->Add(f);
    }
    return PlanWithOutput(kBarePlanType, ParameterId::Boundaries, key);
  }
  CEntityKey Circle(double cx, double cy, double r) {
    CBox3f box;
    box.AddPoint(CVector3f(static_cast<float>(cx - r), static_cast<float>(cy - r), 0));
    box.AddPoint(CVector3f(static_cast<float>(cx + r), static_cast<float>(cy + r), 0));
    return BoundaryFromBox(&db, box, true);
  }
  CEntityKey Polygon(const std::vector<CVector2d>& corners) {
    MsArray store;
    store.planar = true;
    GridC polyline(2);
    for (std::size_t i = 0; i < corners.size(); ++i) {
      store.Append(CVector3f(static_cast<float>(corners[i].x), static_cast<float>(corners[i].y), 0.0f));
      polyline.AppendContiguous(GridVal::Make(static_cast<int>(i)));
    }
    polyline.AppendContiguous(static_cast<CGridVal>(polyline.first));
    polyline.closed = true;
    return CreateBoundaryFrag(&db, store.View(), polyline.View());
  }

  // A plan of the type driven by the drive plan, constrained by the constraint plan (the drive plan when
  // none), with a 6 mm flat cutter and a fine weave.
  CEntityKey Plan(std::int32_t type, CEntityKey drive, CEntityKey constraint = {}) {
    const CEntityKey plan = Create(type);
    Edit(plan, [&](CPlanBase& p) {
      if (p.HasInput(ParameterId::Surfaces)) p.SetInputKey(ParameterId::Surfaces, surfacePlan);
      p.SetInputKey(ParameterId::ConstraintBoundaries, constraint.IsNull() ? drive : constraint);
      if (p.HasInput(ParameterId::DriveBoundaries)) p.SetInputKey(ParameterId::DriveBoundaries, drive);
      EXPECT_TRUE(p.AddOutput(ParameterId::MachiningPasses, CollectionType::MachiningPasses, true));
    });
    for (ParameterId id : {ParameterId::EnableTrimToSurfaces, ParameterId::ShaftProfileEnable}) Set(plan, id, u"false");
    Set(plan, ParameterId::ToolCutterDiameter, u"6");
    Set(plan, ParameterId::ToolCornerRadius, u"0");
    Set(plan, ParameterId::MachWeaveResolution, u"0.25");
    return plan;
  }

  // A passes plan growing rings from one closed input pass through the points, constrained by the plan.
  CEntityKey PassesPlan(CEntityKey constraint, const std::vector<CVector3d>& pass) {
    const CEntityKey input = MachiningPlan(5124);
    {
      const CEntityHolderR<CPlanBase> p(&db, input, true);
      const CEntityKey collection = p->GetOutputKey(ParameterId::MachiningPasses);
      Edit<CMachiningPassesCollection>(collection,
                                       [&](CMachiningPassesCollection& c) { c.Add(plan_test::MillFrag(db, pass, true)); });
    }
    const CEntityKey plan = Create(5133);
    Edit(plan, [&](CPlanBase& p) {
      p.SetInputKey(ParameterId::ConstraintBoundaries, constraint);
      p.SetInputKey(ParameterId::MachiningPassesIn, input);
      EXPECT_TRUE(p.AddOutput(ParameterId::MachiningPasses, CollectionType::MachiningPasses, true));
    });
    for (ParameterId id : {ParameterId::EnableTrimToSurfaces, ParameterId::ShaftProfileEnable}) Set(plan, id, u"false");
    Set(plan, ParameterId::MachWeaveResolution, u"0.25");
    return plan;
  }

  template <class Evaluator>
  std::vector<Ring> Run(CEntityKey plan, CProgressStatus* status = nullptr) {
    std::vector<Ring> rings;
    {
      Evaluator eva(&db, plan, nullptr);
      // Progress is reported only below a category of its own.
      CTimerCategory category(CTimerCategory::kPrimaryNameId);
      CPlanProgress progress(status, status ? category : GetRootTimerCategory());
      EXPECT_TRUE(eva.Execute(&progress));
      for (const CEntityKey& key : eva.outputPasses) {
        const CEntityHolderR<CTessToolpath> toolpath(&db, key, true);
        Ring ring;
        ring.order = toolpath->toolpathValue;
        for (int i = 0; i < toolpath->points.Count(); ++i) ring.points.push_back(toolpath->points.Get(i));
        rings.push_back(ring);
      }
      const CEntityHolderR<CFragAdjacency> adjacency(&db, eva.fragAdjacencyKey, true);
      for (const auto& [later, earlier] : adjacency->pairs)
        if (later >= 0 && earlier >= 0)
          for (Ring& r : rings)
            if (r.order == later) r.before.insert(earlier);
    }
    return rings;
  }

  // Every point the frags of the plan's passes output run through: each move's ends, and arcs sampled every
  // few degrees, read move by move from the frags (not from the toolpaths they cut).
  std::vector<std::vector<CVector3d>> OutputFragPoints(CEntityKey plan) {
    CEntityKey output;
    {
      const CEntityHolderR<CPlanBase> p(&db, plan, true);
      output = p->GetOutputKey(ParameterId::MachiningPasses);
    }
    EntityList members(false);
    {
      const CEntityHolderR<CMachiningPassesCollection> c(&db, output, true);
      members = c->members;
    }
    std::vector<std::vector<CVector3d>> out;
    for (const CEntityKey& key : members) {
      EvaluatorHolder<EvaToolpathFrag> frag;
      frag.Assign(CreateTessEvaluator(&db, key, CQuaternion(0, 0, 0, 1), 0));
      ToolpathMoveIterator walk;
      walk.Open(*frag, false);
      std::vector<CVector3d> points;
      do {
        const FragMove& m = walk.move;
        if (!m.valid) continue;
        points.push_back(m.start);
        if (m.planarArc) {
          const double a0 = std::atan2(m.start.y - m.centre.y, m.start.x - m.centre.x);
          double a1 = std::atan2(m.end.y - m.centre.y, m.end.x - m.centre.x);
          if (m.clockwise && a1 > a0) a1 -= 2.0 * M_PI;
          if (!m.clockwise && a1 < a0) a1 += 2.0 * M_PI;
          const int steps = std::max(2, static_cast<int>(std::fabs(a1 - a0) / 0.05));
          for (int i = 1; i < steps; ++i) {
            const double a = a0 + (a1 - a0) * i / steps;
            points.emplace_back(m.centre.x + m.radius * std::cos(a), m.centre.y + m.radius * std::sin(a), m.start.z);
          }
        }
        points.push_back(m.end);
      } while (walk.Next());
      out.push_back(std::move(points));
    }
    return out;
  }

  // How many log lines hold the text.
  int LoggedCount(const CString& text) const {
    int n = 0;
    for (const auto& line : log.Lines())
      if (line.text.Find(text) >= 0) ++n;
    return n;
  }
  std::vector<CString> LinesWith(const CString& text) const {
    std::vector<CString> out;
    for (const auto& line : log.Lines())
      if (line.text.Find(text) >= 0) out.push_back(line.text);
    return out;
  }
};

}  // namespace constant_stepover_test
