// Storing a level's offset profiles: toolpaths and frags made, outputs registered, every toolpath linked to the
// enclosing toolpath of the level above, failed pockets and empty profiles skipped, undercut trimming asked
// for per carried toolpath, and outlines split into one toolpath per connected group.

#include <algorithm>
#include <cmath>

#include "tests/Plans/MachiningBaseFixture.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Plans/ZLevel/EvaZProfilePlan.h"
#include "Plans/ZLevel/ZProfilePlan.h"
#include "Plans/ZLevel/ZProfileTrimAtLevel.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/Ids.h"

namespace machining_base_test {
namespace {

using PairList = std::vector<CFragAdjacency::PassPair>;

// A closed square of half side h about (cx, cy), tagged, its points appended to the store.
WorkGridC Square(WorkMsArray& store, float cx, float cy, float h, std::int32_t tag) {
  WorkGridC polyline(tag);
  const int first = store.Count();
  for (const auto& [dx, dy] : {std::pair{-h, -h}, {h, -h}, {h, h}, {-h, h}}) {
    store.Append(CVector3f(cx + dx, cy + dy, 0));
    polyline.Append(GridVal::Make(store.Count() - 1));
  }
  polyline.Append(GridVal::Make(first));
  polyline.closed = true;
  return polyline;
}

// A waterline profile at height z: one outline square about (cx, cy), its peak at the centre.
ZPocketResult Profile(float cx, float cy, float h, double z, std::int32_t type = ToolpathType::Waterline) {
  ZPocketResult r;
  r.geometry.planar = true;
  r.geometry.offset = z;
  r.codes.push_back(Square(r.geometry, cx, cy, h, 30));
  r.entityType = type;
  r.peakX = cx;
  r.peakY = cy;
  return r;
}

class ZProfileTrimAtLevel : public MachiningBaseTest {
protected:
  ZProfileTrimAtLevel() {
    RegisterZProfilePlans();
    plan = MachiningPlan(CWaterlinePassesPlan::kTypeNumber);
    for (ParameterId id :
         {ParameterId::EnableTrimToSurfaces, ParameterId::EnableTrimToBoundaries, ParameterId::ShaftProfileEnable})
      Set(plan, id, u"false");
    Set(plan, ParameterId::ProfileRemoveUndercuts, u"false");  // ProfileRemoveUndercuts
  }

  // The level above: two profiles stored and registered as outputs 0 and 1, carried by a fresh entry.
  WeaveStackEntry& EntryUnderTwoParents(EvaZProfilePlan& eva) {
    eva.stack.levels.emplace_back();
    eva.stack.currentLevel = eva.stack.levels.begin();
    WeaveStackEntry& entry = eva.stack.levels.front();
    for (ZPocketResult parent : {Profile(30, 40, 15, 10), Profile(70, 40, 15, 10)}) {
      parent.status = parent.StoreNumberedToolpath(&db, eva.trimCounter, false).Value();
      parent.keys2.Add(parent.status);
      eva.AddPass(parent.status);
      entry.results.push_back(parent);
    }
    return entry;
  }

  void Trim(EvaZProfilePlan& eva, int mode) {
    CProgressScope silent = CProgressScope::ConstructSilent();
    eva.TrimAtAdjacentLevel(mode, silent);
  }

  std::int32_t NumberOf(std::int32_t key) {
    const CEntityHolderR<CTessToolpath> t(&db, key, true);
    return t->toolpathValue;
  }

