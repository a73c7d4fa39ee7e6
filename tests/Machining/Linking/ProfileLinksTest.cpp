// Profile links of pocketing passes, run through the fragment linker over synthetic area-clearance levels:
// stay-on-surface links checked every 0.01 mm against the pocket's outlines by an independent distance and
// point-in-polygon test, and closed frags entered by a helix or a profile ramp from above their level, never by
// a plunge.

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Machining/FragLinkerMeshHost.h"
#include "Machining/FragLinkerProbe.h"
#include "Machining/LinkerTestSupport.h"
#include "Machining/CutterQueries/AreaClearEvaluator.h"
#include "Machining/Linking/FragLinker.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Machining/PocketFixtures.h"
#include "Runtime/ProgressScope.h"

using namespace pocket_testing;
using toolpath_testing::V;

namespace {

constexpr double kMargin = static_cast<double>(0.012f);

// The linking plan of a pocketing pass over no surfaces, unless `material` says the part rises there.
class PocketHost : public FragLinkerHost {
public:
  explicit PocketHost(CEntityDatabase* database) : database_(database), cutter_(3.0, 3.0) {
    passKind = LinkPassKind::AreaClearance;
    link.linkMaxStayOnSurface = 500.0;
    link.profileLinkRadius = 1.0f;
    link.linkMinArcAngle = 0.01f;
    link.helixDiameter = 3.0f;
    link.dropPerHelixRevolution = 1.0f;
    link.profileRampDropPerStep = 0.5f;
    link.profileRampScanForward = 2.0;
    link.minProfileRampDiameter = 0.0f;
    link.profileLinkClearance = 1.0f;
    link.rampHeightOffset = 1.0f;
    link.linkClearSurfaceWithin = 0.0;
    linker.linkZClearance = 20.0;
    linker.linkSafeZ = 20.0;
    linker.passesStepdown = 5.0;
  }
  CEntityDatabase* Database() const override { return database_; }
  const CCutterShape& PlanCutter() const override { return cutter_; }
  const CCutterShape& LinkCutter() const override { return cutter_; }
  CCutterLocation DropPlanCutter(const CCutterLocation& from) const override { return Drop(from); }
  CCutterLocation DropLinkCutterOnSurfaces(const CCutterLocation& from) const override { return Drop(from); }
  double SurfaceRampTangentFactor() const override { return 0.0; }
  double SurfacesTopZ(const CRotationAngles&) const override { return 0.0; }
  void TrimPassesToBoundaries(const EntityList& keys, CProgressScope&) override {
    for (const CEntityKey k : keys) output.push_back(k);
  }
  void AddInaccessiblePass(CEntityKey key) override { inaccessible.push_back(key); }
  CVector2d NearestExtensionBoundaryPoint(const CVector2d& p) const override { return p; }
  bool IsNearTrimBoundary(const CVector2d&) const override { return false; }

