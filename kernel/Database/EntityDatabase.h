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
#include "Database/EntityStoreTiming.h"
#include "Database/Lists.h"
#include "Database/ProjectData.h"
#include "Runtime/KString.h"
#include "Runtime/LogSink.h"
#include "Runtime/ThreadDatabase.h"
#include "platform/Event.h"

class CEntityAttributes;
class CEntityStore;
class CInputFileProperties;
class CTypeAttributeCache;
class EntityPageFile;
template <class T>
class CDtbObjectPtrR;
template <class T>
class CDtbObjectPtrW;

// The plan scheduler and its workers, attached by the kernel entry. The database stops them first when it
// shuts down: after its stop event is set and before the store goes.
class CPlanExecutionService {
public:
  virtual ~CPlanExecutionService() = default;
  // Cancels every plan and waits for every worker thread; the stop event is already set.
  virtual void StopAndJoin() = 0;
  // Without a scheduler attached plans are not run: submissions are refused and nothing pauses.
  virtual bool SubmitPlan(CEntityKey) { return false; }
  virtual bool RunPlanNow(CEntityKey) { return false; }
  virtual bool IsPaused() const { return false; }
  virtual void SetPaused(bool) {}
};

struct CEntityDatabaseOptions {
  CEntityStoreTiming timing;
  // Where the page file goes; the kernel temp folder when empty.
  std::string pageFileFolder;
  std::shared_ptr<const CColourSettings> colourSettings;
};

class CEntityDatabase final : public CThreadDatabaseBase, public CEntityAccess {
public:
  explicit CEntityDatabase(const CEntityDatabaseOptions& options = {});
  ~CEntityDatabase() override;
  CEntityDatabase(const CEntityDatabase&) = delete;
  CEntityDatabase& operator=(const CEntityDatabase&) = delete;

  // Access by key. With `wait`, waits while the entity exists but is busy; null when the key is not in the
  // store, or when busy without `wait`.
  CEntityBase* AcquireEntity(CEntityKey key, AccessMode mode, bool wait) override;
  void ReleaseEntity(CEntityKey key) override;
  CDtbObjectPtrR<CEntityBase> OpenForRead(CEntityKey key, bool wait);
  CDtbObjectPtrW<CEntityBase> OpenForWrite(CEntityKey key, bool wait);

  // Makes an entity of the type with the requested key when it is free, else a new key (written back), and
  // attaches the type's shared attributes.
  [[nodiscard]] bool CreateEntity(std::int32_t typeNumber, CEntityKey& key) override;
  [[nodiscard]] bool InsertNewEntity(std::int32_t typeNumber, CEntityKey& key);
  bool RemoveEntity(CEntityKey key);
  bool DeleteEntity(CEntityKey key) { return RemoveEntity(key); }
  bool RemoveEntities(const EntityList& keys);
  CEntityKey NewKey();
  // 1 for a key that is not in the store.
  std::int32_t GetEntityTypeNumber(CEntityKey key) const;
  CEntityKey GetAttributesKey(CEntityKey key) const;
  void SetAttributesKey(CEntityKey key, CEntityKey attributesKey);
  bool IsEntityChanged(CEntityKey key) const;
  void MarkEntityChanged(CEntityKey key);
  void GetKeysOfType(EntityList& list, std::int32_t typeNumber) const;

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

  // One log line with the severity's prefix, to the database's log sink (dropped when it has none).
  void LogLine(int severity, const CString& text) const;

  void AttachPlanExecution(std::unique_ptr<CPlanExecutionService> service);
  CPlanExecutionService* PlanExecution() const { return planExecution_.get(); }
  // Submits to the attached scheduler and counts the plan for instance and tape numbers.
  bool SubmitPlan(CEntityKey plan);
  // Runs a ready plan at once on a thread of its own and waits for it; false without a record of the plan.
  bool RunPlanNow(CEntityKey plan) { return planExecution_ && planExecution_->RunPlanNow(plan); }
  bool IsPlansPaused() const { return planExecution_ && planExecution_->IsPaused(); }
  void SetPlansPaused(bool paused) {
    if (planExecution_) planExecution_->SetPaused(paused);
  }
  // Keeps an object alive as long as the database.
  void AdoptObject(std::shared_ptr<void> object);
  // What the loader learned about each file it read, in load order; kept as long as the database.
  void AddInputFileProperties(std::shared_ptr<CInputFileProperties> properties);
  std::vector<std::shared_ptr<CInputFileProperties>> InputFileProperties() const;

