// The frame window record: what is written reads back, the older record without the second list still reads,
// and damaged records fail with the archive's errors instead of sizing anything from a bad count.

#include <gtest/gtest.h>

#include <memory>

#include "Database/CollectionTestSupport.h"
#include "Runtime/Exceptions.h"
#include "SystemFunctions/FrameWindowEntity.h"

namespace {

using namespace collection_testing;

std::unique_ptr<CFrameWindowEntity> Sample(const EntityList& second) {
  auto window = std::make_unique<CFrameWindowEntity>();
  window->SetValue(2);
  window->SetPlanLists(EntityList(false, {CEntityKey(9), CEntityKey(4), CEntityKey(9)}), second);
  return window;
}

std::vector<std::uint8_t> Written(const CFrameWindowEntity& window) {
  CMemoryArchive archive;
  window.Write(archive);
  return archive.bytes;
}

int ReadError(std::vector<std::uint8_t> bytes, CFrameWindowEntity* into = nullptr) {
  CMemoryArchive archive;
  archive.bytes = std::move(bytes);
  CFrameWindowEntity scratch;
  return ArchiveErrorOf([&] { (into ? *into : scratch).Read(archive); });
}

void PutIntAt(std::vector<std::uint8_t>& bytes, std::size_t offset, std::int32_t value) {
  std::memcpy(bytes.data() + offset, &value, 4);
}

std::vector<CEntityKey> Keys(const EntityList& list) { return {list.begin(), list.end()}; }

TEST(FrameWindowEntityRecord, RoundTripKeepsValueListsOrderAndSortedFlags) {
  const auto written = Sample(EntityList(true, {CEntityKey(3), CEntityKey(7)}));
  CFrameWindowEntity read;
  ASSERT_EQ(ReadError(Written(*written), &read), 0);
  EXPECT_EQ(read.GetValue(), 2);
  EXPECT_FALSE(read.GetPlans().IsSorted());
  EXPECT_EQ(Keys(read.GetPlans()), (std::vector<CEntityKey>{CEntityKey(9), CEntityKey(4), CEntityKey(9)}));
  EXPECT_TRUE(read.GetSecondPlans().IsSorted());
  EXPECT_EQ(Keys(read.GetSecondPlans()), (std::vector<CEntityKey>{CEntityKey(3), CEntityKey(7)}));
  EXPECT_EQ(Written(read), Written(*written));
}

TEST(FrameWindowEntityRecord, OlderRecordHasOneIgnoredWordForTheSecondList) {
  // An empty second list ends the record with its two words; the older record has one word there.
  std::vector<std::uint8_t> bytes = Written(*Sample(EntityList()));
  PutIntAt(bytes, 0, 2);
  bytes.resize(bytes.size() - 4);
  PutIntAt(bytes, bytes.size() - 4, 12345);
  CFrameWindowEntity read;
  ASSERT_EQ(ReadError(bytes, &read), 0);
  EXPECT_EQ(read.GetPlans().GetCount(), 3);
  EXPECT_TRUE(read.GetSecondPlans().IsEmpty());
}

TEST(FrameWindowEntityRecord, DamagedRecordsFail) {
  const std::vector<std::uint8_t> good = Written(*Sample(EntityList()));
  // The plan count follows the class version, the base part, the value and the sorted flag.
  const std::size_t countOffset = good.size() - 4 * 3 - 4 * 2 - 4;
  ASSERT_EQ(GetIntAt(good, countOffset), 3);
  struct Case {
    const char* name;
    std::size_t offset;
    std::int32_t value;
    std::size_t keep;
  };
  const Case cases[] = {
      {"a newer version", 0, 4, good.size()},
      {"negative count", countOffset, -1, good.size()},
      {"count beyond the record", countOffset, 0x7fffffff, good.size()},
      {"cut in the plan list", 0, 3, countOffset + 8},
      {"cut before the second list", 0, 3, good.size() - 8},
      {"empty", 0, 3, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = good;
    PutIntAt(bytes, c.offset, c.value);
    bytes.resize(c.keep);
    EXPECT_NE(ReadError(bytes), 0) << c.name;
  }
}

TEST(FrameWindowEntityRecord, TheFirstRecordIsRetiredNotDamage) {
  // The loader leaves a retired entity out quietly, where damage would be reported as 8012.
  std::vector<std::uint8_t> bytes = Written(*Sample(EntityList()));
  PutIntAt(bytes, 0, 1);
  CMemoryArchive archive;
  archive.bytes = std::move(bytes);
  CFrameWindowEntity read;
  EXPECT_THROW(read.Read(archive), CDeprecatedEntityException);
}

}  // namespace
