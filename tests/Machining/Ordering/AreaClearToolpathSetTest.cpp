/*
 * Checks how a set of area-clearance toolpaths finds an evaluator by key, and what a newly built
 * link record holds. The set keeps parallel lists and remembers the last position found, so the
 * tests overwrite that position to tell a remembered answer from a new search.
 */
#include <gtest/gtest.h>

#include "Machining/CutterQueries/AreaClearToolpathSet.h"
#include "Machining/Ordering/FragLinkEntry.h"
#include "Machining/ToolpathTestSupport.h"

namespace {

using namespace toolpath_testing;

class AreaClearToolpathSetTest : public ToolpathTest {
protected:
  // An area-clearance level filed under a waterline key.
  CEntityKey MakeLevel(CEntityKey waterlineKey) {
    const CEntityKey key = MakeToolpath({{{V(0, 0), V(1, 0), V(1, 1), V(0, 0)}, true}}, ToolpathType::AreaClear);
    CTypedDtbObjectPtrW<CTessToolpathHorizontalArea> toolpath(Db(), key, true);
    toolpath->regionKey = waterlineKey;
    return key;
  }

  // The three lists share one index, so each call must append to all of them, in step.
  void Add(CAreaClearToolpathSet& set, CEntityKey key, CEntityKey waterlineKey) {
    set.keys.Add(key);
    set.waterlineKeys.Add(waterlineKey);
    set.evaluators.emplace_back(new EvaTessToolpathAreaClear(Db(), key, 0));
  }
};

TEST_F(AreaClearToolpathSetTest, FindsByToolpathKeyThenByTheFirstToolpathOfAWaterlineKey) {
  const CEntityKey shared(9001), own(0);
  const CEntityKey a = MakeLevel(shared), b = MakeLevel(shared), c = MakeLevel(own);
  CAreaClearToolpathSet set;
  Add(set, a, shared);
  Add(set, b, shared);
  Add(set, c, own);
  EXPECT_EQ(set.Find(b), set.evaluators[1].get());
  EXPECT_EQ(set.Find(c), set.evaluators[2].get());
  // Two levels carry this waterline key; the one added first wins.
  EXPECT_EQ(set.Find(shared), set.evaluators[0].get());
  EXPECT_EQ(set.Find(CEntityKey(424242)), nullptr);
  // A failed search leaves no position behind.
  EXPECT_EQ(set.foundIndex, -1);
}

TEST_F(AreaClearToolpathSetTest, RepeatedLookupKeepsItsAnswerAndKeyZeroAlwaysSearches) {
  const CEntityKey a = MakeLevel(CEntityKey());
  CAreaClearToolpathSet set;
  Add(set, a, CEntityKey());
  EXPECT_EQ(set.Find(a), set.evaluators[0].get());
  // A stale cached position answers again for the same key, which shows no search was made.
  set.foundIndex = 5;
  // Position 5 is past the single entry, so reusing it yields null although the key is in the set.
  EXPECT_EQ(set.Find(a), nullptr);
  // Key 0 is the waterline key of the toolpath and is looked up afresh every time.
  set.foundIndex = 5;
  EXPECT_EQ(set.Find(CEntityKey()), set.evaluators[0].get());
  set.foundIndex = 5;
  EXPECT_EQ(set.Find(CEntityKey()), set.evaluators[0].get());
}

TEST(FragLinkEntryTest, ABlankRecordHasOnlyItsKindAndDefaultEnds) {
  const FragLinkEntry blank(FragLinkKind::AreaLevelChange);
  // Pins the numeric value of the kind, so reordering the enumerators fails here.
  EXPECT_EQ(blank.Kind, 6);
  EXPECT_TRUE(blank.PrevPiece.IsNull() && blank.NewPiece.IsNull() && blank.PrevFrag.IsNull() && blank.NewFrag.IsNull());
  EXPECT_EQ(blank.Height, 0.0);
  EXPECT_TRUE(blank.ExitMarker.IsNull() && blank.EntryMarker.IsNull());
  for (const CToolpathFragEnd& end : blank.Ends) {
    EXPECT_EQ(end.id, -1);
    EXPECT_EQ(end.kind, FragEndKind::Unset);
  }
  // Without an argument the kind is Retract.
  EXPECT_EQ(FragLinkEntry().Kind, FragLinkKind::Retract);
}

}  // namespace
