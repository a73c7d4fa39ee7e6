#include <gtest/gtest.h>

#include <random>

#include "Machining/Linking/FragLinker.h"
#include "Machining/LinkMovementChecks.h"
#include "Machining/LinkMovementLeadFixtures.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"

namespace {

using link_testing::ExpectClear;
using link_testing::LinkFixture;
using link_testing::LinkPart;
using link_testing::MakeConnect;

struct CutterCase {
  const char* name;
  double radius, corner;
};
const CutterCase kCutters[] = {{"ball", 3.0, 3.0}, {"flat", 2.0, 0.0}};

enum class Shape { Connect, ConnectClearing, Curl, Retract, RetractGiven };
struct ShapeCase {
  const char* name;
  Shape shape;
};
const ShapeCase kShapes[] = {{"connect", Shape::Connect},
                             {"connect clearing the surface", Shape::ConnectClearing},
                             {"curl", Shape::Curl},
                             {"retract", Shape::Retract},
                             {"retract at a given height", Shape::RetractGiven}};

// The gouge measure itself, against closed forms: a ball below its drop height on a plane tilted by a reaches
// into it by the shortfall s times cos a; a flat cutter, whose rim then reaches s cos a into it, reads as
// sqrt 2 s / (1 + tan a), never less; beside a vertical wall a cutter reaches as far as it stands in the wall or
// below the wall's top, whichever is less; a flat cutter's reach into the wall reads as sqrt 2 times that.
TEST_F(LinkFixture, DepthIntoThePartIsMeasuredAlongTheSurfaceNormal) {
  struct Case {
    const char* name;
    std::vector<link_testing::Triangle> mesh;
    double radius, corner, x, below;  // `below`: the tip's shortfall under the drop height, or its height (wall)
    bool wall;
    double depth;
  };
  const double cosA = 2.0 / std::sqrt(5.0);  // the groove's flanks rise 1 in 2
  const Case cases[] = {
      {"ball on a flank", link_testing::VGroove(), 3.0, 3.0, 30.0, 0.1, false, 0.1 * cosA},
      {"ball on a flank, clear", link_testing::VGroove(), 3.0, 3.0, 30.0, -0.1, false, 0.0},
      {"flat cutter on a flank", link_testing::VGroove(), 2.0, 0.0, 30.0, 0.1, false, std::sqrt(2.0) * 0.1 / 1.5},
      {"flat cutter 0.02 into a wall", link_testing::Step(), 2.0, 0.0, 18.02, 4.0, true, std::sqrt(2.0) * 0.02},
      {"flat cutter 0.03 below the wall's top", link_testing::Step(), 2.0, 0.0, 18.5, 4.97, true, 0.03},
      {"ball 0.02 into a wall", link_testing::Step(), 3.0, 3.0, 17.02, 1.0, true, 0.02},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LinkParameters p = link_testing::TypicalLinkParameters();
    LinkPart part(db, c.mesh, c.radius, c.corner, p);
    const CVector3d q(c.x, 20.0, c.wall ? c.below : part.PlanHeight(c.x, 20.0) - c.below);
    EXPECT_NEAR(part.PlanCutterDepth(q), c.depth, 1e-5);
    EXPECT_TRUE(part.PlanCutterWithin(q, c.depth + 1e-5));
    if (c.depth > 0.0) {
      EXPECT_FALSE(part.PlanCutterWithin(q, c.depth - 1e-5));
    }
  }
}

// Random link ends on the part; each shape of link between them clears the part everywhere.
TEST_F(LinkFixture, LinksBetweenRandomEndsNeverGougeThePart) {
  for (const auto& mesh : link_testing::AllMeshes()) {
    for (const CutterCase& cutter : kCutters) {
      LinkParameters p = link_testing::TypicalLinkParameters();
      LinkPart part(db, mesh.triangles, cutter.radius, cutter.corner, p);
      std::mt19937 random(1234);
      std::uniform_real_distribution<double> coordinate(1.0, 39.0);
      for (int i = 0; i < 12; ++i) {
        const double sx = coordinate(random), sy = coordinate(random), ex = coordinate(random), ey = coordinate(random);
        const CVector3d S(sx, sy, part.PlanHeight(sx, sy)), E(ex, ey, part.PlanHeight(ex, ey));
        for (const ShapeCase& shape : kShapes) {
          const std::string what = mesh.name + " " + cutter.name + " " + shape.name + " link " + std::to_string(i);
          CLinkMovementConnect m = MakeConnect(part, shape.shape == Shape::ConnectClearing ? 2 : 1, p);
          switch (shape.shape) {
            case Shape::Connect:
            case Shape::ConnectClearing: m.Build(S, E, true); break;
            case Shape::Curl: m.BuildCurl(S, E); break;
            case Shape::Retract: m.BuildRetract(S, E, false, 0.0); break;
            case Shape::RetractGiven: m.BuildRetract(S, E, true, 30.0); break;
          }
          ASSERT_GE(m.PieceCount(), 2) << what;
          ASSERT_EQ(m.PieceCount(), static_cast<int>(m.Pieces().size())) << what;
          EXPECT_EQ(m.Pieces().front().Position(), S) << what;
          EXPECT_EQ(m.Pieces().back().Position(), E) << what;
          // Thinning (curl links only) may drop a run by up to its tolerance below its points.
          const double thinning = shape.shape == Shape::Curl ? double(p.linkMinThinningTolerance) : 0.0;
          ExpectClear(m, part, m.Begin(), m.Last(), part.Criteria().machTolerance + thinning + 1e-6, what);
          if (HasFailure()) return;
        }
      }
    }
  }
}

// The ball of radius 3 rolls over the top edge of the step's wall for x from 17 to 20, its height falling ever
// faster until, at x = 17, it drops beside the wall. A straight move between the roll and a point beside the
// wall has both ends clear of the part, yet cuts into the end of the roll between them; written out, it passes
// over the part instead, judged every 0.002 mm against the brute-force drop. A move that stays clear is written
// as it stands.
TEST_F(LinkFixture, WrittenMovesPassOverTheEndOfARollOverAWallsTopEdge) {
  struct Case {
    const char* name;
    CVector2d from, to;
    double besideWall;  // the height of an end beside the wall (x < 17); the other end lies on the part
    bool overPart;
  };
  const Case cases[] = {
      {"down from the roll to beside the wall", {17.3, 20.0}, {16.99, 20.0}, 1.0, true},
      {"up from beside the wall onto the roll", {16.99, 20.0}, {17.3, 20.0}, 1.0, true},
      {"across the roll's end at a slant", {17.2, 18.0}, {16.98, 21.0}, 0.5, true},
      {"from high on the roll to low beside the wall", {19.0, 20.0}, {16.995, 20.0}, 0.2, true},
      {"along the upper level", {22.0, 20.0}, {30.0, 25.0}, 0.0, false},
      {"along the roll", {17.5, 10.0}, {17.5, 30.0}, 0.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LinkParameters p = link_testing::TypicalLinkParameters();
    LinkPart part(db, link_testing::Step(), 3.0, 3.0, p);
    part.Criteria().minHorizontalChange = 0.003;
    const auto end = [&](const CVector2d& q) {
      return CVector3d(q.x, q.y, q.x < 17.0 ? c.besideWall : part.PlanHeight(q.x, q.y));
    };
    const CVector3d S = end(c.from), E = end(c.to);
    ASSERT_EQ(part.PlanCutterDepth(S), 0.0);
    ASSERT_EQ(part.PlanCutterDepth(E), 0.0);
    CLinkMovementConnect m = MakeConnect(part, 1, p);
    m.InsertPiece(m.End(), CLinkMovementBase::PieceAt(S), PieceKind::Point, m.PlanSelector());
    m.InsertPiece(m.End(), CLinkMovementBase::PieceAt(E), PieceKind::Point, m.PlanSelector());
    ToolpathBuilder builder;
    builder.Setup(ToolpathBuilderParameters{}, 0, 1e-6);
    builder.AddPoint(S, true, 25, true);
    AppendLinkPieces(builder, m, m.Begin(), m.Last());
    builder.EndProfile();
    ASSERT_EQ(builder.FirstSet().size(), 1u);
    std::vector<CVector3d> written;
    for (const BuilderEntry& entry : builder.FirstSet().front())
      for (const ToolpathMove& move : entry.moves) {
        if (move.kind != MoveKind::Line) continue;
        if (written.empty()) written.push_back(move.StartPoint());
        written.push_back(move.EndPoint());
      }
    ASSERT_GE(written.size(), 2u);
    EXPECT_EQ(written.front(), S);
    EXPECT_EQ(written.back(), E);
    EXPECT_EQ(written.size() > 2, c.overPart) << written.size() << " points written";
    double worst = 0.0;
    for (std::size_t k = 1; k < written.size(); ++k) {
      const CVector3d a = written[k - 1], d = written[k] - a;
      const int n = std::max(1, static_cast<int>(std::ceil(std::sqrt(d.Dot(d)) / 0.002)));
      for (int i = 0; i <= n; ++i) worst = std::max(worst, part.PlanCutterDepth(a + d * (double(i) / n)));
    }
    EXPECT_LE(worst, part.Criteria().machTolerance + 1e-6);
  }
}

}  // namespace

namespace {

using link_testing::LeadFixture;

enum class Lead { Out, In, CurlBetween, RetractBetween, OutOfRing, IntoRing };
struct LeadCase {
  const char* name;
  Lead lead;
  bool noDirectArc, adjust;
};
const LeadCase kLeads[] = {{"lead-out", Lead::Out, false, false},
                           {"adjusted lead-out", Lead::Out, false, true},
                           {"lead-out along the frag", Lead::Out, true, false},
                           {"lead-in", Lead::In, false, false},
                           {"adjusted lead-in", Lead::In, false, true},
                           {"lead-in along the frag", Lead::In, true, false},
                           {"lead, curl, lead", Lead::CurlBetween, false, true},
                           {"lead, retract, lead", Lead::RetractBetween, false, true},
                           {"lead-out of a closed pass", Lead::OutOfRing, false, true},
                           {"lead-out along a closed pass", Lead::OutOfRing, true, false},
                           {"lead-in into a closed pass", Lead::IntoRing, false, true},
                           {"lead-in along a closed pass", Lead::IntoRing, true, false}};

// Passes laid on the part between random ends; every lead off and onto them, and every whole connection
// between two of them, clears the part.
TEST_F(LeadFixture, LeadsOffAndOntoRandomPassesNeverGougeThePart) {
  for (const auto& mesh : link_testing::AllMeshes()) {
    for (const CutterCase& cutter : kCutters) {
      LinkParameters p = link_testing::TypicalLinkParameters();
      LinkPart part(db, mesh.triangles, cutter.radius, cutter.corner, p);
      std::mt19937 random(4321);
      std::uniform_real_distribution<double> coordinate(2.0, 38.0);
      auto pass = [&] {
        CVector2d a, b;
        do {
          a = {coordinate(random), coordinate(random)};
          b = {coordinate(random), coordinate(random)};
        } while (std::hypot(b.x - a.x, b.y - a.y) < 6.0);
        return PassOnPart(part, a, b);
      };
      for (int i = 0; i < 8; ++i) {
        const CEntityKey fromKey = pass(), toKey = pass();
        std::uniform_real_distribution<double> ringRadius(1.5, 8.0);
        const double rr = ringRadius(random);
        std::uniform_real_distribution<double> ringCentre(rr + 1.0, 39.0 - rr);
        const CEntityKey ringKey = RingOnPart(part, {ringCentre(random), ringCentre(random)}, rr);
        EvaToolpathFrag from = FragEvaluator(fromKey), to = FragEvaluator(toKey), ring = FragEvaluator(ringKey);
        for (const LeadCase& lead : kLeads) {
          const std::string what = mesh.name + " " + cutter.name + " " + lead.name + " " + std::to_string(i);
          LinkMovementRecord record;
          record.kind = 1;
          CLinkMovementConnect m = MakeConnect(part, record, p);
          double thinning = 0.0;
          try {
            switch (lead.lead) {
              case Lead::Out: m.BuildLeadOut(from, lead.noDirectArc, lead.adjust, 0.0); break;
              case Lead::In: m.BuildLeadIn(to, lead.noDirectArc, lead.adjust, 0.0); break;
              case Lead::OutOfRing: m.BuildLeadOut(ring, lead.noDirectArc, lead.adjust, 0.0); break;
              case Lead::IntoRing: m.BuildLeadIn(ring, lead.noDirectArc, lead.adjust, 0.0); break;
              case Lead::CurlBetween:
                m.BuildLeadCurlLead(from, to, false, false, true, true, 0.0, 0.0);
                thinning = double(p.linkMinThinningTolerance);
                break;
              case Lead::RetractBetween:
                m.BuildLeadRetractLead(from, to, false, false, true, true, false, 0.0, 0.0, 0.0);
                break;
            }
          } catch (const std::exception& e) {
            ADD_FAILURE() << what << ": " << e.what();
            for (const CSCutLConnect& q : m.Pieces())
              std::printf("flags %02x  %.6f %.6f %.6f\n", q.flags, q.Position().x, q.Position().y, q.Position().z);
            return;
          }
          ASSERT_EQ(m.PieceCount(), static_cast<int>(m.Pieces().size())) << what;
          ASSERT_GE(m.PieceCount(), 1) << what;
          ExpectClear(m, part, m.GetFirstNode(), m.GetLastNode(), part.Criteria().machTolerance + thinning + 1e-6,
                      what);
          if (HasFailure()) return;
        }
      }
    }
  }
}

}  // namespace
