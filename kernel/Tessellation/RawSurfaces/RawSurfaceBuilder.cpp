/*
 * Turns a reader's triangle soup into database entities, one per run of facets. When several
 * threads are allowed, helpers claim run numbers from a shared counter and clean the runs in any
 * order, while the calling thread takes the results in run order. The calling thread alone touches
 * the database, the log and the progress scope, so the order of the entities does not depend on
 * the timing. New keys collect in a private list that reaches the caller's list only after the
 * last run.
 */
#include "Tessellation/RawSurfaces/RawSurfaceBuilder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "Database/ColourDefinition.h"
#include "Database/EntityAttributesHolder.h"
#include "Database/EntityDatabase.h"
#include "Runtime/Ids.h"
#include "Runtime/MachineThreads.h"
#include "Runtime/Messages.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/RawSurfaces/RawNetCleaning.h"

namespace {
constexpr std::int32_t kColourDefinitionType = 5100;
}  // namespace

// The inner block closes both holders before the entity is marked as changed. The number is the
// packed colour read as a signed value, so an alpha byte of 0x80 or more makes it negative:
// 0xFF0000FF is stored as -16776961.
CEntityKey CreateCustomColourDefinition(CEntityDatabase* database, std::uint32_t packedColour) {
  CEntityKey key;
  {
    CEntityHolderW<CColorDefinition> colour(database, key, kColourDefinitionType);
    colour->SetFromPackedColor(packedColour);
    CEntityAttributesHolderW attributes(*colour, true);
    attributes->SetName(LoadResourceString(MessageId::CustomColourName));
    attributes->SetNumber(static_cast<std::int32_t>(packedColour));
  }
  database->MarkEntityChanged(key);
  return key;
}

namespace {

// The entity and the attributes entity it was given of its own, if any.
void RemoveWithOwnAttributes(CEntityDatabase* database, CEntityKey key) {
  // Looked up before the removal, because the entity's key is the way to its attributes.
  const CEntityKey attributes = database->GetAttributesKey(key);
  // Attributes that belong to the entity type are shared with other entities of that type and must
  // stay.
  const bool own = attributes != database->GetTypeAttributes(database->GetEntityTypeNumber(key));
  database->RemoveEntity(key);
  if (own && !attributes.IsNull()) database->RemoveEntity(attributes);
}

}  // namespace

void RemoveRawSurfaces(CEntityDatabase* database, const EntityList& surfaces, bool coloured) {
  for (CEntityKey key : surfaces) {
    // The colour key is copied out while the surface and its attributes still exist; the holder's
    // block ends before anything is removed.
    CEntityKey colour;
    if (coloured) {
      CEntityAttributesHolderR attributes(database, key, true);
      if (!attributes.IsNull() && attributes->GetColourCount() > 0) colour = attributes->GetColourAt(0);
    }
    RemoveWithOwnAttributes(database, key);
    if (!colour.IsNull()) RemoveWithOwnAttributes(database, colour);
  }
}

namespace {

std::atomic<int> cleaningThreads{0};
// Below this many facets a soup is cleaned on the calling thread alone: helpers would cost more than they save.
constexpr std::size_t kMinParallelFacets = 8192;
// How often the calling thread asks the run whether to go on while it waits for a helper.
constexpr auto kStopPollPeriod = std::chrono::milliseconds(20);

// The result of one run. A helper fills its own copy and moves it into the shared list in one
// step, so the taking thread sees either nothing or a finished result. A failure also counts as
// done, otherwise the taker would wait for it forever.
struct CCleanedChunk {
  std::vector<CVector3f> vertices;
  CTessStrip strip;
  CRawCleaningCounts counts;
  std::exception_ptr failure;
  bool done = false;
};

// Cleans the chunks of a soup on helper threads, each chunk as a whole and in any order; the calling thread
// takes them in chunk order. Destruction stops the helpers and waits for them.
class CParallelCleaning {
public:
  // The run count is rounded up, so a short last run gets its own entry: 21 records in runs of 9
  // give (21 + 8) / 9 = 3 runs. `chunk` must not be zero. The list keeps its size from here on,
  // which lets helpers read that size without the lock.
  CParallelCleaning(CRawVertexRecord* records, std::size_t total, std::size_t chunk, unsigned threads,
                    unsigned threadsPerChunk)
      : records_(records),
        total_(total),
        chunk_(chunk),
        threadsPerChunk_(threadsPerChunk),
        chunks_((total + chunk - 1) / chunk) {
    for (unsigned t = 0; t < threads; ++t) workers_.emplace_back([this] { Work(); });
  }
  ~CParallelCleaning() {
    // The cleaning is handed this same flag, so a helper can leave in the middle of a run and the
    // joins need not wait for whole runs.
    abandon_ = true;
    for (std::thread& worker : workers_) worker.join();
  }
  CParallelCleaning(const CParallelCleaning&) = delete;
  CParallelCleaning& operator=(const CParallelCleaning&) = delete;

