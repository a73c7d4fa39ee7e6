#include <gtest/gtest.h>

#include <cstring>

#include "Database/DatabaseTestSupport.h"
#include "Database/EntityPageFile.h"
#include "Database/GeometryBase.h"
#include "Database/NullEntity.h"
#include "Database/SourceEntity.h"
#include "Runtime/Exceptions.h"

namespace {

using testing_support::TestDatabase;
using testing_support::WordBytes;

TEST(GeometryBase, WriteAndReadKeepBothReferences) {
  CGeometryBase written(100);
  written.SetSourceReference(12);
  EntityPageRecord record(nullptr);
  written.Write(record);
  EXPECT_EQ(record.Bytes(), WordBytes({3, 3, 12, 0}));
  CGeometryBase read(100);
  read.SetSecondReference(99);
  EntityPageRecord back(nullptr, record.Bytes());
  read.Read(back);
  EXPECT_EQ(read.GetSourceReference(), CEntityKey(12));
  EXPECT_EQ(read.GetSecondReference(), CEntityKey());
}

TEST(GeometryBase, RecordVersions) {
  TestDatabase database;
  CEntityKey key;
  ASSERT_TRUE(database->CreateEntity(testing_support::kSampleType, key));
  const CEntityKey shared = database->GetAttributesKey(key);
  auto read = [&](std::initializer_list<std::int32_t> words) {
    CGeometryBase geometry(100);
    geometry.SetKey(key);
    geometry.SetDatabase(database.get());
    EntityPageRecord record(database.get(), WordBytes(words));
    geometry.Read(record);
    EXPECT_EQ(record.Remaining(), 0u);
    return std::make_pair(geometry.GetSourceReference(), geometry.GetSecondReference());
  };
  // Version 2: ignored word, ignored bool, attributes, transformation, then source.
  EXPECT_EQ(read({2, 7, 1, 0, 5, 6}), std::make_pair(CEntityKey(6), CEntityKey(5)));
  EXPECT_EQ(database->GetAttributesKey(key), shared);
  read({2, 7, 1, 44, 5, 6});
  EXPECT_EQ(database->GetAttributesKey(key), CEntityKey(44));
  EXPECT_EQ(read({1, 3}), std::make_pair(CEntityKey(), CEntityKey()));
  EXPECT_THROW(read({1, 1}), CDeprecatedEntityException);
  EXPECT_THROW(read({4}), CEntityArchiveException);
  EXPECT_THROW(read({0}), CEntityArchiveException);
}

TEST(GeometryBase, PlaceholderAndSourceRecords) {
  CNullEntity placeholder(212);
  EntityPageRecord record(nullptr);
  placeholder.Write(record);
  CNullEntity back;
  EntityPageRecord reading(nullptr, record.Bytes());
  back.Read(reading);
  EXPECT_EQ(back.GetRepresentedType(), 212);
  EXPECT_EQ(back.GetTypeNumber(), 0);

  // A version-1 source record has no header texts.
  std::vector<std::uint8_t> bytes = WordBytes({1, 3, 1, 'a'});
  bytes.resize(bytes.size() - 2);  // one UTF-16 unit
  const float scale = 25.4f;
  bytes.resize(bytes.size() + 4);
  std::memcpy(bytes.data() + bytes.size() - 4, &scale, 4);
  CSourceEntity source;
  EntityPageRecord old(nullptr, bytes);
  source.Read(old);
  EXPECT_EQ(source.GetFilePath(), CString(u"a"));
  EXPECT_TRUE(source.GetFirstText().IsEmpty());
  EXPECT_EQ(source.GetUnitScale(), 25.4f);
  EntityPageRecord newer(nullptr, WordBytes({3}));
  EXPECT_THROW(source.Read(newer), CEntityArchiveException);
}

}  // namespace
