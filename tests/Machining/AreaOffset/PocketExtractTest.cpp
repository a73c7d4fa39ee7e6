#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Machining/Weave/CutterLineQuery.h"
#include "Machining/AreaOffset/PocketExtract.h"
#include "Runtime/ProgressScope.h"
#include "Machining/ZLevelTestSupport.h"

namespace {

using zlevel_testing::Block;
using zlevel_testing::Triangle;
using zlevel_testing::ZLevelFixture;

std::vector<Triangle> Joined(std::initializer_list<std::vector<Triangle>> parts) {
  std::vector<Triangle> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A frame 16 wide, 5 high, with a square window of side 8 in its middle.
std::vector<Triangle> Frame() {
  return Joined({Block(-8, -4, -8, 8, 5), Block(4, 8, -8, 8, 5), Block(-8, 8, 4, 8, 5), Block(-8, 8, -8, -4, 5)});
}

// The points written into the builder, each with the flag of the move that reaches it.
struct Written {
  CVector3d point;
  bool flag;
};
std::vector<std::vector<Written>> Profiles(const ToolpathBuilder& builder) {
  std::vector<std::vector<Written>> out;
  for (const BuilderProfile& profile : builder.FirstSet()) {
    std::vector<Written>& w = out.emplace_back();
    for (const BuilderEntry& entry : profile)
      for (const ToolpathMove& m : entry.moves) w.push_back({m.EndPoint(), m.direction == 1});
  }
  return out;
}

class PocketExtract : public ZLevelFixture {
protected:
  // The window's loop at tip height 3 under a flat cutter of radius 0.5.
  void MakeWindow(const std::vector<Triangle>& part, float spacing) {
    MakeState(part, CCutterShape(0.5, 0), 10, spacing);
    PlaceLevel(3);
    state->currentLevel = state->levels.begin();
    CProgressScope silent = CProgressScope::ConstructSilent();
    First().BuildLoopGroups(nullptr, nullptr, false, silent);
    ASSERT_EQ(First().groups.size(), 1u);
    ASSERT_EQ(First().groups[0].size(), 1u);
    state->currentPocket = 0;
    state->stepCriteria.emplace(0.01, -1.0, -1.0, -1.0, -1.0, state->cutter);
  }

  // The loop's nodes in order from the one after the start round to the start.
  std::vector<int32_t> LoopOrder() {
    const int32_t start = First().groups[0][0].second;
    std::vector<int32_t> order;
    int32_t k = start;
    do {
      k = First().nodes[size_t(k)].next;
      order.push_back(k);
    } while (k != start);
    return order;
  }

  CWeaveInterval& Interval(int32_t k) {
    const CWeaveNode& n = First().nodes[size_t(k)];
    return CWeaveNode::Fibre(n, First()).intervals[size_t(n.interval)];
  }
  CCutterContact& Contact(int32_t k) {
    return First().nodes[size_t(k)].isHighEnd ? Interval(k).hiContact : Interval(k).loContact;
  }
  // A contact on the flat with the given normal height (the slope flag carries the normal).
  void SetNormalZ(int32_t k, double nz) {
    const double s = std::sqrt(1 - nz * nz);
    Contact(k).Encode(CVector3d(0.5, 0, 0), CVector3d(s, 0, nz), 0, nz != 1.0, state->cutter);
  }
  void SetNoContact(int32_t k) { Contact(k).code = CWeaveInterval::kNoContact; }
  CVector2f Point(int32_t k) { return CWeaveNode::Point(First().nodes[size_t(k)], First()); }

  void Extract() {
    CProgressScope silent = CProgressScope::ConstructSilent();
    state->ExtractSinglePocket(silent);
  }
};

TEST_F(PocketExtract, EveryNodePassingIsWrittenKeptAsOneClosedProfile) {
  MakeWindow(Frame(), 0.5f);
  Extract();
  const std::vector<int32_t> order = LoopOrder();
  for (const int32_t k : order) EXPECT_TRUE(First().nodes[size_t(k)].keepFlag);
  const auto profiles = Profiles(state->profileBuilder);
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(state->profileBuilder.ProfileCodes(), std::vector<int32_t>{15});
  for (const Written& w : profiles[0]) {
    EXPECT_TRUE(w.flag);
    EXPECT_EQ(w.point.z, 0.0);
    // On the window's boundary: the square of half side 3.5.
    EXPECT_NEAR(std::max(std::fabs(w.point.x), std::fabs(w.point.y)), 3.5, 1e-5);
  }
}

// Gaps of dropped nodes: kept when short, or when every node passes the outer test; dropped when long and some
// node fails it. The gap's length runs from the kept node before it to the kept node after it.
TEST_F(PocketExtract, GapTable) {
  enum Kind { NoContact, Steep };
  struct Case {
    const char* name;
    int first, count;
    std::vector<Kind> kinds;  // per node of the run, the last repeated
    double joinOverLength;    // PassesJoinGaps over the gap's length
    bool kept;
  };
  const Case cases[] = {
      {"short run of non-contacts", 5, 2, {NoContact}, 1.01, true},
      {"run of non-contacts at the join length", 5, 2, {NoContact}, 1.0, false},
      {"long run of non-contacts", 5, 6, {NoContact}, 0.5, false},
      {"long run within the outer band", 5, 6, {Steep}, 0.5, true},
      {"long run with one non-contact", 5, 6, {Steep, Steep, NoContact, Steep}, 0.5, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    MakeWindow(Frame(), 0.5f);
    state->slopeBandOn = true;
    state->innerLo = 0.9, state->innerHi = 1.0;
    state->outerLo = 0.4, state->outerHi = 1.0;
    const std::vector<int32_t> order = LoopOrder();
    for (const int32_t n : order) SetNormalZ(n, 1.0);
    std::vector<int32_t> run;
    for (int i = 0; i < k.count; ++i) {
      const int32_t n = order[size_t(k.first + i)];
      run.push_back(n);
      const Kind kind = k.kinds[std::min(size_t(i), k.kinds.size() - 1)];
      if (kind == NoContact) SetNoContact(n);
      else SetNormalZ(n, 0.6);
    }
    double length = 0;
    for (int i = k.first - 1; i <= k.first + k.count - 1; ++i) {
      const CVector2f p = Point(order[size_t(i)]), q = Point(order[size_t(i + 1)]);
      length += std::hypot(double(q.x) - p.x, double(q.y) - p.y);
    }
    state->parameters.PassesJoinGaps = k.joinOverLength * length;
    Extract();
    for (const int32_t n : order) {
      const bool inRun = std::find(run.begin(), run.end(), n) != run.end();
      EXPECT_EQ(First().nodes[size_t(n)].keepFlag, inRun ? k.kept : true) << n;
    }
  }
}

TEST_F(PocketExtract, ALoopWithNoKeptNodeIsWrittenAllDropped) {
  MakeWindow(Frame(), 0.5f);
  for (const int32_t n : LoopOrder()) SetNoContact(n);
  Extract();
  for (const int32_t n : LoopOrder()) EXPECT_FALSE(First().nodes[size_t(n)].keepFlag);
  const auto profiles = Profiles(state->profileBuilder);
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_GT(profiles[0].size(), 8u);
  for (const Written& w : profiles[0]) EXPECT_FALSE(w.flag);
}

// Contacts on a segment of the cutter above the limit are dropped: with the strict flag the limit's own
// segment counts as below it.
TEST_F(PocketExtract, ContactsAboveTheSegmentLimitAreDropped) {
  MakeWindow(Frame(), 0.5f);
  const std::vector<int32_t> order = LoopOrder();
  for (const int32_t n : order) Contact(n).code = (Contact(n).code & 0x01FFFFFFu) | (2u << 25);  // segment 2
  const int32_t low = order[3];
  Contact(low).code = (Contact(low).code & 0x01FFFFFFu) | (1u << 25);  // segment 1
  state->parameters.PassesJoinGaps = 0;
  Extract();
  for (const int32_t n : order) EXPECT_EQ(First().nodes[size_t(n)].keepFlag, n == low) << n;
}

// Where the window's lower wall turns from vertical to a 45-degree slope at x = x0 (both faces through the line
// y = -4 at the tip height), the contact normal changes exactly at x0. With weave subdivision the flag changes
// there to within the minimal horizontal step; without it, only at a node of the weave.
class PocketExtractSubdivision : public PocketExtract {
protected:
  static constexpr float x0 = 0.83f;
  static std::vector<Triangle> Part() {
    const auto quad = [](CVector3f a, CVector3f b, CVector3f c, CVector3f d) {
      return std::vector<Triangle>{{{a, b, c}}, {{a, c, d}}};
    };
    return Joined({Block(-8, -4, -8, 8, 5), Block(4, 8, -8, 8, 5), Block(-8, 8, 4, 8, 5),
                   quad({-8, -4, 0}, {x0, -4, 0}, {x0, -4, 5}, {-8, -4, 5}),
                   quad({x0, -1, 0}, {8, -1, 0}, {8, -6, 5}, {x0, -6, 5}),
                   // Solid behind the two faces, so that the window is the only pocket.
                   Block(-8, x0, -5, -4, 5), Block(-8, 8, -9, -5.5f, 5)});
  }
  // Where the flags along the lower side (y = -3.5) change, away from the corner with the right wall.
  static std::vector<std::pair<double, double>> Changes(const std::vector<Written>& w) {
    std::vector<std::pair<double, double>> out;
    for (size_t i = 0; i < w.size(); ++i) {
      const Written& a = w[i];
      const Written& b = w[(i + 1) % w.size()];
      if (std::fabs(a.point.y + 3.5) < 1e-3 && std::fabs(b.point.y + 3.5) < 1e-3 && a.flag != b.flag &&
          std::max(a.point.x, b.point.x) < 3)
        out.push_back({a.point.x, b.point.x});
    }
    return out;
  }
  void Run(bool subdivide) {
    MakeWindow(Part(), 0.5f);
    state->slopeBandOn = true;
    state->innerLo = state->outerLo = 0.5;
    state->innerHi = state->outerHi = 1.0;
    state->WeaveSubdivision = subdivide;
    Extract();
  }
};

TEST_F(PocketExtractSubdivision, TheFlagChangeLiesWithinTheMinimalStepOfTheFaceChange) {
  Run(true);
  const auto profiles = Profiles(state->profileBuilder);
  ASSERT_EQ(profiles.size(), 1u);
  const auto changes = Changes(profiles[0]);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_NEAR(changes[0].first, x0, 0.01 + 1e-4);
  EXPECT_NEAR(changes[0].second, x0, 0.01 + 1e-4);
}

TEST_F(PocketExtractSubdivision, WithoutSubdivisionEverySegmentIsOneLine) {
  Run(false);
  const auto profiles = Profiles(state->profileBuilder);
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(profiles[0].size(), LoopOrder().size());
  const auto changes = Changes(profiles[0]);
  ASSERT_EQ(changes.size(), 1u);
  // The change falls on neighbouring weave nodes, half a spacing apart here.
  EXPECT_GT(std::fabs(changes[0].first - x0) + std::fabs(changes[0].second - x0), 0.1);
}

// Round a square boss in the frame's window, the flat cutter's centre keeps its radius from the boss's vertical
// edges: round each corner the contour is an arc about it. Its weave nodes lie a spacing apart, and a chord
// between two of them cuts the corner, running closer to the boss than the cutter's radius by its sagitta; the
// extraction adds points until each chord keeps within the machining tolerance, with room kept for the
// builder's thinning that follows.
class PocketExtractRoundABoss : public PocketExtract {
protected:
  static constexpr double kTolerance = 0.02, kRadius = 1.0, kHalf = 1.0;
  void Run(float spacing, bool subdivide, double thinningTolerance = 0.0) {
    MakeState(Joined({Frame(), Block(-kHalf, kHalf, -kHalf, kHalf, 5)}), CCutterShape(kRadius, 0), 10, spacing);
    if (thinningTolerance > 0.0) {
      state->profileBuilderParameters.thinningMode = 1;
      state->profileBuilderParameters.thinCurveTolerance = thinningTolerance;
      state->profileBuilderParameters.cosAngleTolerance = std::cos(85 * M_PI / 180);
    }
    PlaceLevel(3);
    state->currentLevel = state->levels.begin();
    CProgressScope silent = CProgressScope::ConstructSilent();
    First().BuildLoopGroups(nullptr, nullptr, false, silent);
    ASSERT_EQ(First().groups.size(), 1u);
    ASSERT_EQ(First().groups[0].size(), 2u);
    state->currentPocket = 0;
    state->stepCriteria.emplace(0.003, kTolerance, -1.0, -1.0, -1.0, state->cutter);
    state->WeaveSubdivision = subdivide;
    Extract();
  }
  // How much closer than the cutter's radius to the boss's nearest corner the closed polyline comes, sampled
  // along each chord round the corners.
  static double WorstCut(const std::vector<CVector3d>& points) {
    double worst = 0;
    for (size_t i = 0; i < points.size(); ++i) {
      const CVector3d& a = points[i];
      const CVector3d& b = points[(i + 1) % points.size()];
      for (int k = 0; k <= 50; ++k) {
        const double x = a.x + (b.x - a.x) * k / 50, y = a.y + (b.y - a.y) * k / 50;
        if (std::fabs(x) <= kHalf || std::fabs(y) <= kHalf) continue;  // beside a wall, not round a corner
        worst = std::max(worst, kRadius - std::hypot(std::fabs(x) - kHalf, std::fabs(y) - kHalf));
      }
    }
    return worst;
  }
  // The profile written round the boss (all its points within the window's contour), raw or thinned.
  std::vector<CVector3d> BossLoop(bool thinned) const {
    for (const BuilderProfile& profile : state->profileBuilder.FirstSet()) {
      std::vector<CVector3d> points;
      for (const BuilderEntry& entry : profile) {
        if (thinned) points.push_back(entry.head.EndPoint());
        else
          for (const ToolpathMove& m : entry.moves) points.push_back(m.EndPoint());
      }
      const auto inside = [](const CVector3d& p) { return std::max(std::fabs(p.x), std::fabs(p.y)) < 2.5; };
      if (!points.empty() && std::all_of(points.begin(), points.end(), inside)) return points;
    }
    return {};
  }
};

TEST_F(PocketExtractRoundABoss, ChordsRoundAConvexCornerKeepWithinTheTolerance) {
  // Points each arc needs at this tolerance, and a quarter more.
  const double arcPoints = 1.25 * (M_PI / 2) / (2 * std::acos(1 - kTolerance / kRadius));
  for (const float spacing : {0.25f, 0.5f}) {
    SCOPED_TRACE(spacing);
    Run(spacing, false);
    const std::vector<CVector3d> unrefined = BossLoop(false);
    Run(spacing, true);
    const std::vector<CVector3d> loop = BossLoop(false);
    ASSERT_GT(loop.size(), 8u);
    EXPECT_LE(WorstCut(loop), kTolerance + 1e-5) << "the weave's own chords cut " << WorstCut(unrefined);
    // Points are added round the corners only.
    EXPECT_LT(double(loop.size()), double(unrefined.size()) + 4 * arcPoints);
  }
}

TEST_F(PocketExtractRoundABoss, TheBuildersThinningKeepsTheCornerWithinTheTolerance) {
  for (const float spacing : {0.25f, 0.5f}) {
    SCOPED_TRACE(spacing);
    Run(spacing, true, 0.005);
    EXPECT_LE(WorstCut(BossLoop(false)), kTolerance - 0.005 + 1e-5);
    state->profileBuilder.ThinAllProfiles();
    const std::vector<CVector3d> thinned = BossLoop(true);
    ASSERT_GT(thinned.size(), 4u);
    EXPECT_LE(WorstCut(thinned), kTolerance + 1e-5);
  }
}

// The chord's bend towards the part from the contact normals at its ends: exact on an arc, the larger end's arc
// where the chord runs from a wall onto a corner's arc, nothing where the contour turns away from the free side
// (a pocket's inner corner) or runs straight; an end without a contact says nothing.
TEST(ChordDeviationTowardsPart, Table) {
  const auto on = [](double angle, double r) {
    ProbePoint p;
    p.pos = CVector3d(r * std::cos(angle), r * std::sin(angle), 0);
    p.normal = CVector3f(float(0.6 * std::cos(angle)), float(0.6 * std::sin(angle)), 0.8f);
    return p;
  };
  const auto at = [](double x, double y, float nx, float ny) {
    ProbePoint p;
    p.pos = CVector3d(x, y, 0);
    p.normal = CVector3f(nx, ny, 0);
    return p;
  };
  const double a = 0.4, r = 3;
  // From the wall y = 3 (normal +y) at x = -0.5 onto the arc about the origin at the angle a past its top.
  const ProbePoint wall = at(-0.5, 3, 0, 1);
  const ProbePoint arc = at(r * std::sin(a), r * std::cos(a), float(std::sin(a)), float(std::cos(a)));
  double wallToArc = 0;  // the true bend of the wall-and-arc contour off its chord
  {
    const double dx = arc.pos.x - wall.pos.x, dy = arc.pos.y - wall.pos.y, d = std::hypot(dx, dy);
    for (int k = 0; k <= 1000; ++k) {
      const double t = a * k / 1000;
      const double x = r * std::sin(t), y = r * std::cos(t);
      wallToArc = std::max(wallToArc, ((x - wall.pos.x) * dy - (y - wall.pos.y) * dx) / -d);
    }
  }
  ProbePoint none = on(a, r), noneToo = on(0, r);
  none.normal = noneToo.normal = CVector3f(0, 0, 1);
  struct Case {
    const char* name;
    ProbePoint p, q;
    double lo, hi;
  };
  const double sagitta = r * (1 - std::cos(a / 2));
  const Case cases[] = {
      {"an arc, either way round", on(0, r), on(a, r), sagitta - 1e-6, sagitta + 1e-6},
      {"an arc, the other way round", on(a, r), on(0, r), sagitta - 1e-6, sagitta + 1e-6},
      {"from a wall onto an arc", wall, arc, wallToArc - 1e-6, 1.2 * wallToArc},
      {"a pocket's inner corner", at(3, 3.5, 1, 0), at(3.5, 3, 0, 1), 0, 0},
      {"a straight wall", at(0, 3, 0, 1), at(1, 3, 0, 1), 0, 0},
      {"one end without a contact: the other end's arc", on(0, r), none, sagitta - 1e-6, sagitta + 1e-6},
      {"no end with a contact", noneToo, none, 0, 0},
      {"ends on one point", on(0, r), on(0, r), 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const double d = ChordDeviationTowardsPart(k.p, k.q);
    EXPECT_GE(d, k.lo);
    EXPECT_LE(d, k.hi);
  }
}

TEST(NeedsSubdivision, Table) {
  const CCutterShape cutter(3, 0);
  const auto point = [](double x, float nz) {
    ProbePoint p;
    p.pos = CVector3d(x, 0, 0);
    p.normal = CVector3f(std::sqrt(1 - nz * nz), 0, nz);
    return p;
  };
  const double band[2] = {0.5, 1.0};
  struct Case {
    const char* name;
    double minChange, machTolerance, maxChange, chord;
    double dx;
    float nzP, nzQ;
    bool checkBand;
    bool needs;
    double chordTolerance = 0;
  };
  const Case cases[] = {
      {"within the minimal step", 0.1, 0, -1, -1, 0.1, 1, 0, true, false},
      {"across the band", 0.1, -1, -1, -1, 0.2, 1, 0, true, true},
      {"across the band, not checked", 0.1, -1, -1, -1, 0.2, 1, 0, false, false},
      {"normals apart by more than the chord", 0.1, -1, -1, 0.1, 0.2, 1, 0.9f, false, true},
      {"normals within the chord", 0.1, -1, -1, 0.5, 0.2, 1, 0.9f, false, false},
      {"machining tolerance 0", 0.1, 0, -1, -1, 0.2, 1, 1, false, true},
      {"longer than the maximal step", 0.1, -1, 0.5, -1, 0.6, 1, 1, false, true},
      {"within the maximal step", 0.1, -1, 0.5, -1, 0.4, 1, 1, false, false},
      {"minimal step unset", -1, -1, -1, -1, 1e-6, 1, 0, true, true},
      // The contour meets q square to the chord: it may bend half the chord's length off it.
      {"bending off the chord beyond its tolerance", 0.1, 0.02, -1, -1, 0.2, 1, 0.6f, false, true, 0.05},
      {"bending off the chord within its tolerance", 0.1, 0.02, -1, -1, 0.2, 1, 0.6f, false, false, 0.2},
      {"bending, no chord tolerance", 0.1, 0.02, -1, -1, 0.2, 1, 0.6f, false, false, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const CStepCriteria criteria(k.minChange, k.machTolerance, k.maxChange, k.chord, -1, cutter);
    EXPECT_EQ(NeedsSubdivision(criteria, point(0, k.nzP), point(k.dx, k.nzQ), k.checkBand, band, k.chordTolerance), k.needs);
  }
}

TEST(ContactSegmentAbove, Table) {
  struct Case {
    int segment;
    bool slope;
    int limit;
    bool strict;
    bool above;
  };
  const Case cases[] = {{0, true, 1, true, false},  {2, false, 1, true, true},  {1, false, 0, true, true},
                        {1, true, 1, true, true},   {1, true, 1, false, false}, {1, false, 1, true, false},
                        {1, false, 2, true, false}, {3, false, -1, true, true}, {0, false, -1, true, false}};
  for (const Case& k : cases)
    EXPECT_EQ(ContactSegmentAbove(k.segment, k.slope, k.limit, k.strict), k.above)
        << k.segment << " " << k.slope << " " << k.limit << " " << k.strict;
}

}  // namespace

namespace {

// Across every segment of the window's loop the line runs from the material into the window, and the end of
// its last covered stretch lies on the window's boundary: the square of half side 4 - 0.5.
TEST_F(PocketExtract, CutterLineQueryFindsTheBoundaryAcrossEverySegment) {
  MakeWindow(Frame(), 0.5f);
  const std::vector<int32_t> order = LoopOrder();
  int crossings = 0;
  for (const int32_t k : order) {
    const CWeaveNode& a = First().nodes[size_t(k)];
    const CWeaveNode& b = First().nodes[size_t(a.next)];
    CutterLineQuery query;
    query.SetUpForSegment(First(), a, b, First().cutter);
    for (const float q : {0.0f, 0.3f, 0.5f}) {
      query.PlaceAt(q);
      ASSERT_GT(query.length, 0.0);
      // The line starts in the material and ends inside the window.
      const CVector2d end(query.origin.x + query.length * query.direction.x,
                          query.origin.y + query.length * query.direction.y);
      EXPECT_LT(std::max(std::fabs(end.x), std::fabs(end.y)), 3.5);
      EXPECT_GT(std::max(std::fabs(query.origin.x), std::fabs(query.origin.y)), 3.5);
      ASSERT_TRUE(RunCutterLineQuery(query, *model));
      float v = 0;
      if (!query.BoundaryCrossing(v)) continue;
      ++crossings;
      const CVector2d p = query.PositionAt(v);
      EXPECT_NEAR(std::max(std::fabs(p.x), std::fabs(p.y)), 3.5, 1e-4) << p.x << " " << p.y;
      EXPECT_EQ(query.intervals.back().hiContact.code & CWeaveInterval::kNoContact, 0u);
    }
  }
  EXPECT_GT(crossings, int(order.size()));
}

TEST_F(PocketExtract, CutterLineQueryOutsideTheWeaveBoxIsEmpty) {
  MakeWindow(Frame(), 0.5f);
  const CWeaveNode& a = First().nodes[size_t(LoopOrder()[0])];
  const CWeaveNode& b = First().nodes[size_t(a.next)];
  CutterLineQuery query;
  First().box = CBox3f(CVector3f(50, 50, -1), CVector3f(60, 60, 1));
  query.SetUpForSegment(First(), a, b, First().cutter);
  query.PlaceAt(0.5f);
  EXPECT_EQ(query.length, 0.0);
  EXPECT_FALSE(RunCutterLineQuery(query, *model));
  EXPECT_TRUE(query.intervals.empty());
}

}  // namespace