  // Project data: written by the project settings plan, read by macros and copied into archives. The
  // accessors below forward to it.
  CProjectData& Project() { return project_; }
  const CProjectData& Project() const { return project_; }
  CString ProjectDirectory() const { return project_.Directory(); }
  // Folders get a trailing separator when they have none.
  void SetProjectDirectory(const CString& folder) { project_.SetDirectory(folder); }
  CString ProjectPrefix() const { return project_.Prefix(); }
  void SetProjectPrefix(const CString& prefix) { project_.SetPrefix(prefix); }
  CString ProjectEngineer() const { return project_.Engineer(); }
  void SetProjectEngineer(const CString& engineer) { project_.SetEngineer(engineer); }
  CString ProjectTapeDirectory() const { return project_.TapeDirectory(); }
  void SetProjectTapeDirectory(const CString& folder) { project_.SetTapeDirectory(folder); }
  CString ProjectComment() const { return project_.Comment(); }
  void SetProjectComment(const CString& comment) { project_.SetComment(comment); }
  double GetSparkGap() const { return project_.SparkGap(); }
  void SetSparkGap(double gap) { project_.SetSparkGap(gap); }
  std::int32_t GetTapeNumberOffset() const { return project_.TapeNumberOffset(); }
  void SetTapeNumberOffset(std::int32_t offset) { project_.SetTapeNumberOffset(offset); }
  void SetPlanPrototype(std::int32_t planType, CEntityKey plan) { project_.SetPlanPrototype(planType, plan); }
  CEntityKey GetPlanPrototype(std::int32_t planType) const { return project_.PlanPrototype(planType); }
  CString PlanDefaultsProfileName() const { return project_.PlanDefaultsProfileName(); }
  void SetPlanDefaultsProfileName(const CString& name) { project_.SetPlanDefaultsProfileName(name); }
  CString GetDatabaseName() const { return project_.DatabaseName(); }
  void SetDatabaseName(const CString& name) { project_.SetDatabaseName(name); }
  std::map<std::int32_t, std::int32_t> PlanInstanceCounters() const { return project_.InstanceCounters(); }
  void CountSubmittedPlan(std::int32_t planType) { project_.CountSubmittedPlan(planType); }
  std::int32_t NextPlanInstance(std::int32_t planType) const { return project_.NextPlanInstance(planType); }
  void RaiseInstanceCounts(const std::map<std::int32_t, std::int32_t>& counts) {
    project_.RaiseInstanceCounts(counts);
  }
  std::int32_t GetNextTapeNumber() { return project_.NextTapeNumber(); }
  void SetNextTapeNumber(std::int32_t tapeNumber) { project_.SetNextTapeNumber(tapeNumber); }

  const CColourSettings& ColourSettings() const { return *colourSettings_; }
  platform::Event& StopEvent() { return stopEvent_; }
  EntityPageFile& PageFile() { return *pageFile_; }
  CEntityStore& Store() { return *store_; }

private:
  void SetModified() { modified_.store(true, std::memory_order_relaxed); }
  CEntityKey CreateSystemColour(std::int32_t kind, int nameId);

  // Declaration order is destruction order in reverse: the stop event outlives the page file, which outlives
  // the store.
  platform::Event stopEvent_;
  std::shared_ptr<const CColourSettings> colourSettings_;
  std::unique_ptr<EntityPageFile> pageFile_;
  std::unique_ptr<CEntityStore> store_;
  mutable std::mutex singletonMutex_;
  std::map<std::int32_t, CEntityKey> singletons_;
  std::unique_ptr<CTypeAttributeCache> typeAttributes_;
  std::unique_ptr<CPlanExecutionService> planExecution_;
  std::vector<std::shared_ptr<void>> adopted_;
  std::vector<std::shared_ptr<CInputFileProperties>> inputFileProperties_;
  CEntityKey selectionColour_;
  CEntityKey axesColour_;
  CEntityKey backgroundColour_;
  std::atomic<bool> modified_{false};
  CProjectData project_;
};
