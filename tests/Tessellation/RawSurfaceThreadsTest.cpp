// Cleaning the runs of a soup on several threads, or one run's sorts and scans shared among threads, gives
// exactly what one thread gives: the same entities in the same order, the same vertices, strips and colours,
// and the same log lines in the same order.

#include <gtest/gtest.h>

#include <cstring>

#include "Database/DatabaseTestSupport.h"
#include "Database/EntityAttributesHolder.h"
#include "Runtime/Exceptions.h"
#include "Runtime/LogLineCollector.h"
#include "Runtime/LogSink.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/ProgressStatus.h"
#include "StopAtCheck.h"
#include "SurfaceContents.h"
#include "Runtime/ThreadDatabase.h"
#include "Runtime/TimerCategory.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/RawSurfaces/RawSurface.h"
#include "Tessellation/RawSurfaces/RawSurfaceBuilder.h"
#include "Tessellation/RawSurfaces/RawSurfaceClasses.h"
#include "Tessellation/TessellationClasses.h"

using testing_support::TestDatabase;
using namespace raw_surface_test;

namespace {

constexpr int kFacetsPerRun = 40000;

// A height field of two facets a cell, with every kind of facet the cleaning treats apart sprinkled in: facets
// listed against their neighbours, repeated facets, degenerate ones, extra facets on one edge and bands that
// no orientation fits.
std::vector<CRawVertexRecord> MixedSoup(int cells) {
  std::vector<CRawVertexRecord> records;
  auto add = [&](CVector3f a, CVector3f b, CVector3f c) {
    for (const CVector3f& p : {a, b, c}) records.push_back({p, 0});
  };
  constexpr int kColumns = 300;
  for (int cell = 0; cell < cells; ++cell) {
    const auto i = static_cast<float>(cell % kColumns), j = static_cast<float>(cell / kColumns);
    auto h = [](float x, float y) { return static_cast<float>((static_cast<int>(x * 7 + y * 13) % 11)) * 0.125f; };
    const CVector3f a{i, j, h(i, j)}, b{i + 1, j, h(i + 1, j)}, c{i + 1, j + 1, h(i + 1, j + 1)}, d{i, j + 1, h(i, j + 1)};
    if (cell % 97 == 5) add(a, c, b);  // listed against its neighbours
    else add(a, b, c);
    add(a, c, d);
    if (cell % 211 == 3) add(a, b, c);                        // repeated
    if (cell % 313 == 7) add(a, a, d);                        // degenerate
    if (cell % 401 == 9) add(a, c, {i + 0.5f, j, 4.0f});      // a third facet on the diagonal
    if (cell % 509 == 11) {
      // A twisted band of five quads on points of its own: no orientation fits it, and which facet is kept
      // apart depends on the order its neighbours are linked in.
      auto p = [&](int k) { return CVector3f{i + 0.125f * static_cast<float>(k), j, 100.0f}; };
      auto q = [&](int k) { return CVector3f{i + 0.125f * static_cast<float>(k), j + 0.5f, 100.0f}; };
      for (int k = 0; k < 4; ++k) {
        add(p(k), p(k + 1), q(k + 1));
        add(p(k), q(k + 1), q(k));
      }
      add(p(4), q(0), p(0));
      add(p(4), p(0), q(4));
    }
  }
  return records;
}

struct BuildOutcome {
  std::vector<CEntityKey> keys;
  std::vector<SurfaceContents> surfaces;
  std::vector<std::string> lines;
};

class RawSurfaceThreadsTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterTessellationEntityClasses();
    RegisterRawSurfaceClasses();
  }
  void TearDown() override { SetRawCleaningThreads(0); }

  static BuildOutcome Build(int threads, std::vector<CRawVertexRecord> records, int facetsPerRun = kFacetsPerRun) {
    SetRawCleaningThreads(threads);
    TestDatabase db;
    CLogLineCollector log;
    CThreadDatabaseBase threadDatabase;
    auto sink = std::make_unique<CLogSink>();
    sink->AttachReceiver(&log);
    threadDatabase.SetLogSink(std::move(sink));
    CThreadDatabaseScope scope(&threadDatabase);
    EntityList keys(false);
    BuildRawSurfaces(db.get(), keys, RawSurfaceType::Raw, records, u"mesh", facetsPerRun, true, 0xFF00F800u);
    BuildOutcome outcome;
    outcome.keys = keys.Elements();
    for (CEntityKey key : outcome.keys) outcome.surfaces.push_back(ReadSurfaceContents(db.get(), key));
    for (const auto& line : log.Lines()) outcome.lines.push_back(line.text.ToUtf8());
    return outcome;
  }
};

