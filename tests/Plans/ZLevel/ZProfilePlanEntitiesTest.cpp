// The z-level plan entities: inputs, outputs and catalogue by type, and their records: the plan's own class
// version and the base's in front of the machining plan record, each refused with 8012 when it is not one
// this version writes.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Database/EntityFactory.h"
#include "tests/Plans/MemoryArchive.h"
#include "Plans/CataloguePlan.h"
#include "Plans/ZLevel/ZProfilePlan.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"

namespace {

// Checks the three plan types at two levels: what a freshly created plan declares, and what its
// archive holds. Each test creates plans by type number through the entity factory, which the
// fixture fills first. The record tests write a plan into a memory archive, switch that archive to
// reading and load it into a second, fresh plan, either untouched or with one version word
// overwritten.
constexpr std::int32_t kWaterlineTypes[] = {5174, 5173, 5216};

class ZProfilePlanEntitiesTest : public ::testing::Test {
protected:
  // Runs before each test, so both registrations are repeated when several tests share a process.
  void SetUp() override {
    RegisterPlanFramework();
    RegisterZProfilePlanEntities();
  }
};

// The caller owns the result, which is null when the created object is not a CPlanBase.
std::unique_ptr<CPlanBase> Create(std::int32_t type) {
  return std::unique_ptr<CPlanBase>(dynamic_cast<CPlanBase*>(CreateEntityObject(type)));
}

// Index counts 4-byte words, so word 2 is bytes 8 to 11. There is no bounds check: the record must
// reach past the word asked for.
std::int32_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t index) {
  std::int32_t word = 0;
  std::memcpy(&word, bytes.data() + 4 * index, 4);
  return word;
}

void SetWordAt(std::vector<std::uint8_t>& bytes, std::size_t index, std::int32_t word) {
  std::memcpy(bytes.data() + 4 * index, &word, 4);
}

TEST_F(ZProfilePlanEntitiesTest, EachTypeDeclaresItsInputsAndItsPartOfTheCatalogue) {
  struct Case {
    std::int32_t type;
    bool offsets;      // the clearing plans' offset parameters
    bool trimOffset;   // core roughing's own
    bool smoothing;    // the ProfileSmoothing default
  };
  const Case cases[] = {{5174, false, false, false}, {5173, true, false, true}, {5216, true, true, true}};
  for (const Case& c : cases) {
    const std::unique_ptr<CPlanBase> plan = Create(c.type);
    // Also stops on a null plan, before the lines below dereference it.
    ASSERT_TRUE(dynamic_cast<CZProfilePlan*>(plan.get())) << c.type;
    EXPECT_EQ(plan->GetTypeNumber(), c.type);
    ASSERT_EQ(plan->Inputs().size(), 3u) << c.type;
    EXPECT_EQ(plan->Inputs()[0].id, ParameterId::ConstraintBoundaries);
    EXPECT_EQ(plan->Inputs()[1].id, ParameterId::Surfaces);
    EXPECT_EQ(plan->Inputs()[2].id, ParameterId::ProtectedSurfaces);
    EXPECT_EQ(plan->FindParameter(ParameterId::ConstraintBoundaries).defaultExpression,
              CString(u"ekConstraintBoundaries"));
    EXPECT_TRUE(plan->HasParameter(ParameterId::WeaveFlatTip)) << c.type;
    EXPECT_EQ(plan->HasParameter(ParameterId::MinOffset), c.offsets) << c.type;
    EXPECT_EQ(plan->HasParameter(ParameterId::CoreRoughingTrimOffset), c.trimOffset) << c.type;
    EXPECT_EQ(plan->FindParameter(ParameterId::ProfileSmoothing).defaultExpression,
              CString(c.smoothing ? u"true" : u"false"));
  }
}

TEST_F(ZProfilePlanEntitiesTest, RecordsCarryTwoClassVersionsAndReadBack) {
  for (std::int32_t type : kWaterlineTypes) {
    const std::unique_ptr<CPlanBase> plan = Create(type);
    // Differs from the default of 5173 and 5216, which is true, so for those two the value read
    // back can only come from the record.
    plan->SetDefaultExpression(ParameterId::ProfileSmoothing, u"false");
    PlanMemoryArchive archive;
    plan->Write(archive);
    EXPECT_EQ(WordAt(archive.data, 0), 1) << type;
    EXPECT_EQ(WordAt(archive.data, 1), 1) << type;
    EXPECT_EQ(WordAt(archive.data, 2), 5) << type;
    archive.StartReading();
    const std::unique_ptr<CPlanBase> read = Create(type);
    read->Read(archive);
    EXPECT_EQ(read->FindParameter(ParameterId::ProfileSmoothing).defaultExpression, CString(u"false")) << type;
    PlanMemoryArchive again;
    read->Write(again);
    // Comparing whole records also covers the written fields that have no check of their own here.
    EXPECT_EQ(again.data, archive.data) << type;
  }
}

TEST_F(ZProfilePlanEntitiesTest, RecordsOfOtherVersionsAreRefused) {
  struct Case {
    std::size_t word;
    std::int32_t value;
  };
  // The own version, the base's, and machining plan versions around the 4 and 5 it reads.
  const Case cases[] = {{0, 2}, {0, 0}, {1, 2}, {1, 0}, {2, 3}, {2, 6}};
  for (std::int32_t type : kWaterlineTypes) {
    for (const Case& c : cases) {
      const std::unique_ptr<CPlanBase> plan = Create(type);
      PlanMemoryArchive archive;
      plan->Write(archive);
      // Only this word changes, so the refusal can be put down to it.
      SetWordAt(archive.data, c.word, c.value);
      archive.StartReading();
      const std::unique_ptr<CPlanBase> read = Create(type);
      try {
        read->Read(archive);
        // Reached only when Read accepts the altered record; the failure is not fatal, so the
        // remaining cases still run.
        ADD_FAILURE() << type << " read word " << c.word << " = " << c.value;
      } catch (const CEntityArchiveException& e) {
        // Versions below the accepted ones, such as 0, are expected to give this same message id.
        EXPECT_EQ(e.MessageId(), ToInt(MessageId::ArchiveNewerVersion)) << type << " word " << c.word;
      }
    }
  }
}

}  // namespace
