/*
 * Keeps a database's entities in memory under their keys and moves idle ones out to the page file.
 * Callers take read or write access. Releasing a changed entity after writing queues it, the
 * archiver thread saves what is queued, and the pager thread drops saved entities that have been
 * idle long enough; the next access reads them back. One spin lock guards the records, type index
 * and queue, another the listeners, and code needing both takes the store lock first. File
 * transfers and the deletion of entities happen outside the store lock, and pulses of the access
 * event wake waiting threads.
 */
#include "Database/EntityStore.h"

#include <algorithm>

#include "Database/EntityDatabase.h"
#include "Database/EntityPageFile.h"
#include "Runtime/Exceptions.h"
#include "Runtime/SystemQueries.h"
#include "Runtime/Memory/ThreadHeap.h"

namespace {

using Clock = std::chrono::steady_clock;

// The largest 64-bit value, so the pager's scan is not cut short by its size.
constexpr std::uint64_t kUnlimitedBatch = ~std::uint64_t{0};

}  // namespace

// The fuller the memory, the larger the batch and the shorter the idle time that is allowed. A
// load of 34 percent drops entities idle for a week, 35 percent those idle for ten minutes, and
// from 70 percent on everything idle for five seconds goes without a batch limit.
CPagingPolicy PagingPolicyForMemoryLoad(int percent) {
  if (percent < 35) return {50, std::chrono::seconds(604800)};
  if (percent < 50) return {50, std::chrono::seconds(600)};
  if (percent < 70) return {1000, std::chrono::seconds(30)};
  return {kUnlimitedBatch, std::chrono::seconds(5)};
}

// The threads start in the body, once the members have been initialised, because they use the
// store at once. The page file and the stop event are borrowed and must outlive the store.
CEntityStore::CEntityStore(EntityPageFile* pageFile, platform::Event* stopEvent, const CEntityStoreTiming& timing)
    : timing_(timing), pageFile_(pageFile), stopEvent_(stopEvent) {
  archiver_ = platform::NamedThread("LzyArchvr", [this] { LazyArchiverMain(); });
  pager_ = platform::NamedThread("LazyPager", [this] { LazyPagerMain(); });
}

CEntityStore::~CEntityStore() {
  // Set before joining: both threads sleep on this event, and a join without it would not return.
  // The members can be destroyed only after both have ended.
  stopEvent_->Set();
  archiver_.Join();
  pager_.Join();
}

CEntityKey CEntityStore::NewKey() {
  CSpinLockGuard guard(lock_);
  return CEntityKey(++highestKey_);
}

// Puts in a record without an object, so that Acquire refuses the key in every mode and waiting
// openers sleep until Insert fills it. False means the key already has a record, whether its
// object is in memory or not.
bool CEntityStore::ReserveKey(CEntityKey key) {
  CSpinLockGuard guard(lock_);
  if (entities_.contains(key)) return false;
  Entry& entry = entities_[key];
  entry.record.accessCount = -1;
  entry.record.writeLocked = true;
  return true;
}

// On refusal the object is destroyed with the parameter, after the store lock has been given back.
bool CEntityStore::InsertLocked(std::unique_ptr<CEntityBase> entity) {
  if (!entity) return false;
  const CEntityKey key = entity->Key();
  bool inserted = false;
  {
    CSpinLockGuard guard(lock_);
    inserted = Insert(key, entity);
  }
  // A thread may be waiting for a reserved key to be filled.
  if (inserted) accessEvent_.Pulse();
  return inserted;
}

// Expects the store lock to be held. The pointer is moved from only on success, so after false the
// caller still owns the object. A key whose object is in memory is refused, while a reserved or
// paged-out record is filled.
bool CEntityStore::Insert(CEntityKey key, std::unique_ptr<CEntityBase>& entity) {
  auto found = entities_.find(key);
  // A paged-out record is already in the type index under its type; a new or reserved one is not.
  bool indexed = false;
  if (found == entities_.end()) {
    found = entities_.emplace(key, Entry{}).first;
  } else {
    if (found->second.entity) return false;
    indexed = found->second.record.state == EntityState::PagedOut &&
              found->second.record.typeNumber == entity->GetTypeNumber();
    if (!indexed && found->second.record.state == EntityState::PagedOut)
      RemoveFromTypeIndex(found->second.record.typeNumber, key);
    // Lifts the reservation, which ReserveKey marks with a count of -1 and the write lock.
    found->second.record.accessCount = 0;
    found->second.record.writeLocked = false;
  }
  Entry& entry = found->second;
  entry.record.typeNumber = entity->GetTypeNumber();
  entry.entity = std::move(entity);
  if (!indexed) typeIndex_.try_emplace(entry.record.typeNumber, false).first->second.Append(key);
  // Keeps NewKey ahead of keys that were chosen elsewhere: after key 40 is inserted, the next new
  // key is 41 or higher.
  highestKey_ = std::max(highestKey_, key.Value());
  return true;
}

