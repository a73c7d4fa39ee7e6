// A plan's archive record as the plan framework reads it: what a damaged record holds may be left out, but what
// is read writes out and reads back to the same record.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Database/EntityCollection.h"
#include "tests/Plans/PlanTestSupport.h"
#include "support/MemoryEntityArchive.h"
#include "Runtime/Ids.h"

namespace {

using namespace plan_test;

class PlanRecordTest : public PlanDatabaseTest {
protected:
  // The record of a plan with one output, whose parameter the record stores under the output's id.
  std::vector<std::uint8_t> RecordWithAnOutput() {
    const CEntityKey key = Create(kBarePlanType);
    Edit(key, [](CPlanBase& p) { EXPECT_TRUE(p.AddOutput(ParameterId::MachiningPasses, CollectionType::Entity)); });
    MemoryEntityArchive archive(&db);
    Edit(key, [&](CPlanBase& p) { p.Write(archive); });
    return archive.bytes;
  }
  // The plan read from a record, and its record as written again.
  std::vector<std::uint8_t> ReadAndWrite(const std::vector<std::uint8_t>& record, CBarePlan& plan) {
    MemoryEntityArchive in(record, &db);
    plan.Read(in);
    EXPECT_TRUE(in.AtEnd());
    MemoryEntityArchive out(&db);
    plan.Write(out);
    return out.bytes;
  }
};

std::int32_t Word(const std::vector<std::uint8_t>& bytes, std::size_t index) {
  std::int32_t value;
  std::memcpy(&value, bytes.data() + 4 * index, 4);
  return value;
}

TEST_F(PlanRecordTest, AParameterUnderAnOutputsIdReadsBack) {
  CBarePlan read;
  const std::vector<std::uint8_t> record = RecordWithAnOutput();
  EXPECT_EQ(ReadAndWrite(record, read), record);
  ASSERT_EQ(read.Parameters().count(ParameterId::MachiningPasses), 1u);
  EXPECT_EQ(read.Parameters().at(ParameterId::MachiningPasses).id, ParameterId::MachiningPasses);
}

TEST_F(PlanRecordTest, AParameterStoredUnderAnotherIdIsNotTaken) {
  std::vector<std::uint8_t> record = RecordWithAnOutput();
  // The parameter's own record (its version word 1, then its id) names another id than the one it is stored
  // under.
  std::size_t own = 0;
  for (std::size_t k = 0; k + 2 < record.size() / 4 && own == 0; ++k)
    if (Word(record, k) == ToInt(ParameterId::MachiningPasses) && Word(record, k + 1) == 1 &&
        Word(record, k + 2) == ToInt(ParameterId::MachiningPasses))
      own = k + 2;
  ASSERT_NE(own, 0u);
  const ParameterId other = ParameterId::MachiningPasses + 100000;
  std::memcpy(record.data() + 4 * own, &other, 4);

  CBarePlan read;
  const std::vector<std::uint8_t> first = ReadAndWrite(record, read);
  EXPECT_EQ(read.Parameters().count(ParameterId::MachiningPasses), 0u);
  EXPECT_EQ(read.Parameters().count(other), 0u);
  CBarePlan again;
  EXPECT_EQ(ReadAndWrite(first, again), first);
}

}  // namespace
