// The lead builders of the fragment linker over small parts: the vertical lead arc test, plain vertical leads,
// the side of a horizontal lead circle, the trim step and the early returns of the lead arc fit, a helical
// lead-in of two and a half turns, and the core roughing extension leads with their downgrades on a gouge.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Database/CollectionRegistration.h"
#include "Machining/FragLinkerMeshHost.h"
#include "Machining/LinkerTestSupport.h"
#include "Machining/Linking/LeadBuilder.h"
#include "Runtime/ProgressScope.h"
#include "Tessellation/Evaluators/EvaTriangulatedSurface.h"

using namespace toolpath_testing;
using linker_testing::MeshLinkerHost;

namespace {

class LinkerLeads : public ToolpathTest {
protected:
  void SetUp() override {
    ToolpathTest::SetUp();
    RegisterCollectionClasses();
    RegisterTriangulatedSurfaceEvaluators();
  }
  // A linker over the part, its parameters the typical link parameters changed by `adjust`.
  template <class Adjust>
  FragLinker& Make(const std::vector<drop_oracle::Triangle>& triangles, std::int32_t passKind, Adjust adjust) {
    LinkParameters p = link_testing::TypicalLinkParameters();
    adjust(p);
    part = std::make_unique<link_testing::LinkPart>(db, triangles, 3.0, 3.0, p);
    host = std::make_unique<MeshLinkerHost>(*part, p);
    host->passKind = passKind;
    linker = std::make_unique<FragLinker>(host.get(), Db(), model, part->Criteria());
    return *linker;
  }
  FragLinker& Make(const std::vector<drop_oracle::Triangle>& triangles, std::int32_t passKind) {
    return Make(triangles, passKind, [](LinkParameters&) {});
  }
  // A straight open frag through the points, each at the plan cutter's height over the part.
  CEntityKey Frag(const std::vector<CVector2d>& xy, std::int32_t type = ToolpathType::Mill) {
    Subpath s;
    for (const CVector2d& q : xy) s.vertices.push_back(V(q.x, q.y, part->PlanHeight(q.x, q.y)));
    return CutIntoFrags(MakeToolpath({s}, type))[0];
  }
  std::vector<FragMove> MovesOf(CEntityKey fragKey) { return linker_testing::FragMoves(*Evaluator(fragKey)); }