  // Where the part stands up to height materialTop.
  std::function<bool(const CVector2d&)> material;
  double materialTop = 10.0;
  std::vector<CEntityKey> output;
  std::vector<CEntityKey> inaccessible;

private:
  CCutterLocation Drop(const CCutterLocation& from) const {
    CCutterLocation out = from;
    if (material && material(CVector2d(from.tip.x, from.tip.y)) && out.tip.z < materialTop)
      out.tip.z = materialTop;
    return out;
  }
  CEntityDatabase* database_;
  CCutterShape cutter_;
};

struct Written {
  std::int32_t type = 0;
  CEntityKey key;
  std::vector<FragMove> moves;
};

class ProfileLinks : public PocketTest {
protected:
  void SetUp() override {
    PocketTest::SetUp();
    RegisterAreaClearEvaluators();
    host = std::make_unique<PocketHost>(Db());
  }
  FragLinker& Make() {
    criteria = std::make_unique<CStepCriteria>(0.05, 0.01, 1.0, -1.0, -1.0, host->PlanCutter());
    linker = std::make_unique<FragLinker>(host.get(), Db(), model, *criteria);
    return *linker;
  }
  // Links the frags in order with these records, as the linking plan's run does.
  std::vector<Written> Link(const EntityList& frags, const std::vector<LinkRecord>& records) {
    FragLinker& l = Make();
    l.Run(frags, nullptr);
    for (int i = 0; i < frags.GetCount(); ++i) l.AddFrag(frags[i], records[static_cast<std::size_t>(i)], progress);
    l.FinishChain(records.back(), false, progress);
    std::vector<Written> out;
    for (const CEntityKey k : host->output) {
      auto frag = Evaluator(k);
      out.push_back({Db()->GetEntityTypeNumber(frag->Frag().sourceKey), k, linker_testing::FragMoves(*frag)});
    }
    return out;
  }
  static LinkRecord Record(int kind, double height = 0.0) {
    LinkRecord r(kind);
    r.Height = height;
    return r;
  }
  // Every stay-on-surface link keeps inside the pocket, sampled every 0.01 mm; returns how many there were.
  int CheckSurfaceLinks(const std::vector<Written>& written, const PocketShape& shape) {
    int links = 0;
    for (const Written& w : written) {
      if (w.type != ToolpathType::Mill) continue;
      ++links;
      for (const FragMove& m : w.moves) {
        std::vector<CVector3d> samples;
        linker_testing::SampleFragMove(m, 0.01, samples);
        for (const CVector3d& p : samples) {
          const double d = PocketClearance(shape, {p.x, p.y});
          if (d < -kMargin) {
            ADD_FAILURE() << "link point (" << p.x << ", " << p.y << ") lies " << -d << " outside the pocket";
            return links;
          }
        }
      }
    }
    return links;
  }
  // No move comes straight down onto one of the levels; every pass frag is reached from where the toolpath
  // before it ended.
  void CheckEntries(const std::vector<Written>& written, const std::vector<double>& levels) {
    for (const Written& w : written)
      for (const FragMove& m : w.moves) {
        const bool vertical = std::hypot(m.end.x - m.start.x, m.end.y - m.start.y) < 1e-9 && m.straight;
        if (!vertical || !(m.end.z < m.start.z)) continue;
        for (const double z : levels)
          EXPECT_GT(std::fabs(m.end.z - z), 1e-6) << "a plunge onto level " << z << " in toolpath type " << w.type;
      }
    for (std::size_t i = 1; i < written.size(); ++i) {
      if (written[i].moves.empty() || written[i - 1].moves.empty()) continue;
      const CVector3d a = written[i - 1].moves.back().end, b = written[i].moves.front().start;
      EXPECT_LT(toolpath_testing::Distance(a, b), 1e-3) << "gap before output " << i << " of type " << written[i].type;
    }
  }
  static int CountHelices(const std::vector<Written>& written, double radius) {
    int helices = 0;
    for (const Written& w : written) {
      if (w.type != ToolpathType::RampDown || w.moves.empty()) continue;
      bool all = true;
      for (const FragMove& m : w.moves)
        all = all && m.planarArc && std::fabs(m.radius - radius) < 1e-4 && m.centre.x == w.moves[0].centre.x &&
              m.centre.y == w.moves[0].centre.y;
      helices += all ? 1 : 0;
    }
    return helices;
  }
  static int Count(const std::vector<Written>& written, std::int32_t type) {
    int n = 0;
    for (const Written& w : written) n += w.type == type ? 1 : 0;
    return n;
  }

