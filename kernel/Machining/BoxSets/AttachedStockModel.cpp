/*
 * Holds one registered maker function in an atomic pointer and calls it for each stock model,
 * giving null while none is registered.
 */
#include "Machining/BoxSets/AttachedStockModel.h"

#include <atomic>

namespace {
std::atomic<AttachedStockModelMaker> maker{nullptr};
}

void RegisterAttachedStockModelMaker(AttachedStockModelMaker m) { maker.store(m); }

std::unique_ptr<CAttachedStockModel> MakeAttachedStockModel(CEntityDatabase* database, const EntityList& fragments,
                                                            const CQuaternion& frame) {
  // Read once, so the pointer tested is also the one called.
  const AttachedStockModelMaker m = maker.load();
  if (!m || fragments.GetCount() == 0) return nullptr;
  return m(database, fragments, frame);
}