  // Waits for chunk `index`, asking the run meanwhile whether to go on; a helper's failure is raised here.
  CCleanedChunk Take(std::size_t index, CProgressScope* progress) {
    std::unique_lock lock(mutex_);
    while (!chunks_[index].done) {
      finished_.wait_for(lock, kStopPollPeriod);
      if (progress && !chunks_[index].done) {
        // The lock is let go during the progress call so that helpers can store their results
        // meanwhile. The call may also leave by an exception when a stop was requested.
        lock.unlock();
        progress->SetProgress(-1.0f);
        lock.lock();
      }
    }
    if (chunks_[index].failure) std::rethrow_exception(chunks_[index].failure);
    // Moving empties the stored result but leaves its done flag set, so each index can be taken
    // only once.
    return std::move(chunks_[index]);
  }

private:
  void Work() {
    for (;;) {
      // The atomic increment gives every run to exactly one helper; numbers past the end tell the
      // helper to quit.
      const std::size_t index = next_.fetch_add(1);
      if (index >= chunks_.size() || abandon_) return;
      const std::size_t start = index * chunk_, stop = std::min(start + chunk_, total_);
      CCleanedChunk cleaned;
      try {
        // The box too is worked out here, beside the other runs, not on the thread that takes the runs in turn.
        cleaned.counts =
            CleanRawTrianglesQuietly(cleaned.vertices, cleaned.strip, records_ + start, records_ + stop, abandon_,
                                     threadsPerChunk_);
      } catch (const CRawCleaningAbandoned&) {
        return;
      } catch (...) {
        // An exception that escaped the thread function would end the program, so it is kept here
        // and raised again by Take on the calling thread.
        cleaned.failure = std::current_exception();
      }
      cleaned.done = true;
      {
        std::lock_guard lock(mutex_);
        chunks_[index] = std::move(cleaned);
      }
      finished_.notify_all();
    }
  }

  CRawVertexRecord* records_;
  std::size_t total_;
  std::size_t chunk_;
  unsigned threadsPerChunk_;
  std::vector<CCleanedChunk> chunks_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> abandon_{false};
  std::mutex mutex_;
  std::condition_variable finished_;
  std::vector<std::thread> workers_;
};

// Runs cleaned at once, and the threads each of them shares its own work among.
struct CCleaningThreads {
  unsigned runs = 1;
  unsigned perRun = 1;
};

// Runs come first, and what is left is shared inside them: 16 threads over 3 runs give 3 runs with
// 5 threads each, and 8 threads over a single run give 1 run with 8. An empty soup returns at the
// thread check, before the division by the number of runs.
CCleaningThreads CleaningThreadsFor(std::size_t total, std::size_t chunk) {
  const unsigned threads = RawSoupThreads(total / 3);
  if (threads <= 1) return {};
  const std::size_t chunks = (total + chunk - 1) / chunk;
  const auto runs = static_cast<unsigned>(std::min<std::size_t>(threads, chunks));
  return {runs, std::max(1u, threads / runs)};
}

void AddRawSurface(CEntityDatabase* database, EntityList& made, std::int32_t typeNumber, CCleanedChunk& cleaned,
                   const CString& name, bool coloured, std::uint32_t packedColour) {
  CEntityKey key;
  {
    CEntityHolderW<CTessRawSurface> surface(database, key, typeNumber);
    // Recorded as soon as the entity exists, so that a failure in any later step still finds it
    // for removal.
    made.Append(key);
    surface->vertices = std::move(cleaned.vertices);
    surface->strips.push_back(std::move(cleaned.strip));
    // The strip's own box was already worked out during the cleaning, so only the entity box
    // remains to be derived from it.
    surface->UpdateEntityBox();
    CEntityAttributesHolderW attributes(*surface, true);
    attributes->SetName(name);
    // Each surface gets a colour definition of its own, which is why RemoveRawSurfaces can delete
    // the colour along with its surface.
    if (coloured) attributes->SetColourAt(0, CreateCustomColourDefinition(database, packedColour));
  }
  database->MarkEntityChanged(key);
}

}  // namespace

void SetRawCleaningThreads(int threads) { cleaningThreads.store(std::max(threads, 0)); }

unsigned RawSoupThreads(std::size_t facets) {
  if (facets < kMinParallelFacets) return 1;
  const int chosen = cleaningThreads.load();
  return chosen > 0 ? static_cast<unsigned>(chosen) : static_cast<unsigned>(MachineThreads());
}

void BuildRawSurfaces(CEntityDatabase* database, EntityList& keys, std::int32_t typeNumber,
                      std::span<CRawVertexRecord> records, const CString& name, std::int32_t facetsPerEntity,
                      bool coloured, std::uint32_t packedColour, CProgressScope* progress) {
  // One or two records left over at the end make no facet and are dropped: 20 records are treated
  // as 18.
  const std::size_t total = records.size() - records.size() % 3;
  // Counted in records, three per facet. The lower bound of 1 keeps the run length from being zero
  // for an empty soup.
  const std::size_t chunk =
      facetsPerEntity > 0 ? static_cast<std::size_t>(facetsPerEntity) * 3 : std::max<std::size_t>(total, 1);
  const CCleaningThreads threads = CleaningThreadsFor(total, chunk);
  EntityList made(false);
  try {
    // Declared inside the try block so that unwinding stops and joins the helpers before the
    // handler removes the entities, and before the caller gets its records back.
    std::optional<CParallelCleaning> parallel;
    if (threads.runs > 1) parallel.emplace(records.data(), total, chunk, threads.runs, threads.perRun);
    for (std::size_t start = 0, index = 0; start < total; start += chunk, ++index) {
      if (progress) progress->SetProgress(-1.0f);
      const std::size_t stop = std::min(start + chunk, total);
      CCleanedChunk cleaned;
      if (parallel) {
        cleaned = parallel->Take(index, progress);
        // The helpers clean without reporting; the report is made here, in run order, so the log
        // reads the same as with one thread.
        ReportRawCleaning(cleaned.counts, stop - start, cleaned.vertices.size(), cleaned.strip.words.size());
      } else {
        cleaned.counts =
            CleanRawTriangles(cleaned.vertices, cleaned.strip, records.data() + start, records.data() + stop, progress,
                              threads.perRun);
      }
      AddRawSurface(database, made, typeNumber, cleaned, name, coloured, packedColour);
    }
  } catch (...) {
    RemoveRawSurfaces(database, made, coloured);
    throw;
  }
  keys.Merge(made);
}