  CEntityKey plan;
};

// Each child is stored, numbered on from the parents, and paired with the parent whose outline holds its
// reference point; a failed pocket stores nothing; a profile without passes uses up a number only.
TEST_F(ZProfileTrimAtLevel, PlainPathStoresLinksAndSkips) {
  EvaWaterlinePassesPlan eva(&db, plan, nullptr);
  WeaveStackEntry& entry = EntryUnderTwoParents(eva);
  ZPocketResult empty = Profile(50, 40, 5, 9);
  empty.codes.clear();
  entry.pocketResults = {{Profile(72, 38, 5, 9), empty}, {Profile(28, 45, 5, 9)}, {Profile(50, 40, 5, 9)}};
  entry.pocketFailed = {false, false, true};
  Trim(eva, 0);

  const ZPocketResult& right = entry.pocketResults[0][0];
  const ZPocketResult& left = entry.pocketResults[1][0];
  ASSERT_NE(right.status, 0);
  ASSERT_NE(left.status, 0);
  EXPECT_EQ(entry.pocketResults[0][1].status, 0);
  EXPECT_EQ(entry.pocketResults[2][0].status, 0);
  EXPECT_EQ(NumberOf(right.status), 2);
  EXPECT_EQ(NumberOf(left.status), 4);  // number 3 went to the empty profile
  EXPECT_EQ(eva.trimCounter, 5);
  // Parents 0 and 1 with their open pairs, then each child's open pairs closed by its parent.
  EXPECT_EQ(eva.fragAdjacency->pairs,
            (PairList{{0, -1}, {-1, 0}, {1, -1}, {-1, 1}, {2, 1}, {-1, 2}, {4, 0}, {-1, 4}}));
  EXPECT_EQ(eva.outputPasses.GetCount(), 4);
  EXPECT_FALSE(right.keys1.IsEmpty());
  EXPECT_EQ(right.keys3.GetCount(), right.keys1.GetCount());
  EXPECT_TRUE(right.keys2.Contains(right.status));
  const CEntityHolderR<CTessToolpath> stored(&db, right.status, true);
  EXPECT_EQ(stored->GetTypeNumber(), ToolpathType::Waterline);
}

// A stored waterline frag runs against its polyline's order.
TEST_F(ZProfileTrimAtLevel, StoredFragsRunReversed) {
  EvaWaterlinePassesPlan eva(&db, plan, nullptr);
  eva.stack.levels.emplace_back();
  eva.stack.currentLevel = eva.stack.levels.begin();
  WeaveStackEntry& entry = eva.stack.levels.front();
  ZPocketResult open;
  open.geometry.planar = true;
  open.geometry.offset = 4;
  open.entityType = ToolpathType::Waterline;
  WorkGridC pass(25);
  for (const float x : {10.0f, 20.0f, 30.0f}) {
    open.geometry.Append(CVector3f(x, 5, 0));
    pass.Append(GridVal::Make(open.geometry.Count() - 1));
  }
  open.codes.push_back(pass);
  entry.pocketResults = {{open}};
  entry.pocketFailed = {false};
  Trim(eva, 0);
  const ZPocketResult& r = entry.pocketResults[0][0];
  ASSERT_EQ(r.keys1.GetCount(), 1);
  const CEntityHolderR<CToolpathFrag> frag(&db, r.keys1[0], true);
  EXPECT_TRUE(frag->reversed);
  EXPECT_EQ(frag->GetStartPoint().x, 30.0);
  EXPECT_EQ(frag->GetEndPoint().x, 10.0);
  EXPECT_EQ(frag->GetStartPoint().z, 4.0);
}

// Mode 1 takes toolpaths stored before: each is registered and linked to its enclosing parent, or to none
// on an entry's first level.
TEST_F(ZProfileTrimAtLevel, StoredToolpathsAreRegisteredAndLinkedInModeOne) {
  for (const bool carried : {true, false}) {
    SCOPED_TRACE(carried ? "under two parents" : "first level");
    EvaAreaClearancePlan eva(&db, plan, nullptr);
    if (carried) {
      EntryUnderTwoParents(eva);
    } else {
      eva.stack.levels.emplace_back();
      eva.stack.currentLevel = eva.stack.levels.begin();
    }
    WeaveStackEntry& entry = eva.stack.levels.front();
    ZPocketResult child = Profile(31, 39, 5, 9, ToolpathType::AreaClear);
    child.status = child.StoreNumberedToolpath(&db, eva.trimCounter, true).Value();
    const std::int32_t number = eva.trimCounter - 1;
    entry.pocketResults = {{child}};
    entry.pocketFailed = {false};
    Trim(eva, 1);
    const PairList& pairs = eva.fragAdjacency->pairs;
    EXPECT_EQ(eva.outputPasses.GetCount(), carried ? 3 : 1);
    const auto linked = std::find(pairs.begin(), pairs.end(), CFragAdjacency::PassPair(number, 0));
    EXPECT_EQ(linked != pairs.end(), carried);
    EXPECT_EQ(std::count(pairs.begin(), pairs.end(), CFragAdjacency::PassPair(number, -1)), carried ? 0 : 1);
  }
}

// With undercut removal a child is trimmed against each toolpath its parents carry: one wholly inside needs
// no trim, so it is stored once, paired with the toolpath it was checked against, and the next parents are
// not tried.
TEST_F(ZProfileTrimAtLevel, UndercutPathPairsWithTheCarriedToolpath) {
  Set(plan, ParameterId::ProfileRemoveUndercuts, u"true");
  EvaWaterlinePassesPlan eva(&db, plan, nullptr);
  WeaveStackEntry& entry = EntryUnderTwoParents(eva);
  entry.pocketResults = {{Profile(70, 40, 5, 9)}};
  entry.pocketFailed = {false};
  Trim(eva, 0);
  const ZPocketResult& r = entry.pocketResults[0][0];
  ASSERT_EQ(r.keys2.GetCount(), 1);
  const std::int32_t child = r.keys2[0].Value();
  ASSERT_NE(child, 0);
  EXPECT_EQ(NumberOf(child), 2);
  EXPECT_EQ(eva.trimCounter, 3);
  // Paired with the first carried toolpath, the first one tried.
  const PairList& pairs = eva.fragAdjacency->pairs;
  EXPECT_NE(std::find(pairs.begin(), pairs.end(), CFragAdjacency::PassPair(2, 0)), pairs.end());
  EXPECT_EQ(r.keys3.GetCount(), 1);
}

// With the stock-shaft check the level put back carries a tool box over the toolpaths its profiles stored: the
// linked keys, which the undercut path fills although it leaves the record's own key at 0.
TEST_F(ZProfileTrimAtLevel, StockShaftBoxListsTheStoredToolpaths) {
  Set(plan, ParameterId::CheckAreaClearanceStockShaft, u"true");  // CheckAreaClearanceStockShaft
  for (const bool undercuts : {false, true}) {
    SCOPED_TRACE(undercuts ? "undercut path" : "plain path");
    Set(plan, ParameterId::ProfileRemoveUndercuts, undercuts ? u"true" : u"false");
    EvaWaterlinePassesPlan eva(&db, plan, nullptr);
    WeaveStackEntry& entry = EntryUnderTwoParents(eva);
    entry.groups.resize(2);
    entry.pocketEmpty = {false, false};
    entry.pocketResults = {{Profile(70, 40, 5, 9)}, {Profile(28, 45, 5, 9)}};
    entry.pocketFailed = {false, false};
    const int before = eva.outputPasses.GetCount();
    Trim(eva, 0);
    std::vector<std::int32_t> stored;
    for (int i = before; i < eva.outputPasses.GetCount(); ++i) stored.push_back(eva.outputPasses[i].Value());
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(entry.pocketResults[0][0].status == 0, undercuts);
    CProgressScope silent = CProgressScope::ConstructSilent();
    eva.SpawnPutBackWeaveStack(silent);
    ASSERT_EQ(eva.stack.levelSets.size(), 1u);
    const EvaToolBoxTotalProfileArea& box = *eva.stack.levelSets[0].get();
    std::vector<std::int32_t> listed;
    for (int k = 0; k < box.keys.GetCount(); ++k)
      if (!box.keys[k].IsNull()) listed.push_back(box.keys[k].Value());
    std::sort(listed.begin(), listed.end());
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(listed, stored);
    EXPECT_EQ(box.entries.size(), 2u);
    EXPECT_EQ(box.height, entry.z);
  }
}

// Two separate outlines make two toolpaths; in clearance mode each takes every pass inside either outline.
TEST_F(ZProfileTrimAtLevel, GroupedStoreSplitsSeparateOutlines) {
  ZPocketResult r = Profile(20, 20, 5, 3, ToolpathType::AreaClear);
  r.secondGeometry = r.geometry;
  r.secondGeometryCodes = {Square(r.secondGeometry, 20, 20, 5, 30), Square(r.secondGeometry, 60, 20, 5, 30),
                           Square(r.secondGeometry, 20, 20, 2, 31), Square(r.secondGeometry, 60, 20, 3, 25),
                           Square(r.secondGeometry, 90, 90, 1, 25)};
  std::int32_t counter = 7;
  const EntityList keys = StoreGroupedToolpaths(r, &db, counter, true, false);
  ASSERT_EQ(keys.GetCount(), 2);
  EXPECT_EQ(counter, 9);
  std::vector<std::vector<std::int32_t>> tags;
  for (int k = 0; k < 2; ++k) {
    const CEntityHolderR<CTessToolpath> t(&db, keys[k], true);
    EXPECT_EQ(t->toolpathValue, 7 + k);
    std::vector<std::int32_t> kept;
    for (const GridC& p : t->polylines)
      if (p.count > 0) kept.push_back(p.tag);
    tags.push_back(kept);
  }
  // The first group: the outline about (20, 20) with its island, the second the other outline; both take the
  // pass inside the second outline, neither the pass outside both.
  EXPECT_EQ(tags[0], (std::vector<std::int32_t>{30, 31, 25}));
  EXPECT_EQ(tags[1], (std::vector<std::int32_t>{30, 25}));
}

// Without any outline nothing is stored, even when islands are there.
TEST_F(ZProfileTrimAtLevel, GroupedStoreWithoutOutlineStoresNothing) {
  ZPocketResult r = Profile(20, 20, 5, 3, ToolpathType::AreaClear);
  r.secondGeometryCodes = {Square(r.secondGeometry, 20, 20, 2, 31)};
  std::int32_t counter = 0;
  EXPECT_TRUE(StoreGroupedToolpaths(r, &db, counter, true, false).IsEmpty());
  EXPECT_EQ(counter, 0);
}

}  // namespace
}  // namespace machining_base_test
