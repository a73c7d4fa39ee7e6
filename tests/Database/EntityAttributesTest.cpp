/*
 * Checks attributes entities: their defaults and copying, their record format, and the holders
 * through which an entity reaches them. The record tests write into an EntityPageRecord and read
 * its bytes back through a second one, using the database to supply the default colours of the
 * described type. The holder tests start from entities that share their type's attributes and
 * follow what a first write does to that sharing. The last one pushes a private copy out to the
 * page file and opens it again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "Database/DatabaseTestSupport.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityAttributesHolder.h"
#include "Database/EntityPageFile.h"
#include "Database/EntityStore.h"
#include "Runtime/Exceptions.h"

namespace {

using namespace std::chrono_literals;
using testing_support::kSampleType;
using testing_support::TestDatabase;

// A type with three colour slots, to see what happens to lists shorter and longer than a type's defaults.
struct ThreeSlotColours : CColourSettings {
  // Types other than the sample type keep a single slot.
  int DefaultColourCount(std::int32_t typeNumber) const override { return typeNumber == kSampleType ? 3 : 1; }
};

TEST(EntityAttributes, NewAttributesAndDisplayNames) {
  CEntityAttributes attributes;
  EXPECT_EQ(attributes.GetTypeNumber(), 2);
  // Fresh attributes describe type 1 until SetDescribedType is called, and their one colour slot
  // holds the null key.
  EXPECT_EQ(attributes.GetDescribedType(), 1);
  EXPECT_EQ(attributes.GetColourCount(), 1);
  EXPECT_EQ(attributes.GetColourAt(0), CEntityKey());
  EXPECT_TRUE(attributes.GetName().IsEmpty());
  EXPECT_FALSE(attributes.GetShowNumber());
  attributes.SetName(u"Pocket");
  EXPECT_EQ(attributes.GetDisplayName(), CString(u"Pocket"));
  // Setting the number is enough to bring it into the display name; no separate call to show it is
  // needed.
  attributes.SetNumber(3);
  EXPECT_EQ(attributes.GetDisplayName(), CString(u"Pocket (3)"));
}

TEST(EntityAttributes, CopyFromOverwritesColoursAsFarAsBothReach) {
  CEntityAttributes three, one;
  three.SetColours(EntityList(false, {1, 2, 3}));
  three.SetDescribedType(5);
  one.SetColours(EntityList(false, {9}));
  one.SetLevel(4);
  one.SetName(u"n");
  // The lists have 3 and 1 slots, so just slot 0 is overwritten: 1, 2, 3 becomes 9, 2, 3. The
  // level is copied, but the described type stays 5. The copy in the other direction does not
  // lengthen the one-slot list.
  three.CopyFrom(one);
  EXPECT_EQ(three.GetColours().Elements(), (std::vector<CEntityKey>{9, 2, 3}));
  EXPECT_EQ(three.GetLevel(), 4);
  EXPECT_EQ(three.GetDescribedType(), 5);
  one.CopyFrom(three);
  EXPECT_EQ(one.GetColours().Elements(), (std::vector<CEntityKey>{9}));
}

// Round trip through a page record: default colours leave the colour part out, any other list comes back whole.
TEST(EntityAttributes, ColoursSurviveAWriteAndReadOfAnyLength) {
  TestDatabase database;
  const EntityList defaults = database->GetDefaultColours(kSampleType);
  // The length 1 pass below puts these defaults in place of a made-up list, so the type must have
  // exactly one.
  ASSERT_EQ(defaults.GetCount(), 1);
  for (int length = 0; length <= 6; ++length) {
    CEntityAttributes written;
    written.SetDescribedType(kSampleType);
    EntityList colours(false);
    for (int i = 0; i < length; ++i) colours.Append(100 + i);
    // This is the pass in which the written list equals the type's defaults and the record carries
    // no colours. The other passes use the made-up keys 100, 101 and so on.
    if (length == 1) colours = defaults;
    written.SetColours(colours);
    written.SetLevel(length);
    EntityPageRecord record(database.get());
    written.Write(record);
    CEntityAttributes read;
    EntityPageRecord back(database.get(), record.Bytes());
    read.Read(back);
    // Nothing left over shows that Read took exactly the bytes that Write produced.
    EXPECT_EQ(back.Remaining(), 0u);
    // An empty list is padded with the type's one default slot.
    const auto expected = length == 0 ? defaults.Elements() : colours.Elements();
    EXPECT_EQ(read.GetColours().Elements(), expected) << length;
    EXPECT_EQ(read.GetLevel(), length);
  }
}

TEST(EntityAttributes, StoredListsShorterThanTheDefaultsKeepTheRemainingDefaultSlots) {
  // This database needs its own colour settings, so the type registration, the timing and the page
  // folder are set up by hand. The folder is declared before the database and therefore destroyed
  // after it.
  testing_support::RegisterSampleEntity();
  TempFolder folder;
  CEntityDatabaseOptions options;
  options.timing = testing_support::QuietTiming();
  options.pageFileFolder = folder.path().string();
  options.colourSettings = std::make_shared<ThreeSlotColours>();
  CEntityDatabase database(options);
  const EntityList defaults = database.GetDefaultColours(kSampleType);
  ASSERT_EQ(defaults.GetCount(), 3);
  CEntityAttributes written;
  written.SetDescribedType(kSampleType);
  written.SetColours(EntityList(false, {77}));
  EntityPageRecord record(&database);
  written.Write(record);
  CEntityAttributes read;
  EntityPageRecord back(&database, record.Bytes());
  read.Read(back);
  // The record holds one key. It replaces slot 0, and slots 1 and 2 keep the defaults that reading
  // starts from.
  EXPECT_EQ(read.GetColours().Elements(), (std::vector<CEntityKey>{77, defaults[1], defaults[2]}));
}

TEST(EntityAttributes, RecordLayoutAndFlags) {
  TestDatabase database;
  CEntityAttributes attributes;
  attributes.SetDescribedType(kSampleType);
  // With the default colours in place there is nothing optional to write, so the flag byte, which
  // follows two 4-byte words at offset 8, is 0.
  attributes.SetColours(database->GetDefaultColours(kSampleType));
  EntityPageRecord plain(database.get());
  attributes.Write(plain);
  ASSERT_EQ(plain.Bytes().size(), 9u);  // version, described type, flags
  EXPECT_EQ(plain.Bytes()[8], 0);

  attributes.SetName(u"ab");
  attributes.SetNumber(7);
  attributes.SetLineWeight(2);
  EntityPageRecord full(database.get());
  attributes.Write(full);
  EXPECT_EQ(full.Bytes()[8], 2 | 4 | 16);
  // The name takes 4 + 2 * 2 = 8 bytes and the number and the line weight 4 each, which with the 9
  // fixed bytes makes 25. Fields left at their defaults take no room.
  EXPECT_EQ(full.Bytes().size(), 9u + 8 + 4 + 4);
  CEntityAttributes back;
  EntityPageRecord reading(database.get(), full.Bytes());
  back.Read(reading);
  EXPECT_EQ(back.GetDisplayName(), CString(u"ab (7)"));
  EXPECT_EQ(back.GetLineWeight(), 2);
  EXPECT_EQ(back.GetColours().Elements(), database->GetDefaultColours(kSampleType).Elements());
}

TEST(EntityAttributes, RecordVersions) {
  TestDatabase database;
  auto read = [&](std::vector<std::int32_t> words) {
    // Each word is split into four bytes, low byte first, the order in which records store an int.
    std::vector<std::uint8_t> bytes;
    for (std::int32_t word : words)
      for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
    EntityPageRecord record(database.get(), bytes);
    auto attributes = std::make_unique<CEntityAttributes>();
    attributes->Read(record);
    return attributes;
  };
  EXPECT_THROW(read({1}), CDeprecatedEntityException);
  EXPECT_THROW(read({4}), CEntityArchiveException);
  // Version 2: base, type, level, empty name, number, show, font, weight, sorted flag, two colours.
  const auto oldRecord = read({2, 3, kSampleType, 6, 0, 8, 1, 2, 3, 0, 2, 41, 42});
  // The second word, 3, is the version of the base record, which version 2 nests inside its own.
  // Version 3 goes from its version straight to the described type. The 2 in front of 41 and 42 is
  // the colour count.
  const CEntityAttributes& old = *oldRecord;
  EXPECT_EQ(old.GetDescribedType(), kSampleType);
  EXPECT_EQ(old.GetLevel(), 6);
  EXPECT_EQ(old.GetNumber(), 8);
  EXPECT_TRUE(old.GetShowNumber());
  EXPECT_EQ(old.GetLineFont(), 2);
  EXPECT_EQ(old.GetLineWeight(), 3);
  EXPECT_EQ(old.GetColours().Elements(), (std::vector<CEntityKey>{41, 42}));
  // Version 3 with flags 0 (the flag byte is the low byte of the last word's first byte).
  std::vector<std::uint8_t> bytes = {3, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::int32_t type = kSampleType;
  // The type number goes into bytes 4 to 7 in the machine's byte order, so this relies on a
  // little-endian machine.
  std::memcpy(bytes.data() + 4, &type, 4);
  EntityPageRecord record(database.get(), bytes);
  CEntityAttributes plain;
  plain.Read(record);
  EXPECT_EQ(plain.GetDescribedType(), kSampleType);
  EXPECT_EQ(plain.GetColours().Elements(), database->GetDefaultColours(kSampleType).Elements());
  EXPECT_TRUE(plain.GetName().IsEmpty());
}

TEST(EntityAttributesHolder, CopiesOnWriteOnce) {
  TestDatabase database;
  CEntityKey first, second;
  ASSERT_TRUE(database->CreateEntity(kSampleType, first));
  ASSERT_TRUE(database->CreateEntity(kSampleType, second));
  const CEntityKey shared = database->GetTypeAttributes(kSampleType);
  EXPECT_EQ(database->GetAttributesKey(first), shared);
  {
    // The first holder opened for writing gives the entity its own copy of the shared attributes,
    // so the new name does not reach other entities of the type. The block closes the holder
    // before the key is looked up.
    CEntityAttributesHolderW attributes(database.get(), first, true);
    attributes->SetName(u"Mine");
  }
  const CEntityKey own = database->GetAttributesKey(first);
  EXPECT_NE(own, shared);
  { CEntityAttributesHolderW again(database.get(), first, true); }
  // An entity that already has its own attributes keeps them: a second write must not copy again.
  EXPECT_EQ(database->GetAttributesKey(first), own);
  CEntityAttributesHolderR mine(database.get(), first, true);
  EXPECT_EQ(mine->GetName(), CString(u"Mine"));
  // The private copy takes over the described type and the colours of the shared one.
  EXPECT_EQ(mine->GetDescribedType(), kSampleType);
  EXPECT_EQ(mine->GetColours().Elements(), database->GetDefaultColours(kSampleType).Elements());
  CEntityAttributesHolderR theirs(database.get(), second, true);
  EXPECT_TRUE(theirs->GetName().IsEmpty());
  EXPECT_EQ(database->GetAttributesKey(second), shared);
}

TEST(EntityAttributesHolder, AnEntityWithoutAttributes) {
  TestDatabase database;
  CEntityKey attributesEntity;
  ASSERT_TRUE(database->CreateEntity(2, attributesEntity));
  EXPECT_EQ(database->GetAttributesKey(attributesEntity), CEntityKey());
  // An attributes entity (type 2) has no attributes of its own. The last argument decides what
  // that means: true raises an exception, false gives a null holder.
  EXPECT_THROW(CEntityAttributesHolderR(database.get(), attributesEntity, true), CExceptionSourceLocation);
  CEntityAttributesHolderR none(database.get(), attributesEntity, false);
  EXPECT_TRUE(none.IsNull());
}

TEST(EntityAttributesHolder, PrivateColoursSurvivePaging) {
  TestDatabase database;
  CEntityKey key;
  ASSERT_TRUE(database->CreateEntity(kSampleType, key));
  const EntityList colours(false, {11, 12, 13, 14});
  {
    CEntityAttributesHolderW attributes(database.get(), key, true);
    attributes->SetColours(colours);
  }
  const CEntityKey own = database->GetAttributesKey(key);
  // The order matters: the entity is marked changed, what is queued is archived, and the pause
  // makes it unused for longer than the 1 ms limit before paging out.
  database->MarkEntityChanged(own);
  database->Store().ArchiveQueued();
  std::this_thread::sleep_for(2ms);
  database->Store().PageOutUnused(1ms, ~std::uint64_t{0});
  // Without this check the colours could still come from memory, and the test would pass without
  // reading the page file.
  ASSERT_EQ(database->Store().GetRecord(own)->state, EntityState::PagedOut);
  CEntityAttributesHolderR attributes(database.get(), key, true);
  EXPECT_EQ(attributes->GetColours().Elements(), colours.Elements());
}

}  // namespace