  std::unique_ptr<PocketHost> host;
  std::shared_ptr<EvaBoxSet> model;
  std::unique_ptr<CStepCriteria> criteria;
  std::unique_ptr<FragLinker> linker;
  CProgressScope progress = CProgressScope::ConstructSilent();
};

struct PocketCase {
  std::string name;
  std::vector<Outline> outlines;
  PocketShape shape;
  CVector2d from, to;  // centres of the two passes
};

std::vector<PocketCase> PocketCases() {
  std::vector<PocketCase> cases;
  {
    PocketCase c{"square", {Square(0, 0, 100, 100, 30)}, {}, {20, 50}, {80, 50}};
    c.shape.outers = {Corners(0, 0, 100, 100)};
    cases.push_back(c);
  }
  {
    // The island is bridged to the outer top side: the link has to pass below it.
    PocketCase c{"square with an island",
                 {Square(0, 0, 100, 100, 30, {{1, 2}}), Square(40, 30, 60, 70, 31, {{1, 3}})},
                 {},
                 {20, 50},
                 {80, 50}};
    c.shape.outers = {Corners(0, 0, 100, 100)};
    c.shape.islands = {Corners(40, 30, 60, 70)};
    cases.push_back(c);
  }
  {
    PocketCase c{"square with two islands",
                 {Outline{{{0, 0}, {0, 100}, {30, 100}, {70, 100}, {100, 100}, {100, 0}}, {}, 30, {{1, 2}, {2, 3}}},
                  Square(22, 30, 38, 70, 31, {{1, 3}}), Square(62, 30, 78, 70, 31, {{2, 3}})},
                 {},
                 {10, 50},
                 {90, 50}};
    c.shape.outers = {Corners(0, 0, 100, 100)};
    c.shape.islands = {Corners(22, 30, 38, 70), Corners(62, 30, 78, 70)};
    cases.push_back(c);
  }
  {
    // A circle of radius 50 made of four clockwise quarter arcs.
    PocketCase c{"circle of arcs",
                 {Outline{{{0, 50}, {50, 50}, {50, 100}, {50, 50}, {100, 50}, {50, 50}, {50, 0}, {50, 50}},
                          {0, 4, 0, 4, 0, 4, 0, 4},
                          30,
                          {}}},
                 {},
                 {12, 50},
                 {88, 50}};
    c.shape.circular = true;
    c.shape.circleCentre = {50, 50};
    c.shape.circleRadius = 50;
    cases.push_back(c);
  }
  return cases;
}

}  // namespace

TEST_F(ProfileLinks, StayOnSurfaceLinksKeepInsideThePocket) {
  for (const PocketCase& c : PocketCases()) {
    SCOPED_TRACE(c.name);
    host->output.clear();
    const CEntityKey level = MakeLevel(c.outlines, {SquarePass(c.from.x, c.from.y, 2, 1), SquarePass(c.to.x, c.to.y, 2, -1)}, 0.0f);
    const EntityList frags = CutIntoFrags(level);
    ASSERT_EQ(frags.GetCount(), 2);
    const std::vector<Written> written = Link(frags, {Record(6, 5.0), Record(4, 5.0)});
    EXPECT_EQ(CheckSurfaceLinks(written, c.shape), 1);
    CheckEntries(written, {0.0});
  }
}

namespace {

// Two levels of the pocket with one island, two passes each on either side of the island.
struct TwoLevels {
  EntityList frags{false};
  std::vector<LinkRecord> records;
};

}  // namespace

