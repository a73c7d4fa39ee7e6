/*
 * Checks the byte format of entity records and the walk that sums record sizes over linked
 * entities. The format tests fill an empty EntityPageRecord or read one made from hand-written
 * words, with a null database where no entity is involved. The base tests set an entity's database
 * and key before ReadBase, because a version 2 record can change the attributes key the database
 * holds for that entity.
 */
#include <gtest/gtest.h>

#include "Database/Archive/EntityArchive.h"
#include "Database/Archive/EntityArchiveCounter.h"
#include "Database/EntityPageFile.h"
#include "Database/DatabaseTestSupport.h"
#include "Runtime/Exceptions.h"

namespace {

using testing_support::CSampleEntity;
using testing_support::TestDatabase;
using testing_support::WordBytes;

TEST(EntityArchive, TypedValuesHaveFixedWidthsAndLittleEndianBytes) {
  EntityPageRecord record(nullptr);
  record.WriteInt(0x01020304).WriteBool(true).WriteDouble(1.0).WriteByte(7).WriteShort(-2);
  record.WriteString(CString(u""));
  WriteEntityKey(record, 3);
  const auto& bytes = record.Bytes();
  // In write order: int 4, bool 4, double 8, byte 1, short 2, the empty string's length 4 and the
  // key 4, so 27 bytes. The assertion stops the test here if the size is wrong, before the
  // indexing below.
  ASSERT_EQ(bytes.size(), 4u + 4 + 8 + 1 + 2 + 4 + 4);
  EXPECT_EQ(bytes[0], 0x04);
  EXPECT_EQ(bytes[3], 0x01);
  EXPECT_EQ(bytes[4], 1);
  EXPECT_EQ(bytes[7], 0);
  EXPECT_EQ(bytes[15], 0x3f);  // the sign and exponent byte of 1.0 comes last
}

TEST(EntityArchive, AnyNonzeroBoolReadsTrue) {
  EntityPageRecord record(nullptr, WordBytes({2, -1, 0}));
  EXPECT_TRUE(record.ReadBool());
  EXPECT_TRUE(record.ReadBool());
  EXPECT_FALSE(record.ReadBool());
}

TEST(EntityArchive, BitVectorTakesTheStoredCount) {
  struct Case {
    std::vector<bool> before;
    std::vector<std::int32_t> stored;
    std::vector<bool> after;
  };
  // The first row shrinks three old bits to the stored count of 2 and takes the words 0 and 5 as
  // false and true. The second grows an empty vector, and the count 0 in the third clears it.
  const Case cases[] = {
      {{true, true, true}, {2, 0, 5}, {false, true}},
      {{}, {3, 1, 0, -1}, {true, false, true}},
      {{true}, {0}, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> bytes;
    for (std::int32_t word : c.stored) {
      const auto more = WordBytes({word});
      bytes.insert(bytes.end(), more.begin(), more.end());
    }
    EntityPageRecord record(nullptr, bytes);
    std::vector<bool> bits = c.before;
    record.ReadBitVector(bits);
    EXPECT_EQ(bits, c.after);
    EXPECT_EQ(record.Remaining(), 0u);
  }
}

TEST(EntityArchive, ReadsPastTheRecordEndFail) {
  EntityPageRecord shortInt(nullptr, {1, 2});
  EXPECT_THROW(shortInt.ReadInt(), CEntityArchiveException);
  // The length claims 0x7fffffff characters and nothing follows. The failure must come as the
  // archive exception, so an allocation error would not pass.
  EntityPageRecord hugeString(nullptr, WordBytes({0x7fffffff}));
  CString text;
  EXPECT_THROW(hugeString.ReadString(text), CEntityArchiveException);
  EntityPageRecord negativeBits(nullptr, WordBytes({-3}));
  std::vector<bool> bits;
  EXPECT_THROW(negativeBits.ReadBitVector(bits), CEntityArchiveException);
}

TEST(EntityArchive, BaseVersions) {
  TestDatabase database;
  CSampleEntity entity;
  entity.SetDatabase(database.get());
  entity.SetKey(99);
  EntityPageRecord deprecated(database.get(), WordBytes({1}));
  EXPECT_THROW(entity.ReadBase(deprecated), CDeprecatedEntityException);
  EntityPageRecord newer(database.get(), WordBytes({4}));
  EXPECT_THROW(entity.ReadBase(newer), CEntityArchiveException);
  EntityPageRecord current(database.get(), WordBytes({3}));
  EXPECT_NO_THROW(entity.ReadBase(current));
  EXPECT_EQ(current.Remaining(), 0u);
}

TEST(EntityArchive, VersionTwoBaseRecordsItsAttributesKey) {
  TestDatabase database;
  CEntityKey key;
  ASSERT_TRUE(database->CreateEntity(testing_support::kSampleType, key));
  const CEntityKey shared = database->GetAttributesKey(key);
  CSampleEntity entity;
  entity.SetDatabase(database.get());
  entity.SetKey(key);
  // The records differ in their second and third words: 1, 0 leaves the shared attributes key in
  // place, while 0, 42 stores 42. The unchanged case has to run first, since the second read
  // replaces the key.
  EntityPageRecord withoutAttributes(database.get(), WordBytes({2, 1, 0, 55}));
  entity.ReadBase(withoutAttributes);
  EXPECT_EQ(database->GetAttributesKey(key), shared);
  EntityPageRecord withAttributes(database.get(), WordBytes({2, 0, 42, 55}));
  entity.ReadBase(withAttributes);
  EXPECT_EQ(database->GetAttributesKey(key), CEntityKey(42));
}

TEST(EntityArchiveCounter, CountsReachableEntitiesOnce) {
  TestDatabase database;
  // EXPECT_TRUE is used because ASSERT_TRUE returns without a value, which a lambda returning a
  // key cannot do.
  auto make = [&](const char16_t* text) {
    CEntityKey key;
    EXPECT_TRUE(database->CreateEntity(testing_support::kSampleType, key));
    auto entity = database->OpenForWrite(key, true);
    static_cast<CSampleEntity&>(*entity).text = text;
    return key;
  };
  const CEntityKey a = make(u"ab");
  const CEntityKey b = make(u"");
  {
    auto entity = database->OpenForWrite(a, true);
    static_cast<CSampleEntity&>(*entity).reference = b;
  }
  {
    auto entity = database->OpenForWrite(b, true);
    static_cast<CSampleEntity&>(*entity).reference = a;  // a cycle: each is still visited once
  }
  // Version 4, base 4, string 4 + 2 * length, reference 4, int 4, double 8.
  const std::uint64_t recordA = 4 + 4 + (4 + 4) + 4 + 4 + 8;
  // With two characters in its text, a comes to 32 bytes; b has an empty text and comes to 28.
  const std::uint64_t recordB = 4 + 4 + 4 + 4 + 4 + 8;

  EntityArchiveCounter single(database.get());
  // With false the reference to b is not followed.
  EXPECT_TRUE(single.WriteEntities(a, false));
  EXPECT_EQ(single.ByteTotal(), recordA);
  EXPECT_EQ(single.Visited().size(), 1u);

  EntityArchiveCounter counter(database.get());
  counter.WriteEntities(a, true);
  counter.WriteEntities(b, true);
  EXPECT_TRUE(counter.Visited().contains(a));
  EXPECT_TRUE(counter.Visited().contains(b));
  EXPECT_TRUE(counter.Visited().contains(database->GetAttributesKey(a)));
  EXPECT_FALSE(counter.Visited().contains(CEntityKey()));
  // The shared attributes of the sample type and of the attributes' colours are counted too, but only once.
  const std::uint64_t total = counter.ByteTotal();
  counter.WriteEntities(a, true);
  // The counter keeps its visited set between calls, so walking from a again adds nothing.
  EXPECT_EQ(counter.ByteTotal(), total);
  EXPECT_GE(total, recordA + recordB);
}

}  // namespace