CEntityStore::Entry* CEntityStore::FindRecord(CEntityKey key) {
  const auto found = entities_.find(key);
  return found == entities_.end() ? nullptr : &found->second;
}

const CEntityStore::Entry* CEntityStore::FindRecord(CEntityKey key) const {
  const auto found = entities_.find(key);
  return found == entities_.end() ? nullptr : &found->second;
}

bool CEntityStore::Contains(CEntityKey key) const {
  CSpinLockGuard guard(lock_);
  return FindRecord(key) != nullptr;
}

// Works for paged-out entities too, since their records stay in memory. An unknown key gives 1.
std::int32_t CEntityStore::GetTypeNumber(CEntityKey key) const {
  CSpinLockGuard guard(lock_);
  const Entry* entry = FindRecord(key);
  return entry ? entry->record.typeNumber : 1;
}

bool CEntityStore::IsChanged(CEntityKey key) const {
  CSpinLockGuard guard(lock_);
  const Entry* entry = FindRecord(key);
  return entry && (entry->record.state & EntityState::ChangedBit);
}

// A key that already has the changed bit is left alone, so a run of changes notifies the listeners
// and queues the key once from here.
void CEntityStore::MarkChanged(CEntityKey key) {
  CSpinLockGuard guard(lock_);
  Entry* entry = FindRecord(key);
  if (!entry || (entry->record.state & EntityState::ChangedBit)) return;
  entry->record.state = EntityState::Changed;
  NotifyListenersLocked(key);
  archiveQueue_.push_back(key);
}

CEntityKey CEntityStore::GetAttributesKey(CEntityKey key) const {
  CSpinLockGuard guard(lock_);
  const Entry* entry = FindRecord(key);
  return entry ? entry->record.attributesKey : CEntityKey();
}

void CEntityStore::SetAttributesKey(CEntityKey key, CEntityKey attributesKey) {
  CSpinLockGuard guard(lock_);
  if (Entry* entry = FindRecord(key)) entry->record.attributesKey = attributesKey;
}

void CEntityStore::GetKeysOfType(EntityList& list, std::int32_t typeNumber) const {
  CSpinLockGuard guard(lock_);
  const auto found = typeIndex_.find(typeNumber);
  if (found != typeIndex_.end()) list.Union(found->second);
}

std::optional<CEntityStoreAttributes> CEntityStore::GetRecord(CEntityKey key) const {
  CSpinLockGuard guard(lock_);
  const Entry* entry = FindRecord(key);
  if (!entry) return std::nullopt;
  return entry->record;
}

std::size_t CEntityStore::ArchiveQueueLength() const {
  CSpinLockGuard guard(lock_);
  return archiveQueue_.size();
}

std::size_t CEntityStore::Count() const {
  CSpinLockGuard guard(lock_);
  return entities_.size();
}

void CEntityStore::AddListener(CEntityKey key, CEntityChangeListener* listener) {
  CSpinLockGuard guard(listenerLock_);
  listeners_[key].push_back(listener);
}

void CEntityStore::RemoveListener(CEntityKey key, CEntityChangeListener* listener) {
  CSpinLockGuard guard(listenerLock_);
  const auto found = listeners_.find(key);
  if (found == listeners_.end()) return;
  std::erase(found->second, listener);
  if (found->second.empty()) listeners_.erase(found);
}

void CEntityStore::NotifyListeners(CEntityKey key) { NotifyListenersLocked(key); }

// Listeners are called with the listener lock held, and from MarkChanged and ReleaseLocked with
// the store lock as well. They must be brief and must not call back into methods that take these
// locks.
void CEntityStore::NotifyListenersLocked(CEntityKey key) {
  CSpinLockGuard guard(listenerLock_);
  const auto found = listeners_.find(key);
  if (found == listeners_.end()) return;
  for (CEntityChangeListener* listener : found->second) listener->OnEntityChanged(key);
}