TEST_F(ProfileLinks, ClosedFragsOfAMultiLevelRunAreEnteredByRampsNeverByAPlunge) {
  struct Case {
    std::string name;
    bool styleZero;
    float drop;
    bool helix;
  };
  const std::vector<Case> cases = {
      {"helix where it fits", false, 1.0f, true},
      {"profile ramps only with style 0", true, 1.0f, false},
      {"a drop per revolution of 0 gives profile ramps", false, 0.0f, false},
  };
  const PocketCase pocket = PocketCases()[1];
  // The island stands up to z = 10: links between the levels climb over it.
  PocketShape islands;
  islands.islands = pocket.shape.islands;
  host->material = [islands](const CVector2d& p) { return PocketClearance(islands, p) < 0.0; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host->output.clear();
    host->link.profileRampStyleZero = c.styleZero;
    host->link.dropPerHelixRevolution = c.drop;
    EntityList frags(false);
    std::vector<LinkRecord> records;
    for (const float z : {0.0f, -5.0f}) {
      const CEntityKey level = MakeLevel(pocket.outlines, {SquarePass(20, 50, 3, 1), SquarePass(80, 50, 3, -1)}, z);
      const EntityList f = CutIntoFrags(level);
      for (const CEntityKey k : f) frags.Append(k);
      records.push_back(Record(6, z + 5.0));
      records.push_back(Record(4, z + 5.0));
    }
    const std::vector<Written> written = Link(frags, records);
    CheckEntries(written, {0.0, -5.0});
    EXPECT_EQ(CheckSurfaceLinks(written, pocket.shape), 2);
    // Nothing runs through the island below its top.
    for (const Written& w : written)
      for (const FragMove& m : w.moves) {
        std::vector<CVector3d> samples;
        linker_testing::SampleFragMove(m, 0.05, samples);
        for (const CVector3d& p : samples)
          if (PocketClearance(islands, {p.x, p.y}) < -1e-6) {
            EXPECT_GE(p.z, host->materialTop - 1e-6);
          }
      }
    const int helices = CountHelices(written, 1.5);
    if (c.helix) EXPECT_EQ(helices, 2);
    else EXPECT_EQ(helices, 0);
    // Every pass is reached at its level: by the ramp before it or by the surface link from its level.
    for (std::size_t i = 0; i < written.size(); ++i) {
      if (written[i].type != ToolpathType::AreaClear) continue;
      ASSERT_GT(i, 0u);
      const Written& before = written[i - 1];
      EXPECT_TRUE(before.type == ToolpathType::RampDown || before.type == ToolpathType::Mill) << before.type;
      if (before.type == ToolpathType::RampDown) {
        EXPECT_GT(before.moves.front().start.z, before.moves.back().end.z);
        for (const FragMove& m : before.moves) EXPECT_GE(m.start.z, m.end.z - 1e-9);
      }
    }
  }
}

