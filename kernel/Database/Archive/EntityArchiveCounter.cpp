/*
 * Measures entities by letting them write themselves into an archive that only adds up byte
 * counts. WriteEntities works through a queue that WriteEntityReference refills while an entity
 * writes, so the walk goes breadth first. visited_ and byteTotal_ carry over from call to call,
 * the queue does not.
 */
#include "Database/Archive/EntityArchiveCounter.h"

#include "Database/EntityDatabase.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace {
constexpr std::int32_t kAttributesType = 2;
}

bool EntityArchiveCounter::WriteEntities(CEntityKey key, bool recursive) {
  queue_.clear();
  queue_.push_back(key);
  CEntityDatabase* database = GetDatabase();
  while (!queue_.empty()) {
    const CEntityKey next = queue_.front();
    if (!next.IsNull() && !visited_.contains(next) && database) {
      CDtbObjectPtrR<CEntityBase> entity = database->OpenForRead(next, true);
      if (entity) {
        if (entity->GetTypeNumber() != kAttributesType) queue_.push_back(database->GetAttributesKey(next));
        entity->Write(*this);
        visited_.insert(next);
      }
    }
    queue_.pop_front();
    if (!recursive) break;
  }
  return true;
}

EntityArchive& EntityArchiveCounter::WriteEntityReference(CEntityKey key) {
  queue_.push_back(key);
  // A reference costs the four bytes of an index.
  byteTotal_ += 4;
  return *this;
}

EntityArchive& EntityArchiveCounter::WriteBytes(const void*, std::size_t count) {
  byteTotal_ += count;
  return *this;
}