// The store lock must be held. Readers share an entity and raise the count together, while a
// writer needs the count at zero and then shuts out readers and other writers. Any other mode gets
// the pointer without being counted and needs no Release. Null means absent, not in memory or
// busy; AcquireWaiting tells these apart.
CEntityBase* CEntityStore::Acquire(CEntityKey key, AccessMode mode) {
  Entry* entry = FindRecord(key);
  if (!entry || !entry->entity) return nullptr;
  CEntityStoreAttributes& record = entry->record;
  if (mode == AccessMode::Read) {
    if (record.writeLocked) return nullptr;
    ++record.accessCount;
  } else if (mode == AccessMode::Write) {
    if (record.accessCount > 0) return nullptr;
    ++record.accessCount;
    record.writeLocked = true;
  }
  return entry->entity.get();
}

CEntityBase* CEntityStore::Peek(CEntityKey key) {
  Entry* entry = FindRecord(key);
  return entry ? entry->entity.get() : nullptr;
}

// Ends one counted access and returns true if it was a write, which ReleaseLocked uses to decide
// whether to notify listeners. A release without a matching access changes nothing and gives
// false.
bool CEntityStore::Release(CEntityKey key) {
  Entry* entry = FindRecord(key);
  if (!entry || !entry->entity || entry->record.accessCount < 1) return false;
  CEntityStoreAttributes& record = entry->record;
  const bool wasWrite = record.writeLocked;
  // Queued again because the archiver discards a queue entry it meets while the writer holds the
  // entity. If the key is already queued, the second entry is skipped once the first has been
  // saved.
  if (wasWrite && (record.state & EntityState::ChangedBit)) {
    archiveQueue_.push_back(key);
    record.state = EntityState::Changed;
  }
  // Starts the idle time that the pager measures. Reads count as use too, including the archiver's
  // own.
  record.lastRelease = Clock::now();
  record.writeLocked = false;
  --record.accessCount;
  return wasWrite;
}

void CEntityStore::ReleaseLocked(CEntityKey key) {
  {
    CSpinLockGuard guard(lock_);
    if (Release(key)) NotifyListenersLocked(key);
  }
  // Pulsed after the lock is free, so that a woken thread does not run straight into it.
  accessEvent_.Pulse();
}

void CEntityStore::RemoveFromTypeIndex(std::int32_t typeNumber, CEntityKey key) {
  const auto found = typeIndex_.find(typeNumber);
  if (found == typeIndex_.end()) return;
  // The removal has to match the state of the list. A list left empty is erased, so the index
  // holds no type without keys.
  if (found->second.IsSorted()) found->second.RemoveSortedEqual(key);
  else found->second.RemoveAllEqual(key);
  if (found->second.IsEmpty()) typeIndex_.erase(found);
}

// Takes out the record and its listeners but leaves the type index and the archive queue to the
// caller, who must clean both under the same lock.
bool CEntityStore::Remove(CEntityKey key, std::unique_ptr<CEntityBase>& taken) {
  const auto found = entities_.find(key);
  if (found == entities_.end()) return false;
  const CEntityStoreAttributes& record = found->second.record;
  // An entity in use has pointers handed out, and one being loaded has a thread about to fill its
  // record; neither may go.
  if ((found->second.entity && record.accessCount >= 1) || record.loading) return false;
  {
    CSpinLockGuard guard(listenerLock_);
    listeners_.erase(key);
  }
  // The object is deleted by the caller once the store lock is given back.
  taken = std::move(found->second.entity);
  entities_.erase(found);
  return true;
}

bool CEntityStore::RemoveLocked(CEntityKey key) {
  std::unique_ptr<CEntityBase> doomed;
  {
    CSpinLockGuard guard(lock_);
    // Read before the removal, which erases the record that holds it.
    const std::int32_t typeNumber = FindRecord(key) ? FindRecord(key)->record.typeNumber : 1;
    if (!Remove(key, doomed)) return false;
    RemoveFromTypeIndex(typeNumber, key);
    std::erase(archiveQueue_, key);
  }
  // A waiter for this key must learn that it has gone.
  accessEvent_.Pulse();
  return true;
}

