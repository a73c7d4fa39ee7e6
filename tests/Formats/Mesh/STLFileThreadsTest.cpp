// Loading a binary STL file on several threads gives exactly what one thread gives: the same entities in the
// same order, the same vertices to the byte, strips, names and colours, the same log lines and the same
// properties; a file that is refused is refused the same way.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "Database/DatabaseTestSupport.h"
#include "Database/EntityAttributesHolder.h"
#include "Formats/Mesh/STLFile.h"
#include "Runtime/LogLineCollector.h"
#include "Runtime/LogSink.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/ThreadDatabase.h"
#include "STLBytes.h"
#include "tests/Tessellation/SurfaceContents.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/RawSurfaces/RawSurface.h"
#include "Tessellation/RawSurfaces/RawSurfaceBuilder.h"
#include "Tessellation/RawSurfaces/RawSurfaceClasses.h"

using namespace stl_testing;
using testing_support::TestDatabase;
using namespace raw_surface_test;

namespace {

// More plain facets than one entity holds, and not a whole number of entities.
constexpr int kFacets = 600001;

// A height field of two facets a cell in row order, with the facets the cleaning treats apart: facets listed
// against their neighbours, degenerate ones, a third facet on a diagonal, twisted bands that no orientation
// fits, and repeats of a facet read 700
// facets before, so that some repeats fall into the next entity. Two attribute words are sprinkled through
// it, so that every block of the file feeds three soups.
std::vector<Facet> MixedFacets() {
  std::vector<Facet> facets;
  facets.reserve(kFacets);
  constexpr int kColumns = 400;
  auto h = [](int x, int y) { return static_cast<float>((x * 7 + y * 13) % 11) * 0.125f; };
  for (int cell = 0; static_cast<int>(facets.size()) < kFacets; ++cell) {
    const int i = cell % kColumns, j = cell / kColumns;
    const std::array<float, 3> a{float(i), float(j), h(i, j)}, b{float(i + 1), float(j), h(i + 1, j)},
        c{float(i + 1), float(j + 1), h(i + 1, j + 1)}, d{float(i), float(j + 1), h(i, j + 1)};
    auto add = [&](std::array<float, 3> p, std::array<float, 3> q, std::array<float, 3> r) {
      Facet f;
      f.corners = {p, q, r};
      const auto n = facets.size();
      f.attribute = n % 13 == 4 ? 0x8005 : n % 29 == 11 ? 7 : 0;
      if (n % 1000 == 999 && n >= 700) f = facets[n - 700];
      facets.push_back(f);
    };
    if (cell % 97 == 5) add(a, c, b);
    else add(a, b, c);
    add(a, c, d);
    if (cell % 313 == 7) add(a, a, d);
    if (cell % 401 == 9) add(a, c, {i + 0.5f, float(j), 4.0f});
    if (cell % 509 == 11) {
      // A twisted band of five quads on points of its own: no orientation fits it, and which facet is kept
      // apart depends on the order its neighbours are linked in.
      auto p = [&](int k) { return std::array<float, 3>{i + 0.125f * float(k), float(j), 100.0f}; };
      auto q = [&](int k) { return std::array<float, 3>{i + 0.125f * float(k), j + 0.5f, 100.0f}; };
      for (int k = 0; k < 4; ++k) {
        add(p(k), p(k + 1), q(k + 1));
        add(p(k), q(k + 1), q(k));
      }
      add(p(4), q(0), p(0));
      add(p(4), p(0), q(4));
    }
  }
  facets.resize(kFacets);
  return facets;
}

struct LoadOutcome {
  bool loaded = false;
  std::vector<CEntityKey> keys;
  std::vector<SurfaceContents> surfaces;
  std::vector<std::string> lines;
  std::vector<std::string> errors;
  std::int32_t facetCount = 0;
};

class STLFileThreadsTest : public ::testing::Test {
protected:
  void SetUp() override { RegisterRawSurfaceClasses(); }
  void TearDown() override { SetRawCleaningThreads(0); }

  CString Write(const std::vector<Facet>& facets) {
    return CString::FromUtf8(folder_.Write("part.stl", BinarySTL("part", facets)).string());
  }

  static LoadOutcome Load(const CString& path, int threads) {
    SetRawCleaningThreads(threads);
    TestDatabase db;
    CLogLineCollector log;
    auto sink = std::make_unique<CLogSink>();
    sink->AttachReceiver(&log);
    db->SetLogSink(std::move(sink));
    CThreadDatabaseScope scope(db.get());
    CProgressScope progress = CProgressScope::ConstructSilent();
    CSTLFile file(path);
    EntityList keys(false);
    LoadOutcome outcome;
    outcome.loaded = file.Load(db.get(), keys, progress);
    outcome.facetCount = file.Properties()->facetCount;
    for (const auto& message : file.Messages()) outcome.errors.push_back(message->Text().ToUtf8());
    outcome.keys = keys.Elements();
    for (CEntityKey key : outcome.keys) outcome.surfaces.push_back(ReadSurfaceContents<CTessStereoLithographySurface>(db.get(), key));
    for (const auto& line : log.Lines()) outcome.lines.push_back(line.text.ToUtf8());
    return outcome;
  }

  static void ExpectSame(const LoadOutcome& many, const LoadOutcome& one) {
    EXPECT_EQ(many.loaded, one.loaded);
    EXPECT_EQ(many.keys, one.keys);
    EXPECT_EQ(many.facetCount, one.facetCount);
    EXPECT_EQ(many.errors, one.errors);
    ExpectSameSurfaces(many.surfaces, one.surfaces);
    EXPECT_EQ(many.lines, one.lines);
  }

