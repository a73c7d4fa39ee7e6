// Raw triangle surfaces: their records old and new, their boxes, the copy through a work plane and the
// building of entities from a vertex soup.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <limits>
#include <random>

#include "Database/ColourDefinition.h"
#include "Database/DatabaseTestSupport.h"
#include "Database/EntityAttributesHolder.h"
#include "Runtime/Exceptions.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/ProgressStatus.h"
#include "StopAtCheck.h"
#include "Runtime/TimerCategory.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/RawSurfaces/RawSurface.h"
#include "Tessellation/RawSurfaces/RawSurfaceBuilder.h"
#include "Tessellation/RawSurfaces/RawSurfaceClasses.h"
#include "Tessellation/TessellationClasses.h"
#include "Tessellation/Entities/WorkPlane.h"
#include "Tessellation/RawSurfaces/WorkTeam.h"
#include "TessTestSupport.h"

using namespace tess_testing;
using testing_support::TestDatabase;

namespace {

// Checks raw triangle surfaces at three levels: boxes computed in memory, records passed through a
// memory archive, and entities built or copied in a test database. Meshes are given as strip
// words, where the first word of a primitive packs a vertex index with the primitive's kind and
// the following words are plain indexes. Most fixtures share the same five points, so an expected
// box follows from the indexes used. The stop test compares entity counts before and after an
// interrupted build.
CTessStrip Strip(std::vector<std::uint32_t> words) {
  CTessStrip s;
  s.words = std::move(words);
  return s;
}

// Points 3 and 4 lie far from the first three, so a box that wrongly takes in or leaves out one of
// them is plainly different.
std::vector<CVector3f> FivePoints() { return {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}, {-7, 0, 9}}; }

