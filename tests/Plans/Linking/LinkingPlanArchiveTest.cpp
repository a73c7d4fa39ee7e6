// Linking plan records: every type reads back what it wrote, grid strategies read archives of software 4.0
// without their own version word, and a version word other than 1 anywhere raises 8012.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Database/EntityFactory.h"
#include "tests/Plans/MemoryArchive.h"
#include "Plans/Linking/GeneralLinkerPlan.h"
#include "Plans/Linking/LinkingGridPlans.h"
#include "PlanFramework/MachiningPlanGroups.h"
#include "tests/Plans/PlanTestSupport.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"

namespace {

using namespace plan_test;

// The factory returns a raw owning pointer to the entity base, which the caller takes over here. A
// type number that makes something other than a plan gives a null pointer, so the read-back test
// asserts on the result before using it.
std::unique_ptr<CPlanBase> NewPlan(std::int32_t type) {
  return std::unique_ptr<CPlanBase>(dynamic_cast<CPlanBase*>(CreateEntityObject(type)));
}

// Filters the machining catalogue instead of listing numbers, so a linking type added to the
// catalogue is covered by the loops below without an edit here.
std::vector<std::int32_t> LinkingTypes() {
  std::vector<std::int32_t> types;
  for (std::int32_t type : MachiningPlanGroups::CataloguePlanTypes())
    if (MachiningPlanGroups::IsLinkingPlan(type)) types.push_back(type);
  return types;
}

// Reports the software version given, as an archive file of that version does.
class VersionedArchive : public PlanMemoryArchive {
public:
  VersionedArchive(int major, int minor) : major_(major), minor_(minor) {}
  bool GetVersion(int& major, int& minor, int& build) const override {
    major = major_;
    minor = minor_;
    build = 7;
    return true;
  }

private:
  int major_, minor_;
};

// The index counts 4-byte words from the start of the archive: index 2 overwrites bytes 8 to 11.
// There is no bounds check, so the record must be written first.
void SetWord(PlanMemoryArchive& archive, std::size_t index, std::int32_t value) {
  std::memcpy(archive.data.data() + 4 * index, &value, 4);
}

class LinkingPlanArchiveTest : public PlanDatabaseTest {};

TEST_F(LinkingPlanArchiveTest, EveryTypeReadsBackAChangedParameterAndItsInputs) {
  for (std::int32_t type : LinkingTypes()) {
    SCOPED_TRACE(type);
    auto written = NewPlan(type);
    ASSERT_NE(written, nullptr);
    // Differs from the published defaults of 1 and 2, so a reader that left the default in place
    // would fail.
    written->SetDefaultExpression(ParameterId::LinkVerticalLeadInRadius, u"4.5");
    written->SetInputKey(ParameterId::MachiningPasses, CEntityKey(17));
    PlanMemoryArchive archive;
    written->Write(archive);

    auto read = NewPlan(type);
    EXPECT_EQ(ReadError(*read, archive), 0);
    EXPECT_TRUE(archive.AtEnd());
    EXPECT_EQ(read->FindParameter(ParameterId::LinkVerticalLeadInRadius).defaultExpression, CString(u"4.5"));
    EXPECT_EQ(read->GetInputKey(ParameterId::MachiningPasses), CEntityKey(17));
    // With equal counts, finding each written parameter in the plan read back also rules out extra
    // ones.
    ASSERT_EQ(read->Parameters().size(), written->Parameters().size());
    for (const auto& [id, parameter] : written->Parameters())
      EXPECT_EQ(read->FindParameter(id).defaultExpression, parameter.defaultExpression) << id;
  }
}

TEST_F(LinkingPlanArchiveTest, VersionWordsOtherThanOneRaise8012) {
  // Words before the machining record: three for the grid strategies, two for the others.
  for (std::int32_t type : LinkingTypes()) {
    SCOPED_TRACE(type);
    // The temporary plan dies at the end of this statement; only whether the cast succeeded is
    // kept.
    const bool grid = dynamic_cast<CGridLinkingPlan*>(NewPlan(type).get()) != nullptr;
    const std::size_t words = grid ? 3 : 2;
    for (std::size_t word = 0; word < words; ++word) {
      for (std::int32_t version : {0, 2}) {
        // A fresh archive for each case leaves exactly one word wrong at a time, so the error
        // belongs to that word.
        PlanMemoryArchive archive;
        NewPlan(type)->Write(archive);
        SetWord(archive, word, version);
        auto read = NewPlan(type);
        EXPECT_EQ(ReadError(*read, archive), 8012) << "word " << word << " version " << version;
      }
    }
  }
}

TEST_F(LinkingPlanArchiveTest, GridStrategiesReadArchivesOfVersion4WithoutTheirOwnWord) {
  for (std::int32_t type : {5163, 5164, 5165, 5166, 5167, 5152, 5186}) {
    SCOPED_TRACE(type);
    auto written = NewPlan(type);
    written->SetDefaultExpression(ParameterId::LinkVerticalLeadInRadius, u"6");
    auto& grid = dynamic_cast<CGridLinkingPlan&>(*written);
    VersionedArchive old(4, 0);
    // The qualified call bypasses virtual dispatch and writes the grid layer's record alone, which
    // leaves out the strategy's own version word.
    grid.CGridLinkingPlan::Write(old);
    auto read = NewPlan(type);
    EXPECT_EQ(ReadError(*read, old), 0);
    EXPECT_TRUE(old.AtEnd());
    EXPECT_EQ(read->FindParameter(ParameterId::LinkVerticalLeadInRadius).defaultExpression, CString(u"6"));

    // The same bytes from any other version lack a word.
    VersionedArchive newer(4, 1);
    // Under 4.1 the reader expects the strategy's word and takes the following data for it. Any
    // error will do, since the test does not fix which check trips first.
    grid.CGridLinkingPlan::Write(newer);
    EXPECT_NE(ReadError(*NewPlan(type), newer), 0);
  }
  // Area plans know no such exception.
  auto area = NewPlan(5149);
  VersionedArchive old(4, 0);
  area->Write(old);
  EXPECT_EQ(ReadError(*NewPlan(5149), old), 0);
  VersionedArchive shortened(4, 0);
  area->Write(shortened);
  // Removing the first four bytes takes away the leading version word. Unlike a grid strategy, the
  // area plan must reject this even at 4.0.
  shortened.data.erase(shortened.data.begin(), shortened.data.begin() + 4);
  EXPECT_EQ(ReadError(*NewPlan(5149), shortened), 8012);
}

}  // namespace