  TempFolder folder_;
};

TEST_F(STLFileThreadsTest, EveryThreadCountGivesWhatOneGives) {
  const CString path = Write(MixedFacets());
  const LoadOutcome one = Load(path, 1);
  ASSERT_TRUE(one.loaded);
  // Two plain entities (the second holding the rest of the plain facets), one of each colour.
  ASSERT_EQ(one.surfaces.size(), 4u);
  EXPECT_EQ(one.surfaces[0].name, "Stereo Lithography");
  EXPECT_EQ(one.surfaces[1].name, "Stereo Lithography");
  EXPECT_EQ(one.surfaces[2].name, "Stereo Lithography 7");
  EXPECT_EQ(one.surfaces[3].name, "Stereo Lithography 32773");
  EXPECT_EQ(one.facetCount, kFacets);
  int warnings = 0;
  for (const std::string& line : one.lines) warnings += line.find("Non combinatoric edge found!!!") != std::string::npos;
  EXPECT_GT(warnings, 0);
  for (int threads : {2, 3, 8}) {
    SCOPED_TRACE(threads);
    ExpectSame(Load(path, threads), one);
  }
}

// A corner that is not finite refuses the file on every thread count, wherever it lies.
TEST_F(STLFileThreadsTest, ACornerThatIsNotFiniteRefusesTheFileOnEveryThreadCount) {
  std::vector<Facet> facets = MixedFacets();
  facets.resize(200003);
  for (std::size_t at : {std::size_t(0), std::size_t(131071), facets.size() - 1}) {
    SCOPED_TRACE(at);
    std::vector<Facet> bad = facets;
    bad[at].corners[2][1] = std::numeric_limits<float>::quiet_NaN();
    const CString path = Write(bad);
    const LoadOutcome one = Load(path, 1);
    EXPECT_FALSE(one.loaded);
    EXPECT_TRUE(one.keys.empty());
    EXPECT_EQ(one.errors, std::vector<std::string>{"Bad STL binary file"});
    ExpectSame(Load(path, 8), one);
  }
}

// The facets as ASCII text in the forms the reader takes, varied facet by facet: upper and lower case, the
// closing words run together or apart, CRLF lines, a facet without a normal, extra blank lines, and "end" and
// "facet" on lines of their own, so that a line beginning with "facet" is not always a facet's start.
std::string AsciiText(const std::vector<Facet>& facets) {
  std::string text = "solid part\n";
  char number[64];
  const auto corner = [&](const std::array<float, 3>& p, const char* vertex, const char* eol) {
    text += std::string("    ") + vertex;
    for (float v : p) {
      std::snprintf(number, sizeof number, " %.9g", static_cast<double>(v));
      text += number;
    }
    text += eol;
  };
  for (std::size_t n = 0; n < facets.size(); ++n) {
    const Facet& f = facets[n];
    const char* eol = n % 7 == 3 ? "\r\n" : "\n";
    switch (n % 5) {
      case 0: text += std::string("  facet normal 0 0 1") + eol + "  outer loop" + eol; break;
      case 1: text += std::string("FACET NORMAL 0 0 1") + eol + "OUTER LOOP" + eol; break;
      case 2: text += std::string("facetnormal 0 0 1 outerloop") + eol; break;
      case 3: text += std::string("facet") + eol + eol + "outer loop" + eol; break;
      default: text += std::string("\tFacet normal 0 0 1\n outer loop\n"); break;
    }
    for (const auto& p : f.corners) corner(p, n % 5 == 1 ? "VERTEX" : "vertex", eol);
    switch (n % 4) {
      case 0: text += std::string("  endloop") + eol + "  endfacet" + eol; break;
      case 1: text += std::string("END LOOP") + eol + "END FACET" + eol; break;
      case 2: text += std::string("endloop endfacet") + eol; break;
      default: text += std::string("endloop") + eol + "end" + eol + "facet" + eol; break;
    }
  }
  return text + "endsolid part\n";
}

// An ASCII file large enough to be read in pieces on several threads gives what one thread gives, and so does
// every malformed one: the same surfaces, count, log and messages, wherever the fault lies.
TEST_F(STLFileThreadsTest, AnASCIIFileReadsTheSameOnEveryThreadCount) {
  std::vector<Facet> facets = MixedFacets();
  facets.resize(30000);
  const std::string good = AsciiText(facets);
  ASSERT_GT(good.size(), std::size_t(2) << 20) << "too small to be read in pieces";
  const auto replaced = [&](double at, const std::string& what, const std::string& with) {
    std::string text = good;
    const std::size_t place = text.find(what, static_cast<std::size_t>(at * static_cast<double>(text.size())));
    EXPECT_NE(place, std::string::npos);
    return text.replace(place, what.size(), with);
  };
  const struct {
    const char* name;
    std::string text;
    bool loaded;
  } cases[] = {
      {"well formed", good, true},
      {"a bad number a third of the way", replaced(0.33, "vertex ", "vertex x"), false},
      {"a coordinate beyond the float range", replaced(0.61, "vertex ", "vertex 1e39 "), false},
      {"a loop left open", replaced(0.5, "endloop", "endlop"), false},
      {"a facet begun at the end", replaced(0.999, "endsolid", "facet outer"), false},
      {"the closing words in the middle", replaced(0.45, "facet normal", "endsolid part\nfacet normal"), true},
      {"cut in a facet", good.substr(0, good.size() * 3 / 4), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CString path = CString::FromUtf8(folder_.Write("part.stl", c.text).string());
    const LoadOutcome one = Load(path, 1);
    EXPECT_EQ(one.loaded, c.loaded);
    if (c.loaded) EXPECT_GT(one.facetCount, 1000);
    for (int threads : {2, 3, 8}) {
      SCOPED_TRACE(threads);
      ExpectSame(Load(path, threads), one);
    }
  }
}

}  // namespace
