#include <gtest/gtest.h>

#include "Macro/MacroListBridge.h"

namespace {

// A database list goes into a macro list of its kind and back into a fresh database list unchanged.
template <typename L>
void ExpectRoundTrip(const L& from, int base, int expectedCount) {
  CMacroList macro(base, false);
  ASSERT_TRUE(AssignMacroList(macro, from)) << base;
  EXPECT_EQ(macro.GetCount(), expectedCount) << base;
  L back;
  ASSERT_TRUE(AssignDatabaseList(back, macro)) << base;
  EXPECT_EQ(back.Elements(), from.Elements()) << base;
}

TEST(MacroListBridge, EveryKindCrossesBothWays) {
  BoolList bools;
  for (bool value : {true, false, true}) bools.Add(value);
  ExpectRoundTrip(bools, CMacroType::Bool, 3);
  IntList ints;
  for (int value : {3, -1, 3}) ints.Add(value);
  ExpectRoundTrip(ints, CMacroType::Int, 3);
  RealList reals;
  for (double value : {2.5, -0.0}) reals.Add(value);
  ExpectRoundTrip(reals, CMacroType::Real, 2);
  ExpectRoundTrip(EntityList(false, {CEntityKey(9), CEntityKey(4)}), CMacroType::Entity, 2);
  StringList strings;
  for (const char16_t* text : {u"b", u"", u"a"}) strings.Add(text);
  ExpectRoundTrip(strings, CMacroType::String, 3);
  PointList points;
  for (double value : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}) points.Append(value);
  ExpectRoundTrip(points, CMacroType::Point, 6);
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
