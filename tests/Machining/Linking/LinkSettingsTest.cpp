/*
 * Checks the plan and link cutter drops against brute-force heights, and checks that the shortcut
 * which answers some drops early changes no result. Each test builds a LinkPart from a mesh, a
 * cutter and link parameters; its Settings() runs the drops, while PlanHeight and LinkHeight
 * supply the reference heights. The shortcut is switched by dropCeilings and counted by
 * ceilingSkips, both held on the part's settings, so the switch has to be set before the drop or
 * link build it is meant to govern. The last test carries the comparison from single drops up to
 * whole links.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Machining/LinkMovementChecks.h"
#include "Machining/BoxSets/EvaBoxSet.h"
#include "Machining/Linking/LinkDropCeiling.h"

namespace {

using link_testing::LinkFixture;
using link_testing::LinkPart;

TEST_F(LinkFixture, LinkCutterIsThePlanCutterWidenedByHolderAndLinkTolerances) {
  LinkParameters p = link_testing::TypicalLinkParameters();
  p.linkMinThinningTolerance = 0.25f;
  p.linkClearSurfaceBy = 0.5;
  LinkPart part(db, link_testing::Plane(), 3.0, 1.0, p, 2.0);
  const CCutterShape& link = part.Settings().LinkCutter();
  // The two tolerances add 0.25 + 0.5 = 0.75 to both radius and corner, but the last constructor
  // argument, 2.0, widens the radius alone: 3.0 becomes 5.75 and the corner 1.0 becomes 1.75.
  EXPECT_DOUBLE_EQ(link.radius, 3.0 + 0.75 + 2.0);
  EXPECT_DOUBLE_EQ(link.cornerRadius, 1.0 + 0.75);
  EXPECT_FALSE(part.Settings().LinkCutterUnthickened());
}

TEST_F(LinkFixture, BothDropsEqualTheBruteForceHeightsOverEveryPart) {
  for (const auto& mesh : link_testing::AllMeshes()) {
    for (const double corner : {3.0, 0.0}) {
      SCOPED_TRACE(mesh.name + (corner == 0.0 ? " flat" : " ball"));
      LinkPart part(db, mesh.triangles, 3.0, corner, link_testing::TypicalLinkParameters());
      for (double x = -4.0; x <= 44.0; x += 2.9) {
        for (double y = -4.0; y <= 44.0; y += 3.7) {
          // Starting at the floor makes the drop find the height by raising the tip; a start above
          // that height would come back unchanged, as the check after the grid shows.
          CCutterLocation from;
          from.tip = {x, y, part.Floor()};
          EXPECT_NEAR(part.Settings().DropPlanCutter(from).tip.z, part.PlanHeight(x, y), 1e-6) << x << " " << y;
          EXPECT_NEAR(part.Settings().DropLinkCutterOnSurfaces(from).tip.z, part.LinkHeight(x, y), 1e-6)
              << x << " " << y;
        }
      }
      CCutterLocation above;
      above.tip = {20, 20, 100};
      EXPECT_EQ(part.Settings().DropPlanCutter(above).tip.z, 100.0) << "a drop never lowers";
    }
  }
}

// A drop that the cell tops answer without walking the cells is one the brute force agrees cannot raise the
// cutter; with or without those answers every drop gives the same location, from heights below, at and above
// the part, over the part and beyond its edges.
TEST_F(LinkFixture, DropsAnsweredByTheCellTopsAreTheWalkedDrops) {
  for (const auto& mesh : link_testing::AllMeshes()) {
    for (const double corner : {3.0, 0.0}) {
      SCOPED_TRACE(mesh.name + (corner == 0.0 ? " flat" : " ball"));
      LinkPart part(db, mesh.triangles, 3.0, corner, link_testing::TypicalLinkParameters());
      LinkSettingsOnBoxSet& settings = part.Settings();
      for (double x = -4.0; x <= 44.0; x += 0.7) {
        for (double y = -4.0; y <= 44.0; y += 1.3) {
          for (const bool link : {false, true}) {
            const double H = link ? part.LinkHeight(x, y) : part.PlanHeight(x, y);
            // The negative offsets start the cutter below its resting height, where a skip would
            // lose a needed raise; the offsets of 1e-7 and zero probe the tie, and the larger ones
            // leave room for a skip.
            for (const double above : {-0.5, -1e-7, 0.0, 1e-7, 0.05, 0.3, 2.0, 20.0}) {
              CCutterLocation from;
              from.tip = {x, y, H + above};
              // Both drops run on the same settings object, so the lambda sets the switch on each
              // call rather than relying on what the previous drop left behind.
              auto drop = [&](bool ceilings) {
                settings.dropCeilings = ceilings;
                return link ? settings.DropLinkCutterOnSurfaces(from) : settings.DropPlanCutter(from);
              };
              // Read before the pair of drops, so that a rise in the count can be tied to this one
              // start location.
              const int64_t skips = settings.ceilingSkips;
              const CCutterLocation fast = drop(true), walked = drop(false);
              const std::string at = std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(above) +
                                     (link ? " link cutter" : " plan cutter");
              // The comparison is exact, with no tolerance: a skipped drop has to hand back the
              // very tip and contact that the walk would give.
              ASSERT_EQ(fast.tip, walked.tip) << at;
              ASSERT_EQ(fast.contact.azimuth, walked.contact.azimuth) << at;
              ASSERT_EQ(fast.contact.code, walked.contact.code) << at;
              // With H at 5 and an offset of -0.5 the start is 4.5, so a skip there fails the
              // check; an offset of -1e-7 still passes within the 1e-6 slack.
              if (settings.ceilingSkips > skips) {
                ASSERT_LE(H, from.tip.z + 1e-6) << at;
              }
            }
          }
        }
      }
      // Without this the test would also pass if the shortcut never fired, since both drops would
      // then be walked.
      EXPECT_GT(settings.ceilingSkips, 0) << "the cell tops answered no drop";
    }
  }
}

// The ceiling answers only where it can bound every element in reach: over the grid, the cutter at or above
// the part; never once the reach passes the grid's edge, where the drop feeds every area.
TEST_F(LinkFixture, DropCeilingAnswersOnlyInsideTheGrid) {
  LinkPart part(db, link_testing::Plane(), 3.0, 3.0, link_testing::TypicalLinkParameters());
  const BoxSetGrid& grid = part.Set().Grid();
  // The cutter's radius is 3, so its reach starts at x - 3: 0.01 within the grid's first bound for
  // `inside`, and 0.01 outside it for `across`.
  const double edge = grid.xBounds.front(), inside = edge + 3.0 + 0.01, across = edge + 3.0 - 0.01;
  struct Case {
    const char* name;
    double x, z;
    bool answered;
  };
  // Built directly on the part's box set, so CannotRaise is tested by itself, with no drop behind
  // it to hide a wrong answer.
  LinkDropCeiling ceiling(part.Set(), CCutterShape(3.0, 3.0));
  ASSERT_TRUE(ceiling.Usable());
  for (const Case& c : std::vector<Case>{{"well above the middle", 20, 1.0, true},
                                         {"a hair above the plane", 20, 1e-6, true},
                                         {"on the plane, where a tie is not trusted", 20, 0.0, false},
                                         {"below the plane", 20, -0.1, false},
                                         {"reach just inside the grid", inside, 1.0, true},
                                         {"reach across the grid's edge", across, 1.0, false},
                                         {"beyond the grid", edge - 1.0, 1.0, false}}) {
    EXPECT_EQ(ceiling.CannotRaise(c.x, 20.0, c.z), c.answered) << c.name;
  }
}

// Connect links between random ends come out the same, piece by piece, whether or not the cell tops answer
// the drops they can.
TEST_F(LinkFixture, LinksAreTheSameWithAndWithoutDropCeilings) {
  for (const auto& mesh : link_testing::AllMeshes()) {
    LinkParameters p = link_testing::TypicalLinkParameters();
    LinkPart part(db, mesh.triangles, 3.0, 3.0, p);
    // Reseeded for each mesh, so every mesh gets the same sixteen pairs of ends in plan and only
    // their heights differ.
    std::mt19937 random(77);
    std::uniform_real_distribution<double> coordinate(1.0, 39.0);
    for (int i = 0; i < 16; ++i) {
      const double sx = coordinate(random), sy = coordinate(random), ex = coordinate(random), ey = coordinate(random);
      const CVector3d S(sx, sy, part.PlanHeight(sx, sy)), E(ex, ey, part.PlanHeight(ex, ey));
      for (const int kind : {1, 2}) {
        // Both links use the part's one settings object, so the switch is set before each build
        // and the first link is finished before it changes.
        part.Settings().dropCeilings = true;
        CLinkMovementConnect fast = link_testing::MakeConnect(part, kind, p);
        fast.Build(S, E, true);
        part.Settings().dropCeilings = false;
        CLinkMovementConnect walked = link_testing::MakeConnect(part, kind, p);
        walked.Build(S, E, true);
        const std::string what = mesh.name + " link " + std::to_string(i) + " kind " + std::to_string(kind);
        // This has to stop the test on a mismatch, because the loop below tests only the first
        // list for its end and would run past a shorter second one.
        ASSERT_EQ(fast.PieceCount(), walked.PieceCount()) << what;
        for (auto a = fast.Pieces().begin(), b = walked.Pieces().begin(); a != fast.Pieces().end(); ++a, ++b) {
          EXPECT_EQ(a->Position(), b->Position()) << what;
          EXPECT_EQ(a->flags, b->flags) << what;
          EXPECT_EQ(a->selector, b->selector) << what;
        }
        EXPECT_EQ(fast.LinkResult(), walked.LinkResult()) << what;
      }
    }
  }
}

}  // namespace