TEST_F(ProfileLinks, RejectedSurfaceLinksFallBack) {
  const PocketCase pocket = PocketCases()[1];
  struct Case {
    std::string name;
    double maxStay;
    bool closedTo;
    int expectedLinks;
  };
  // The detour below the island is about 1.4 times the straight distance; a limit of 40 rejects it before
  // any path is built.
  const std::vector<Case> cases = {
      {"closed frag: ramp entry from the height", 40.0, true, 0},
      {"closed frag within the limits", 500.0, true, 1},
      {"open frag: the pair link", 40.0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host->output.clear();
    host->link.linkMaxStayOnSurface = c.maxStay;
    const CEntityKey level = MakeLevel(pocket.outlines, {SquarePass(20, 50, 2, 1)}, 0.0f);
    const CEntityKey open = c.closedTo ? MakeLevel(pocket.outlines, {SquarePass(80, 50, 2, -1)}, 0.0f)
                                       : MakeToolpath({{{V(78, 50), V(78, 45), V(82, 45)}, false}}, ToolpathType::AreaClear);
    EntityList frags = CutIntoFrags(level);
    for (const CEntityKey k : CutIntoFrags(open)) frags.Append(k);
    ASSERT_EQ(frags.GetCount(), 2);
    const std::vector<Written> written = Link(frags, {Record(6, 5.0), Record(4, 5.0)});
    EXPECT_EQ(CheckSurfaceLinks(written, pocket.shape), c.expectedLinks);
    CheckEntries(written, {0.0});
    // A rejected link into a closed frag becomes a ramp from the height; into an open one, the pair link.
    const auto second = std::find_if(written.begin(), written.end(), [&](const Written& w) { return w.key == frags[1]; });
    ASSERT_NE(second, written.end());
    if (c.closedTo && c.expectedLinks == 0) {
      EXPECT_EQ(std::prev(second)->type, ToolpathType::RampDown);
    }
  }
}

TEST_F(ProfileLinks, PathsLongerThanOneAndAHalfTimesTheStraightDistanceAreRejected) {
  // A wall from the bottom almost to the top between the passes: the way round is far longer than the gap.
  const std::vector<Outline> outlines = {Square(0, 0, 100, 100, 30, {{1, 2}}), Square(45, 0.5, 55, 95, 31, {{1, 3}})};
  const CEntityKey level = MakeLevel(outlines, {SquarePass(35, 10, 2, 1), SquarePass(65, 10, 2, -1)}, 0.0f);
  const std::vector<Written> written = Link(CutIntoFrags(level), {Record(6, 5.0), Record(4, 5.0)});
  EXPECT_EQ(Count(written, ToolpathType::Mill), 0);
  EXPECT_EQ(CountHelices(written, 1.5), 2);
  CheckEntries(written, {0.0});
}

TEST_F(ProfileLinks, RunBuildsTheAreaLevelsOfItsToolpaths) {
  const PocketCase pocket = PocketCases()[0];
  // Two levels filed under one waterline key (the frags' source key), and a level without region outlines.
  const CEntityKey waterline = MakeLevel(pocket.outlines, {}, 5.0f);
  const CEntityKey a = MakeLevel(pocket.outlines, {SquarePass(20, 50, 2, 1)}, 0.0f);
  const CEntityKey b = MakeLevel(pocket.outlines, {SquarePass(80, 50, 2, -1)}, -5.0f);
  for (const CEntityKey k : {a, b}) {
    CTypedDtbObjectPtrW<CTessToolpathHorizontalArea> level(Db(), k, true);
    level->regionKey = waterline;
  }
  EntityList frags = CutIntoFrags(a);
  for (const CEntityKey k : CutIntoFrags(b)) frags.Append(k);
  struct Case {
    std::string name;
    bool overshoot;
    std::vector<CEntityKey> keys;
  };
  const std::vector<Case> cases = {
      {"each frag's own toolpath", false, {a, b}},
      {"the run's source toolpaths with overshoot allowed", true, {waterline}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host->linker.profileLinkAllowOvershoot = c.overshoot;
    FragLinker& l = Make();
    l.Run(frags, nullptr);
    EXPECT_EQ(l.Context().AreaClearData().keys.Elements(), c.keys);
    ASSERT_EQ(l.Context().Levels().entries.size(), c.keys.size());
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      EXPECT_EQ(l.Context().Levels().entries[i].region, l.Context().AreaClearData().evaluators[i].get());
      EXPECT_LE(l.Context().Levels().entries[i].low, l.Context().Levels().entries[i].high);
    }
    // The frags find their level through their source key.
    EXPECT_NE(FragLinkerProbe::Context(l).AreaOfFrag(*Evaluator(frags[0])), nullptr);
  }
  // A toolpath without region outlines makes the run take every source toolpath.
  const CEntityKey bare = MakeLevel({}, {SquarePass(50, 50, 2, 1)}, 0.0f);
  host->linker.profileLinkAllowOvershoot = false;
  FragLinker& l = Make();
  l.Run(CutIntoFrags(bare), nullptr);
  EXPECT_EQ(l.Context().AreaClearData().keys.Elements(), std::vector<CEntityKey>{bare});
}

TEST_F(ProfileLinks, ASmallProfileRampsOnItsLargerNeighbour) {
  // A ring round the pocket and a small square inside it, one level: the small square's ramp runs on the ring
  // at the ring's point nearest to the square's start, joined to the square on the surface.
  const PocketCase pocket = PocketCases()[0];
  host->link.minProfileRampDiameter = 10.0f;
  host->link.profileRampStyleZero = true;
  const PassLoop ring = {{5, 5}, {95, 5}, {95, 95}, {5, 95}};
  const CEntityKey level = MakeLevel(pocket.outlines, {SquarePass(50, 50, 1, 1), ring}, 0.0f);
  const EntityList frags = CutIntoFrags(level);
  ASSERT_EQ(frags.GetCount(), 2);
  EntityList ordered(false);
  ordered.Append(frags[0]);
  ordered.Append(frags[1]);
  const std::vector<Written> written = Link(ordered, {Record(6, 5.0), Record(4, 5.0)});
  CheckEntries(written, {0.0});
  // The ramp descends along the ring, not on the small square.
  const auto ramp = std::find_if(written.begin(), written.end(), [](const Written& w) { return w.type == ToolpathType::RampDown; });
  ASSERT_NE(ramp, written.end());
  for (const FragMove& m : ramp->moves) {
    const double x = m.end.x, y = m.end.y;
    const bool onRing = std::fabs(x - 5) < 1e-3 || std::fabs(x - 95) < 1e-3 || std::fabs(y - 5) < 1e-3 || std::fabs(y - 95) < 1e-3;
    EXPECT_TRUE(onRing) << x << ", " << y;
  }
  EXPECT_GE(CheckSurfaceLinks(written, pocket.shape), 1);
}

TEST_F(ProfileLinks, APathThatLeavesTheAreaIsReplacedByAConnectLinkUnlessThePartIsInTheWay) {
  // The first pass overshoots the level's region: its start lies 1 outside it, so no surface path can start
  // there and the clearance test refuses the path; the link is then planned as a connect link at the level.
  const PocketCase pocket = PocketCases()[1];
  PocketShape islands;
  islands.islands = pocket.shape.islands;
  struct Case {
    std::string name;
    bool islandStandsUp;  // else the model has nothing under the region's island at this level
    int surfaceLinks;
  };
  const std::vector<Case> cases = {
      {"a straight connect link at the level", false, 1},
      {"the connect link would climb over the island: a ramp from the height", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host->output.clear();
    host->material = nullptr;
    if (c.islandStandsUp) host->material = [islands](const CVector2d& p) { return PocketClearance(islands, p) < 0.0; };
    const CEntityKey level = MakeLevel(pocket.outlines, {SquarePass(-3, 50, 2, 1), SquarePass(80, 50, 2, -1)}, 0.0f);
    const EntityList frags = CutIntoFrags(level);
    ASSERT_EQ(frags.GetCount(), 2);
    const std::vector<Written> written = Link(frags, {Record(6, 5.0), Record(4, 5.0)});
    CheckEntries(written, {0.0});
    EXPECT_EQ(Count(written, ToolpathType::Mill), c.surfaceLinks);
    for (const Written& w : written) {
      bool crossesIsland = false;
      for (const FragMove& m : w.moves) {
        std::vector<CVector3d> samples;
        linker_testing::SampleFragMove(m, 0.05, samples);
        for (const CVector3d& p : samples) {
          const bool inIsland = PocketClearance(islands, {p.x, p.y}) < -1.0;
          crossesIsland = crossesIsland || inIsland;
          if (w.type == ToolpathType::Mill) {
            EXPECT_EQ(p.z, 0.0);
          }
          if (c.islandStandsUp && inIsland) {
            EXPECT_GE(p.z, host->materialTop - 1e-6);
          }
        }
      }
      // The routed path would have gone round the island; the connect link runs straight across it.
      if (w.type == ToolpathType::Mill) {
        EXPECT_TRUE(crossesIsland);
      }
    }
    const auto second = std::find_if(written.begin(), written.end(), [&](const Written& w) { return w.key == frags[1]; });
    ASSERT_NE(second, written.end());
    ASSERT_NE(second, written.begin());
    EXPECT_EQ(std::prev(second)->type, c.islandStandsUp ? ToolpathType::RampDown : ToolpathType::Mill);
  }
}

// The flats of axially offset horizontal passes: the helix fits where its circle stays inside the profiles of
// the frag's own source toolpath, whatever the tool box set says.
TEST_F(ProfileLinks, AHelixOnOffsetFlatsStaysInsideItsSourceProfiles) {
  host->passKind = LinkPassKind::HorizontalArea;
  host->passesAxiallyOffset = true;
  const struct {
    double half;
    bool fits;
  } cases[] = {{3.0, true}, {1.0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.half);
    const CEntityKey level = MakeLevel({Square(0, 0, 100, 100, 30)}, {SquarePass(20, 50, c.half, 1)}, 0.0f,
                                       ToolpathType::HorizontalArea);
    const EntityList frags = CutIntoFrags(level);
    ASSERT_EQ(frags.GetCount(), 1);
    CVector2d centre;
    double radius = 0.0;
    bool sense = true;
    EXPECT_EQ(Make().PlaceHelix(nullptr, frags[0], centre, radius, sense), c.fits);
    EXPECT_EQ(radius, 1.5);
    if (c.fits) {
      EXPECT_NEAR(centre.x, 20 + c.half - 1.5, 1e-9);  // inside, beside the start on the right side
      EXPECT_NEAR(centre.y, 50, 1e-9);
    }
  }
}

// A ramp's record may ask for a top above the safe height (the level above the first is the stock's top): the
// entry then starts under the safe height, its lead-in included, and still above the level.
TEST_F(ProfileLinks, RampsFromAboveTheSafeHeightStartUnderIt) {
  host->link.linkVerticalLeadInRadius = 2.0;
  for (const bool styleZero : {false, true}) {
    SCOPED_TRACE(styleZero ? "profile ramps" : "helices");
    host->output.clear();
    host->link.profileRampStyleZero = styleZero;
    EntityList frags(false);
    std::vector<LinkRecord> records;
    for (const float z : {0.0f, -5.0f}) {
      const CEntityKey level = MakeLevel({Square(0, 0, 100, 100, 30)}, {SquarePass(50, 50, 10, 1)}, z);
      for (const CEntityKey k : CutIntoFrags(level)) frags.Append(k);
      records.push_back(Record(6, 30.0 + z));
    }
    const std::vector<Written> written = Link(frags, records);
    double highest = -1e30;
    for (const Written& w : written)
      for (const FragMove& m : w.moves) highest = std::max({highest, m.start.z, m.end.z});
    EXPECT_LE(highest, 20.0 + 1e-6);
    EXPECT_EQ(Count(written, ToolpathType::AreaClear), 2);
    CheckEntries(written, {0.0, -5.0});
  }
}

TEST(ApproachHelix, DescendsAlongAVerticalQuarterCircleOnTheHelixCircleToTheRampTop) {
  struct Case {
    std::string name;
    double r, L;
    bool clockwise;
  };
  const std::vector<Case> cases = {
      {"less than a turn", 1.5, 2.0, false},
      {"less than a turn, clockwise", 1.5, 2.0, true},
      {"two whole turns", 1.0, 4.0 * 3.141592653589793, false},
      {"a turn and a part, clockwise", 1.0, 10.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CVector2d C(10, 7);
    const CVector3d Q(10 + c.r, 7, -3);
    ToolpathBuilder builder;
    SetUpLinkerBuilder(builder, ToolpathBuilderParameters());
    const CVector3d E = AddApproachHelix(builder, Q, C, c.r, c.clockwise, c.L);
    const auto moves = linker_testing::WrittenMoves(builder);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.front().start, E);
    EXPECT_DOUBLE_EQ(E.z, Q.z + c.L);
    // Walk the written points round the circle: the arc length s run so far gives the height of the
    // quarter circle of radius L that starts vertical at E and ends level at Q.
    double s = 0.0;
    CVector3d previous = E;
    for (const auto& m : moves) {
      const CVector3d p = m.end;
      EXPECT_NEAR(std::hypot(p.x - C.x, p.y - C.y), c.r, 1e-9);
      const CVector2d a(previous.x - C.x, previous.y - C.y), b(p.x - C.x, p.y - C.y);
      const double turn = std::atan2(a.x * b.y - a.y * b.x, a.Dot(b));
      if (c.clockwise) EXPECT_LE(turn, 1e-12);
      else EXPECT_GE(turn, -1e-12);
      s += std::fabs(turn) * c.r;
      const double d = std::min(c.L, std::fabs(c.L - s));
      EXPECT_NEAR(p.z, Q.z + c.L - std::sqrt(c.L * c.L - d * d), 1e-9) << "at s " << s;
      previous = p;
    }
    EXPECT_NEAR(s, c.L, 1e-9);
    EXPECT_NEAR(previous.x, Q.x, 1e-9);
    EXPECT_NEAR(previous.y, Q.y, 1e-9);
    EXPECT_NEAR(previous.z, Q.z, 1e-12);
  }
}