  std::unique_ptr<link_testing::LinkPart> part;
  std::unique_ptr<MeshLinkerHost> host;
  std::shared_ptr<EvaBoxSet> model;
  std::unique_ptr<FragLinker> linker;
  CProgressScope progress = CProgressScope::ConstructSilent();
};

// The part reaches into a vertical lead arc as soon as the path under it comes up to the arc centre's height:
// the ball of radius 3 stands 2 up the step's wall at x = 17. Touching the path is no hit.
TEST_F(LinkerLeads, VerticalLeadArcIsHitWhereThePathUnderItReachesTheCentre) {
  struct Case {
    const char* name;
    double xB;
    bool hit;
  };
  FragLinker& l = Make(link_testing::Step(), LinkPassKind::Raster);
  for (const Case& c : std::vector<Case>{{"on the plane", 12.0, false},
                                         {"short of the wall", 16.5, false},
                                         {"at the wall", 17.0, true},
                                         {"over the wall", 18.0, true}}) {
    const CVector3d A(15, 10, 0), C(15, 10, 2), B(c.xB, 10, 2);
    EXPECT_EQ(l.Leads().TestVerticalLeadArc(A, C, B), c.hit) << c.name;
  }
  // A lead-in coming down onto its foot on the floor only touches the path there, also where its radius read
  // at its top comes out a hair longer than at its foot.
  const CVector3d top(16.08060461173628, 11.682941969615793, 2), centre(15, 10, 2), foot(15, 10, 0);
  ASSERT_GT((top - centre).Dot(top - centre), 4.0);
  EXPECT_FALSE(l.Leads().TestVerticalLeadArc(top, centre, foot));
}

TEST_F(LinkerLeads, PlainVerticalLeadsAreOneArcOfTheirRadius) {
  FragLinker& l = Make(link_testing::Plane(), LinkPassKind::Raster, [](LinkParameters& p) {
    p.linkVerticalLeadOutRadius = 2.0;
    p.linkVerticalLeadInRadius = 1.5;
  });
  auto frag = Evaluator(Frag({{5, 5}, {15, 5}}));
  for (const bool leadIn : {false, true}) {
    const double R = leadIn ? 1.5 : 2.0;
    const CVector3d foot(15, 5, 0), centre(15, 5, R);
    CVector3d top(15 + R, 5, R);
    ToolpathBuilder b;
    SetUpLinkerBuilder(b, l.Context().PlainBuilderParameters());
    LeadBuilder leads = l.Leads();
    const double trim = leadIn ? leads.BuildVerticalLeadIn(*frag, LinkRecord(2), b, foot, centre, top, false, false)
                               : leads.BuildVerticalLeadOut(*frag, LinkRecord(2), b, foot, centre, top, false, false);
    EXPECT_EQ(trim, 0.0);
    const std::vector<linker_testing::WrittenMove> moves = linker_testing::WrittenMoves(b);
    ASSERT_EQ(moves.size(), 1u) << leadIn;
    EXPECT_EQ(moves[0].kind, MoveKind::Arc3D);
    EXPECT_EQ(moves[0].start, leadIn ? top : foot);
    EXPECT_EQ(moves[0].end, leadIn ? foot : top);
    EXPECT_NEAR(Distance(moves[0].end, moves[0].centre), R, 1e-12);
  }
}

// The lead circle goes to the left of the fragment's direction unless the part raises the way there; raised
// both ways alike, to the right.
TEST_F(LinkerLeads, HorizontalLeadCircleSide) {
  struct Case {
    const char* name;
    std::vector<drop_oracle::Triangle> (*mesh)();
    std::vector<CVector2d> frag;
    bool right;
  };
  for (const Case& c : std::vector<Case>{
           {"both sides free", link_testing::Plane, {{14, 30}, {14, 5}}, false},
           {"the wall on the left", link_testing::Step, {{14, 30}, {14, 5}}, true},
           {"the wall on the right", link_testing::Step, {{14, 5}, {14, 30}}, false},
           {"both sides rise alike", link_testing::VGroove, {{20, 5}, {20, 30}}, true}}) {
    FragLinker& l = Make(c.mesh(), LinkPassKind::Raster);
    auto frag = Evaluator(Frag(c.frag));
    CVector2d centre;
    bool side = false;
    EXPECT_TRUE(l.Leads().FindHorizontalLeadArc(*frag, frag->Frag().GetEndEnd(), 3.0, centre, side)) << c.name;
    EXPECT_EQ(side, c.right) << c.name;
    const CVector3d end = frag->Frag().GetEndPoint();
    EXPECT_NEAR(std::hypot(centre.x - end.x, centre.y - end.y), 3.0, 1e-9) << c.name;
    EXPECT_NEAR(centre.y, end.y, 1e-9) << c.name;
  }
}

TEST_F(LinkerLeads, TrimStepIsATenthOfTheAllowedTrimmingAtMostATenth) {
  struct Case {
    double maxAllowed;
    bool styleOne;
    bool closed;
    double step;
  };
  for (const Case& c : std::vector<Case>{{5.0, true, false, 0.1}, {0.5, true, false, 0.05}, {0.5, false, false, 0.0},
                                         {5.0, true, true, 0.0}}) {
    FragLinker& l = Make(link_testing::Plane(), LinkPassKind::Raster, [&](LinkParameters& p) {
      p.linkMaxAllowedTrimming = c.maxAllowed;
      p.linkTrimmingStyle = c.styleOne ? 1 : 0;
    });
    const CEntityKey key =
        c.closed ? CutIntoFrags(MakeToolpath({{{V(5, 5), V(15, 5), V(15, 15), V(5, 5)}, true}}))[0]
                 : Frag({{5, 5}, {15, 5}});
    EXPECT_NEAR(l.Leads().HorizontalLeadTrimStep(*Evaluator(key)), c.step, 1e-15) << c.maxAllowed << " " << c.closed;
  }
  // Trimming style 2 allows trimming too.
  FragLinker& l =
      Make(link_testing::Plane(), LinkPassKind::Raster, [](LinkParameters& p) { p.linkMaxAllowedTrimming = 5.0; });
  host->link.linkTrimmingStyle = 2;
  EXPECT_EQ(l.Leads().HorizontalLeadTrimStep(*Evaluator(Frag({{5, 5}, {15, 5}}))), 0.1);
}

TEST_F(LinkerLeads, LeadArcFitReturnsAtOnceWithTheExactFlagOrNoRadius) {
  FragLinker& l = Make(link_testing::Plane(), LinkPassKind::Raster);
  auto frag = Evaluator(Frag({{5, 5}, {15, 5}}));
  for (const bool exact : {true, false}) {
    HorizontalLeadArcFit fit{.start = {15, 5},
                             .centre = {15, 8},
                             .radius = exact ? 3.0 : 0.0,
                             .tangent = {18, 8},
                             .side = true,
                             .exact = exact,
                             .seenFrom = {30, 30},
                             .gouge = true};
    EXPECT_FALSE(l.Leads().FitHorizontalLeadArc(*frag, fit));
    EXPECT_FALSE(fit.gouge);
    EXPECT_EQ(fit.tangent, fit.start);
    EXPECT_EQ(fit.start, CVector2d(15, 5));
  }
}

// A lead-in whose height at its ramp angle needs two and a half turns of its circle is a helix of two whole
// turns that starts half a turn round from the fragment's start.
TEST_F(LinkerLeads, LeadInOfTwoAndAHalfTurnsIsAHelixFromTheOppositePoint) {
  const double L = 2.0, slope = 0.05, height = 2.5 * 2.0 * M_PI * L * slope;
  FragLinker& l = Make(link_testing::Plane(), LinkPassKind::Waterline, [](LinkParameters& p) {
    p.linkVerticalLeadInRadius = 0.0;
    p.horizontalLeadInRadius = 2.0;
  });
  (void)l;
  host->linker.passesStepdown = height;  // the lead-in's top lies the ramp start offset above the level
  linker = std::make_unique<FragLinker>(host.get(), Db(), model, part->Criteria());
  FragLinker& linker2 = *linker;
  const CEntityKey key = Frag({{10, 10}, {20, 10}}, ToolpathType::Waterline);
  EntityList ordered(false);
  ordered.Append(key);
  linker2.Run(ordered, nullptr);
  auto frag = Evaluator(key);
  const CVector3d start = frag->Frag().GetStartPoint();
  CVector2d centre;
  bool side = false;
  linker2.Leads().FindHorizontalLeadArc(*frag, frag->Frag().GetStartEnd(), L, centre, side);
  EntityList keys(false);
  double trim = 0.0;
  CVector3d inPoint;
  EXPECT_FALSE(linker2.Leads().BuildLeadIn({.frag = frag.get(),
                                            .point = start,
                                            .centre = centre,
                                            .radius = L,
                                            .side = side,
                                            .z = start.z,
                                            .check = true,
                                            .angle = std::atan(slope)},
                                           LinkRecord(2), keys, trim, inPoint, progress));
  ASSERT_EQ(keys.GetCount(), 1);
  const std::vector<FragMove> moves = MovesOf(keys[0]);
  ASSERT_FALSE(moves.empty());
  double sweep = 0.0;
  for (const FragMove& m : moves) {
    ASSERT_TRUE(m.planarArc);
    double a = std::atan2(m.end.y - centre.y, m.end.x - centre.x) - std::atan2(m.start.y - centre.y, m.start.x - centre.x);
    if (m.clockwise) {
      while (a > 0.0) a -= 2.0 * M_PI;
    } else {
      while (a < 0.0) a += 2.0 * M_PI;
    }
    sweep += std::abs(a);
  }
  EXPECT_NEAR(sweep, 5.0 * M_PI, 1e-6);
  const CVector3d first = moves.front().start, last = moves.back().end;
  EXPECT_NEAR(first.x, 2.0 * centre.x - start.x, 1e-5);  // half a turn round from the start
  EXPECT_NEAR(first.y, 2.0 * centre.y - start.y, 1e-5);
  EXPECT_NEAR(first.z, start.z + height, 1e-5);
  EXPECT_NEAR(last.x, start.x, 1e-5);
  EXPECT_NEAR(last.y, start.y, 1e-5);
  EXPECT_NEAR(last.z, start.z, 1e-5);
}

// The extension of a core roughing pass end to its boundary: an arc turning back towards a boundary behind
// the pass, a straight to it, a vertical lead arc; pieces that would gouge are dropped, the vertical lead arc
// too, leaving the extension alone. The lead-in onto a pass that starts there is the same path the other way.
TEST_F(LinkerLeads, CoreRoughingExtensionsDropTheirGougingPieces) {
  struct Case {
    const char* name;
    double endX;  // the pass runs along +x at y = 10 and ends here (the lead-in's pass starts here, along -x)
    CVector2d boundary;
    bool arc, straight, vertical;
  };
  for (const Case& c : std::vector<Case>{{"straight ahead over the plane", 5.0, {8, 10}, false, true, true},
                                         {"straight ahead into the wall", 12.0, {26, 10}, false, false, true},
                                         {"behind the pass", 5.0, {1, 12}, true, true, true},
                                         {"inside the lead circle", 5.0, {4, 10.3}, true, false, true},
                                         {"behind, the arc into the wall", 15.5, {11.5, 12}, false, true, true},
                                         {"the vertical lead arc into the wall", 16.0, {16.9, 10}, false, true, false}}) {
    for (const bool leadIn : {false, true}) {
      const std::string what = std::string(c.name) + (leadIn ? ", lead-in" : ", lead-out");
      FragLinker& l = Make(link_testing::Step(), LinkPassKind::CoreRoughing, [](LinkParameters& p) {
        p.profileLinkRadius = 2.0f;
        p.linkMinSmoothingAngle = 30.0 * M_PI / 180.0;
        p.linkVerticalLeadOutRadius = 1.0;
        p.linkVerticalLeadInRadius = 1.0;
      });
      host->extensionPoint = c.boundary;
      const CVector2d end(c.endX, 10), back(c.endX - 4, 10);
      auto frag = Evaluator(leadIn ? Frag({end, back}, ToolpathType::CoreRoughing)
                                   : Frag({back, end}, ToolpathType::CoreRoughing));
      EntityList out(false), in(false);
      CVector3d outPoint, inPoint;
      l.Leads().BuildCoreRoughingLeads(leadIn ? nullptr : frag.get(), leadIn ? frag.get() : nullptr, out, in, outPoint,
                               inPoint);
      const EntityList& leads = leadIn ? in : out;
      ASSERT_EQ(leads.GetCount(), 1) << what;
      EXPECT_EQ((leadIn ? out : in).GetCount(), 0) << what;
      int arcs = 0, lines = 0, vertical = 0;
      const std::vector<FragMove> moves = MovesOf(leads[0]);
      for (const FragMove& m : moves) {
        if (m.planarArc) ++arcs;
        if (m.verticalArc) ++vertical;
        if (m.straight && m.start.z == m.end.z) ++lines;
      }
      EXPECT_EQ(arcs > 0, c.arc) << what;
      EXPECT_EQ(lines > 0, c.straight) << what;
      EXPECT_EQ(vertical, c.vertical ? 1 : 0) << what;
      // The lead-in ends on the pass's start, the lead-out leaves from the pass's end.
      ASSERT_FALSE(moves.empty()) << what;
      const CVector3d at = leadIn ? moves.back().end : moves.front().start;
      EXPECT_LT(Distance(at, leadIn ? frag->Frag().GetStartPoint() : frag->Frag().GetEndPoint()), 1e-9) << what;
      if (HasFailure()) return;
    }
  }
}

// From one fragment to another the written toolpaths run on from each other: the from-fragment first, its
// lead-out, the link (a retract, or a curl that stays down), the lead-in ending on the to-fragment's start,
// all above the part.
TEST_F(LinkerLeads, LeadOutLinkLeadInJoinsTheFragmentsAboveThePart) {
  for (const bool retract : {false, true}) {
    FragLinker& l = Make(link_testing::Hemisphere(), LinkPassKind::Raster, [&](LinkParameters& p) {
      p.retractStyleNonZero = retract;
      if (retract) p.linkSmoothingRadius = 0.0;
    });
    const CEntityKey a = Frag({{2, 20}, {6, 20}}), b = Frag({{34, 20}, {38, 20}});
    EntityList ordered(false);
    ordered.Append(a);
    ordered.Append(b);
    l.Run(ordered, nullptr);
    EntityList result(false);
    l.BuildLeadOutLinkLeadIn(result, a, Evaluator(a)->Frag().GetEndEnd(), b, Evaluator(b)->Frag().GetStartEnd(), 0.0,
                             LinkRecord(2), true, progress);
    ASSERT_GE(result.GetCount(), 3) << retract;
    EXPECT_EQ(result[0], a);
    CVector3d end = Evaluator(a)->Frag().GetEndPoint();
    for (int i = 1; i < result.GetCount(); ++i) {
      if (result[i].IsNull()) continue;
      auto frag = Evaluator(result[i]);
      EXPECT_LT(Distance(frag->Frag().GetStartPoint(), end), 1e-4) << retract << " toolpath " << i;
      std::vector<CVector3d> points;
      for (const FragMove& m : linker_testing::FragMoves(*frag)) linker_testing::SampleFragMove(m, 0.05, points);
      for (const CVector3d& q : points) {
        ASSERT_GE(q.z, part->PlanHeight(q.x, q.y) - part->Criteria().machTolerance - 0.02 - 1e-4)
            << retract << " toolpath " << i << " at " << q.x << ", " << q.y;
      }
      end = frag->Frag().GetEndPoint();
    }
    EXPECT_LT(Distance(end, Evaluator(b)->Frag().GetStartPoint()), 1e-4) << retract;
  }
}

// A vertical lead-out arc that rises into a wall however often it is tried, behind a horizontal lead-out arc
// that clears the floor: the exit point stays, the trim does not change, and the arc is tried six times in
// all (the first try and five retries) before the lead-out gives up its trim.
TEST_F(LinkerLeads, GougingVerticalLeadOutIsTriedSixTimes) {
  class RecordingHost : public MeshLinkerHost {
  public:
    using MeshLinkerHost::MeshLinkerHost;
    CCutterLocation DropPlanCutter(const CCutterLocation& from) const override {
      asked.push_back(from.tip);
      return MeshLinkerHost::DropPlanCutter(from);
    }
    mutable std::vector<CVector3d> asked;
  };
  LinkParameters p = link_testing::TypicalLinkParameters();
  p.horizontalLeadOutRadius = 2.0;
  p.linkVerticalLeadOutRadius = 2.0;
  part = std::make_unique<link_testing::LinkPart>(db, link_testing::Step(), 3.0, 3.0, p);
  auto recording = std::make_unique<RecordingHost>(*part, p);
  RecordingHost& drops = *recording;
  drops.passKind = LinkPassKind::Raster;
  host = std::move(recording);
  linker = std::make_unique<FragLinker>(host.get(), Db(), model, part->Criteria());
  // The pass runs along -y on the floor; its lead circle to the left ends a quarter turn on at (15.5, 8),
  // heading +x, where the vertical arc rises towards (17.5, 8) and the ball there meets the wall at x = 20.
  auto frag = Evaluator(Frag({{13.5, 20}, {13.5, 10}}));
  const CVector3d end = frag->Frag().GetEndPoint();
  EntityList keys(false);
  double trim = 1.0;
  CVector3d outPoint;
  EXPECT_FALSE(linker->Leads().BuildLeadOut(
      {.frag = frag.get(), .point = end, .centre = {15.5, 10}, .radius = 2.0, .side = false, .z = end.z, .check = true},
      LinkRecord(2), keys, trim, outPoint, progress));
  // Each try drops the plan's cutter at the arc's far end from just below the arc.
  int tries = 0;
  for (const CVector3d& q : drops.asked) {
    if (q.x == 17.5 && q.y == 8.0 && std::abs(q.z - (end.z + 2.0 - 2.2)) < 1e-9) ++tries;
  }
  EXPECT_EQ(tries, 6);
  EXPECT_EQ(trim, 0.0);
  ASSERT_EQ(keys.GetCount(), 1);
  const std::vector<FragMove> moves = MovesOf(keys[0]);
  ASSERT_FALSE(moves.empty());
  EXPECT_NEAR(Distance(moves.front().start, end), 0.0, 1e-9);
}

}  // namespace
