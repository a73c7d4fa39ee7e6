#pragma once
// The database of one kernel run: it owns the page file and the entity store, creates entities, grants read
// and write access (waiting while another thread holds an entity), and keeps the shared attributes and default
// colours of the entity types. Plan scheduling attaches later through CPlanExecutionService.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Database/ColourSettings.h"
#include "Database/EntityBase.h"
#include "Database/EntityPageFile.h"
#include "Database/EntityStore.h"
#include "Database/Lists.h"
#include "Database/ProjectSettings.h"
#include "Database/SpinLock.h"
#include "Runtime/KString.h"
#include "platform/Event.h"

class CEntityAttributes;
template <class T>
class CDtbObjectPtrR;
template <class T>
class CDtbObjectPtrW;

namespace LogSeverity {
constexpr int Information = 1;
constexpr int Warning = 2;
constexpr int Error = 3;
}  // namespace LogSeverity

// Receives the database's finished log lines; a database starts without one.
class CEntityLogReceiver {
public:
  virtual ~CEntityLogReceiver() = default;
  virtual void ReceiveLine(int severity, const CString& text) = 0;
};

// The plan scheduler and its workers, attached by the kernel entry. The database stops them first when it
// shuts down: after its stop event is set and before the store goes.
class CPlanExecutionService {
public:
  virtual ~CPlanExecutionService() = default;
  // Cancels every plan and waits for every worker thread; the stop event is already set.
  virtual void StopAndJoin() = 0;
};

struct CEntityDatabaseOptions {
  CEntityStoreTiming timing;
  // Where the page file goes; the kernel temp folder when empty.
  std::string pageFileFolder;
  std::shared_ptr<const CColourSettings> colourSettings;
};

class CEntityDatabase {
public:
  explicit CEntityDatabase(const CEntityDatabaseOptions& options = {});
  ~CEntityDatabase();
  CEntityDatabase(const CEntityDatabase&) = delete;
  CEntityDatabase& operator=(const CEntityDatabase&) = delete;

  // Access by key. Mode 0 reads (shared), mode 1 writes (exclusive). With `wait`, waits while the entity exists
  // but is busy; null when the key is not in the store, or when busy without `wait`.
  CEntityBase* AcquireEntity(CEntityKey key, int mode, bool wait);
  void ReleaseEntity(CEntityKey key);
  CDtbObjectPtrR<CEntityBase> OpenForRead(CEntityKey key, bool wait);
  CDtbObjectPtrW<CEntityBase> OpenForWrite(CEntityKey key, bool wait);

  // Makes an entity of the type with the requested key when it is free, else a new key (written back), and
  // attaches the type's shared attributes.
  bool CreateEntity(std::int32_t typeNumber, CEntityKey& key);
  bool InsertNewEntity(std::int32_t typeNumber, CEntityKey& key);
  bool RemoveEntity(CEntityKey key);
  bool DeleteEntity(CEntityKey key) { return RemoveEntity(key); }
  bool RemoveEntities(const EntityList& keys);
  CEntityKey NewKey() { return store_->NewKey(); }
  // 1 for a key that is not in the store.
  std::int32_t GetEntityTypeNumber(CEntityKey key) const { return store_->GetTypeNumber(key); }
  CEntityKey GetAttributesKey(CEntityKey key) const { return store_->GetAttributesKey(key); }
  void SetAttributesKey(CEntityKey key, CEntityKey attributesKey) { store_->SetAttributesKey(key, attributesKey); }
  bool IsEntityChanged(CEntityKey key) const { return store_->IsChanged(key); }
  void MarkEntityChanged(CEntityKey key) { store_->MarkChanged(key); }
  void GetKeysOfType(EntityList& list, std::int32_t typeNumber) const { store_->GetKeysOfType(list, typeNumber); }

  // The shared attributes entity of a type, made on first use.
  CEntityKey GetTypeAttributes(std::int32_t typeNumber);
  // A copy of the type's default colour list, built on first use.
  EntityList GetDefaultColours(std::int32_t typeNumber);
  void ResetAttributeColours(std::int32_t typeNumber, CEntityAttributes& attributes);
  // The database's one entity of a type, made on first use.
  CEntityKey GetSingletonEntity(std::int32_t typeNumber);
  std::map<std::int32_t, CEntityKey> GetSingletonMap() const;

  // The key and every key it reaches through the entities' references, each once.
  void CollectDependencies(CEntityKey key, std::vector<CEntityKey>& result);

  CEntityKey GetSelectionColourKey() const { return selectionColour_; }
  CEntityKey GetAxesColourKey() const { return axesColour_; }
  CEntityKey GetBackgroundColourKey() const { return backgroundColour_; }

  bool IsModified() const { return modified_.load(std::memory_order_relaxed); }
  void SetModifiedFlags(bool clear) {
    if (clear) modified_.store(false, std::memory_order_relaxed);
  }

  void LogLine(int severity, const CString& text);
  void SetLogReceiver(std::unique_ptr<CEntityLogReceiver> receiver);
  CEntityLogReceiver* GetLogReceiver() const { return logReceiver_.get(); }

  void AttachPlanExecution(std::unique_ptr<CPlanExecutionService> service);
  // Keeps an object alive as long as the database.
  void AdoptObject(std::shared_ptr<void> object);

  // The project settings and plan counters that archives carry.
  CProjectSettings& Project() { return project_; }
  const CProjectSettings& Project() const { return project_; }

  const CColourSettings& ColourSettings() const { return *colourSettings_; }
  platform::Event& StopEvent() { return stopEvent_; }
  EntityPageFile& PageFile() { return *pageFile_; }
  CEntityStore& Store() { return *store_; }

private:
  void SetModified() { modified_.store(true, std::memory_order_relaxed); }
  void BuildDefaultColours(std::int32_t typeNumber);
  CEntityKey CreateSystemColour(std::int32_t kind, int nameId);

  // Declaration order is destruction order in reverse: the stop event outlives the page file, which outlives
  // the store.
  platform::Event stopEvent_;
  std::shared_ptr<const CColourSettings> colourSettings_;
  std::unique_ptr<EntityPageFile> pageFile_;
  std::unique_ptr<CEntityStore> store_;
  std::mutex singletonMutex_;
  std::map<std::int32_t, CEntityKey> singletons_;
  CSpinLock attributesLock_;
  std::map<std::int32_t, CEntityKey> typeAttributes_;
  CSpinLock coloursLock_;
  std::map<std::int32_t, EntityList> defaultColours_;
  std::unique_ptr<CPlanExecutionService> planExecution_;
  std::unique_ptr<CEntityLogReceiver> logReceiver_;
  std::vector<std::shared_ptr<void>> adopted_;
  CProjectSettings project_;
  CEntityKey selectionColour_;
  CEntityKey axesColour_;
  CEntityKey backgroundColour_;
  std::atomic<bool> modified_{false};
};
