#include <gtest/gtest.h>

#include "Database/EntityTypeTable.h"

namespace {

TEST(EntityTypeTable, HasEveryRowOnceInAscendingOrder) {
  const auto rows = EntityTypeRows();
  ASSERT_EQ(rows.size(), 385u);
  for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_LT(rows[i - 1].typeNumber, rows[i].typeNumber);
  for (const auto& row : rows) {
    EXPECT_EQ(GetEntityTypeNameId(row.typeNumber), row.nameId);
    EXPECT_EQ(GetEntityTypeIndex(row.typeNumber), row.category);
  }
}

TEST(EntityTypeTable, Lookups) {
  struct Case {
    int type;
    int nameId;
    int category;
  };
  const Case cases[] = {
      {0, 6044, 0},     {1, 6045, 0},     {2, 6022, 0},     {100, 5111, 3},   {430, 5192, 0},  {502, 5194, 0},
      {514, 5199, 0},   {1002, 4332, 0},  {1018, 4319, 0},  {1100, 4318, 0},  {2000, 6127, 0}, {2044, 6170, 0},
      {2045, 6172, 0},  {2101, 6228, 0},  {5043, 6120, 25}, {5044, 6120, 25}, {5106, 6016, 46}, {5110, 6079, 33},
      {5139, 6075, 48}, {5226, 7630, 109}, {8100, 5330, 3}, {8506, 5346, 0},  {9014, 6018, 0},  {101, -1, 0},
      {9999, -1, 0},    {-1, -1, 0},      {2034, -1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetEntityTypeNameId(c.type), c.nameId) << c.type;
    EXPECT_EQ(GetEntityTypeIndex(c.type), c.category) << c.type;
  }
  EXPECT_EQ(GetEntityTypeName(5110), CString(u"Profiles"));
  EXPECT_TRUE(GetEntityTypeName(101).IsEmpty());
}

TEST(EntityTypeTable, Roles) {
  const std::pair<int, int> cases[] = {
      {5139, 11}, {5124, 6}, {116, 11}, {158, 0},  {8116, 11}, {2093, 1}, {108, 0},  {1003, 0},  {1007, 0},
      {143, 1},   {100, 2},  {8107, 2}, {141, 3},  {5034, 4},  {5038, 4}, {5130, 5}, {5225, 5},  {5216, 6},
      {5148, 7},  {5223, 7}, {5142, 8}, {5209, 8}, {5134, 9},  {5226, 9}, {5109, 10}, {5116, 10}, {5120, 11},
      {5147, 11}, {5195, 11}, {0, 11},  {-5, 11},  {99999, 11},
  };
  for (const auto& [type, role] : cases) EXPECT_EQ(GetEntityTypeRole(type), role) << type;
  EXPECT_TRUE(IsPlanTypeRole(5157));
  EXPECT_FALSE(IsPlanTypeRole(5139));
  EXPECT_TRUE(IsTrimmedSurfaceType(144));
  EXPECT_FALSE(IsTrimmedSurfaceType(128));
}

TEST(EntityTypeTable, SmallPredicates) {
  for (int type : {5173, 5174, 5178, 5216}) EXPECT_TRUE(IsAreaClearanceLikePlanType(type));
  EXPECT_FALSE(IsAreaClearanceLikePlanType(5122));
  for (int type : {5113, 5114, 5115, 5117}) EXPECT_TRUE(IsAreaToolpathType(type));
  EXPECT_FALSE(IsAreaToolpathType(5076));
  const std::pair<int, bool> newer[] = {{2507, false}, {2508, true}, {2500, true}, {2506, true}, {2510, true},
                                        {2509, false}, {5213, true}, {5221, false}, {5223, true}, {5090, false}};
  for (const auto& [type, expected] : newer) EXPECT_EQ(IsNewerEntityType(type), expected) << type;
}

}  // namespace