TEST_F(RawSurfaceThreadsTest, EightThreadsGiveWhatOneGives) {
  const std::vector<CRawVertexRecord> soup = MixedSoup(75000);
  ASSERT_GT(soup.size() / 3, 3u * kFacetsPerRun);
  const BuildOutcome one = Build(1, soup);
  ASSERT_EQ(one.keys.size(), (soup.size() / 3 + kFacetsPerRun - 1) / kFacetsPerRun);
  // Four runs side by side, two threads each on eight; and one run whose own work the threads share.
  const struct {
    int threads;
    int facetsPerRun;
  } cases[] = {{8, kFacetsPerRun}, {3, kFacetsPerRun}, {8, 0}, {3, 0}};
  const BuildOutcome oneRun = Build(1, soup, 0);
  ASSERT_EQ(oneRun.keys.size(), 1u);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.facetsPerRun << " facets a run");
    const BuildOutcome& expected = c.facetsPerRun == 0 ? oneRun : one;
    const BuildOutcome many = Build(c.threads, soup, c.facetsPerRun);
    EXPECT_EQ(many.keys, expected.keys);
    ASSERT_NO_FATAL_FAILURE(ExpectSameSurfaces(many.surfaces, expected.surfaces));
    EXPECT_EQ(many.lines, expected.lines);
  }
  // The soup really met every kind of facet, and the log said so.
  ASSERT_FALSE(one.lines.empty());
  int warnings = 0;
  for (const std::string& line : one.lines) warnings += line.find("Non combinatoric edge found!!!") != std::string::npos;
  EXPECT_GT(warnings, 0);
}

// A soup of a few ten thousand facets (a small part's mesh) shares its sorts and scans among fewer parts than the
// threads: every count gives the one thread's surface.
TEST_F(RawSurfaceThreadsTest, ASmallSoupGivesOnOneThreadWhatItGivesOnMany) {
  const std::vector<CRawVertexRecord> soup = MixedSoup(6000);
  ASSERT_LT(soup.size() / 3, 20000u);
  const BuildOutcome one = Build(1, soup, 0);
  ASSERT_EQ(one.keys.size(), 1u);
  for (const int threads : {2, 3, 8}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    const BuildOutcome many = Build(threads, soup, 0);
    EXPECT_EQ(many.keys, one.keys);
    ASSERT_NO_FATAL_FAILURE(ExpectSameSurfaces(many.surfaces, one.surfaces));
    EXPECT_EQ(many.lines, one.lines);
  }
}

TEST_F(RawSurfaceThreadsTest, AStopWhileHelpersCleanLeavesNothingBehind) {
  static CTimerCategory category{CTimerCategory::kPrimaryNameId};
  SetRawCleaningThreads(8);
  TestDatabase db;
  // Types get their shared attributes at first use, which a stop leaves: made first, so the counts below show
  // only what the build makes.
  CEntityKey earlier;
  { CEntityHolderW<CTessRawSurface> surface(db.get(), earlier, RawSurfaceType::Raw); }
  CreateCustomColourDefinition(db.get(), 0);
  auto count = [&](std::int32_t type) {
    EntityList all(false);
    db->GetKeysOfType(all, type);
    return all.GetCount();
  };
  const int surfaces = count(RawSurfaceType::Raw), colours = count(5100);
  // At the first run's own check, and at one made while the calling thread waits for the helpers.
  for (int stopAt : {1, 3}) {
    SCOPED_TRACE(stopAt);
    std::vector<CRawVertexRecord> records = MixedSoup(75000);
    StopAtCheck status(stopAt);
    CProgressScope root(&status, category);
    EntityList keys(false);
    EXPECT_THROW(BuildRawSurfaces(db.get(), keys, RawSurfaceType::Raw, records, u"mesh", kFacetsPerRun, true,
                                  0xFF00F800u, &root),
                 CPlanTerminationException);
    EXPECT_EQ(keys.GetCount(), 0);
    EXPECT_EQ(count(RawSurfaceType::Raw), surfaces);
    EXPECT_EQ(count(5100), colours);
  }
}

}  // namespace
