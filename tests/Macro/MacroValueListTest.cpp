/*
 * Checks the lists that hold macro values and the stack that lends them out. The list tests build
 * small lists, combine them and compare the rendered text, in which duplicates and order can be
 * seen. The stack test follows lists from the pool onto the stack and back.
 */
#include <gtest/gtest.h>

#include "Macro/MacroList.h"
#include "Macro/MacroValueStack.h"
#include "MacroTestSupport.h"
#include "Runtime/Exceptions.h"

namespace {

// Adds the values one at a time, so a sorted list orders them and drops duplicates as they come
// in.
CMacroList IntsOf(std::initializer_list<int> values, bool sorted) {
  CMacroList list(CMacroType::Int, sorted);
  for (int v : values) list.AddInt(v);
  return list;
}

TEST(MacroList, SortedListsStayAscendingWithoutDuplicates) {
  CMacroList set = IntsOf({3, 1, 3, 2}, true);
  EXPECT_EQ(Render(set), "1,2,3");
  set.Union(IntsOf({5, 0, 2}, false));
  EXPECT_EQ(Render(set), "0,1,2,3,5");
  CMacroList list = IntsOf({3, 1, 3}, false);
  // Turning sorting on orders what is there and removes duplicates. Turning it off changes nothing
  // at once, but the next value is appended at the end.
  list.SetSorted(true);
  EXPECT_EQ(Render(list), "1,3");
  list.SetSorted(false);
  list.AddInt(0);
  EXPECT_EQ(Render(list), "1,3,0");
}

TEST(MacroList, SetOperationsKeepTheOrderOfTheRest) {
  CMacroList list = IntsOf({4, 1, 4, 2}, false);
  // One 4 in the argument removes both from the list.
  list.Subtract(IntsOf({4}, false));
  EXPECT_EQ(Render(list), "1,2");
  CMacroList other = IntsOf({2, 9, 1}, true);
  CMacroList kept = IntsOf({5, 2, 1, 2}, false);
  kept.Intersect(other);
  EXPECT_EQ(Render(kept), "2,1,2");
  // The argument is the list being changed. It has to be doubled once, without chasing its own
  // growing end.
  kept.Union(kept);
  EXPECT_EQ(Render(kept), "2,1,2,2,1,2");
  kept.Subtract(kept);
  EXPECT_TRUE(kept.IsEmpty());
}

TEST(MacroList, PointsCountCoordinatesAndSortAsTriples) {
  CMacroList points(CMacroType::Point, true);
  points.AddPoint(1, 0, 0);
  points.AddPoint(0, 5, 5);
  points.AddPoint(1, 0, 0);
  // Two points remain, and 2 * 3 coordinates make 6.
  EXPECT_EQ(points.GetCount(), 6);
  EXPECT_EQ(Render(points), "(0 5 5),(1 0 0)");
  CMacroList other(CMacroType::Point, false);
  other.AddPoint(1, 0, 0);
  points.Subtract(other);
  EXPECT_EQ(Render(points), "(0 5 5)");
}

TEST(MacroList, ListsOfDifferentKindsDoNotMix) {
  CMacroList ints = IntsOf({1}, false);
  CMacroList reals(CMacroType::Real, false);
  reals.AddReal(1.0);
  EXPECT_THROW(ints.Union(reals), CMacroRuntimeException);
  EXPECT_THROW(ints.Assign(reals), CMacroRuntimeException);
  // The refused operations must leave the list untouched.
  EXPECT_EQ(Render(ints), "1");
}

TEST(MacroValueStack, PoolsLendListsLastInFirstOutPerKind) {
  CMacroValueStack stack;
  CMacroList* ints = stack.TakeList(CMacroType::Int, false);
  CMacroList* reals = stack.TakeList(CMacroType::Real, false);
  CMacroList variable = IntsOf({7, 8}, false);
  // The flag tells whether the list goes back to its pool when popped. The variable is pushed with
  // false, so it keeps its values after the Pop.
  stack.Push(ints, true);
  stack.Push(&variable, false);
  stack.Push(reals, true);
  ints->AddInt(1);
  reals->AddReal(2.0);
  stack.Pop(3);
  EXPECT_EQ(stack.Count(), 0);
  EXPECT_EQ(Render(variable), "7,8");
  CMacroList* again = stack.TakeList(CMacroType::Int, true);
  // The same object comes back, emptied and switched to the sorting now asked for.
  EXPECT_EQ(again, ints);
  EXPECT_TRUE(again->IsEmpty());
  EXPECT_TRUE(again->IsSorted());
  EXPECT_EQ(stack.TakeList(CMacroType::Real, false), reals);
  EXPECT_EQ(stack.TakeList(CMacroType::Void, false), nullptr);
  EXPECT_EQ(stack.TakeList(CMacroType::Unknown, false), nullptr);
  // Four lists were lent, but the last two came from the pools.
  EXPECT_EQ(stack.ListsCreated(), 2);
  stack.Push(again, true);
  stack.Push(reals, true);
}

}  // namespace
