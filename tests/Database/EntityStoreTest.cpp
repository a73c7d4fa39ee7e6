/*
 * Exercises the entity store directly: handing out keys, shared and exclusive access, waiting,
 * removal, the type index, change marks, and saving and paging. The fixture joins a store to a
 * page file and a stop event without a database, and uses quiet timing so that the tests
 * themselves call the archiving and paging steps. An acquire that succeeds is paired with a
 * release, because a held entity can be neither removed nor paged out. The last tests cover a
 * store stopped before it starts and the choice of paging policy by memory load.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Database/DatabaseTestSupport.h"
#include "Database/EntityPageFile.h"
#include "Database/EntityStore.h"

namespace {

using namespace std::chrono_literals;
using testing_support::CSampleEntity;

// A store of its own, without a database, so that keys start fresh.
class EntityStoreTest : public testing::Test {
protected:
  // The store gets pointers to the page file and the stop event, so both are declared before it:
  // members are built in declaration order and destroyed in reverse, which lets them outlive the
  // store.
  EntityStoreTest() : pageFile_(nullptr, folder_.path().string()), store_(&pageFile_, &stop_, Timing()) {
    testing_support::RegisterSampleEntity();
  }

  static CEntityStoreTiming Timing() {
    CEntityStoreTiming timing = testing_support::QuietTiming();
    // Long enough that a missed wake-up would show as a test hanging for an hour, not as a slow pass.
    timing.waitTimeout = std::chrono::hours(1);
    return timing;
  }

  // Puts a sample entity under the given key and hands the key back for use in one line. The key
  // must be set before the insert, as the store takes it from the entity.
  CEntityKey Insert(CEntityKey key) {
    auto entity = std::make_unique<CSampleEntity>();
    entity->SetKey(key);
    EXPECT_TRUE(store_.InsertLocked(std::move(entity)));
    return key;
  }

  TempFolder folder_;
  platform::Event stop_;
  EntityPageFile pageFile_;
  CEntityStore store_;
};

TEST_F(EntityStoreTest, NewKeysStartAtOneAndStayAboveInsertedKeys) {
  EXPECT_EQ(store_.NewKey(), CEntityKey(1));
  Insert(10);
  // Inserting 10 lifts the next key to 11, while inserting 5 afterwards does not lower it, so 12
  // follows.
  EXPECT_EQ(store_.NewKey(), CEntityKey(11));
  Insert(5);
  EXPECT_EQ(store_.NewKey(), CEntityKey(12));
  EXPECT_TRUE(store_.ReserveKey(40));
  // Reserving fails both for a key already reserved and for one that holds an entity. A reserved
  // key can still be filled once, as the insert of 40 shows.
  EXPECT_FALSE(store_.ReserveKey(40));
  EXPECT_FALSE(store_.ReserveKey(10));
  Insert(40);
  EXPECT_EQ(store_.NewKey(), CEntityKey(41));
}

TEST_F(EntityStoreTest, InsertingIntoAKeyThatHoldsAnEntityFails) {
  Insert(3);
  auto second = std::make_unique<CSampleEntity>();
  second->SetKey(3);
  EXPECT_FALSE(store_.InsertLocked(std::move(second)));
  // The refused insert leaves the first entity in place.
  EXPECT_EQ(store_.Count(), 1u);
}

TEST_F(EntityStoreTest, ReadersShareAndAWriterExcludes) {
  const CEntityKey key = Insert(1);
  CEntityBase* first = store_.AcquireWaiting(key, AccessMode::Read, false);
  CEntityBase* second = store_.AcquireWaiting(key, AccessMode::Read, false);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  // Both readers get the same object, and the count records how many releases are due. A writer is
  // refused until the last reader has gone, hence the attempt after each release.
  EXPECT_EQ(store_.GetRecord(key)->accessCount, 2);
  EXPECT_EQ(store_.AcquireWaiting(key, AccessMode::Write, false), nullptr);
  store_.ReleaseLocked(key);
  EXPECT_EQ(store_.AcquireWaiting(key, AccessMode::Write, false), nullptr);
  store_.ReleaseLocked(key);
  ASSERT_NE(store_.AcquireWaiting(key, AccessMode::Write, false), nullptr);
  EXPECT_TRUE(store_.GetRecord(key)->writeLocked);
  EXPECT_EQ(store_.AcquireWaiting(key, AccessMode::Read, false), nullptr);
  EXPECT_EQ(store_.AcquireWaiting(key, AccessMode::Write, false), nullptr);
  store_.ReleaseLocked(key);
  EXPECT_EQ(store_.GetRecord(key)->accessCount, 0);
  // A release stamps the time, from which paging can tell how long an entity has been idle.
  EXPECT_NE(store_.GetRecord(key)->lastRelease, std::chrono::steady_clock::time_point{});
}

TEST_F(EntityStoreTest, AbsentKeysReturnAtOnceEvenWhenWaiting) {
  // Waiting is asked for, but with neither an entity nor a reservation there is nothing to wait
  // for. With the fixture's one-hour time-out, a wait here would hang the test.
  EXPECT_EQ(store_.AcquireWaiting(77, AccessMode::Read, true), nullptr);
  EXPECT_EQ(store_.AcquireWaiting(77, AccessMode::Write, true), nullptr);
}

// The waiter must be woken by the release itself; with a one-hour time-out a missed wake-up hangs the test.
TEST_F(EntityStoreTest, AWaiterIsWokenByTheRelease) {
  struct Case {
    AccessMode held;
    AccessMode wanted;
  };
  // Covers the three pairs of modes that exclude each other; two reads share, so nobody would
  // wait.
  for (const Case c : {Case{AccessMode::Write, AccessMode::Read}, Case{AccessMode::Read, AccessMode::Write},
                       Case{AccessMode::Write, AccessMode::Write}}) {
    // A new key for each round keeps the cases independent of each other.
    const CEntityKey key = Insert(store_.NewKey());
    ASSERT_NE(store_.AcquireWaiting(key, c.held, false), nullptr);
    std::atomic<bool> started{false}, obtained{false};
    std::thread waiter([&] {
      started = true;
      obtained = store_.AcquireWaiting(key, c.wanted, true) != nullptr;
    });
    while (!started) std::this_thread::yield();
    // `started` only says that the thread runs, not that it is already waiting. The check holds
    // either way, because the key stays held until the release below.
    EXPECT_FALSE(obtained);
    store_.ReleaseLocked(key);
    waiter.join();
    EXPECT_TRUE(obtained);
    // Ends the access the waiter obtained. It is done from this thread, so a release need not come
    // from the thread that acquired.
    store_.ReleaseLocked(key);
  }
}

TEST_F(EntityStoreTest, AWaiterForARemovedKeyGivesUp) {
  // A reservation makes the key present without an entity, so a reader has something to wait for.
  ASSERT_TRUE(store_.ReserveKey(5));
  std::atomic<bool> started{false};
  CEntityBase* got = nullptr;
  std::thread waiter([&] {
    started = true;
    got = store_.AcquireWaiting(5, AccessMode::Read, true);
  });
  while (!started) std::this_thread::yield();
  // If the removal runs before the waiter gets to its acquire, the key is simply absent and the
  // result is the same null, so the test does not depend on timing.
  EXPECT_TRUE(store_.RemoveLocked(5));
  waiter.join();
  EXPECT_EQ(got, nullptr);
}

TEST_F(EntityStoreTest, ReservedKeyCountsAsPresentUntilFilled) {
  ASSERT_TRUE(store_.ReserveKey(9));
  EXPECT_EQ(store_.AcquireWaiting(9, AccessMode::Read, false), nullptr);
  EXPECT_TRUE(store_.Contains(9));
  std::atomic<bool> obtained{false};
  // Passes whichever side is first: the waiter either sleeps until the insert fills the key or
  // finds the entity already there.
  std::thread waiter([&] { obtained = store_.AcquireWaiting(9, AccessMode::Read, true) != nullptr; });
  Insert(9);
  waiter.join();
  EXPECT_TRUE(obtained);
  store_.ReleaseLocked(9);
}

TEST_F(EntityStoreTest, RemoveKeepsHeldEntitiesAndCleansTheIndexes) {
  const CEntityKey a = Insert(1), b = Insert(2), c = Insert(3);
  store_.MarkChanged(b);
  ASSERT_NE(store_.AcquireWaiting(a, AccessMode::Read, false), nullptr);
  // Removal is refused, not delayed, while someone holds the entity, and the entity stays as it
  // was.
  EXPECT_FALSE(store_.RemoveLocked(a));
  EXPECT_TRUE(store_.Contains(a));
  store_.ReleaseLocked(a);

  EXPECT_EQ(store_.ArchiveQueueLength(), 1u);
  EXPECT_TRUE(store_.RemoveLocked(b));
  // Removing b also takes it out of the archive queue, so the archiver is not left with a key that
  // no longer exists.
  EXPECT_EQ(store_.ArchiveQueueLength(), 0u);
  EXPECT_FALSE(store_.RemoveLocked(b));
  // 1 is the answer for a key the store does not hold, not the type of the removed entity.
  EXPECT_EQ(store_.GetTypeNumber(b), 1);
  EntityList keys(false);
  store_.GetKeysOfType(keys, testing_support::kSampleType);
  EXPECT_EQ(keys.Elements(), (std::vector<CEntityKey>{a, c}));

  EXPECT_TRUE(store_.RemoveMany(EntityList(false, {a, c})));
  EntityList none(false);
  store_.GetKeysOfType(none, testing_support::kSampleType);
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_EQ(store_.Count(), 0u);
}

TEST_F(EntityStoreTest, RemoveManyStopsAtTheFirstKeyItCannotRemove) {
  const CEntityKey a = Insert(1), b = Insert(2), c = Insert(3);
  ASSERT_NE(store_.AcquireWaiting(b, AccessMode::Read, false), nullptr);
  // Keys are removed in list order with no rollback: a is already gone when the held b stops the
  // run, and c is never reached.
  EXPECT_FALSE(store_.RemoveMany(EntityList(false, {a, b, c})));
  EXPECT_FALSE(store_.Contains(a));
  EXPECT_TRUE(store_.Contains(b));
  EXPECT_TRUE(store_.Contains(c));
  EntityList keys(true);
  store_.GetKeysOfType(keys, testing_support::kSampleType);
  EXPECT_EQ(keys.Elements(), (std::vector<CEntityKey>{b, c}));
  store_.ReleaseLocked(b);
}

TEST_F(EntityStoreTest, TypeIndexAndAttributesKeys) {
  Insert(4);
  Insert(2);
  // The list starts with key 3 to show that GetKeysOfType adds to what is there. A sorted list
  // places the new keys in order (2, 3, 4); an unsorted one appends them in the order of insertion
  // (3, then 4, 2).
  EntityList sorted(true, {3});
  store_.GetKeysOfType(sorted, testing_support::kSampleType);
  EXPECT_EQ(sorted.Elements(), (std::vector<CEntityKey>{2, 3, 4}));
  EntityList unsorted(false, {3});
  store_.GetKeysOfType(unsorted, testing_support::kSampleType);
  EXPECT_EQ(unsorted.Elements(), (std::vector<CEntityKey>{3, 4, 2}));
  EXPECT_EQ(store_.GetTypeNumber(4), testing_support::kSampleType);
  EXPECT_EQ(store_.GetTypeNumber(99), 1);
  store_.SetAttributesKey(4, 17);
  // Setting an attributes key on an absent entity does nothing; it neither fails nor creates a
  // record, as the null key read back below shows.
  store_.SetAttributesKey(99, 17);
  EXPECT_EQ(store_.GetAttributesKey(4), CEntityKey(17));
  EXPECT_EQ(store_.GetAttributesKey(99), CEntityKey());
}

TEST_F(EntityStoreTest, ChangedFlagListenersAndArchiveQueue) {
  struct Counter : CEntityChangeListener {
    int calls = 0;
    void OnEntityChanged(CEntityKey) override { ++calls; }
  } listener;
  const CEntityKey key = Insert(1);
  store_.AddListener(key, &listener);
  EXPECT_FALSE(store_.IsChanged(key));
  store_.MarkChanged(key);
  store_.MarkChanged(key);
  EXPECT_TRUE(store_.IsChanged(key));
  // The second mark finds the entity already marked, so it neither calls the listener nor queues
  // it again.
  EXPECT_EQ(listener.calls, 1);
  EXPECT_EQ(store_.ArchiveQueueLength(), 1u);
  EXPECT_FALSE(store_.IsChanged(99));
  // Marking an absent key is accepted and ignored.
  store_.MarkChanged(99);

  // A write release of a marked entity queues it again and tells the listeners; a read release does neither.
  ASSERT_NE(store_.AcquireWaiting(key, AccessMode::Read, false), nullptr);
  store_.ReleaseLocked(key);
  EXPECT_EQ(listener.calls, 1);
  ASSERT_NE(store_.AcquireWaiting(key, AccessMode::Write, false), nullptr);
  store_.ReleaseLocked(key);
  EXPECT_EQ(listener.calls, 2);
  // The queue can hold a key twice: one entry from the mark and one from the write release.
  EXPECT_EQ(store_.ArchiveQueueLength(), 2u);
  store_.RemoveListener(key, &listener);
  store_.MarkChanged(key);
  EXPECT_EQ(listener.calls, 2);
}

TEST_F(EntityStoreTest, ArchivingSavesQueuedEntitiesAndPagingDropsThem) {
  const CEntityKey key = Insert(1);
  store_.MarkChanged(key);
  EXPECT_EQ(store_.ArchiveQueued(), 1u);
  EXPECT_EQ(store_.GetRecord(key)->state, EntityState::Saved);
  EXPECT_EQ(store_.ArchiveQueueLength(), 0u);

  ASSERT_NE(store_.AcquireWaiting(key, AccessMode::Read, false), nullptr);
  // With an age limit of 0 ms, only the read access can be what keeps the entity in memory.
  EXPECT_EQ(store_.PageOutUnused(0ms, 50), 0u);  // in use
  store_.ReleaseLocked(key);
  EXPECT_EQ(store_.PageOutUnused(1h, 50), 0u);  // used too recently
  // Lets the idle time since the release pass the 1 ms limit used next.
  std::this_thread::sleep_for(2ms);
  EXPECT_EQ(store_.PageOutUnused(1ms, 50), 1u);
  EXPECT_EQ(store_.GetRecord(key)->state, EntityState::PagedOut);

  // Acquiring without waiting still loads a paged-out entity. Afterwards it counts as saved, not
  // changed, because memory and file agree.
  CEntityBase* reloaded = store_.AcquireWaiting(key, AccessMode::Read, false);
  ASSERT_NE(reloaded, nullptr);
  EXPECT_EQ(reloaded->Key(), key);
  EXPECT_EQ(store_.GetRecord(key)->state, EntityState::Saved);
  store_.ReleaseLocked(key);
}

TEST_F(EntityStoreTest, PagingTakesAtMostOneMoreThanTheBatch) {
  for (int key = 1; key <= 10; ++key) {
    Insert(key);
    store_.MarkChanged(key);
  }
  store_.ArchiveQueued();
  std::this_thread::sleep_for(2ms);
  // A batch of 3 takes 4 entities; the unlimited second call then gets the remaining 6 of the 10.
  EXPECT_EQ(store_.PageOutUnused(1ms, 3), 4u);
  EXPECT_EQ(store_.PageOutUnused(1ms, ~std::uint64_t{0}), 6u);
}

// With the stop event set before they run, both threads end at once and the destructor does not wait for a
// period.
TEST(EntityStoreThreads, EndAtOnceWhenStoppedBeforeTheirFirstRound) {
  TempFolder folder;
  platform::Event stop;
  // Set before the store is built, so its threads meet the stop on their first look. With the
  // production periods, a thread that slept first would hold up the destructor.
  stop.Set();
  EntityPageFile pageFile(nullptr, folder.path().string());
  CEntityStoreTiming timing;  // the production periods
  CEntityStore store(&pageFile, &stop, timing);
  auto entity = std::make_unique<CSampleEntity>();
  entity->SetKey(1);
  ASSERT_TRUE(store.InsertLocked(std::move(entity)));
  store.MarkChanged(1);
  // After a stop the call saves nothing, even though an entity is queued, so that entity stays in
  // the changed state.
  EXPECT_EQ(store.ArchiveQueued(), 0u);
  EXPECT_EQ(store.GetRecord(1)->state, EntityState::Changed);
}

TEST(PagingPolicy, ByMemoryLoad) {
  struct Case {
    int load;
    std::uint64_t batch;
    long long age;
  };
  // The loads sit on both sides of each step: 34 and 35, 49 and 50, 69 and 70. As memory fills,
  // the age limit falls with each step and the batch grows from 50 to 1000 to unlimited.
  const Case cases[] = {{0, 50, 604800}, {34, 50, 604800}, {35, 50, 600},  {49, 50, 600},
                        {50, 1000, 30},  {69, 1000, 30},   {70, ~std::uint64_t{0}, 5}, {100, ~std::uint64_t{0}, 5}};
  for (const auto& c : cases) {
    const CPagingPolicy policy = PagingPolicyForMemoryLoad(c.load);
    EXPECT_EQ(policy.batch, c.batch) << c.load;
    EXPECT_EQ(policy.age.count(), c.age) << c.load;
  }
}

}  // namespace
