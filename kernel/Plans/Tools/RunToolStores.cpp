/*
 * Links a database to its tool stores through one process-wide map keyed by the database's
 * address. The database owns the stores, while the map holds plain pointers that the stores'
 * constructor enters and their destructor removes. The mutex guards the map only, not the stores
 * found through it.
 */
#include "Plans/Tools/RunToolStores.h"

#include <map>
#include <memory>
#include <mutex>

#include "Database/EntityDatabase.h"

namespace {

// The stores of every live database; an entry goes with its stores, inside the database's destructor.
std::mutex storesMutex;
std::map<const CEntityDatabase*, CRunToolStores*> storesOfDatabase;

}  // namespace

CRunToolStores::CRunToolStores(const CEntityDatabase& database, KernelSettings* settings)
    : cutters(settings), drillingTools(settings), database_(&database) {
  const std::lock_guard lock(storesMutex);
  storesOfDatabase[database_] = this;
}

CRunToolStores::~CRunToolStores() {
  const std::lock_guard lock(storesMutex);
  const auto found = storesOfDatabase.find(database_);
  // A second attachment to the same database overwrites the entry, so older stores must not remove
  // the newer ones' entry.
  if (found != storesOfDatabase.end() && found->second == this) storesOfDatabase.erase(found);
}

CRunToolStores& AttachRunToolStores(CEntityDatabase& database, KernelSettings* settings) {
  auto stores = std::make_shared<CRunToolStores>(database, settings);
  stores->cutters.Load();
  stores->drillingTools.Load();
  database.AdoptObject(stores);
  return *stores;
}

CRunToolStores* RunToolStores(const CEntityDatabase& database) {
  const std::lock_guard lock(storesMutex);
  const auto found = storesOfDatabase.find(&database);
  return found != storesOfDatabase.end() ? found->second : nullptr;
}
