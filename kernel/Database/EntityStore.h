#pragma once
// Every entity object of one database, keyed by entity key, with its bookkeeping: who reads or writes it, when
// it was last used, whether its current data is in the page file, its type and its attributes key. Access is
// granted at once or refused; the waiting loop turns a refusal into sleeping on the access event. Two background
// threads save changed entities into the page file and drop unused saved ones from memory.

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Database/EntityBase.h"
#include "Database/EntityStoreTiming.h"
#include "Database/Lists.h"
#include "Database/SpinLock.h"
#include "platform/Event.h"
#include "platform/Thread.h"

class EntityPageFile;

// Receives the key of an entity that was marked changed or released after writing. Called with the store's
// locks held: it must not call back into the store.
class CEntityChangeListener {
public:
  virtual ~CEntityChangeListener() = default;
  virtual void OnEntityChanged(CEntityKey key) = 0;
};

namespace EntityState {
constexpr std::int32_t Unchanged = 0;
constexpr std::int32_t Changed = 1;   // marked changed, not saved since
constexpr std::int32_t Saved = 3;     // current data in the page file, object in memory
constexpr std::int32_t PagedOut = 7;  // current data in the page file, object dropped
constexpr std::int32_t ChangedBit = 1;
constexpr std::int32_t SavedBit = 2;
constexpr std::int32_t PagedOutBit = 4;
}  // namespace EntityState

struct CEntityStoreAttributes {
  std::int32_t accessCount = 0;  // read accesses held; a write access counts 1
  bool writeLocked = false;
  std::chrono::steady_clock::time_point lastRelease{};  // the epoch until the first release
  std::int32_t state = EntityState::Unchanged;
  std::int32_t typeNumber = 1;
  CEntityKey attributesKey;
  bool loading = false;     // a thread is reading the entity back from the page file
  bool unloadable = false;  // reading it back failed: every opener gets an error
};

class CEntityStore {
public:
  // Starts the lazy archiver and the lazy pager; both end when `stopEvent` is set.
  CEntityStore(EntityPageFile* pageFile, platform::Event* stopEvent, const CEntityStoreTiming& timing = {});
  // Sets the stop event if nobody did, and waits for both threads.
  ~CEntityStore();
  CEntityStore(const CEntityStore&) = delete;
  CEntityStore& operator=(const CEntityStore&) = delete;

  // Operations that take the store lock themselves.
  CEntityKey NewKey();
  // Enters an empty record for a key that the store does not know; false when it knows it.
  [[nodiscard]] bool ReserveKey(CEntityKey key);
  // Inserts under the entity's own key; false (and the object deleted) when the key already holds an entity.
  [[nodiscard]] bool InsertLocked(std::unique_ptr<CEntityBase> entity);
  bool Contains(CEntityKey key) const;
  std::int32_t GetTypeNumber(CEntityKey key) const;
  bool IsChanged(CEntityKey key) const;
  void MarkChanged(CEntityKey key);
  CEntityKey GetAttributesKey(CEntityKey key) const;
  void SetAttributesKey(CEntityKey key, CEntityKey attributesKey);
  void GetKeysOfType(EntityList& list, std::int32_t typeNumber) const;
  bool RemoveLocked(CEntityKey key);
  bool RemoveMany(const EntityList& keys);
  std::optional<CEntityStoreAttributes> GetRecord(CEntityKey key) const;
  std::size_t ArchiveQueueLength() const;
  std::size_t Count() const;

  void AddListener(CEntityKey key, CEntityChangeListener* listener);
  void RemoveListener(CEntityKey key, CEntityChangeListener* listener);
  void NotifyListeners(CEntityKey key);

  // The entity with a read (mode 0) or write (mode 1) access, or null. With `wait`, sleeps on the access event
  // while the entity exists but is busy. Throws when the entity cannot be read back from the page file.
  CEntityBase* AcquireWaiting(CEntityKey key, AccessMode mode, bool wait);
  // Gives back one access and wakes the waiters.
  void ReleaseLocked(CEntityKey key);

  // One pass of the lazy archiver: saves every queued entity it can read now. Returns how many it saved.
  std::size_t ArchiveQueued();
  // One round of the lazy pager: drops saved entities unused for `age`, at most batch + 1 of them.
  std::size_t PageOutUnused(std::chrono::milliseconds age, std::uint64_t batch);

  const CEntityStoreTiming& Timing() const { return timing_; }
  platform::Event& AccessEvent() { return accessEvent_; }

private:
  struct Entry {
    CEntityStoreAttributes record;
    std::unique_ptr<CEntityBase> entity;
  };

  // Slot operations: the caller holds the store lock.
  [[nodiscard]] bool Insert(CEntityKey key, std::unique_ptr<CEntityBase>& entity);
  CEntityBase* Acquire(CEntityKey key, AccessMode mode);
  CEntityBase* Peek(CEntityKey key);
  // Returns whether the access given back was a write access.
  bool Release(CEntityKey key);
  // Erases the record when nobody holds the entity; the object moves to `taken`.
  [[nodiscard]] bool Remove(CEntityKey key, std::unique_ptr<CEntityBase>& taken);
  Entry* FindRecord(CEntityKey key);
  const Entry* FindRecord(CEntityKey key) const;
  void RemoveFromTypeIndex(std::int32_t typeNumber, CEntityKey key);
  void NotifyListenersLocked(CEntityKey key);
  // Reads a paged-out entity back outside the store lock; the record is marked loading meanwhile.
  void PageIn(CEntityKey key);

  void LazyArchiverMain();
  void LazyPagerMain();

  mutable CSpinLock lock_;
  CSpinLock listenerLock_;
  std::map<CEntityKey, Entry> entities_;
  std::map<CEntityKey, std::vector<CEntityChangeListener*>> listeners_;
  platform::Event accessEvent_;
  CEntityStoreTiming timing_;
  EntityPageFile* pageFile_;
  std::int32_t highestKey_ = 0;
  std::map<std::int32_t, EntityList> typeIndex_;
  platform::Event* stopEvent_;
  std::deque<CEntityKey> archiveQueue_;
  platform::NamedThread archiver_;
  platform::NamedThread pager_;
};

// Pager tuning by memory load in percent: how many keys per round and how old an unused entity must be.
struct CPagingPolicy {
  std::uint64_t batch;
  std::chrono::seconds age;
};
CPagingPolicy PagingPolicyForMemoryLoad(int percent);