// Stops at the first key that cannot be removed and returns false; keys before it stay removed and
// later ones are untouched. The objects collect in a vector outside the locked block, so they are
// deleted after the lock is released.
bool CEntityStore::RemoveMany(const EntityList& keys) {
  std::vector<std::unique_ptr<CEntityBase>> doomed;
  bool allRemoved = true;
  {
    CSpinLockGuard guard(lock_);
    // Grouped by type so that each type's list is searched once for all its removed keys instead
    // of once per key.
    std::map<std::int32_t, EntityList> removedByType;
    for (CEntityKey key : keys) {
      const Entry* entry = FindRecord(key);
      const std::int32_t typeNumber = entry ? entry->record.typeNumber : 1;
      std::unique_ptr<CEntityBase> held;
      if (!Remove(key, held)) {
        allRemoved = false;
        break;
      }
      doomed.push_back(std::move(held));
      removedByType.try_emplace(typeNumber, false).first->second.Append(key);
      std::erase(archiveQueue_, key);
    }
    for (auto& [typeNumber, removed] : removedByType) {
      const auto found = typeIndex_.find(typeNumber);
      if (found == typeIndex_.end()) continue;
      found->second.Subtract(removed);
      if (found->second.IsEmpty()) typeIndex_.erase(found);
    }
  }
  accessEvent_.Pulse();
  return allRemoved;
}

// Each turn of the loop looks at the record afresh. A missing key gives null at once, a paged-out
// one is loaded even when wait is false, and a busy one gives null or sleeps depending on wait.
// The timeout does not end the attempt: it only makes the thread look again.
CEntityBase* CEntityStore::AcquireWaiting(CEntityKey key, AccessMode mode, bool wait) {
  for (;;) {
    // Noted before looking, so a release between the refusal and the wait still wakes this thread.
    const std::uint64_t generation = accessEvent_.Generation();
    bool exists = false;
    bool mustPageIn = false;
    {
      CSpinLockGuard guard(lock_);
      Entry* entry = FindRecord(key);
      if (entry) {
        exists = true;
        CEntityStoreAttributes& record = entry->record;
        if (record.unloadable) ThrowArchiveException(MessageId::ArchiveInternalCheck);
        if (record.state == EntityState::PagedOut && !entry->entity && !record.loading) {
          // Claims the load while the lock is held, so one thread reads the file and later openers
          // see the flag and wait for it.
          record.loading = true;
          mustPageIn = true;
        } else if (CEntityBase* entity = Acquire(key, mode)) {
          return entity;
        }
      }
    }
    if (mustPageIn) {
      PageIn(key);
      // Goes round again instead of taking the entity directly, because the lock was free in
      // between and another thread may have got it first.
      continue;
    }
    if (!exists || !wait) return nullptr;
    accessEvent_.WaitForPulse(generation, timing_.waitTimeout);
  }
}

// Called without the lock by the thread that set the loading flag. It reads the file, then takes
// the lock to fill the record, and finally wakes the threads that waited for the load. On failure
// it throws, after marking the record.
void CEntityStore::PageIn(CEntityKey key) {
  std::unique_ptr<CEntityBase> entity;
  bool failed = false;
  CString reason;
  try {
    entity = pageFile_ ? pageFile_->PageIn(key) : nullptr;
  } catch (...) {
    failed = true;
    // Has to be asked for inside the handler, while the exception is still current.
    reason = DescribeCurrentException();
  }
  {
    CSpinLockGuard guard(lock_);
    Entry* entry = FindRecord(key);
    if (entry) {
      entry->record.loading = false;
      // An exception, a missing record and an object of another type all count as failure.
      if (!failed && entity && entity->GetTypeNumber() == entry->record.typeNumber) {
        entry->entity = std::move(entity);
        entry->record.accessCount = 0;
        entry->record.writeLocked = false;
        // The page file already holds this content, so the entity can be dropped again without
        // being written.
        entry->record.state = EntityState::Saved;
      } else {
        // Retrying cannot help: every opener from now on gets the error instead of waiting forever.
        failed = true;
        entry->record.unloadable = true;
      }
    }
  }
  accessEvent_.Pulse();
  if (!failed) return;
  if (pageFile_ && pageFile_->GetDatabase() && !reason.IsEmpty())
    pageFile_->GetDatabase()->LogLine(LogSeverity::Error, reason);
  ThrowArchiveException(MessageId::ArchiveInternalCheck);
}

// Empties the queue one key at a time and returns how many entities were saved. The lock is
// dropped before each write; read access keeps the object alive and writers out meanwhile. An
// exception from the page file leaves the loop with the current key already taken off the queue.
std::size_t CEntityStore::ArchiveQueued() {
  std::size_t saved = 0;
  while (!stopEvent_->IsSet()) {
    CEntityKey key;
    CEntityBase* entity = nullptr;
    {
      CSpinLockGuard guard(lock_);
      if (archiveQueue_.empty()) break;
      key = archiveQueue_.front();
      archiveQueue_.pop_front();
      Entry* entry = FindRecord(key);
      // A key whose page-file copy is current, or that a writer holds, is skipped: the writer's release
      // queues it again.
      if (!entry || entry->record.state != EntityState::Changed) continue;
      entity = Acquire(key, AccessMode::Read);
    }
    if (!entity) continue;
    // The read access is given back whatever happens, or the entity would stay locked for good.
    struct ReadAccess {
      CEntityStore& store;
      CEntityKey key;
      ~ReadAccess() { store.ReleaseLocked(key); }
    } access{*this, key};
    if (pageFile_->PageOut(*entity)) {
      CSpinLockGuard guard(lock_);
      Entry* entry = FindRecord(key);
      // Saved is what allows the pager to drop the object, so it is set only after the write has
      // succeeded.
      if (entry && entry->record.state == EntityState::Changed) entry->record.state = EntityState::Saved;
      ++saved;
    }
  }
  return saved;
}

