// Storing a pocket's offset profile as a toolpath entity of the waterline family.

#include "Database/EntityDatabase.h"
#include "Machining/Toolpaths/ToolpathGeometry.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Machining/AreaOffset/ZLevelState.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace {

std::vector<CGridCView> ViewsOf(const std::vector<WorkGridC>& polylines) {
  std::vector<CGridCView> views;
  views.reserve(polylines.size());
  for (const WorkGridC& p : polylines) views.push_back(p.View());
  return views;
}

}  // namespace

// Returns a null key when there are no passes, before anything touches the database. Otherwise the
// holder is given key, and that same key goes back to the caller.
CEntityKey ZPocketResult::StoreToolpath(CEntityDatabase* database, int32_t number, const CMsArrayView& store,
                                        const std::vector<WorkGridC>& passes, const std::vector<WorkGridC>& regions,
                                        const std::vector<std::pair<int32_t, int32_t>>& indexPairs,
                                        bool clearance) const {
  if (passes.empty()) return CEntityKey();
  CEntityKey key;
  CEntityHolderW<CTessToolpath> toolpath(database, key, entityType);
  const std::vector<CGridCView> passViews = ViewsOf(passes);
  // Null when entityType makes some other kind of toolpath. The plain geometry call below then
  // serves, even if regions were passed in.
  auto* area = dynamic_cast<CTessToolpathHorizontalArea*>(toolpath.get());
  if (clearance && !regions.empty() && area) {
    const std::vector<CGridCView> regionViews = ViewsOf(regions);
    area->SetRegionGeometry(store, passViews.data(), static_cast<int>(passViews.size()), regionViews.data(),
                            static_cast<int>(regionViews.size()), CEntityKey());
    if (hasRecordLinks) area->pairLists.assign(recordLinks.begin(), recordLinks.end());
  } else {
    SetToolpathGeometry(*toolpath.get(), store, passViews.data(), static_cast<int>(passViews.size()), CEntityKey());
  }
  // Stands outside the branch above because the pairs are stored even when regions is empty; only
  // clearance and an area toolpath are required.
  if (clearance && area) area->subpathPairs.assign(indexPairs.begin(), indexPairs.end());
  toolpath->toolpathValue = number;
  if (auto* waterline = dynamic_cast<CTessToolpathWaterline*>(toolpath.get())) {
    waterline->levelValue1 = peakX;
    waterline->levelValue2 = peakY;
  }
  return key;
}

// The counter goes up even if nothing was stored, so a pocket without passes still uses a number:
// with counter 4 and empty geometry the key is null and the next pocket gets 5.
CEntityKey ZPocketResult::StoreNumberedToolpath(CEntityDatabase* database, int32_t& counter, bool clearance) const {
  const CEntityKey key = StoreToolpath(database, counter, geometry, codes, secondCodes, nesting, clearance);
  if (!key.IsNull()) database->MarkEntityChanged(key);
  ++counter;
  return key;
}