TEST(RawSurfaceBoxes, StripBoxesCoverOnlyTheVerticesOfClosedTriangles) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> words;
    CBox3f expected;
  };
  const std::vector<CVector3f> p = FivePoints();
  // Of five triangle words, 0, 1, 2 close a triangle, while 3 and 4 start one that is never
  // finished and stay outside the box. Two words close nothing, so the box stays empty. The strip
  // 0, 1, 2, 3 closes two triangles and so reaches point 3.
  const std::vector<Case> cases = {
      {"five words of independent triangles", {StripWord::Make(0, 1), 1, 2, 3, 4}, CBox3f(p[0], p[1], p[2])},
      {"two words", {StripWord::Make(3, 2), 4}, CBox3f()},
      {"a strip", {StripWord::Make(0, 2), 1, 2, 3}, [&] {
         CBox3f b(p[0], p[1], p[2]);
         b.AddPoint(p[3]);
         return b;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTessRawSurface surface;
    surface.AssignMesh(p, Strip(c.words));
    EXPECT_EQ(surface.strips[0].box, c.expected);
    // The surface's box comes from its strip, not from the vertex list: point 4 is in the list in
    // each case and in no box.
    EXPECT_EQ(surface.box, c.expected);
  }
}

// The bounds and count of a box bit for bit: -0 and +0 compare equal.
std::array<std::uint32_t, 7> BoxBits(const CBox3f& b) {
  return {static_cast<std::uint32_t>(b.count), std::bit_cast<std::uint32_t>(b.xmin), std::bit_cast<std::uint32_t>(b.xmax),
          std::bit_cast<std::uint32_t>(b.ymin), std::bit_cast<std::uint32_t>(b.ymax), std::bit_cast<std::uint32_t>(b.zmin),
          std::bit_cast<std::uint32_t>(b.zmax)};
}

// Worked out on a team's threads, a strip's box is the one-thread box to the bit. Fans (whose third word is
// visited first) and strips are cut by part borders, words point past the vertices, the words before the first
// primitive's are no primitive's, and the lowest x and highest y are zeros of either sign, so which one is met
// first decides the bound's sign.
TEST(RawSurfaceBoxes, ATeamWorksOutTheOneThreadBox) {
  // Fixed seeds give the same words on each run, so a failure can be repeated from the seed in its
  // message.
  for (unsigned seed = 1; seed <= 3; ++seed) {
    std::mt19937 rng(seed);
    std::vector<CVector3f> points(1000);
    const float xs[] = {-0.0f, 0.0f, 0.25f}, ys[] = {-0.0f, 0.0f, -0.5f};
    for (CVector3f& p : points)
      p = {xs[rng() % 3], ys[rng() % 3], static_cast<float>(rng() % 100)};
    // Indexes run from 0 to 1019 for 1000 points, so about one word in 51 points past the end.
    auto vertex = [&] { return static_cast<std::uint32_t>(rng() % (points.size() + 20)); };
    CTessStrip strip;
    strip.words = {vertex(), vertex()};
    while (strip.words.size() < 300000) {
      const int kind = 1 + static_cast<int>(rng() % 4);
      // Independent triangles get 3, 6 or 9 words, always whole triples; strips and fans get 3 to
      // 42, long enough for some to straddle a border between parts.
      const std::size_t length = kind == StripWord::kTriangles || kind == StripWord::kSecondClassTriangles
                                     ? 3 * (1 + rng() % 3)
                                     : 3 + rng() % 40;
      strip.words.push_back(StripWord::Make(static_cast<int>(vertex()), kind));
      for (std::size_t k = 1; k < length; ++k) strip.words.push_back(vertex());
    }
    const CBox3f one = StripBox(strip, points);
    // A team of one is included, so the shared path is also compared where there is nothing to
    // divide.
    for (unsigned threads = 1; threads <= 8; ++threads) {
      CWorkTeam team(threads);
      EXPECT_EQ(BoxBits(StripBox(strip, points, team)), BoxBits(one)) << "seed " << seed << ", " << threads << " threads";
    }
  }
}

TEST(RawSurfaceBoxes, WithoutStripsTheBoxCoversEveryVertex) {
  CTessRawSurface surface;
  surface.vertices = FivePoints();
  surface.UpdateBoxes();
  // Here points 3 and 4 count too: the last point alone gives both the lowest x, -7, and the
  // highest z, 9.
  EXPECT_EQ(surface.box.count, 5);
  EXPECT_EQ(surface.box.xmin, -7.0f);
  EXPECT_EQ(surface.box.zmax, 9.0f);
}

TEST(RawSurfaceRecords, StereoLithographyRecordWrapsTheRawRecord) {
  CTessStereoLithographySurface written;
  written.AssignMesh(FivePoints(), Strip({StripWord::Make(0, 1), 1, 2}));
  CTessStereoLithographySurface read;
  RoundTrip(written, read);
  EXPECT_EQ(read.GetTypeNumber(), RawSurfaceType::StereoLithography);
  EXPECT_EQ(read.vertices, written.vertices);
  ASSERT_EQ(read.strips.size(), 1u);
  EXPECT_EQ(read.strips[0].words, written.strips[0].words);
  EXPECT_EQ(read.box, written.box);

  MemoryEntityArchive out;
  written.Write(out);
  // The two versions are four-byte numbers stored low byte first, so bytes 0 and 4 hold them; the
  // size is asserted before indexing.
  ASSERT_GE(out.Bytes().size(), 8u);
  EXPECT_EQ(out.Bytes()[0], 1);  // the STL record's version
  EXPECT_EQ(out.Bytes()[4], 2);  // the raw record's version
}

// Write produces version two, so a version-one record has to be put together field by field. Its
// version is the first number, which lets a test change it through byte 0.
ByteFixture SoupRecord(const std::vector<CVector3f>& points, const CBox3f& box) {
  ByteFixture f;
  f.Int(1).Int(1).Int(5).TessBase().Int(0).Box(box).Int(0).Int(0);
  f.Int(static_cast<std::int32_t>(points.size()));
  for (const CVector3f& p : points) f.Float(p.x).Float(p.y).Float(p.z);
  return f;
}

TEST(RawSurfaceRecords, VersionOneIsASoupWhoseBoxMustHoldItsPoints) {
  const std::vector<CVector3f> points = FivePoints();
  CBox3f computed;
  for (const CVector3f& p : points) computed.AddPoint(p);
  struct Case {
    const char* name;
    CBox3f stored;
    CBox3f expected;
  };
  // Wider than the points need on every side, so keeping it shows that a stored box which is
  // merely loose is not tightened.
  const CBox3f roomy(CVector3f{-10, -10, -10}, CVector3f{10, 10, 10});
  const Case cases[] = {
      {"a box that holds every point is kept as stored", roomy, roomy},
      {"a box that misses points is built from them", CBox3f(CVector3f{0, 0, 0}, CVector3f{1, 1, 1}), computed},
      {"an empty box is built from the points", CBox3f(), computed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTessRawSurface read;
    MemoryEntityArchive archive = SoupRecord(points, c.stored).Archive();
    read.Read(archive);
    // Nothing may be left over: a reader that stopped short would misplace whatever follows the
    // record.
    EXPECT_EQ(archive.Left(), 0u);
    EXPECT_EQ(read.vertices.size(), 5u);
    EXPECT_TRUE(read.strips.empty());
    EXPECT_EQ(read.box, c.expected);
  }
}

// A crafted record: the strip's box and the surface's box miss the strip's far vertex, so box tests would
// pass the surface over.
TEST(RawSurfaceRecords, BoxesThatMissTheirVerticesAreBuiltAgain) {
  CTessStereoLithographySurface written;
  written.AssignMesh(FivePoints(), Strip({StripWord::Make(0, 2), 1, 2, 3}));
  // AssignMesh has just worked out the correct boxes; they are saved before being overwritten
  // below.
  const CBox3f right = written.box;
  const CBox3f stripRight = written.strips[0].box;
  // This box holds points 0, 1 and 2 but not point 3 at (5, 5, 5), which the strip uses. Write
  // stores it as it stands, so the correction has to come from reading.
  written.box = CBox3f(CVector3f{0, 0, 0}, CVector3f{1, 1, 0});
  written.strips[0].box = written.box;
  CTessStereoLithographySurface read;
  RoundTrip(written, read);
  EXPECT_EQ(read.strips[0].box, stripRight);
  EXPECT_EQ(read.box, right);
}

TEST(RawSurfaceRecords, VerticesThatAreNotNumbersAreArchiveErrors) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Each bad value sits in a different coordinate, so a check that skips x, y or z lets one
  // through.
  for (const CVector3f bad : {CVector3f{nan, 0, 0}, CVector3f{0, inf, 0}, CVector3f{0, 0, -inf}}) {
    std::vector<CVector3f> points = FivePoints();
    // No triangle of the mesh below uses point 3, so the check must cover the whole vertex list
    // and not just the vertices that strips refer to.
    points[3] = bad;
    CTessRawSurface soup;
    ExpectArchiveError(soup, SoupRecord(points, CBox3f()).Archive());
    CTessStereoLithographySurface written;
    written.AssignMesh(points, Strip({StripWord::Make(0, 1), 1, 2}));
    MemoryEntityArchive out;
    written.Write(out);
    CTessStereoLithographySurface read;
    ExpectArchiveError(read, out.Reader());
  }
}

TEST(RawSurfaceRecords, UnknownVersionsAndBadStripsAreArchiveErrors) {
  CTessRawSurface raw;
  ByteFixture v3 = SoupRecord(FivePoints(), CBox3f());
  // Only the low byte of the version changes, from 1 to 3; the rest is still a well-formed record,
  // so the version alone is the cause of the error.
  v3.bytes[0] = 3;
  ExpectArchiveError(raw, v3.Archive());

  CTessStereoLithographySurface stl;
  ByteFixture outer2;
  // The inner record is a valid one, so the error must come from the outer version 2.
  outer2.Int(2).Bytes(SoupRecord(FivePoints(), CBox3f()).bytes);
  ExpectArchiveError(stl, outer2.Archive());

  // A strip word past the vertices.
  CTessRawSurface written;
  // Five points allow indexes 0 to 4, so 9 is out of range.
  written.AssignMesh(FivePoints(), Strip({StripWord::Make(0, 1), 1, 9}));
  MemoryEntityArchive out;
  written.Write(out);
  CTessRawSurface read;
  ExpectArchiveError(read, out.Reader());
}

class RawSurfaceDatabaseTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterTessellationEntityClasses();
    RegisterRawSurfaceClasses();
  }

  // Facet i runs from x = 2i to 2i + 1 and shares no point with its neighbours, so cleaning merges
  // nothing and n facets keep 3n vertices.
  static std::vector<CRawVertexRecord> Soup(int facets) {
    std::vector<CRawVertexRecord> records;
    for (int i = 0; i < facets; ++i) {
      const float x = static_cast<float>(2 * i);
      for (const CVector3f& p : {CVector3f{x, 0, 0}, CVector3f{x + 1, 0, 0}, CVector3f{x, 1, 0}}) records.push_back({p, 0});
    }
    return records;
  }

  TestDatabase db;
};