// Works in two passes so that the lock is not held throughout: the first collects candidates, the
// second takes the lock anew for each. Only the object goes; the record stays and keeps the key,
// type and attributes key available. Returns the number dropped.
std::size_t CEntityStore::PageOutUnused(std::chrono::milliseconds age, std::uint64_t batch) {
  std::vector<CEntityKey> candidates;
  {
    CSpinLockGuard guard(lock_);
    const auto threshold = Clock::now() - age;
    for (const auto& [key, entry] : entities_) {
      const CEntityStoreAttributes& record = entry.record;
      if (record.state == EntityState::Saved && entry.entity && record.accessCount < 1 &&
          record.lastRelease < threshold) {
        candidates.push_back(key);
        if (candidates.size() > batch) break;
      }
    }
  }
  std::size_t dropped = 0;
  const auto threshold = Clock::now() - age;
  for (CEntityKey key : candidates) {
    if (stopEvent_->IsSet()) break;
    std::unique_ptr<CEntityBase> doomed;
    {
      CSpinLockGuard guard(lock_);
      Entry* entry = FindRecord(key);
      // Everything is tested again, since a candidate may have been opened, changed or removed
      // after the first pass let go of the lock.
      if (!entry || entry->record.state != EntityState::Saved || entry->record.accessCount >= 1 ||
          !(entry->record.lastRelease < threshold))
        continue;
      // Moved to a variable outside the locked block, so the destructor runs after the lock is
      // released.
      doomed = std::move(entry->entity);
      entry->record.state = EntityState::PagedOut;
    }
    ++dropped;
  }
  return dropped;
}

void CEntityStore::LazyArchiverMain() {
  // Entities written from here log against their own database.
  const CThreadDatabaseScope scope(pageFile_ ? pageFile_->GetDatabase() : nullptr);
  try {
    // Without archiveAtStart the first save waits one full period, and a stop during that wait
    // skips saving altogether.
    bool stopped = !timing_.archiveAtStart && stopEvent_->WaitForSet(timing_.archiverPeriod);
    while (!stopped) {
      ArchiveQueued();
      stopped = stopEvent_->WaitForSet(timing_.archiverPeriod);
    }
  } catch (...) {
    // A file error (a full disk, a page file that could not be made) ends the saving; nothing is lost, since
    // only saved entities are ever dropped.
  }
  ResetThreadHeap(false);
}

void CEntityStore::LazyPagerMain() {
  const CThreadDatabaseScope scope(pageFile_ ? pageFile_->GetDatabase() : nullptr);
  CPagingPolicy policy{50, std::chrono::seconds(3000)};
  // One value serves twice: as the idle time an entity must reach, and as the pause between two
  // sweeps. A forced age replaces it in both places.
  auto ageOf = [&](const CPagingPolicy& current) -> std::chrono::milliseconds {
    return timing_.forcedPagingAge ? *timing_.forcedPagingAge : current.age;
  };
  for (;;) {
    const std::uint64_t batch = timing_.forcedPagingAge ? kUnlimitedBatch : policy.batch;
    if (!stopEvent_->IsSet()) PageOutUnused(ageOf(policy), batch);
    bool stopped = false;
    std::chrono::milliseconds elapsed{0};
    // Sleeps in short ticks and reads the memory load after each, so a rising load cuts a long
    // pause short. If the load climbs from 30 to 75 percent, the limit falls from a week to five
    // seconds, and the sweep starts at once if that much has already passed.
    do {
      stopped = stopEvent_->WaitForSet(timing_.pagerTick);
      elapsed += timing_.pagerTick;
      policy = PagingPolicyForMemoryLoad(static_cast<int>(GetMemoryLoadPercent()));
    } while (!stopped && elapsed < ageOf(policy));
    if (stopped) break;
  }
  ResetThreadHeap(false);
}
