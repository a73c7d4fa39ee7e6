// Pipe-thinning: crossing chords within a profile are cut away, a crossing at a vertex counts only when the
// vertex changes side, an uncuttable crossing is reported, and chords crossing other geometry of a tool box
// set are cut; what is logged is checked line by line.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Machining/CutterQueries/ToolBoxSetRaw.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Runtime/LogLineCollector.h"
#include "Runtime/LogSink.h"
#include "Runtime/ThreadDatabase.h"
#include "Machining/ToolpathTestSupport.h"

using namespace toolpath_testing;

namespace {

// One entry per run of points: its moves join the points in turn, its head is their chord.
BuilderEntry Entry(const std::vector<CVector2d>& run) {
  BuilderEntry e;
  for (std::size_t i = 1; i < run.size(); ++i)
    e.moves.push_back(ToolpathMove::MakeLine({run[i - 1].x, run[i - 1].y, 0}, {run[i].x, run[i].y, 0}, 1, 0, true));
  e.head = e.moves.size() == 1
               ? e.moves.front()
               : ToolpathMove::MakeLine({run.front().x, run.front().y, 0}, {run.back().x, run.back().y, 0}, 1, 0, true);
  return e;
}

BuilderProfile Profile(const std::vector<std::vector<CVector2d>>& runs) {
  BuilderProfile profile;
  for (const auto& run : runs) profile.push_back(Entry(run));
  return profile;
}

// Every chord of the profile, in order.
std::vector<std::pair<CVector3d, CVector3d>> Chords(const BuilderProfile& profile) {
  std::vector<std::pair<CVector3d, CVector3d>> out;
  for (const BuilderEntry& e : profile) out.push_back({e.head.StartPoint(), e.head.EndPoint()});
  return out;
}

class PipeThinning : public ToolpathTest {
protected:
  void SetUp() override {
    ToolpathTest::SetUp();
    auto sink = std::make_unique<CLogSink>();
    sink->AttachReceiver(&log);
    Db()->SetLogSink(std::move(sink));
    SetThreadDatabase(Db());
    builder.Setup(ToolpathBuilderParameters{}, 0, 0.0003);
  }
  void TearDown() override { SetThreadDatabase(nullptr); }
  std::vector<CString> Lines() const {
    std::vector<CString> lines;
    for (const auto& line : log.Lines()) lines.push_back(line.text);
    return lines;
  }
  static CString Text(const char16_t* text) { return CString(text); }

  CLogLineCollector log;
  ToolpathBuilder builder;
};

// Other geometry: one segment in a raw tool box set.
struct OtherSegment {
  OtherSegment(const CVector3f& a, const CVector3f& b) {
    store.Append(a);
    store.Append(b);
    polyline.AppendContiguous(GridVal::Make(0, 0));
    polyline.AppendContiguous(GridVal::Make(1, 0));
    cursors.emplace_back(polyline.View());
    set = std::make_unique<ToolBoxSetRaw>(store.View(), cursors, -1.0, true, true, true);
  }
  MsArray store;
  GridC polyline{25};
  std::vector<CGridCCursor> cursors;
  std::unique_ptr<ToolBoxSetRaw> set;
};

// A C-shaped loop whose thinned chord across the mouth crosses the chord of the inner side.
BuilderProfile CShape() {
  return Profile({{{0, 0}, {10, 0}},
                  {{10, 0}, {10, 2}},
                  {{10, 2}, {2, 2}, {2, 8}},
                  {{2, 8}, {10, 8}},
                  {{10, 8}, {10, 10}, {0, 10}, {0, 4}},
                  {{0, 4}, {0, 0}}});
}

}  // namespace

