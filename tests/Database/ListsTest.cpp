#include <gtest/gtest.h>

#include <vector>

#include "Database/Lists.h"

namespace {

enum class Op { Union, Assign, Subtract, Intersect };

template <typename List, typename T>
List Make(bool sorted, const std::vector<T>& values) {
  List list(sorted);
  for (const T& value : values) list.Append(value);
  return list;
}

template <typename List>
void Apply(List& target, const List& other, Op op) {
  switch (op) {
    case Op::Union: target.Union(other); break;
    case Op::Assign: target.Assign(other); break;
    case Op::Subtract: target.Subtract(other); break;
    case Op::Intersect: target.Intersect(other); break;
  }
}

struct IntCase {
  const char* name;
  bool sorted;
  std::vector<int> elements;
  Op op;
  bool otherSorted;
  std::vector<int> other;
  std::vector<int> expected;
};

// Keys and integers have their own fast paths (merge, hash set, binary search), each reached by one row.
const IntCase kIntCases[] = {
    {"union unsorted appends with duplicates", false, {3, 1}, Op::Union, false, {1, 4}, {3, 1, 1, 4}},
    {"union sorted with one element inserts it", true, {3, 5, 9}, Op::Union, false, {4}, {3, 4, 5, 9}},
    {"union sorted with unsorted merges without duplicates", true, {3, 5, 9}, Op::Union, false, {9, 1, 1}, {1, 3, 5, 9}},
    {"union sorted with sorted", true, {2, 4}, Op::Union, true, {1, 2, 3, 5}, {1, 2, 3, 4, 5}},
    {"union with empty changes nothing", false, {2, 2}, Op::Union, false, {}, {2, 2}},
    {"assign sorted dedups and sorts", true, {7}, Op::Assign, false, {5, 1, 5}, {1, 5}},
    {"assign unsorted copies exactly", false, {7}, Op::Assign, false, {5, 1, 5}, {5, 1, 5}},
    {"subtract empty keeps all", false, {4, 2}, Op::Subtract, false, {}, {4, 2}},
    {"subtract one from unsorted removes every occurrence", false, {4, 2, 4, 7}, Op::Subtract, false, {4}, {2, 7}},
    {"subtract one from sorted removes its run", true, {1, 4, 7}, Op::Subtract, false, {4}, {1, 7}},
    {"subtract sorted from sorted", true, {1, 2, 3, 4, 5}, Op::Subtract, true, {2, 4, 6}, {1, 3, 5}},
    {"subtract unsorted from sorted by hash", true, {1, 2, 3, 4, 5}, Op::Subtract, false, {5, 1}, {2, 3, 4}},
    {"subtract sorted from short unsorted by search", false, {5, 3, 1}, Op::Subtract, true, {1, 2, 3}, {5}},
    {"subtract from long unsorted by hash", false, {9, 8, 7, 8, 6}, Op::Subtract, true, {6, 8}, {9, 7}},
    {"intersect with empty clears", false, {1, 2}, Op::Intersect, false, {}, {}},
    {"intersect with one keeps equals", false, {2, 1, 2}, Op::Intersect, false, {2}, {2, 2}},
    {"intersect sorted with sorted", true, {1, 2, 3, 4}, Op::Intersect, true, {2, 4, 8}, {2, 4}},
    {"intersect unsorted keeps its order", false, {4, 1, 3, 2}, Op::Intersect, false, {2, 3, 9}, {3, 2}},
    {"intersect short unsorted with sorted", false, {3, 9}, Op::Intersect, true, {1, 3, 5}, {3}},
};

class IntListOperations : public testing::TestWithParam<IntCase> {};

TEST_P(IntListOperations, GiveTheExpectedElementsForIntsAndKeys) {
  const IntCase& c = GetParam();
  IntList ints = Make<IntList>(c.sorted, c.elements);
  Apply(ints, Make<IntList>(c.otherSorted, c.other), c.op);
  EXPECT_EQ(ints.Elements(), c.expected);
  EXPECT_EQ(ints.IsSorted(), c.sorted);

  std::vector<CEntityKey> keys(c.elements.begin(), c.elements.end());
  std::vector<CEntityKey> others(c.other.begin(), c.other.end());
  EntityList entities = Make<EntityList>(c.sorted, keys);
  Apply(entities, Make<EntityList>(c.otherSorted, others), c.op);
  EXPECT_EQ(entities.Elements(), std::vector<CEntityKey>(c.expected.begin(), c.expected.end()));
}

INSTANTIATE_TEST_SUITE_P(Cases, IntListOperations, testing::ValuesIn(kIntCases),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST(Lists, UnionWithItself) {
  IntList unsorted = Make<IntList>(false, std::vector<int>{1, 2});
  unsorted.Union(unsorted);
  EXPECT_EQ(unsorted.Elements(), (std::vector<int>{1, 2, 1, 2}));
  IntList sorted = Make<IntList>(true, std::vector<int>{1, 2});
  sorted.Union(sorted);
  EXPECT_EQ(sorted.Elements(), (std::vector<int>{1, 2}));
  RealList reals = Make<RealList>(false, std::vector<double>{0.5});
  reals.Union(reals);
  EXPECT_EQ(reals.GetCount(), 2);
}

// The element-by-element kinds: one table per kind over the same operations.
TEST(Lists, RealsStringsAndBoolsFollowTheSameRules) {
  struct RealCase {
    bool sorted;
    std::vector<double> elements;
    Op op;
    bool otherSorted;
    std::vector<double> other;
    std::vector<double> expected;
  };
  const RealCase reals[] = {
      {true, {1.5, 3.0}, Op::Union, false, {3.0, 0.25, 0.25}, {0.25, 1.5, 3.0}},
      {false, {2.0, 1.0, 2.0}, Op::Subtract, false, {2.0}, {1.0}},
      {true, {1.0, 2.0, 2.5}, Op::Subtract, true, {2.0}, {1.0, 2.5}},
      {false, {0.0, 1.0}, Op::Intersect, true, {-0.0}, {0.0}},
      {false, {1.0}, Op::Intersect, false, {}, {}},
  };
  for (const auto& c : reals) {
    RealList list = Make<RealList>(c.sorted, c.elements);
    Apply(list, Make<RealList>(c.otherSorted, c.other), c.op);
    EXPECT_EQ(list.Elements(), c.expected);
  }

  StringList strings = Make<StringList>(true, std::vector<CString>{u"B", u"a"});
  strings.Union(Make<StringList>(false, std::vector<CString>{u"a", u"C", u"B"}));
  EXPECT_EQ(strings.Elements(), (std::vector<CString>{u"B", u"C", u"a"}));  // ordinal: upper case first
  strings.Subtract(Make<StringList>(false, std::vector<CString>{u"C"}));
  EXPECT_EQ(strings.Elements(), (std::vector<CString>{u"B", u"a"}));
  strings.Intersect(Make<StringList>(false, std::vector<CString>{}));
  EXPECT_TRUE(strings.IsEmpty());

  BoolList bools = Make<BoolList>(true, std::vector<bool>{});
  bools.Union(Make<BoolList>(false, std::vector<bool>{true, false, true}));
  EXPECT_EQ(bools.Elements(), (std::vector<bool>{false, true}));
  EXPECT_TRUE(bools.Contains(true));
  BoolList unsorted = Make<BoolList>(false, std::vector<bool>{true, true, false});
  unsorted.Subtract(Make<BoolList>(false, std::vector<bool>{true}));
  EXPECT_EQ(unsorted.Elements(), (std::vector<bool>{false}));
  EXPECT_FALSE(unsorted.Contains(true));
}

TEST(Lists, SortedHelpers) {
  EntityList keys(true);
  for (int key : {5, 3, 5, 9, 1}) keys.InsertSorted(key);
  EXPECT_EQ(keys.Elements(), (std::vector<CEntityKey>{1, 3, 5, 9}));
  keys.RemoveSortedEqual(5);
  EXPECT_EQ(keys.Elements(), (std::vector<CEntityKey>{1, 3, 9}));
  EntityList other(false, {9, 2});
  keys.Merge(other);
  EXPECT_EQ(keys.Elements(), (std::vector<CEntityKey>{1, 2, 3, 9}));
  keys.Clear();
  EXPECT_TRUE(keys.IsEmpty());
  EXPECT_TRUE(keys.IsSorted());
}

TEST(Lists, KindsAndCounts) {
  PointList points;
  for (double value : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}) points.Append(value);
  EXPECT_EQ(points.GetCount(), 6);
  EXPECT_EQ(points.GetKind(), ListKind::Point);
  EXPECT_FALSE(points.IsSorted());
  EXPECT_EQ(BoolList().GetKind(), ListKind::Bool);
  EXPECT_EQ(IntList().GetKind(), ListKind::Int);
  EXPECT_EQ(RealList().GetKind(), ListKind::Real);
  EXPECT_EQ(EntityList().GetKind(), ListKind::Entity);
  EXPECT_EQ(StringList().GetKind(), ListKind::String);
}

TEST(Lists, TextForms) {
  EntityList keys(false, {12, 30});
  RealList reals;
  reals.Append(1.5);
  reals.Append(2.0);
  BoolList bools;
  bools.Append(true);
  bools.Append(false);
  StringList strings;
  strings.Append(u"a, b");
  strings.Append(u"");
  IntList ints;
  ints.Append(-4);
  const std::pair<const MList*, const char*> cases[] = {
      {&keys, "[e: 12, 30]"}, {&reals, "[r: 1.5, 2]"},   {&bools, "[b: true, false]"},
      {&strings, "[s: a, b, ]"}, {&ints, "[i: -4]"},
  };
  for (const auto& [list, text] : cases) EXPECT_EQ(list->ToString().ToUtf8(), text);
  EXPECT_EQ(PointList().ToString().ToUtf8(), "[p: ]");
}

TEST(Lists, RealElementText) {
  const std::pair<double, const char*> cases[] = {
      {2.0, "2"}, {0.25, "0.25"}, {-0.0, "0"}, {-1.125, "-1.125"}, {1e-16, "0"}, {123456789.5, "123456789.5"},
      {0.1, "0.1"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatListReal(value).ToUtf8(), text) << value;
}

}  // namespace
