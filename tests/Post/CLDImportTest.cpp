// CL data records turned into toolpath collections: one per tool definition, external and rapid toolpaths split
// at feed changes and rapids, lengths in the file's units, and arc and circle records as arcs or, where they
// are no arc a control would cut as meant, as straight moves with the reader's message.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "CLDBytes.h"
#include "Database/TessBoundaryCollection.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Post/PostMoves.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "tests/Entry/KernelDatabaseTest.h"

using namespace cld_testing;

namespace {

constexpr std::int32_t kExternalToolpath = 5088, kRapidToolpath = 5072;

struct ImportedToolpath {
  std::int32_t type = 0;
  std::int32_t feedIndex = -1;
  bool closed = false;
  std::vector<PostMove> moves;
};

struct ImportedCollection {
  CToolpathCuttingData cutting;
  CToolpathToolData tool;
  std::vector<ImportedToolpath> toolpaths;
};

struct Imported {
  std::vector<int> messages;
  std::vector<ImportedCollection> collections;
};

class CLDImportTest : public KernelDatabaseTest {
protected:
  Imported Import(const std::vector<RecordBytes>& records) {
    CLDataFile file(CString::FromUtf8(folder.Write("import.cld", Records(1, records)).string()));
    EntityList keys;
    EXPECT_TRUE(file.OpenAndScan(db, keys));
    Imported out;
    out.messages = MessageIds(file);
    for (const CEntityKey key : keys) {
      ImportedCollection collection;
      EntityList frags;
      {
        CEntityHolderR<CTessToolpathCollection> c(&db, key, true);
        collection.cutting = c->cuttingData;
        collection.tool = c->toolData;
        frags = c->members;
      }
      for (const CEntityKey fragKey : frags) {
        ImportedToolpath toolpath;
        CEntityKey source;
        {
          CEntityHolderR<CToolpathFrag> frag(&db, fragKey, true);
          source = frag->sourceKey;
          toolpath.closed = frag->closed;
        }
        toolpath.type = db.GetEntityTypeNumber(source);
        {
          CEntityHolderR<CTessToolpath> t(&db, source, true);
          if (const auto* external = dynamic_cast<const CExternalToolpath*>(t.get()))
            toolpath.feedIndex = external->GetMoveClass();
        }
        EntityList one;
        one.Append(fragKey);
        toolpath.moves = ReadFragMoves(&db, one);
        collection.toolpaths.push_back(std::move(toolpath));
      }
      out.collections.push_back(std::move(collection));
    }
    return out;
  }
};

RecordBytes Arc(std::int32_t sequence, CVector3d centre, CVector3d axis, float radius, float direction, CVector3d end) {
  return {sequence, 15000, 3,
          {0, 0, 0, 0, 0, Real(centre.x), Real(centre.y), Real(centre.z), Real(axis.x), Real(axis.y), Real(axis.z),
           Real(radius), Real(direction), Real(end.x), Real(end.y), Real(end.z)}};
}
RecordBytes Circle(std::int32_t sequence, CVector3d centre, CVector3d axis) {
  return {sequence, 3000, 2,
          {0, 0, 0, 0, 0, Real(centre.x), Real(centre.y), Real(centre.z), Real(axis.x), Real(axis.y), Real(axis.z)}};
}

void ExpectNear(const CVector3d& a, const CVector3d& b, double tolerance = 1e-5) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// A tool, a feed and a start point at the origin: the records every cutting case starts with.
std::vector<RecordBytes> Start(float feed = 100.0f) { return {Tool(1, 6.0f, 3.0f, 0.0f), Feed(2, feed), StartPoint(3, 0, 0, 0)}; }

std::vector<RecordBytes> With(std::vector<RecordBytes> records, std::initializer_list<RecordBytes> more) {
  std::int32_t sequence = records.empty() ? 1 : records.back().sequence + 1;
  for (RecordBytes r : more) {
    r.sequence = sequence++;
    records.push_back(r);
  }
  records.push_back(EndOfData(sequence));
  return records;
}

TEST_F(CLDImportTest, WithoutAToolDefinitionNoCollectionIsMade) {
  const Imported imported = Import(With({}, {StartPoint(0, 0, 0, 0), Motion(0, {1, 0, 0}), Motion(0, {2, 0, 0})}));
  EXPECT_TRUE(imported.messages.empty());
  EXPECT_TRUE(imported.collections.empty());
}

TEST_F(CLDImportTest, ToolDefinitionGivesTheCollectionsToolAndTheMovesKeepTheirPoints) {
  const Imported imported = Import(With(Start(), {Motion(0, {10, 0, 0, 10, 5, -1})}));
  ASSERT_EQ(imported.collections.size(), 1u);
  EXPECT_EQ(imported.collections[0].tool.cutterDiameter, 6.0);
  ASSERT_EQ(imported.collections[0].toolpaths.size(), 1u);
  const auto& moves = imported.collections[0].toolpaths[0].moves;
  ASSERT_EQ(moves.size(), 2u);
  ExpectNear(moves[0].start, {0, 0, 0});
  ExpectNear(moves[0].end, {10, 0, 0});
  ExpectNear(moves[1].end, {10, 5, -1});
}

// The tool change's number is a real of the file: whole numbers a float holds come through as they are, and
// one no int holds is no tool number at all (0) rather than whatever the conversion makes of it.
TEST_F(CLDImportTest, ToolChangeNumbersBeyondAnIntAreNoToolNumber) {
  const struct {
    float number;
    std::int32_t tool;
  } cases[] = {{7.0f, 7}, {16777216.0f, 16777216}, {2147483520.0f, 2147483520}, {2147483648.0f, 0},
               {3e38f, 0},  {-3e38f, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    const Imported imported =
        Import(With({{1, 2000, 1055, {Real(c.number)}}}, {Tool(0, 6.0f, 3.0f, 0.0f), Feed(0, 100.0f),
                                                         StartPoint(0, 0, 0, 0), Motion(0, {10, 0, 0})}));
    ASSERT_EQ(imported.collections.size(), 1u);
    EXPECT_EQ(imported.collections[0].cutting.toolNumber, c.tool);
  }
}

TEST_F(CLDImportTest, UnitRecordsScaleEveryLaterLength) {
  struct Case {
    std::uint32_t code;
    float scale;
    std::vector<int> messages;
  };
  for (const Case& c : {Case{173, 1.0f, {}}, Case{171, 25.4f, {6313}}}) {
    const Imported imported =
        Import(With({Units(1, c.code, c.scale), Tool(2, 0.25f, 0.125f, 0.0f), Feed(3, 4.0f), StartPoint(4, 0, 0, 0)},
                    {Motion(0, {1, 2, 0}), Motion(0, {2, 2, 0})}));
    EXPECT_EQ(imported.messages, c.messages) << c.code;
    ASSERT_EQ(imported.collections.size(), 1u);
    EXPECT_NEAR(imported.collections[0].tool.cutterDiameter, 6.35, 1e-5);
    ASSERT_EQ(imported.collections[0].toolpaths.size(), 1u);
    const auto& moves = imported.collections[0].toolpaths[0].moves;
    ASSERT_EQ(moves.size(), 2u);
    ExpectNear(moves[0].end, {25.4, 50.8, 0}, 1e-4);
    ExpectNear(moves[1].end, {50.8, 50.8, 0}, 1e-4);
  }
}

TEST_F(CLDImportTest, UnitScalesThatAreNoLengthEndTheImportKeepingWhatCameBefore) {
  for (const float scale : {0.0f, -2.0f, std::nanf(""), INFINITY}) {
    const Imported imported =
        Import(With(Start(), {Motion(0, {1, 0, 0}), Units(0, 171, scale), Motion(0, {2, 0, 0}), Tool(0, 4, 2, 0)}));
    EXPECT_EQ(imported.messages, std::vector<int>{6307}) << scale;
    ASSERT_EQ(imported.collections.size(), 1u) << scale;
    ASSERT_EQ(imported.collections[0].toolpaths.size(), 1u);
    EXPECT_EQ(imported.collections[0].toolpaths[0].moves.size(), 1u);
  }
}

// A coordinate beyond a kilometre, as read or once scaled from inches, is a damaged record: it was posted as a
// word of 39 digits. One at the bound is taken (the neighbour that must stay).
TEST_F(CLDImportTest, CoordinatesBeyondAKilometreAreNoRecordData) {
  const struct {
    const char* name;
    bool inches;  // a unit record of inches before the tool: every length is read times 25.4
    CVector3d point;
    bool taken;
  } cases[] = {
      {"1e38", false, {1e38, 0, 0}, false}, {"-1e38", false, {0, -1e38, 0}, false},
      {"Z 1e7", false, {0, 0, 1e7}, false}, {"1e5 inches", true, {1e5, 0, 0}, false},
      {"a kilometre", false, {1e6, 0, 0}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<RecordBytes> start = {Tool(2, 6.0f, 3.0f, 0.0f), Feed(3, 100.0f), StartPoint(4, 0, 0, 0)};
    if (c.inches) start.insert(start.begin(), Units(1, 173, 1.0f));
    const Imported imported =
        Import(With(start, {Motion(0, {1, 0, 0}), Motion(0, {float(c.point.x), float(c.point.y), float(c.point.z)})}));
    const bool refused = std::find(imported.messages.begin(), imported.messages.end(), 6307) != imported.messages.end();
    EXPECT_EQ(refused, !c.taken);
    double farthest = 0.0;
    for (const auto& collection : imported.collections)
      for (const auto& toolpath : collection.toolpaths)
        for (const auto& move : toolpath.moves)
          farthest = std::max({farthest, std::fabs(move.end.x), std::fabs(move.end.y), std::fabs(move.end.z)});
    EXPECT_EQ(farthest <= 1e6 && farthest >= 1e6 - 1, c.taken) << farthest;
  }
}

TEST_F(CLDImportTest, FeedChangesSplitTheToolpathAtTheLastPoint) {
  const Imported imported = Import(With(Start(), {Motion(0, {1, 0, 0}), Feed(0, 100.0f), Motion(0, {2, 0, 0}),
                                                  Feed(0, 200.0f), Motion(0, {3, 0, 0})}));
  ASSERT_EQ(imported.collections.size(), 1u);
  const auto& toolpaths = imported.collections[0].toolpaths;
  ASSERT_EQ(toolpaths.size(), 2u);
  EXPECT_EQ(toolpaths[0].moves.size(), 2u);
  ASSERT_EQ(toolpaths[1].moves.size(), 1u);
  ExpectNear(toolpaths[1].moves[0].start, {2, 0, 0});
  ExpectNear(toolpaths[1].moves[0].end, {3, 0, 0});
}

TEST_F(CLDImportTest, RapidBeforeAMotionMakesARapidToolpathOfThatMove) {
  const Imported imported = Import(
      With(Start(), {Motion(0, {1, 0, 0}), Rapid(0), Motion(0, {1, 0, 5}), Feed(0, 100.0f), Motion(0, {2, 0, 5})}));
  ASSERT_EQ(imported.collections.size(), 1u);
  const auto& toolpaths = imported.collections[0].toolpaths;
  ASSERT_EQ(toolpaths.size(), 3u);
  EXPECT_EQ(toolpaths[0].type, kExternalToolpath);
  EXPECT_EQ(toolpaths[1].type, kRapidToolpath);
  ASSERT_EQ(toolpaths[1].moves.size(), 1u);
  ExpectNear(toolpaths[1].moves[0].start, {1, 0, 0});
  ExpectNear(toolpaths[1].moves[0].end, {1, 0, 5});
  EXPECT_EQ(toolpaths[2].type, kExternalToolpath);
  ExpectNear(toolpaths[2].moves[0].start, {1, 0, 5});
}

TEST_F(CLDImportTest, MotionBackToItsStartIsAClosedPolylineWithoutTheRepeatedPoint) {
  const Imported imported = Import(With(Start(), {Motion(0, {10, 0, 0, 10, 10, 0, 0, 0, 0})}));
  ASSERT_EQ(imported.collections.size(), 1u);
  const auto& toolpath = imported.collections[0].toolpaths.at(0);
  EXPECT_TRUE(toolpath.closed);
  ASSERT_EQ(toolpath.moves.size(), 3u);
  ExpectNear(toolpath.moves[2].end, {0, 0, 0});
}

TEST_F(CLDImportTest, ToolWithCornerRadiusBeyondItsShaftEndsTheImportAfterThePreviousTool) {
  const Imported imported = Import(With(Start(), {Motion(0, {1, 0, 0}), Tool(0, 6.0f, 3.0f, 3.5f), Motion(0, {2, 0, 0})}));
  EXPECT_EQ(imported.messages, std::vector<int>{6308});
  ASSERT_EQ(imported.collections.size(), 1u);
  EXPECT_EQ(imported.collections[0].toolpaths.size(), 1u);
}

// Index 0 is the rapid slot: the fastest feed of a file without rapids is appended for its toolpath, which
// would otherwise be posted as a rapid.
TEST_F(CLDImportTest, FeedListHoldsTheFastestMiddleAndSlowestFeedsAndEachToolpathAFeedIndex) {
  const Imported imported = Import(With({Tool(1, 6.0f, 3.0f, 0.0f), StartPoint(2, 0, 0, 0)},
                                        {Feed(0, 100.0f), Motion(0, {1, 0, 0}), Feed(0, 200.0f), Motion(0, {2, 0, 0}),
                                         Feed(0, 300.0f), Motion(0, {3, 0, 0})}));
  ASSERT_EQ(imported.collections.size(), 1u);
  const ImportedCollection& c = imported.collections[0];
  EXPECT_EQ(std::vector<double>(c.cutting.feedrates.begin(), c.cutting.feedrates.end()),
            (std::vector<double>{300, 200, 100, 200, 300}));
  std::vector<std::int32_t> indices;
  for (const auto& t : c.toolpaths) indices.push_back(t.feedIndex);
  EXPECT_EQ(indices, (std::vector<std::int32_t>{2, 1, 4}));
}

TEST_F(CLDImportTest, OnlyRapidMotionsGiveTheRapidFeedList) {
  const Imported imported = Import(
      With({Tool(1, 6.0f, 3.0f, 0.0f), StartPoint(2, 0, 0, 0)}, {Rapid(0), Motion(0, {1, 0, 0}), Rapid(0), Motion(0, {2, 0, 0})}));
  ASSERT_EQ(imported.collections.size(), 1u);
  const RealList& feeds = imported.collections[0].cutting.feedrates;
  EXPECT_EQ(std::vector<double>(feeds.begin(), feeds.end()), (std::vector<double>{100000, 1, 1, 1}));
}

struct ArcCase {
  const char* name;
  std::vector<RecordBytes> records;
  std::vector<int> messages;
  // Per move: 0 straight, 1 horizontal arc, 2 vertical arc.
  std::vector<int> kinds;
  CVector3d end;
};

void PrintTo(const ArcCase& c, std::ostream* out) { *out << c.name; }

class CLDArcTest : public CLDImportTest, public ::testing::WithParamInterface<ArcCase> {};

TEST_P(CLDArcTest, ArcsAreKeptOrBecomeStraightMoves) {
  const ArcCase& c = GetParam();
  const Imported imported = Import(c.records);
  EXPECT_EQ(imported.messages, c.messages);
  ASSERT_EQ(imported.collections.size(), 1u);
  std::vector<int> kinds;
  std::vector<PostMove> moves;
  for (const auto& toolpath : imported.collections[0].toolpaths)
    for (const PostMove& m : toolpath.moves) {
      kinds.push_back(m.straight ? 0 : m.verticalArc ? 2 : 1);
      moves.push_back(m);
    }
  EXPECT_EQ(kinds, c.kinds);
  ASSERT_FALSE(moves.empty());
  ExpectNear(moves.back().end, c.end, 1e-4);
  for (const PostMove& m : moves)
    if (!m.straight && !m.verticalArc) {
      const double r1 = std::hypot(m.start.x - m.centre.x, m.start.y - m.centre.y);
      const double r2 = std::hypot(m.end.x - m.centre.x, m.end.y - m.centre.y);
      EXPECT_NEAR(r1, r2, 5e-4);
    }
}

std::vector<RecordBytes> From(CVector3d start, std::initializer_list<RecordBytes> more) {
  return With({Tool(1, 6.0f, 3.0f, 0.0f), Feed(2, 100.0f), StartPoint(3, start.x, start.y, start.z)}, more);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CLDArcTest,
    ::testing::Values(
        ArcCase{"QuarterTurnInXY", From({10, 0, 0}, {Arc(0, {0, 0, 0}, {0, 0, 1}, 10, 1, {0, 10, 0})}), {}, {1}, {0, 10, 0}},
        ArcCase{"ThreeQuarterTurnIsSplit", From({10, 0, 0}, {Arc(0, {0, 0, 0}, {0, 0, 1}, 10, 1, {0, -10, 0})}), {},
                {1, 1}, {0, -10, 0}},
        ArcCase{"TiltedAxisIsOneStraightMove",
                From({10, 0, 0}, {Arc(0, {0, 0, 0}, {0, 0.0001f, 1}, 10, 1, {0, 10, 0})}), {6312}, {0}, {0, 10, 0}},
        ArcCase{"EndFarOutsideTheStartCircleIsNoArc",
                From({10, 0, 0}, {Arc(0, {0, 0, 0}, {0, 0, 1}, 10, 1, {0, 12, 0})}), {6312}, {0}, {0, 12, 0}},
        ArcCase{"CircleMotionOnItsCircle",
                From({10, 0, 0}, {Circle(0, {0, 0, 0}, {0, 0, 1}), Motion(0, {7.0710678f, 7.0710678f, 0, 0, 10, 0})}),
                {}, {1}, {0, 10, 0}},
        ArcCase{"CircleMotionEndingFartherOut",
                From({10, 0, 0}, {Circle(0, {0, 0, 0}, {0, 0, 1}), Motion(0, {7.0710678f, 7.0710678f, 0, 0, 10.001f, 0})}),
                {6310, 6311}, {0, 0}, {0, 10.001, 0}},
        ArcCase{"CircleMotionEndingNearerIn",
                From({10, 0, 0}, {Circle(0, {0, 0, 0}, {0, 0, 1}), Motion(0, {7.0710678f, 7.0710678f, 0, 0, 9.999f, 0})}),
                {6310, 6311}, {0, 0}, {0, 9.999, 0}},
        ArcCase{"CircleWithoutAxisIsAboutZ",
                From({10, 0, 0}, {Circle(0, {0, 0, 0}, {0, 0, 0}), Motion(0, {7.0710678f, 7.0710678f, 0, 0, 10, 0})}),
                {}, {1}, {0, 10, 0}},
        ArcCase{"CircleMotionOfOnePoint",
                From({10, 0, 0}, {Circle(0, {0, 0, 0}, {0, 0, 1}), Motion(0, {0, 10, 0})}), {}, {1}, {0, 10, 0}},
        ArcCase{"VerticalArcJustBelowTheCentre",
                From({0, 5, 1}, {Arc(0, {0, 5, 0}, {0, 1, 0}, 1, 1, {0.99999950f, 5, -0.001f})}), {}, {2},
                {0.9999995, 5, -0.001}},
        ArcCase{"VerticalArcFarBelowTheCentre",
                From({0, 5, 1}, {Arc(0, {0, 5, 0}, {0, 1, 0}, 1, 1, {0, 5, -1})}), {6312}, {0}, {0, 5, -1}}));

}  // namespace