TEST_F(PipeThinning, ACrossingChordIsCutUntilNoneIsLeft) {
  builder.FirstSet().push_back(CShape());
  BuilderProfile::iterator entry;
  CVector3d point;
  EXPECT_EQ(builder.FindSelfCrossing(builder.FirstSet()[0], builder.FirstSet()[0].begin(), entry, point), 1);
  EXPECT_EQ(entry->head.StartPoint(), (CVector3d{10, 8, 0}));
  EXPECT_TRUE(builder.PipeThinToolpath(nullptr));
  EXPECT_EQ(builder.FindSelfCrossing(builder.FirstSet()[0], builder.FirstSet()[0].begin(), entry, point), 0);
  EXPECT_EQ(builder.FirstSet()[0].size(), 7u);
  // No move was lost: the chords still run end to end round the loop.
  const auto chords = Chords(builder.FirstSet()[0]);
  for (std::size_t i = 1; i < chords.size(); ++i) EXPECT_EQ(chords[i].first, chords[i - 1].second);
  EXPECT_EQ(Lines(), (std::vector<CString>{Text(u"information: PipeThinToolpath: Intersection found at: 10, 8\n")}));
}

TEST_F(PipeThinning, AProfileWithoutCrossingsIsLeftAloneAndNothingIsLogged) {
  // Adjacent chords meet, and the last and first meet at the closing vertex: neither is a crossing.
  builder.FirstSet().push_back(
      Profile({{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, {{10, 10}, {0, 10}}, {{0, 10}, {0, 0}}}));
  const auto before = Chords(builder.FirstSet()[0]);
  EXPECT_FALSE(builder.PipeThinToolpath(nullptr));
  EXPECT_EQ(Chords(builder.FirstSet()[0]), before);
  EXPECT_TRUE(Lines().empty());
}

TEST_F(PipeThinning, ABowTieOfSingleMovesCannotBeCut) {
  builder.FirstSet().push_back(
      Profile({{{0, 0}, {10, 10}}, {{10, 10}, {10, 0}}, {{10, 0}, {0, 10}}, {{0, 10}, {0, 0}}}));
  builder.FirstSet().push_back(CShape());
  EXPECT_TRUE(builder.PipeThinToolpath(nullptr));
  // The bow-tie's crossing stays; the next profile is still examined.
  EXPECT_EQ(builder.FirstSet()[0].size(), 4u);
  EXPECT_EQ(builder.FirstSet()[1].size(), 7u);
  const std::vector<CString> lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], Text(u"information: PipeThinToolpath: Intersection found at: 0, 0\n"));
  EXPECT_EQ(lines[1], Text(u"warning: Failed to remove intersection. Could not split.\n"));
  EXPECT_EQ(lines[2], Text(u"information: PipeThinToolpath: Intersection found at: 10, 8\n"));
}

TEST_F(PipeThinning, ChordsCrossingOtherGeometryAreCut) {
  // The chord (0,0)-(10,0) stands for moves over (5,5); another polyline crosses the chord only.
  builder.FirstSet().push_back(Profile({{{0, 0}, {5, 5}, {10, 0}}, {{10, 0}, {10, -5}}}));
  OtherSegment other({4, -1, 0}, {6, 1, 0});
  EXPECT_TRUE(builder.PipeThinToolpath(&*other.set));
  EXPECT_EQ(Chords(builder.FirstSet()[0]),
            (std::vector<std::pair<CVector3d, CVector3d>>{
                {{0, 0, 0}, {5, 5, 0}}, {{5, 5, 0}, {10, 0, 0}}, {{10, 0, 0}, {10, -5, 0}}}));
  EXPECT_TRUE(Lines().empty());

  // Nothing of the set near the chords: one pass that marks nothing.
  OtherSegment far({50, 50, 0}, {60, 50, 0});
  EXPECT_FALSE(builder.PipeThinToolpath(&*far.set));
}

TEST_F(PipeThinning, AnUncuttableChordAcrossOtherGeometryIsReportedOncePerPass) {
  builder.FirstSet().push_back(Profile({{{0, 0}, {10, 0}}, {{10, 0}, {10, 5}}}));
  OtherSegment other({5, -1, 0}, {5, 1, 0});
  EXPECT_FALSE(builder.PipeThinToolpath(&*other.set));
  EXPECT_EQ(Lines(), (std::vector<CString>{Text(u"warning: Failed to remove intersection between different grids.\n")}));
}
