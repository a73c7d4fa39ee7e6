/*
 * Checks that entities written to the page file and dropped from memory come back with the data of
 * their last save. The usual path is to create an entity, mark it changed, force saving and
 * paging, and open it again, which reloads it. Other tests look at the file itself: how it grows,
 * that it has no visible name, and what happens when it cannot be created. The last two cover a
 * reload that fails and many threads working while entities are paged out.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "Database/DatabaseTestSupport.h"
#include "Database/EntityPageFile.h"
#include "Database/EntityStore.h"
#include "Runtime/Exceptions.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace {

using namespace std::chrono_literals;
using testing_support::CSampleEntity;
using testing_support::kSampleType;
using testing_support::TestDatabase;

// Open descriptors of this process that point at a page file.
int OpenPageFiles() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const auto target = std::filesystem::read_symlink(entry.path(), error).string();
    // Searches for part of the path because Linux adds a suffix to the link target of a deleted
    // file that is still open. The count covers the whole process, so callers compare it with an
    // earlier count and not with zero.
    if (!error && target.find("/KR") != std::string::npos) ++count;
  }
  return count;
}

// Saves what is queued, then drops what is idle. The 2 ms sleep makes entities released just
// before the call older than the 1 ms age limit, and the largest 64-bit batch removes any
// practical limit on the number. Entities still in use stay in memory, so callers close their
// references first.
void ForcePaging(CEntityDatabase& database) {
  database.Store().ArchiveQueued();
  std::this_thread::sleep_for(2ms);
  database.Store().PageOutUnused(1ms, ~std::uint64_t{0});
}

TEST(EntityPageFile, ReloadGivesTheDataOfTheLastSave) {
  TestDatabase database;
  CEntityKey key;
  {
    // The holder creates the entity and fills in `key`. The braces matter: write access ends with
    // the holder, before the entity is marked and saved.
    CEntityHolderW<CSampleEntity> entity(database.get(), key, kSampleType);
    entity->text = u"first";
    entity->value = 1;
  }
  // Marking once is enough for the whole test, since releasing write access to a marked entity
  // queues it again. That is how the second set of values below gets saved.
  database->MarkEntityChanged(key);
  database->Store().ArchiveQueued();
  ASSERT_EQ(database->Store().GetRecord(key)->state, EntityState::Saved);
  {
    CTypedDtbObjectPtrW<CSampleEntity> entity(database.get(), key, true);
    entity->text = u"second, longer text";
    entity->reference = 1234;
    entity->value = -2;
    entity->real = 0.1;
  }
  ForcePaging(*database);
  ASSERT_EQ(database->Store().GetRecord(key)->state, EntityState::PagedOut);
  // Opening the paged-out entity reads it back from the file. The checks also cover the database
  // pointer and the key, which the reloaded object must carry again.
  CTypedDtbObjectPtrR<CSampleEntity> entity(database.get(), key, true);
  EXPECT_EQ(entity->text, CString(u"second, longer text"));
  EXPECT_EQ(entity->reference, CEntityKey(1234));
  EXPECT_EQ(entity->value, -2);
  EXPECT_EQ(entity->real, 0.1);
  EXPECT_EQ(entity->GetDatabase(), database.get());
  EXPECT_EQ(entity->Key(), key);
}

TEST(EntityPageFile, OneDirectoryEntryPerKeyAndRecordsAppended) {
  TestDatabase database;
  EntityPageFile& file = database->PageFile();
  // Measured before the entity exists: the background pager may page it out between its creation and the
  // read reference below, and that must not add a second directory entry either.
  const std::size_t before = file.DirectorySize();
  CEntityKey key;
  { CEntityHolderW<CSampleEntity> entity(database.get(), key, kSampleType); }
  // The read reference keeps the entity in memory, so the object passed to PageOut stays valid
  // while the background pager runs.
  CTypedDtbObjectPtrR<CSampleEntity> entity(database.get(), key, true);
  ASSERT_TRUE(file.PageOut(*entity));
  const std::uint64_t size = file.FileSize();
  ASSERT_TRUE(file.PageOut(*entity));
  ASSERT_TRUE(file.PageOut(*entity));
  // Three writes of one key leave one directory entry, while the file grows because each write
  // adds a record and does not overwrite the previous one.
  EXPECT_EQ(file.DirectorySize(), before + 1);
  EXPECT_GT(file.FileSize(), size);
  // A key that was never written gives null, not an exception.
  EXPECT_EQ(file.PageIn(999), nullptr);
}

TEST(EntityPageFile, TheFileIsNeverVisibleAndGoesWithTheDatabase) {
  // Taken first because other page files may already be open in this process.
  const int before = OpenPageFiles();
  TempFolder folder;
  {
    CEntityDatabaseOptions options;
    options.timing = testing_support::QuietTiming();
    options.pageFileFolder = folder.path().string();
    CEntityDatabase database(options);
    EXPECT_TRUE(database.PageFile().IsOpen());
    EXPECT_EQ(std::filesystem::path(database.PageFile().Path()).filename().string().substr(0, 2), "KR");
    // The descriptor is open while the folder lists nothing, so the file exists only through that
    // descriptor and disappears once it is closed.
    EXPECT_EQ(OpenPageFiles(), before + 1);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
  }
  EXPECT_EQ(OpenPageFiles(), before);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(EntityPageFile, AFileThatCannotBeMadeFailsEveryPageOut) {
  // Construction does not throw when the folder is missing; the failure shows in IsOpen and then
  // as an exception from PageOut.
  EntityPageFile file(nullptr, "/nonexistent-folder-for-page-files/");
  EXPECT_FALSE(file.IsOpen());
  CSampleEntity entity;
  EXPECT_ANY_THROW(static_cast<void>(file.PageOut(entity)));
}

// A record that cannot be read back marks the entity unloadable: the opener and every later one get an error
// at once, nobody waits for it, and the store's lock is free.
TEST(EntityPageFile, AFailedReloadIsAnErrorNotAHang) {
  // Static because a member function of a local class cannot use the enclosing function's
  // automatic variables; atomic because another thread opens the entity as well.
  static std::atomic<bool> failReading{false};
  constexpr std::int32_t kFragileType = 7002;
  struct Fragile : CEntityBase {
    Fragile() : CEntityBase(kFragileType) {}
    // Fails on demand, so the entity can be saved and paged out normally and only its reload
    // breaks.
    void Read(EntityArchive& archive) override {
      if (failReading) ThrowArchiveException(MessageId::ArchiveCorrupt);
      CEntityBase::Read(archive);
    }
  };
  RegisterEntityClass(kFragileType, [](std::int32_t) -> CEntityBase* { return new Fragile(); });
  TestDatabase database;
  CEntityKey key;
  ASSERT_TRUE(database->CreateEntity(kFragileType, key));
  database->MarkEntityChanged(key);
  ForcePaging(*database);
  ASSERT_EQ(database->Store().GetRecord(key)->state, EntityState::PagedOut);

  struct Lines : CLogLineReceiver {
    std::vector<CString> lines;
    void ReceiveLogLine(int, CString line) override { lines.push_back(std::move(line)); }
  } log;
  database->SetLogSink(std::make_unique<CLogSink>());
  database->GetLogSink()->AttachReceiver(&log);
  failReading = true;
  EXPECT_THROW(CTypedDtbObjectPtrR<CEntityBase>(database.get(), key, true), CEntityArchiveException);
  ASSERT_EQ(log.lines.size(), 1u);  // why it failed, once
  EXPECT_NE(log.lines[0].Find(LoadResourceString(MessageId::ArchiveCorrupt)), -1);
  EXPECT_TRUE(database->Store().GetRecord(key)->unloadable);
  // A second thread shows that the failed load left nothing behind that would block another
  // opener, here one asking for write access.
  std::thread other([&] {
    EXPECT_THROW(CTypedDtbObjectPtrW<CEntityBase>(database.get(), key, true), CEntityArchiveException);
  });
  other.join();
  failReading = false;
  // Other entities are unaffected, and the broken one can still be removed.
  CEntityKey fresh;
  EXPECT_TRUE(database->CreateEntity(kSampleType, fresh));
  // Access taken directly with AcquireEntity has no holder to end it, so it needs the matching
  // ReleaseEntity below.
  EXPECT_NE(database->AcquireEntity(fresh, AccessMode::Read, false), nullptr);
  database->ReleaseEntity(fresh);
  EXPECT_TRUE(database->RemoveEntity(key));
}

// Every thread opens random entities for reading and writing while another thread saves and drops them as fast
// as it can; in the end every entity holds what its last writer put there.
TEST(EntityPageFile, EightThreadsWithPagingEveryRound) {
  CEntityStoreTiming timing;
  timing.archiverPeriod = 1ms;
  timing.pagerTick = 1ms;
  timing.forcedPagingAge = 0ms;
  TestDatabase database(timing);
  constexpr int kEntities = 64;
  constexpr int kThreads = 8;
  constexpr int kRounds = 400;
  std::vector<CEntityKey> keys(kEntities);
  for (auto& key : keys) {
    { CEntityHolderW<CSampleEntity> entity(database.get(), key, kSampleType); }
    // Marked once here; after that, each write release in the threads queues the entity for saving
    // again.
    database->MarkEntityChanged(key);
  }
  std::vector<std::thread> threads;
  std::atomic<bool> go{false};
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      // Each thread has a fixed seed, so its choices repeat exactly and the writes can be counted
      // afterwards by replaying them. Unsigned arithmetic wraps, which the generator relies on.
      std::uint32_t seed = 12345u + static_cast<std::uint32_t>(t) * 7919u;
      for (int round = 0; round < kRounds; ++round) {
        seed = seed * 1664525u + 1013904223u;
        const CEntityKey key = keys[(seed >> 8) % kEntities];
        // Two bits of the seed decide the access, so about one round in four writes.
        if ((seed >> 4) % 4 == 0) {
          CTypedDtbObjectPtrW<CSampleEntity> entity(database.get(), key, true);
          entity->value += 1;
          // The text is the decimal form of the value, and both change under one write access. A
          // reader that sees them differ has met a half-done write or stale data; value 0 goes
          // with an empty text, as nobody has written yet.
          entity->text = CString::FromUtf8(std::to_string(entity->value));
        } else {
          CTypedDtbObjectPtrR<CSampleEntity> entity(database.get(), key, true);
          EXPECT_EQ(entity->text, CString::FromUtf8(entity->value ? std::to_string(entity->value) : ""));
        }
        // The reference of this round is already closed here, so the thread does not keep its own
        // entity from being paged out.
        if (round % 50 == 0) ForcePaging(*database);
      }
    });
  go = true;
  for (auto& thread : threads) thread.join();
  ForcePaging(*database);
  int total = 0;
  for (CEntityKey key : keys) {
    CTypedDtbObjectPtrR<CSampleEntity> entity(database.get(), key, true);
    EXPECT_EQ(entity->text, CString::FromUtf8(entity->value ? std::to_string(entity->value) : ""));
    total += entity->value;
  }
  // Replays the generators of all threads to count their write rounds. Seeds, constants and the
  // test for a write must match those in the threads. Each write adds 1, so a lost update or a
  // reload of old data would leave the total too small.
  int writes = 0;
  for (int t = 0; t < kThreads; ++t) {
    std::uint32_t seed = 12345u + static_cast<std::uint32_t>(t) * 7919u;
    for (int round = 0; round < kRounds; ++round) {
      seed = seed * 1664525u + 1013904223u;
      if ((seed >> 4) % 4 == 0) ++writes;
    }
  }
  EXPECT_EQ(total, writes);
}

}  // namespace