TEST_F(RawSurfaceDatabaseTest, SoupIsCutIntoEntitiesOfAtMostTheGivenFacets) {
  struct Case {
    const char* name;
    int facets;
    std::int32_t perEntity;
    bool sorted;
    std::vector<std::size_t> vertexCounts;
  };
  // Five facets cut by two give runs of 2, 2 and 1, hence 6, 6 and 3 vertices. A limit of -1
  // leaves the soup whole, with 15, and an empty soup makes no entity at all.
  const std::vector<Case> cases = {
      {"runs of two", 5, 2, false, {6, 6, 3}},
      {"one entity", 5, -1, false, {15}},
      {"sorted list", 4, 2, true, {6, 6}},
      {"empty soup", 0, 2, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CRawVertexRecord> records = Soup(c.facets);
    EntityList keys(c.sorted);
    BuildRawSurfaces(db.get(), keys, RawSurfaceType::Raw, records, u"mesh", c.perEntity, true, 0xFF0000F8u);
    // ASSERT, because the loop below uses i to index the expected vertex counts.
    ASSERT_EQ(static_cast<std::size_t>(keys.GetCount()), c.vertexCounts.size());
    std::vector<CEntityKey> colours;
    for (int i = 0; i < keys.GetCount(); ++i) {
      CTypedDtbObjectPtrR<CTessRawSurface> surface(db.get(), keys[i], true);
      EXPECT_EQ(surface->GetTypeNumber(), RawSurfaceType::Raw);
      EXPECT_EQ(surface->vertices.size(), c.vertexCounts[static_cast<std::size_t>(i)]);
      EXPECT_TRUE(db->IsEntityChanged(keys[i]));
      CEntityAttributesHolderR attributes(*surface, true);
      EXPECT_EQ(attributes->GetName().ToUtf8(), "mesh");
      colours.push_back(attributes->GetColourAt(0));
    }
    // Every entity has a colour definition of its own.
    for (std::size_t i = 0; i < colours.size(); ++i) {
      CTypedDtbObjectPtrR<CColorDefinition> colour(db.get(), colours[i], true);
      CEntityAttributesHolderR attributes(*colour, true);
      EXPECT_EQ(attributes->GetName().ToUtf8(), "IGES Custom Colour");
      // The colour is kept as a signed 32-bit number, so the expected value is cast to compare the
      // same bits.
      EXPECT_EQ(attributes->GetNumber(), static_cast<std::int32_t>(0xFF0000F8u));
      for (std::size_t j = 0; j < i; ++j) EXPECT_NE(colours[i], colours[j]);
    }
  }
}


TEST_F(RawSurfaceDatabaseTest, AStopAtAnyCheckTakesTheSurfacesMadeSoFarOutAgain) {
  static CTimerCategory category{CTimerCategory::kPrimaryNameId};
  // Types are given their shared attributes at first use, which a stop leaves: made here first, so that the
  // counts show only what the build makes.
  CEntityKey earlier;
  { CEntityHolderW<CTessRawSurface> surface(db.get(), earlier, RawSurfaceType::Raw); }
  CreateCustomColourDefinition(db.get(), 0);
  auto counts = [&] {
    std::vector<int> n;
    for (std::int32_t type : {RawSurfaceType::Raw, 5100, 2}) {
      EntityList all(false);
      db->GetKeysOfType(all, type);
      n.push_back(all.GetCount());
    }
    return n;
  };
  const std::vector<int> before = counts();
  int stopAt = 1;
  // Stops at the first check, then the second, and so on, until a run gets through without
  // reaching its stop. The bound of 200 keeps the loop finite if that never happens.
  for (; stopAt < 200; ++stopAt) {
    SCOPED_TRACE(stopAt);
    // Soup and list are made anew each round, so an interrupted run cannot affect the next.
    std::vector<CRawVertexRecord> records = Soup(5);
    // The list starts with an entry of its own, so a rollback that simply cleared it would be
    // caught.
    EntityList keys(false, {earlier});
    StopAtCheck status(stopAt);
    CProgressScope root(&status, category);
    try {
      BuildRawSurfaces(db.get(), keys, RawSurfaceType::Raw, records, u"mesh", 2, true, 0xFF0000F8u, &root);
      // The earlier entry plus three new ones, for runs of 2, 2 and 1 facets.
      EXPECT_EQ(keys.GetCount(), 4);
      break;
    } catch (const CPlanTerminationException&) {
      EXPECT_EQ(keys.Elements(), std::vector<CEntityKey>{earlier});
      // The list being restored is not enough: entities left in the database without a key in the
      // list would show up only in these counts.
      EXPECT_EQ(counts(), before);
    }
  }
  // Three runs, each checked before it starts and through its cleaning.
  EXPECT_GT(stopAt, 3 * 4);
  // Staying below the bound proves that the loop ended in a completed build and not by running out
  // of rounds.
  EXPECT_LT(stopAt, 200);
}

TEST_F(RawSurfaceDatabaseTest, CopyThroughTheIdentityKeepsVerticesAndBoxes) {
  CEntityKey planeKey;
  { CEntityHolderW<CTessWorkPlane> plane(db.get(), planeKey, CTessWorkPlane::kTypeNumber); }
  CEntityKey sourceKey, copyKey;
  {
    CEntityHolderW<CTessStereoLithographySurface> source(db.get(), sourceKey, RawSurfaceType::StereoLithography);
    // The fan uses points 0 to 3 and leaves out point 4, so a copy that boxed its whole vertex
    // list would not match the source.
    source->AssignMesh(FivePoints(), Strip({StripWord::Make(0, 3), 1, 2, 3}));
  }
  CTypedDtbObjectPtrR<CTessStereoLithographySurface> source(db.get(), sourceKey, true);
  CEntityHolderW<CTessStereoLithographySurface> copy(db.get(), copyKey, RawSurfaceType::StereoLithography);
  // The plane is as newly created, and the vertices are compared exactly, so even a rounding error
  // from passing through it would fail.
  copy->CopyFrom(*source, &planeKey);
  EXPECT_EQ(copy->vertices, source->vertices);
  ASSERT_EQ(copy->strips.size(), 1u);
  EXPECT_EQ(copy->strips[0].box, source->strips[0].box);
  EXPECT_EQ(copy->box, source->box);
}

}  // namespace
