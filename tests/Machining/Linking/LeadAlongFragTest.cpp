// Leads off and onto frags: the walk copying the frag's end stretch, the vertical quarter arc at the frag end
// and what becomes of it when the part is in its way, the ramp height offset, and whole connections made of
// two leads and a link.

#include <gtest/gtest.h>

#include <cmath>

#include "Machining/LinkMovementLeadFixtures.h"

namespace {

using link_testing::FixedToolpathTop;
using link_testing::LeadFixture;
using link_testing::LinkPart;
using link_testing::MakeConnect;
using toolpath_testing::Centre;
using toolpath_testing::V;

class Leads : public LeadFixture {
protected:
  LinkParameters parameters = link_testing::TypicalLinkParameters();

  CLinkMovementConnect Movement(LinkPart& part, const LinkMovementRecord& record = {}) {
    return MakeConnect(part, record, parameters);
  }
  // The pieces from linkStart to linkEnd.
  static std::vector<CSCutLConnect> LinkPieces(CLinkMovementConnect& m) {
    std::vector<CSCutLConnect> out;
    for (PiecePos p = m.GetFirstNode();; ++p) {
      out.push_back(*p);
      if (p == m.GetLastNode()) break;
    }
    return out;
  }
};

TEST_F(Leads, WalksCopyAtLeastThreeMovesOfAnOpenFragAndAllOfAClosedOne) {
  LinkPart part(db, link_testing::Plane(), 3.0, 3.0, parameters);
  struct Case {
    const char* name;
    std::vector<toolpath_testing::Vertex> vertices;
    bool closed;
    int side;
    double walk;
    int pieces;  // what the walk adds
  };
  const Case cases[] = {
      {"open, walk reached after one move", {V(0, 5, 0), V(4, 5, 0), V(5, 5, 0), V(6, 5, 0), V(7, 5, 0), V(8, 5, 0)},
       false, 1, 0.5, 4},
      {"open, walked forwards", {V(0, 5, 0), V(1, 5, 0), V(2, 5, 0), V(3, 5, 0), V(9, 5, 0)}, false, 0, 5.0, 5},
      {"closed, every move", {V(0, 0, 0), V(4, 0, 0), V(4, 4, 0), V(0, 4, 0), V(0, 0, 0)}, true, 1, 0.5, 5},
      {"an arc adds its centre", {V(10, 5, 0), Centre(15, 5, 0, 5), V(20, 5, 0), V(21, 5, 0), V(22, 5, 0)}, false, 0,
       1.0, 4},
  };
  for (const Case& c : cases) {
    const CEntityKey key = FragOver(c.vertices, ToolpathType::Mill, c.closed);
    EvaToolpathFrag frag = FragEvaluator(key);
    CLinkMovementConnect m = Movement(part);
    EXPECT_EQ(m.WalkAlongFrag(frag, c.side, c.walk, 0.25), c.pieces) << c.name;
    EXPECT_EQ(m.PieceCount(), c.pieces) << c.name;
    // In path order, raised by the height offset, the frag's end (or start) at the link's side.
    const CVector3d end = c.side == 1 ? frag.Frag().GetEndPoint() : frag.Frag().GetStartPoint();
    const CSCutLConnect& inner = c.side == 1 ? m.Pieces().back() : m.Pieces().front();
    EXPECT_EQ(inner.Position(), CVector3d(end.x, end.y, end.z + 0.25)) << c.name;
    EXPECT_EQ(m.SideClosed(c.side), c.closed) << c.name;
    EXPECT_DOUBLE_EQ(m.SideFragLength(c.side), frag.GetLength()) << c.name;
    int centres = 0;
    for (const CSCutLConnect& p : m.Pieces()) centres += p.IsTurnCentre() ? 1 : 0;
    EXPECT_EQ(centres, c.vertices[1].kind != 0 ? 1 : 0) << c.name;
  }
}

// A pass on the plane ending at (20, 20) towards +x; the lead-out shapes at its end.
TEST_F(Leads, LeadOutShapesAtTheEndOfAPassOnThePlane) {
  struct Case {
    const char* name;
    double radius;
    bool noDirectArc;
    std::vector<CVector3d> link;  // linkStart..linkEnd
    double trim;
  };
  const Case cases[] = {
      {"a quarter arc up from the end", 2.0, false, {{20, 20, 0}, {20, 20, 2}, {22, 20, 2}}, 0.0},
      {"a radius of 0 adds no arc", 0.0, false, {{20, 20, 0}}, 0.0},
      // The lead arc is fitted along the pass: the frag is trimmed by its run, the lead's top stands over the end.
      {"along the frag", 2.0, true, {{20, 20, 2}}, -2.0},
  };
  for (const Case& c : cases) {
    parameters.linkVerticalLeadOutRadius = c.radius;
    LinkPart part(db, link_testing::Plane(), 3.0, 3.0, parameters);
    EvaToolpathFrag frag = FragEvaluator(FragThrough({{10, 20, 0}, {14, 20, 0}, {18, 20, 0}, {20, 20, 0}}));
    CLinkMovementConnect m = Movement(part);
    const CVector3d end = m.BuildLeadOut(frag, c.noDirectArc, false, 0.0);
    const std::vector<CSCutLConnect> link = LinkPieces(m);
    ASSERT_EQ(link.size(), c.link.size()) << c.name;
    for (std::size_t i = 0; i < link.size(); ++i) {
      EXPECT_NEAR(link[i].Position().x, c.link[i].x, 1e-12) << c.name << " piece " << i;
      EXPECT_NEAR(link[i].Position().y, c.link[i].y, 1e-12) << c.name << " piece " << i;
      EXPECT_NEAR(link[i].Position().z, c.link[i].z, 1e-12) << c.name << " piece " << i;
    }
    if (link.size() == 3) {
      EXPECT_TRUE(link[1].IsArcCentre() && !link[1].Has(PieceFlag::ArcUpward)) << c.name;
    }
    EXPECT_EQ(end, m.StartGuard()->Position()) << c.name;
    EXPECT_EQ(end, link.back().Position()) << c.name;
    const auto statistics = m.GetLeadStatistics();
    EXPECT_NEAR(statistics.leadOutTrim, c.trim, 1e-12) << c.name;
    EXPECT_EQ(statistics.leadOutExtraLength, 0.0) << c.name;
    EXPECT_EQ(statistics.leadOutLengthError, 0.0) << c.name;
  }
}

// Where the part pushes the quarter arc's top up and nothing else may be tried, the lead rises straight up by
// its radius; with a frag named for that side the lead runs along it instead, unless it is of another toolpath.
TEST_F(Leads, ALeadWithNoFittingArcFallsBack) {
  // The flat cutter of radius 2 meets the wall of the step at x = 18.
  LinkPart part(db, link_testing::Step(), 2.0, 0.0, parameters);
  const CEntityKey pass = FragThrough({{5, 20, 0}, {10, 20, 0}, {17, 20, 0}});
  const CEntityKey reversed = FragThrough({{17, 20, 0}, {10, 20, 0}, {5, 20, 0}});
  EvaToolpathFrag out = FragEvaluator(pass), in = FragEvaluator(reversed);
  {
    CLinkMovementConnect m = Movement(part);
    const CVector3d top = m.BuildLeadOut(out, false, false, 0.0);
    EXPECT_EQ(top, CVector3d(17, 20, 2));
    const std::vector<CSCutLConnect> link = LinkPieces(m);
    ASSERT_EQ(link.size(), 2u);
    EXPECT_EQ(link[0].Position(), CVector3d(17, 20, 0));
    EXPECT_EQ(link[1].Position(), top);
  }
  {
    CLinkMovementConnect m = Movement(part);
    const CVector3d top = m.BuildLeadIn(in, false, false, 0.0);
    EXPECT_EQ(top, CVector3d(17, 20, 2));
    const std::vector<CSCutLConnect> link = LinkPieces(m);
    ASSERT_EQ(link.size(), 2u);
    EXPECT_EQ(link[1].Position(), CVector3d(17, 20, 0));
  }
  // A frag of another toolpath named for the lead-in is refused: the lead ends on the frag's start.
  {
    LinkMovementRecord record;
    record.levelAfter = FragThrough({{17, 10, 0}, {10, 10, 0}, {5, 10, 0}});
    CLinkMovementConnect m = Movement(part, record);
    const CVector3d start = m.BuildLeadIn(in, false, false, 0.0);
    EXPECT_EQ(start, CVector3d(17, 20, 0));
    EXPECT_EQ(m.EndGuard(), m.GetLastNode());
    EXPECT_TRUE(m.GetLeadStatistics().leadInCurveKey.IsNull());
  }
  // A frag of the same toolpath is led along: the lead's top stands over that frag's start.
  {
    const EntityList twins = CutIntoFrags(MakeToolpath({{{V(17, 20, 0), V(10, 20, 0), V(5, 20, 0)}, false},
                                                        {{V(15, 30, 0), V(10, 30, 0), V(5, 30, 0)}, false}}));
    ASSERT_EQ(twins.GetCount(), 2);
    EvaToolpathFrag first = FragEvaluator(twins[0]);
    LinkMovementRecord record;
    record.levelAfter = twins[1];
    CLinkMovementConnect m = Movement(part, record);
    const CVector3d start = m.BuildLeadIn(first, false, false, 0.0);
    EXPECT_EQ(start, CVector3d(15, 30, 2));
    const auto statistics = m.GetLeadStatistics();
    EXPECT_EQ(statistics.leadInCurveKey, twins[1]);
    EXPECT_DOUBLE_EQ(statistics.leadInTrim, 2.0);
  }
}

// Passes that start climbing, or end coming down, on the plane or in the air above it: a lead tangent to such a
// pass would swing below the pass's end (through the floor when there is one) and out beyond the pass by twice
// its radius. The lead comes down onto (or rises off) the pass end from above, within its radius of it, and
// nowhere cuts the plane.
TEST_F(Leads, ALeadAtAPassEndThatClimbsOrFallsStaysAboveTheEnd) {
  struct Case {
    const char* name;
    bool leadOut;
    std::vector<CVector3d> pass;
  };
  const Case cases[] = {
      {"lead-in onto a vertical climb", false, {{20, 20, 0}, {20, 20, 5}, {24, 20, 5}, {28, 20, 5}, {32, 20, 5}}},
      {"lead-in onto a climb leaning back", false,
       {{20, 20, 0}, {20.001, 20, 5}, {24, 20, 5}, {28, 20, 5}, {32, 20, 5}}},
      {"lead-in onto a climb leaning sideways", false,
       {{20, 20, 0}, {20, 19.999, 5}, {24, 20, 5}, {28, 20, 5}, {32, 20, 5}}},
      {"lead-in onto a climb leaning forwards", false,
       {{20, 20, 0}, {19.999, 20, 5}, {16, 20, 5}, {12, 20, 5}, {8, 20, 5}}},
      {"lead-in onto a climb of 30 degrees", false, {{20, 20, 0}, {22, 20, 1.1547}, {26, 20, 3.4641}, {30, 20, 5.7735}}},
      {"lead-out off a vertical descent", true, {{8, 20, 5}, {12, 20, 5}, {16, 20, 5}, {20, 20, 5}, {20, 20, 0}}},
      {"lead-out off a descent leaning sideways", true,
       {{8, 20, 5}, {12, 20, 5}, {16, 20, 5}, {20, 20.001, 5}, {20, 20, 0}}},
  };
  for (const Case& c : cases)
    for (const double lift : {0.0, 10.0}) {
      const std::string what = std::string(c.name) + (lift > 0.0 ? ", in the air" : ", on the plane");
      std::vector<CVector3d> pass = c.pass;
      for (CVector3d& p : pass) p.z += lift;
      LinkPart part(db, link_testing::Plane(), 3.0, 3.0, parameters);
      EvaToolpathFrag frag = FragEvaluator(FragThrough(pass));
      CLinkMovementConnect m = Movement(part);
      if (c.leadOut) {
        m.BuildLeadOut(frag, false, false, 0.0);
      } else {
        m.BuildLeadIn(frag, false, false, 0.0);
      }
      const CVector3d end = c.leadOut ? frag.Frag().GetEndPoint() : frag.Frag().GetStartPoint();
      const double R = c.leadOut ? parameters.linkVerticalLeadOutRadius : parameters.linkVerticalLeadInRadius;
      const PiecePos first = c.leadOut ? m.GetFirstNode() : m.Begin(), last = c.leadOut ? m.Last() : m.GetLastNode();
      EXPECT_EQ((c.leadOut ? first : last)->Position(), end) << what;
      double lowest = HUGE_VAL, farthest = 0.0;
      for (const link_testing::PathSample& s : link_testing::SampleMoves(m, first, last, 0.01)) {
        lowest = std::min(lowest, s.p.z);
        farthest = std::max(farthest, std::hypot(s.p.x - end.x, s.p.y - end.y));
      }
      EXPECT_GE(lowest, end.z - 1e-9) << what;
      EXPECT_LE(farthest, R + 1e-9) << what;
      link_testing::ExpectClear(m, part, first, last, 1e-4, what);
    }
}

TEST_F(Leads, RampHeightOffsetRaisesTheLeadsFarEnd) {
  struct Case {
    const char* name;
    std::int32_t type;
    double toolpathTop;
    float rampOffset;
    bool noDirectArc;
    double raise;
  };
  const Case cases[] = {
      {"area clearance 0.2 over its level: 1.0", ToolpathType::AreaClear, 0.2, 0.0f, false, 1.0},
      {"area clearance 1.5 over its level", ToolpathType::AreaClear, 1.0, 0.5f, false, 1.5},
      {"core roughing at its level: none", ToolpathType::CoreRoughing, 0.0, 0.0f, false, 0.0},
      {"area clearance led along the frag: the offset", ToolpathType::AreaClear, 5.0, 0.25f, true, 0.25},
      {"a mill pass: the offset", ToolpathType::Mill, 5.0, 0.25f, false, 0.25},
      {"a mill pass without an offset", ToolpathType::Mill, 5.0, 0.0f, false, 0.0},
  };
  for (const Case& c : cases) {
    parameters.linkRampHeightOffset = c.rampOffset;
    LinkPart part(db, link_testing::Plane(), 3.0, 3.0, parameters);
    EvaToolpathFrag frag = FragEvaluator(FragThrough({{10, 20, 0}, {14, 20, 0}, {18, 20, 0}, {20, 20, 0}}, c.type));
    const FixedToolpathTop top(c.toolpathTop);
    for (const bool leadOut : {true, false}) {
      CLinkMovementConnect m = Movement(part);
      m.SetToolpathLevels(&top);
      const CVector3d P = leadOut ? m.BuildLeadOut(frag, c.noDirectArc, false, 0.0)
                                  : m.BuildLeadIn(frag, c.noDirectArc, false, 0.0);
      const CSCutLConnect& far = leadOut ? m.Pieces().back() : m.Pieces().front();
      EXPECT_EQ(far.Position(), P) << c.name;
      const CSCutLConnect& guard = leadOut ? *m.StartGuard() : *m.EndGuard();
      EXPECT_NEAR(P.z - guard.Position().z, c.raise, 1e-6) << c.name << (leadOut ? " out" : " in");
      EXPECT_EQ(m.PieceCount(), static_cast<int>(m.Pieces().size()));
    }
  }
}

TEST_F(Leads, TrimSearchOverNoLengthFailsAtOnce) {
  LinkPart part(db, link_testing::Plane(), 3.0, 3.0, parameters);
  EvaToolpathFrag frag = FragEvaluator(FragThrough({{10, 20, 0}, {14, 20, 0}, {18, 20, 0}, {20, 20, 0}}));
  CLinkMovementConnect m = Movement(part);
  m.BuildLeadOut(frag, false, false, 0.0);
  const int count = m.PieceCount();
  PiecePos guard = m.StartGuard();
  EXPECT_FALSE(m.LeadTrimSearch(guard, 2.0, 0.0, 1));
  EXPECT_EQ(m.PieceCount(), count);
  EXPECT_EQ(guard, m.StartGuard());
}

// Two passes on the plane; a whole connection from the end of one to the start of the other.
TEST_F(Leads, LeadLinkLeadRunsLeadOutLinkLeadInWithOnePieceAtEachSeam) {
  LinkPart part(db, link_testing::Plane(), 3.0, 3.0, parameters);
  EvaToolpathFrag from = FragEvaluator(FragThrough({{5, 10, 0}, {10, 10, 0}, {15, 10, 0}}));
  EvaToolpathFrag to = FragEvaluator(FragThrough({{30, 30, 0}, {25, 30, 0}, {20, 30, 0}}));
  for (const bool retract : {false, true}) {
    const char* what = retract ? "retract" : "curl";
    CLinkMovementConnect m = Movement(part);
    if (retract) {
      m.BuildLeadRetractLead(from, to, false, false, true, true, false, 0.0, 0.0, 0.0);
    } else {
      m.BuildLeadCurlLead(from, to, false, false, true, true, 0.0, 0.0);
    }
    EXPECT_EQ(m.PieceCount(), static_cast<int>(m.Pieces().size())) << what;
    EXPECT_EQ(m.GetFirstNode(), m.Begin()) << what;
    EXPECT_EQ(m.GetLastNode(), m.Last()) << what;
    // Lead-out: the pass's end, the quarter arc's centre, its top, which starts the link proper.
    EXPECT_EQ(m.Pieces().front().Position(), CVector3d(15, 10, 0)) << what;
    EXPECT_TRUE(std::next(m.Begin())->IsArcCentre()) << what;
    EXPECT_EQ(std::next(m.Begin(), 2), m.StartGuard()) << what;
    EXPECT_EQ(m.StartGuard()->Position(), CVector3d(17, 10, 2)) << what;
    EXPECT_EQ(m.StartPoint(), m.StartGuard()->Position()) << what;
    // Lead-in: the link proper ends on the quarter arc's top, then its centre and the other pass's start.
    EXPECT_EQ(std::prev(m.End(), 3), m.EndGuard()) << what;
    EXPECT_EQ(m.EndGuard()->Position(), CVector3d(32, 30, 2)) << what;
    EXPECT_TRUE(std::prev(m.Last())->IsArcCentre()) << what;
    EXPECT_EQ(m.Pieces().back().Position(), CVector3d(30, 30, 0)) << what;
    for (PiecePos p = m.Begin(); std::next(p) != m.End(); ++p)
      EXPECT_FALSE(p->Position() == std::next(p)->Position()) << what << ": two pieces at one place";
    if (retract) {
      // The auxiliary link stands 1.0 over the higher end.
      double top = 0.0;
      for (const CSCutLConnect& p : m.Pieces()) top = std::max(top, p.Position().z);
      EXPECT_GE(top, 3.0) << what;
    }
    EXPECT_NEAR(m.LinkResult(), m.LinkLength(m.Begin(), m.Last()), 1e-12) << what;
  }
}

}  // namespace
