/*
 * Checks the entity collection in its two modes, unsorted with duplicates kept and sorted without
 * them, and the record format of both collection classes. A table of operations runs through one
 * parameterized test: fill a collection, sort it if the row says so, apply the operation, then
 * compare members and mode. The record tests write into a CMemoryArchive, rewind it and read into
 * a fresh collection. A second table feeds damaged records and compares the error numbers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "CollectionTestSupport.h"
#include "Database/EntityCollection.h"

using namespace collection_testing;

namespace {

// Gives the keys as plain numbers in list order with duplicates kept, so a comparison covers both
// order and repetition.
std::vector<std::int32_t> Values(const EntityList& list) {
  std::vector<std::int32_t> values;
  for (CEntityKey key : list) values.push_back(key.Value());
  return values;
}

EntityList Keys(bool sorted, std::initializer_list<std::int32_t> values) {
  // Values are appended in the order given; the calls that ask for a sorted list pass them
  // ascending.
  EntityList list(sorted);
  for (std::int32_t value : values) list.Append(CEntityKey(value));
  return list;
}

struct OperationCase {
  const char* name;
  // Used twice: it decides whether SortUnique runs before the operation, and it is the mode
  // expected afterwards. A row therefore also checks that its operation leaves the mode alone.
  bool sorted;
  std::vector<std::int32_t> start;
  std::function<void(CEntityCollection&)> operation;
  std::vector<std::int32_t> expected;
};

class CollectionOperationTest : public ::testing::TestWithParam<OperationCase> {};

TEST_P(CollectionOperationTest, GivesTheMembersInOrder) {
  const OperationCase& c = GetParam();
  CEntityCollection collection;
  // Adding happens in unsorted mode, so duplicates in the start list survive until SortUnique: 5,
  // 3, 5 then becomes 3, 5.
  for (std::int32_t value : c.start) collection.Add(CEntityKey(value));
  if (c.sorted) collection.SortUnique();
  c.operation(collection);
  EXPECT_EQ(Values(collection.members), c.expected);
  EXPECT_EQ(collection.IsSorted(), c.sorted);
}

// In sorted mode, adding 9, 1, 9, 5 to 3, 5 gives 1, 3, 5, 9: new keys go into place once and
// members are not repeated. Unsorted, Intersect of 8, 2, 7, 2 with 7, 2 keeps the collection's own
// order and both 2s. AddAllOfOwnMembers passes the very list that is being extended, so the
// operation must cope with its source growing: 7, 2 becomes 7, 2, 7, 2 and stops there.
const OperationCase kOperationCases[] = {
    {"UnsortedAddKeepsDuplicates", false, {5, 3}, [](auto& c) { c.Add(5); }, {5, 3, 5}},
    {"SortUniqueDropsDuplicates", true, {5, 3, 5}, [](auto&) {}, {3, 5}},
    {"SecondSortUniqueChangesNothing", true, {5, 3, 5}, [](auto& c) { c.SortUnique(); }, {3, 5}},
    {"SortedAddInsertsInPlace", true, {3, 5}, [](auto& c) { c.Add(4); }, {3, 4, 5}},
    {"SortedAddOfMemberChangesNothing", true, {3, 5}, [](auto& c) { c.Add(5); }, {3, 5}},
    {"SortedAddAllOfUnsortedList", true, {3, 5}, [](auto& c) { c.AddAll(Keys(false, {9, 1, 9, 5})); }, {1, 3, 5, 9}},
    {"SortedAddAllOfSortedList", true, {3, 5}, [](auto& c) { c.AddAll(Keys(true, {1, 4, 5})); }, {1, 3, 4, 5}},
    {"SortedAddAllOfOneKey", true, {3, 5}, [](auto& c) { c.AddAll(Keys(false, {4})); }, {3, 4, 5}},
    {"SortedAddAllOfMembersOnly", true, {3, 5}, [](auto& c) { c.AddAll(Keys(false, {5, 3})); }, {3, 5}},
    {"UnsortedAddAllAppendsEverything", false, {7, 2}, [](auto& c) { c.AddAll(Keys(false, {2, 8})); }, {7, 2, 2, 8}},
    {"AddAllOfOwnMembers", false, {7, 2}, [](auto& c) { c.AddAll(c.members); }, {7, 2, 7, 2}},
    {"AddAllOfEmptyList", true, {3}, [](auto& c) { c.AddAll(EntityList()); }, {3}},
    {"IntersectKeyKeepsEveryOccurrence", false, {7, 2, 2, 8}, [](auto& c) { c.IntersectKey(2); }, {2, 2}},
    {"IntersectKeyOfNonMember", false, {7, 2}, [](auto& c) { c.IntersectKey(9); }, {}},
    {"UnsortedRemoveTakesEveryOccurrence", false, {2, 7, 2}, [](auto& c) { c.Remove(2); }, {7}},
    {"SortedRemove", true, {3, 4, 5}, [](auto& c) { c.Remove(4); }, {3, 5}},
    {"SortedRemoveOfNonMember", true, {3, 5}, [](auto& c) { c.Remove(9); }, {3, 5}},
    {"IntersectKeepsOrder", false, {8, 2, 7, 2}, [](auto& c) { c.Intersect(Keys(false, {7, 2})); }, {2, 7, 2}},
    {"IntersectWithEmptyListEmpties", false, {8, 2}, [](auto& c) { c.Intersect(EntityList()); }, {}},
    {"SubtractKeepsOrder", false, {8, 2, 7, 2}, [](auto& c) { c.Subtract(Keys(true, {2, 9})); }, {8, 7}},
    {"SubtractOfEmptyListChangesNothing", true, {3, 5}, [](auto& c) { c.Subtract(EntityList()); }, {3, 5}},
    {"ClearKeepsTheMode", true, {3, 5}, [](auto& c) { c.Clear(); }, {}},
};

// The row name becomes part of the test name, so it must be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CollectionOperationTest, ::testing::ValuesIn(kOperationCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EntityCollectionTest, NewCollectionIsUnsortedAndEmpty) {
  CEntityCollection collection;
  EXPECT_FALSE(collection.IsSorted());
  EXPECT_TRUE(collection.members.IsEmpty());
  EXPECT_EQ(collection.GetTypeNumber(), 5106);
  EXPECT_EQ(CPlanCollection().GetTypeNumber(), 5109);
}

// ---- records ----

void WriteRecordHead(CMemoryArchive& archive, std::int32_t version, bool sorted, std::vector<std::int32_t> keys) {
  // Writes the words in the order Read expects them: version, base version, mode, count, keys. The
  // count comes from the vector, so rows that need a false count write their words directly.
  archive.WriteInt(version);
  archive.WriteInt(3);  // entity base record
  archive.WriteBool(sorted).WriteInt(static_cast<std::int32_t>(keys.size()));
  for (std::int32_t key : keys) archive.WriteInt(key);
}

TEST(EntityCollectionRecordTest, WriteThenReadKeepsMembersOrderAndMode) {
  for (bool sorted : {false, true}) {
    CEntityCollection written;
    // Unsorted, the members stay 9, 4, 9, 1; after SortUnique they are 1, 4, 9.
    for (std::int32_t key : {9, 4, 9, 1}) written.Add(key);
    if (sorted) written.SortUnique();
    CMemoryArchive archive;
    written.Write(archive);
    archive.Rewind();
    CEntityCollection read;
    read.Read(archive);
    EXPECT_EQ(Values(read.members), Values(written.members));
    EXPECT_EQ(read.IsSorted(), sorted);
    EXPECT_TRUE(archive.AtEnd());
  }
}

TEST(EntityCollectionRecordTest, VersionOneSkipsItsTrailingList) {
  CMemoryArchive archive;
  WriteRecordHead(archive, 1, false, {4, 2});
  // The trailing list is a count of 3 and three words. They do not become members, but must be
  // consumed so that the archive stands at the end of the record.
  archive.WriteInt(3).WriteInt(10).WriteInt(11).WriteInt(12);
  archive.Rewind();
  CEntityCollection read;
  read.Read(archive);
  EXPECT_EQ(Values(read.members), (std::vector<std::int32_t>{4, 2}));
  EXPECT_TRUE(archive.AtEnd());
}

TEST(EntityCollectionRecordTest, SortedListIsSortedAgainAfterReading) {
  // The keys of a load are new: a sorted set read back must still be ascending and duplicate-free.
  CMemoryArchive archive;
  WriteRecordHead(archive, 2, true, {8, 3, 8, 5});
  archive.Rewind();
  CEntityCollection read;
  read.Read(archive);
  EXPECT_EQ(Values(read.members), (std::vector<std::int32_t>{3, 5, 8}));
  EXPECT_TRUE(read.IsSorted());
}

struct BadRecordCase {
  const char* name;
  std::function<void(CMemoryArchive&)> write;
  int expectedError;
};

class CollectionBadRecordTest : public ::testing::TestWithParam<BadRecordCase> {};

TEST_P(CollectionBadRecordTest, RaisesTheArchiveError) {
  CMemoryArchive archive;
  GetParam().write(archive);
  archive.Rewind();
  // Reading goes through the plan collection, so each row starts with that class's version word,
  // where 1 is the valid value.
  CPlanCollection read;
  EXPECT_EQ(ArchiveErrorOf([&] { read.Read(archive); }), GetParam().expectedError);
}

// 8012 answers contents that cannot be right, such as an unknown version or a negative count. 8009
// answers a record that ends too early: a count of 0x7fffffff with a single key behind it. In
// UnknownPlanCollectionVersion the inner record is valid, so the outer version alone causes the
// error.
const BadRecordCase kBadRecords[] = {
    {"UnknownCollectionVersion", [](auto& a) { a.WriteInt(1); WriteRecordHead(a, 3, false, {}); }, 8012},
    {"UnknownPlanCollectionVersion", [](auto& a) { a.WriteInt(2); WriteRecordHead(a, 2, false, {}); }, 8012},
    {"NegativeCount", [](auto& a) { a.WriteInt(1).WriteInt(2).WriteInt(3).WriteBool(false).WriteInt(-1); }, 8012},
    {"HugeCountOnShortRecord",
     [](auto& a) { a.WriteInt(1).WriteInt(2).WriteInt(3).WriteBool(false).WriteInt(0x7fffffff).WriteInt(5); }, 8009},
    {"NegativeTrailingCount", [](auto& a) { a.WriteInt(1); WriteRecordHead(a, 1, false, {1}); a.WriteInt(-4); }, 8012},
};

INSTANTIATE_TEST_SUITE_P(Cases, CollectionBadRecordTest, ::testing::ValuesIn(kBadRecords),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EntityCollectionRecordTest, PlanCollectionWrapsTheCollectionRecord) {
  CPlanCollection written;
  written.Add(12);
  CMemoryArchive archive;
  written.Write(archive);
  archive.Rewind();
  // The plan collection's version 1 comes first, then the collection's version 2. These two reads
  // move the position, hence the second Rewind.
  EXPECT_EQ(archive.ReadInt(), 1);
  EXPECT_EQ(archive.ReadInt(), 2);
  archive.Rewind();
  CPlanCollection read;
  read.Read(archive);
  EXPECT_EQ(Values(read.members), (std::vector<std::int32_t>{12}));
}

}  // namespace
