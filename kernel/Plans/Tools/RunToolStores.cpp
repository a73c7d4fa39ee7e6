#include "Plans/Tools/RunToolStores.h"

#include <memory>

CRunToolStores& AttachRunToolStores(CEntityDatabase& database, KernelSettings* settings) {
  auto stores = std::make_unique<CRunToolStores>(settings);
  stores->cutters.Load();
  stores->drillingTools.Load();
  CRunToolStores& attached = *stores;
  database.AttachToolStores(std::move(stores));
  return attached;
}

CRunToolStores* RunToolStores(const CEntityDatabase& database) {
  return dynamic_cast<CRunToolStores*>(database.ToolStores());
}
