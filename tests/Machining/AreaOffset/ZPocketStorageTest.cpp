#include <gtest/gtest.h>

#include <vector>

#include "Machining/AreaOffset/ZLevelState.h"
#include "Machining/ToolpathTestSupport.h"

namespace {

using toolpath_testing::ToolpathTest;

// A closed square of half side h about the origin with the tag, its points appended to the store.
WorkGridC Square(WorkMsArray& store, float h, std::int32_t tag) {
  WorkGridC polyline(tag);
  const int first = store.Count();
  for (const auto& [x, y] : {std::pair{-h, -h}, {h, -h}, {h, h}, {-h, h}}) {
    store.Append(CVector3f(x, y, 0));
    polyline.Append(GridVal::Make(store.Count() - 1));
  }
  polyline.Append(GridVal::Make(first));
  polyline.closed = true;
  return polyline;
}

// A result at height 5: a pass ring and its outline, with region entries, index pairs and a peak.
ZPocketResult AreaResult(std::int32_t type) {
  ZPocketResult r;
  r.geometry.planar = true;
  r.geometry.offset = 5;
  r.codes.push_back(Square(r.geometry, 4, 30));
  r.codes.push_back(Square(r.geometry, 2, 25));
  r.secondCodes.push_back(Square(r.geometry, 4.5f, 30));
  r.recordLinks = {{{7, 30}, {8, 31}}};
  r.hasRecordLinks = true;
  r.nesting = {{0, 1}};
  r.entityType = type;
  r.peakX = 1.5f;
  r.peakY = -0.5f;
  return r;
}

class ZPocketStorage : public ToolpathTest {};

TEST_F(ZPocketStorage, AreaResultStoresPassesRegionsEntriesPairsNumberAndPeak) {
  const ZPocketResult r = AreaResult(ToolpathType::AreaClear);
  const CEntityKey key = r.StoreToolpath(Db(), 12, r.geometry, r.codes, r.secondCodes, r.nesting, true);
  ASSERT_FALSE(key.IsNull());
  const CTypedDtbObjectPtrR<CTessToolpathAreaClear> stored(Db(), key, true);
  EXPECT_EQ(stored->GetTypeNumber(), ToolpathType::AreaClear);
  EXPECT_EQ(stored->toolpathValue, 12);
  EXPECT_EQ(stored->levelValue1, 1.5f);
  EXPECT_EQ(stored->levelValue2, -0.5f);
  ASSERT_EQ(stored->polylines.size(), 2u);
  EXPECT_EQ(stored->polylines[0].tag, 30);
  ASSERT_EQ(stored->regionPolylines.size(), 1u);
  EXPECT_EQ(stored->pairLists, r.recordLinks);
  EXPECT_EQ(stored->subpathPairs, (std::vector<SubpathPair>{{0, 1}}));
  EXPECT_EQ(stored->points.offset, 5.0);
  // The outline at index 0 has its region there, so the region is measured.
  EXPECT_GT(stored->profileDiameter, 9.0);
}

// Without the clearance flag only the passes are stored, whatever regions and pairs the record has.
TEST_F(ZPocketStorage, WaterlineResultStoresThePassesAlone) {
  const ZPocketResult r = AreaResult(ToolpathType::Waterline);
  const CEntityKey key = r.StoreToolpath(Db(), -1, r.geometry, r.codes, r.secondCodes, r.nesting, false);
  ASSERT_FALSE(key.IsNull());
  const CTypedDtbObjectPtrR<CTessToolpathWaterline> stored(Db(), key, true);
  EXPECT_EQ(stored->GetTypeNumber(), ToolpathType::Waterline);
  EXPECT_EQ(stored->toolpathValue, -1);
  EXPECT_EQ(stored->polylines.size(), 2u);
  EXPECT_EQ(stored->levelValue1, 1.5f);
}

// A clearance record without regions and without region entries keeps empty region data.
TEST_F(ZPocketStorage, ClearanceWithoutRegionsFillsThePassesAndStillTakesThePairs) {
  ZPocketResult r = AreaResult(ToolpathType::HorizontalArea);
  r.secondCodes.clear();
  const CEntityKey key = r.StoreToolpath(Db(), 3, r.geometry, r.codes, r.secondCodes, r.nesting, true);
  const CTypedDtbObjectPtrR<CTessToolpathHorizontalArea> stored(Db(), key, true);
  EXPECT_TRUE(stored->regionPolylines.empty());
  EXPECT_TRUE(stored->pairLists.empty());
  EXPECT_EQ(stored->subpathPairs, (std::vector<SubpathPair>{{0, 1}}));
}

// No passes: nothing is stored, yet the numbered store still uses up its number.
TEST_F(ZPocketStorage, NumberedStoreAdvancesTheCounterWithOrWithoutAToolpath) {
  ZPocketResult empty = AreaResult(ToolpathType::AreaClear);
  empty.codes.clear();
  const ZPocketResult full = AreaResult(ToolpathType::AreaClear);
  std::int32_t counter = 4;
  EXPECT_TRUE(empty.StoreNumberedToolpath(Db(), counter, true).IsNull());
  EXPECT_EQ(counter, 5);
  const CEntityKey key = full.StoreNumberedToolpath(Db(), counter, true);
  EXPECT_EQ(counter, 6);
  ASSERT_FALSE(key.IsNull());
  const CTypedDtbObjectPtrR<CTessToolpathAreaClear> stored(Db(), key, true);
  EXPECT_EQ(stored->toolpathValue, 5);
  EXPECT_EQ(stored->regionPolylines.size(), 1u);
}

}  // namespace
