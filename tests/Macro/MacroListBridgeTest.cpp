#include <gtest/gtest.h>

#include "Macro/MacroListBridge.h"

namespace {

// One value of each kind goes into a macro list and back into a database list of the same kind.
TEST(MacroListBridge, EveryKindCrossesBothWays) {
  {
    BoolList from;
    for (bool value : {true, false, true}) from.Add(value);
    CMacroList macro(CMacroType::Bool, false);
    ASSERT_TRUE(AssignMacroList(macro, from));
    BoolList back;
    ASSERT_TRUE(AssignDatabaseList(back, macro));
    EXPECT_EQ(back.Elements(), from.Elements());
  }
  {
    IntList from;
    for (int value : {3, -1, 3}) from.Add(value);
    CMacroList macro(CMacroType::Int, false);
    ASSERT_TRUE(AssignMacroList(macro, from));
    EXPECT_EQ(macro.Words(), (std::vector<std::int32_t>{3, -1, 3}));
    IntList back;
    ASSERT_TRUE(AssignDatabaseList(back, macro));
    EXPECT_EQ(back.Elements(), from.Elements());
  }
  {
    RealList from;
    for (double value : {2.5, -0.0}) from.Add(value);
    CMacroList macro(CMacroType::Real, false);
    ASSERT_TRUE(AssignMacroList(macro, from));
    RealList back;
    ASSERT_TRUE(AssignDatabaseList(back, macro));
    EXPECT_EQ(back.Elements(), from.Elements());
  }
  {
    EntityList from(false, {CEntityKey(9), CEntityKey(4)});
    CMacroList macro(CMacroType::Entity, false);
    ASSERT_TRUE(AssignMacroList(macro, from));
    EXPECT_EQ(macro.GetEntity(0), 9);
    EntityList back;
    ASSERT_TRUE(AssignDatabaseList(back, macro));
    EXPECT_EQ(back.Elements(), from.Elements());
  }
  {
    StringList from;
    for (const char16_t* text : {u"b", u"", u"a"}) from.Add(text);
    CMacroList macro(CMacroType::String, false);
    ASSERT_TRUE(AssignMacroList(macro, from));
    StringList back;
    ASSERT_TRUE(AssignDatabaseList(back, macro));
    EXPECT_EQ(back.Elements(), from.Elements());
  }
  {
    PointList from;
    for (double value : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}) from.Append(value);
    CMacroList macro(CMacroType::Point, false);
    ASSERT_TRUE(AssignMacroList(macro, from));
    EXPECT_EQ(macro.GetCount(), 6);
    PointList back;
    ASSERT_TRUE(AssignDatabaseList(back, macro));
    EXPECT_EQ(back.Elements(), from.Elements());
  }
}

TEST(MacroListBridge, SortedTargetsKeepTheirRule) {
  IntList from;
  for (int value : {5, 1, 5, 3}) from.Add(value);
  CMacroList set(CMacroType::Int, true);
  ASSERT_TRUE(AssignMacroList(set, from));
  EXPECT_EQ(set.Words(), (std::vector<std::int32_t>{1, 3, 5}));

  CMacroList macro(CMacroType::Entity, false);
  for (int key : {8, 2, 8}) macro.AddEntity(key);
  EntityList keys(true);
  ASSERT_TRUE(AssignDatabaseList(keys, macro));
  EXPECT_EQ(keys.Elements(), (std::vector<CEntityKey>{2, 8}));
}

TEST(MacroListBridge, ListsOfAnotherKindAreRefusedAndLeftAlone) {
  IntList ints;
  ints.Add(1);
  CMacroList reals(CMacroType::Real, false);
  reals.AddReal(0.5);
  EXPECT_FALSE(AssignMacroList(reals, ints));
  EXPECT_EQ(reals.Reals(), (std::vector<double>{0.5}));
  EXPECT_FALSE(AssignDatabaseList(ints, reals));
  EXPECT_EQ(ints.Elements(), (std::vector<std::int32_t>{1}));
  // Points and reals share a store but are not the same kind.
  PointList points;
  EXPECT_FALSE(AssignDatabaseList(points, reals));
  // A partial point at the end of a database point list is not a point.
  for (double value : {1.0, 2.0, 3.0, 4.0}) points.Append(value);
  CMacroList macroPoints(CMacroType::Point, false);
  ASSERT_TRUE(AssignMacroList(macroPoints, points));
  EXPECT_EQ(macroPoints.GetCount(), 3);
}

}  // namespace
