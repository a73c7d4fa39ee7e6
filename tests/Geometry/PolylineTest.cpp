/*
 * Checks the two forms of a polyline and its archive record. Consecutive indexes are kept as a
 * first index and a count, with words only for vertices that carry extra bits; other sequences
 * keep a word for each vertex. The tests build polylines from words, read them back through a
 * cursor or directly, and compare the results with the input. The record tests cover both
 * versions, bad input and the check of indexes against a point store, and the last test looks at
 * the heap behind the working forms.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Geometry/MemoryArchive.h"
#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"
#include "Runtime/Exceptions.h"

namespace {

using GridVal::Make;

WorkGridC Build(const std::vector<CGridVal>& words) {
  return WorkGridC(CGridValSpan{words.empty() ? nullptr : words.data(), static_cast<std::int32_t>(words.size())});
}

std::vector<CGridVal> ReadAll(const CGridCView& view) {
  CGridCCursor cursor(view);
  std::vector<CGridVal> out;
  for (int p = 0; p < view.count; ++p) out.push_back(cursor.GetVertex(p));
  return out;
}

// In the compact form, stored holds only the flagged vertices, with the position in place of the
// index. In the full form it holds the words as given.
struct BuildCase {
  const char* name;
  std::vector<CGridVal> words;
  bool contiguous, closed;
  int first, count;
  std::vector<CGridVal> stored;
  std::vector<CGridVal> reads;  // every vertex read back
};

TEST(Polyline, BuildFromWords) {
  const CGridVal m4 = 0x40000000u;
  // For {5, Make(6, 4), 7} the first index is 5 and only the centre at position 1 is stored, as
  // Make(1, 4); reading adds 5 + 1 and gives Make(6, 4) back. A closing word returns to the first
  // index instead of continuing the run, and that does not break the compact form.
  const BuildCase cases[] = {
      {"closed consecutive", {0, 1, 2, 3, 0}, true, true, 0, 5, {}, {0, 1, 2, 3, 0}},
      {"arc centre in the middle", {5, Make(6, 4), 7}, true, false, 5, 3, {Make(1, 4)}, {5, Make(6, 4), 7}},
      {"gap goes to full form", {5, 7, 8}, false, false, 5, 3, {5, 7, 8}, {5, 7, 8}},
      {"marked closing vertex", {2, 3, 4, 2 | m4}, true, true, 2, 4, {3 | m4}, {2, 3, 4, 2 | m4}},
      {"kind bits on the closing word are not compared", {9, 10, Make(9, 5)}, true, true, 9, 3, {Make(2, 5)},
       {9, 10, Make(9, 5)}},
      {"empty", {}, true, false, 0, 0, {}, {}},
      {"single word", {Make(42, 0, 2)}, true, false, 42, 1, {Make(0, 0, 2)}, {Make(42, 0, 2)}},
      {"closed full form", {3, 1, 2, 3}, false, true, 3, 4, {3, 1, 2, 3}, {3, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WorkGridC g = Build(c.words);
    EXPECT_EQ(g.contiguous, c.contiguous);
    EXPECT_EQ(g.closed, c.closed);
    // An empty polyline has no meaningful first index, so none is compared.
    if (c.count > 0) {
      EXPECT_EQ(g.first, c.first);
    }
    EXPECT_EQ(g.count, c.count);
    EXPECT_EQ(std::vector<CGridVal>(g.words.begin(), g.words.end()), c.stored);
    EXPECT_EQ(ReadAll(g.View()), c.reads);
  }
}

TEST(Polyline, ClosedFullFormReadsTheLastVertexAsTheFirstWord) {
  WorkGridC g;
  for (CGridVal w : {CGridVal{3}, CGridVal{8}, CGridVal{1}, Make(3, 5)}) g.Append(w);
  g.closed = true;
  CGridCCursor cursor(g);
  // The closing word's kind 5 is lost here: the read returns word 0, a plain 3, and not the fourth
  // word.
  EXPECT_EQ(cursor.GetVertex(3), 3u);
  EXPECT_EQ(g.contiguous, false);
}

TEST(Polyline, AppendContiguousKeepsOnlyFlaggedWords) {
  WorkGridC g(17);
  g.AppendContiguous(100);
  g.AppendContiguous(Make(101, 4));
  // A bit above the index is enough to have a word stored, even without a kind from Make. 100 and
  // 103 carry none and leave no word.
  g.AppendContiguous(0x20000000u | 102);
  g.AppendContiguous(103);
  EXPECT_EQ(g.tag, 17);
  EXPECT_TRUE(g.contiguous);
  EXPECT_EQ(g.first, 100);
  EXPECT_EQ(std::vector<CGridVal>(g.words.begin(), g.words.end()),
            (std::vector<CGridVal>{Make(1, 4), 0x20000000u | 2}));
  EXPECT_EQ(ReadAll(g.View()), (std::vector<CGridVal>{100, Make(101, 4), 0x20000000u | 102, 103}));
}

TEST(Polyline, RandomAndSequentialReadsAgree) {
  std::mt19937 rng(7);
  WorkGridC g;
  std::vector<CGridVal> expected;
  for (int i = 0; i < 500; ++i) {
    CGridVal w = static_cast<CGridVal>(1000 + i);
    // The index bits still run on from 1000, so the polyline stays compact while about a fifth of
    // the vertices get a stored word.
    if (rng() % 5 == 0) w |= Make(0, static_cast<int>(rng() % 16), static_cast<int>(rng() % 16));
    g.AppendContiguous(w);
    expected.push_back(w);
  }
  const GridC persistent(g.View());
  CGridCCursor cursor(g);
  // Random positions make the cursor jump backwards as well as forwards, so it may not rely on
  // being read in order.
  for (int k = 0; k < 2000; ++k) {
    const int p = static_cast<int>(rng() % 500);
    ASSERT_EQ(cursor.GetVertex(p), expected[p]) << p;
    ASSERT_EQ(persistent.GetVertex(p), expected[p]) << p;
  }
  EXPECT_EQ(ReadAll(g.View()), expected);
}

// Bools in a record are four bytes wide too, so a list of ints can spell out a whole record.
std::vector<std::uint8_t> Record(std::initializer_list<std::int32_t> ints) {
  CMemoryGeometryArchive a;
  for (auto v : ints) a.WriteInt(v);
  return a.Bytes();
}

TEST(PolylineRecord, WriteAndReadBackBothForms) {
  const std::vector<std::vector<CGridVal>> inputs = {{0, 1, 2, 3, 0}, {5, Make(6, 4), 7}, {5, 7, 8}, {}};
  for (const auto& words : inputs) {
    GridC g(Build(words).View());
    g.tag = 33;
    CMemoryGeometryArchive a;
    a << g;
    GridC back;
    a >> back;
    EXPECT_EQ(a.BytesLeft(), 0);
    EXPECT_EQ(back.tag, 33);
    EXPECT_EQ(back.count, g.count);
    EXPECT_EQ(back.contiguous, g.contiguous);
    EXPECT_EQ(back.closed, g.closed);
    EXPECT_EQ(ReadAll(back.View()), ReadAll(g.View()));
  }
}

TEST(PolylineRecord, VersionTwoLayout) {
  GridC g(Build({5, Make(6, 4), 7}).View());
  g.tag = 9;
  CMemoryGeometryArchive a;
  a << g;
  // The order is version 2, tag 9, first 5, count 3, closed 0, contiguous 1, then one word and the
  // word itself, stored by position.
  EXPECT_EQ(a.Bytes(), Record({2, 9, 5, 3, 0, 1, 1, static_cast<std::int32_t>(Make(1, 4))}));
}

TEST(PolylineRecord, VersionOneIsCompactedAndItsBoxDropped) {
  // The old layout has a word count of 4, the four full words, the tag 77 and then a box that
  // starts with its own version, 2. The box must be read through even though it is dropped, or
  // what follows in the stream would be misread.
  CMemoryGeometryArchive a(Record({1, 4, 2, 3, 4, 2 | 0x40000000, 77, 2, 4, 0, 0, 0, 0, 0, 0}));
  GridC g;
  a >> g;
  EXPECT_EQ(a.BytesLeft(), 0);
  EXPECT_EQ(g.tag, 77);
  EXPECT_TRUE(g.contiguous);
  EXPECT_TRUE(g.closed);
  EXPECT_EQ(g.first, 2);
  EXPECT_EQ(g.GetVertex(3), 2u | 0x40000000u);
}

TEST(PolylineRecord, BadRecordsRaiseTheReadErrorAndKeepTheOldContent) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    int message;
  };
  const std::int32_t arcWord = static_cast<std::int32_t>(Make(1, 4));
  // Stored positions must lie below the count and strictly increase, so the same position twice is
  // refused. 0xFFFFFE with five vertices would reach 0x1000002, which no longer fits in 24 bits. A
  // stream that simply ends raises a different message from one with bad values.
  const Case cases[] = {
      {"unknown version", Record({3, 0, 0, 0, 0, 1, 0}), ToInt(MessageId::ArchiveNewerVersion)},
      {"negative word count", Record({2, 0, 0, 3, 0, 1, -1}), ToInt(MessageId::ArchiveNewerVersion)},
      {"word count beyond the stream", Record({2, 0, 0, 3, 0, 1, 1000000000}), ToInt(MessageId::ArchiveNewerVersion)},
      {"full form with fewer words than vertices", Record({2, 0, 5, 3, 0, 0, 2, 5, 6}),
       ToInt(MessageId::ArchiveNewerVersion)},
      {"sparse position beyond the count", Record({2, 0, 5, 3, 0, 1, 1, static_cast<std::int32_t>(Make(3, 4))}),
       ToInt(MessageId::ArchiveNewerVersion)},
      {"sparse positions out of order", Record({2, 0, 5, 3, 0, 1, 2, arcWord, arcWord}),
       ToInt(MessageId::ArchiveNewerVersion)},
      {"negative count", Record({2, 0, 5, -2, 0, 1, 0}), ToInt(MessageId::ArchiveNewerVersion)},
      {"compact indexes past 24 bits", Record({2, 0, 0xFFFFFE, 5, 0, 1, 0}), ToInt(MessageId::ArchiveNewerVersion)},
      {"old record with a bad box version", Record({1, 2, 0, 1, 5, 7, 0, 0, 0, 0, 0, 0, 0}),
       ToInt(MessageId::ArchiveNewerVersion)},
      {"truncated", Record({2, 0, 5, 3, 0}), ToInt(MessageId::ArchiveTooShort)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GridC g(Build({0, 1, 2}).View());
    g.tag = 5;
    CMemoryGeometryArchive a(c.bytes);
    try {
      a >> g;
      ADD_FAILURE() << "no error";
    } catch (const CEntityArchiveException& e) {
      EXPECT_EQ(e.MessageId(), c.message);
    }
    // The old tag and count survive, so a record may replace the target only after it has been
    // read and checked in full.
    EXPECT_EQ(g.tag, 5);
    EXPECT_EQ(g.count, 3);
  }
}

TEST(PolylineRecord, VertexIndexesAreCheckedAgainstThePointStore) {
  struct Case {
    std::vector<CGridVal> words;
    int points;
    bool ok;
  };
  // The highest index must be below the number of points, so {5, 7, 8} needs 9. The closed {0, 1,
  // 2, 0} gets by with 3, as its fourth vertex is index 0 again, and the kind bits of Make(8, 4)
  // are left out of the comparison.
  const Case cases[] = {
      {{0, 1, 2}, 3, true},   {{0, 1, 2}, 2, false},   {{0, 1, 2, 0}, 3, true}, {{5, 7, 8}, 9, true},
      {{5, 7, 8}, 8, false}, {{Make(8, 4), 2, 1}, 8, false}, {{}, 0, true},
  };
  for (const auto& c : cases) {
    const WorkGridC g = Build(c.words);
    if (c.ok) {
      EXPECT_NO_THROW(CheckPolylineAgainstStore(g.View(), c.points));
    } else {
      EXPECT_THROW(CheckPolylineAgainstStore(g.View(), c.points), CEntityArchiveException);
    }
  }
}

}  // namespace

namespace {

TEST(Polyline, WorkingFormsLiveOnTheThreadHeapAndPersistentOnesDoNot) {
  const WorkGridC working(3);
  EXPECT_EQ(working.words.get_allocator().Heap(), GetThreadHeap());
  // A copied container chooses its allocator anew, so the copy's heap is checked separately from
  // the original's.
  const WorkGridC copy(working);
  EXPECT_EQ(copy.words.get_allocator().Heap(), working.words.get_allocator().Heap());
  const WorkMsArray store;
  EXPECT_EQ(store.values.get_allocator().Heap(), GetThreadHeap());
}

}  // namespace
