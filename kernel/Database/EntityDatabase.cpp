#include "Database/EntityDatabase.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <unordered_set>

#include "Database/ColourDefinition.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityAttributesHolder.h"
#include "Database/EntityFactory.h"
#include "Database/EntityTypeTable.h"
#include "Files/InputFileProperties.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/Messages.h"
#include "Runtime/Paths.h"
#include "Runtime/SystemQueries.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace {
constexpr int kUnknownEntityTypeMessage = 7;
constexpr int kDefaultColourNameMessage = 72;
constexpr int kSelectionColourName = 407;
constexpr int kAxesColourName = 409;
constexpr int kBackgroundColourName = 412;
constexpr std::int32_t kAttributesType = 2;
constexpr std::int32_t kColourDefinitionType = 5100;
constexpr std::int32_t kSystemColourType = 5101;
}  // namespace

namespace {

CString WithTrailingSeparator(const CString& folder) {
  if (folder.IsEmpty() || IsPathSeparator(folder[folder.GetLength() - 1])) return folder;
  return folder + u'/';
}

// The last folder name of a folder path that ends in a separator.
CString LastFolderName(const CString& folder) {
  int end = folder.GetLength();
  while (end > 0 && IsPathSeparator(folder[end - 1])) --end;
  int start = end;
  while (start > 0 && !IsPathSeparator(folder[start - 1])) --start;
  return folder.Mid(start, end - start);
}

}  // namespace

CEntityDatabase::CEntityDatabase(const CEntityDatabaseOptions& options)
    : colourSettings_(options.colourSettings
                          ? options.colourSettings
                          : std::shared_ptr<const CColourSettings>(&DefaultColourSettings(), [](const CColourSettings*) {})) {
  pageFile_ = std::make_unique<EntityPageFile>(this, options.pageFileFolder);
  store_ = std::make_unique<CEntityStore>(pageFile_.get(), &stopEvent_, options.timing);
  // Colour entities have no default colours of their own, so making one never recurses into its own type.
  defaultColours_.try_emplace(kColourDefinitionType, false);
  defaultColours_.try_emplace(kSystemColourType, false);
  selectionColour_ = CreateSystemColour(SystemColourKind::Selection, kSelectionColourName);
  axesColour_ = CreateSystemColour(SystemColourKind::Overlay, kAxesColourName);
  backgroundColour_ = CreateSystemColour(SystemColourKind::Background, kBackgroundColourName);
  const CString executableFolder = GetExecutableDirectory();
  const CString onDisk = GetLongPathForm(executableFolder);
  SetProjectDirectory(onDisk.IsEmpty() ? executableFolder : onDisk);
  projectPrefix_ = LastFolderName(projectDirectory_);
  projectEngineer_ = GetUserFullName();
  projectTapeDirectory_ = projectDirectory_;
}

void CEntityDatabase::SetProjectDirectory(const CString& folder) { projectDirectory_ = WithTrailingSeparator(folder); }

void CEntityDatabase::SetProjectTapeDirectory(const CString& folder) {
  projectTapeDirectory_ = WithTrailingSeparator(folder);
}

std::map<std::int32_t, std::int32_t> CEntityDatabase::PlanInstanceCounters() const {
  std::lock_guard lock(countersMutex_);
  return submittedCounts_;
}

void CEntityDatabase::CountSubmittedPlan(std::int32_t planType) {
  std::lock_guard lock(countersMutex_);
  ++submittedCounts_[planType];
}

std::int32_t CEntityDatabase::NextPlanInstance(std::int32_t planType) const {
  std::lock_guard lock(countersMutex_);
  const auto found = submittedCounts_.find(planType);
  return found == submittedCounts_.end() ? 1 : found->second + 1;
}

namespace {
constexpr std::int32_t kPostProcessorPlanType = 5140;
}

std::int32_t CEntityDatabase::GetNextTapeNumber() {
  std::lock_guard lock(countersMutex_);
  const auto found = submittedCounts_.find(kPostProcessorPlanType);
  const std::int64_t posted = found == submittedCounts_.end() ? 0 : found->second;
  const std::int64_t next = std::int64_t{tapeNumberOffset_} + posted + 1;
  if (next >= 1) return static_cast<std::int32_t>(std::min<std::int64_t>(next, INT32_MAX));
  tapeNumberOffset_ = static_cast<std::int32_t>(-posted);
  return 1;
}

void CEntityDatabase::SetNextTapeNumber(std::int32_t tapeNumber) {
  std::lock_guard lock(countersMutex_);
  const auto found = submittedCounts_.find(kPostProcessorPlanType);
  const std::int64_t posted = found == submittedCounts_.end() ? 0 : found->second;
  tapeNumberOffset_ = static_cast<std::int32_t>(std::int64_t{tapeNumber} - posted - 1);
}

void CEntityDatabase::RaiseInstanceCounts(const std::map<std::int32_t, std::int32_t>& counts) {
  std::lock_guard lock(countersMutex_);
  for (const auto& [planType, count] : counts) {
    std::int32_t& current = submittedCounts_[planType];
    current = std::max(current, count);
  }
}

CEntityDatabase::~CEntityDatabase() {
  stopEvent_.Set();
  if (planExecution_) planExecution_->StopAndJoin();
  // The store's threads end on the stop event; the store goes before everything its entities may reach.
  store_.reset();
  adopted_.clear();
  inputFileProperties_.clear();
  planExecution_.reset();
  pageFile_.reset();
}

CEntityKey CEntityDatabase::CreateSystemColour(std::int32_t kind, int nameId) {
  CEntityKey key;
  {
    CEntityHolderW<CSystemColorDefinition> colour(this, key, kSystemColourType);
    colour->SetKind(kind);
    CEntityAttributesHolderW attributes(*colour, true);
    attributes->SetName(LoadResourceString(nameId));
  }
  MarkEntityChanged(key);
  return key;
}

CEntityBase* CEntityDatabase::AcquireEntity(CEntityKey key, AccessMode mode, bool wait) {
  return store_->AcquireWaiting(key, mode, wait);
}

void CEntityDatabase::ReleaseEntity(CEntityKey key) { store_->ReleaseLocked(key); }

CDtbObjectPtrR<CEntityBase> CEntityDatabase::OpenForRead(CEntityKey key, bool wait) {
  return CDtbObjectPtrR<CEntityBase>(AcquireEntity(key, AccessMode::Read, wait));
}

CDtbObjectPtrW<CEntityBase> CEntityDatabase::OpenForWrite(CEntityKey key, bool wait) {
  CEntityBase* entity = AcquireEntity(key, AccessMode::Write, wait);
  if (entity) SetModified();
  return CDtbObjectPtrW<CEntityBase>(entity);
}

bool CEntityDatabase::InsertNewEntity(std::int32_t typeNumber, CEntityKey& key) {
  if (key.IsNull() || !store_->ReserveKey(key)) key = store_->NewKey();
  std::unique_ptr<CEntityBase> entity(CreateEntityObject(typeNumber));
  if (!entity) {
    LogLine(LogSeverity::Warning, FormatResourceString(kUnknownEntityTypeMessage, typeNumber));
    // A reserved key must not stay behind as an empty record that waiters would wait on.
    store_->RemoveLocked(key);
    return false;
  }
  entity->SetKey(key);
  entity->SetDatabase(this);
  return store_->InsertLocked(std::move(entity));
}

bool CEntityDatabase::CreateEntity(std::int32_t typeNumber, CEntityKey& key) {
  if (!InsertNewEntity(typeNumber, key)) return false;
  if (typeNumber != kAttributesType) SetAttributesKey(key, GetTypeAttributes(GetEntityTypeNumber(key)));
  SetModified();
  return true;
}

bool CEntityDatabase::RemoveEntity(CEntityKey key) {
  const bool removed = store_->RemoveLocked(key);
  if (removed) SetModified();
  return removed;
}

bool CEntityDatabase::RemoveEntities(const EntityList& keys) {
  const bool removed = store_->RemoveMany(keys);
  SetModified();
  return removed;
}

CEntityKey CEntityDatabase::GetTypeAttributes(std::int32_t typeNumber) {
  {
    CSpinLockGuard guard(attributesLock_);
    const auto found = typeAttributes_.find(typeNumber);
    if (found != typeAttributes_.end()) return found->second;
  }
  const EntityList colours = GetDefaultColours(typeNumber);
  CEntityKey key;
  if (!InsertNewEntity(kAttributesType, key)) return CEntityKey();
  {
    CTypedDtbObjectPtrW<CEntityAttributes> attributes(this, key, true);
    attributes->SetDescribedType(typeNumber);
    attributes->SetColours(colours);
  }
  MarkEntityChanged(key);
  CEntityKey entered;
  bool mine = false;
  {
    CSpinLockGuard guard(attributesLock_);
    // Another thread may have made the type's attributes meanwhile: the first one entered stays.
    const auto [at, added] = typeAttributes_.try_emplace(typeNumber, key);
    entered = at->second;
    mine = added;
  }
  if (!mine) store_->RemoveLocked(key);
  return entered;
}

EntityList CEntityDatabase::GetDefaultColours(std::int32_t typeNumber) {
  for (;;) {
    {
      CSpinLockGuard guard(coloursLock_);
      const auto found = defaultColours_.find(typeNumber);
      if (found != defaultColours_.end()) return found->second;
    }
    BuildDefaultColours(typeNumber);
  }
}

void CEntityDatabase::BuildDefaultColours(std::int32_t typeNumber) {
  const CString name = FormatResourceString(kDefaultColourNameMessage, GetEntityTypeName(typeNumber));
  const int count = std::max(colourSettings_->DefaultColourCount(typeNumber), 0);
  EntityList keys(false);
  for (int index = 0; index < count; ++index) {
    CEntityKey key;
    {
      CEntityHolderW<CSystemColorDefinition> colour(this, key, kSystemColourType);
      colour->SetEntityTypeColor(typeNumber, index);
      CEntityAttributesHolderW attributes(*colour, true);
      attributes->SetName(name);
    }
    MarkEntityChanged(key);
    keys.Append(key);
  }
  EntityList unused(false);
  {
    CSpinLockGuard guard(coloursLock_);
    // The first list entered for the type stays, so every caller sees the same colours.
    if (!defaultColours_.try_emplace(typeNumber, keys).second) unused = keys;
  }
  for (CEntityKey key : unused) {
    const CEntityKey own = GetAttributesKey(key);
    store_->RemoveLocked(key);
    store_->RemoveLocked(own);
  }
}

void CEntityDatabase::ResetAttributeColours(std::int32_t typeNumber, CEntityAttributes& attributes) {
  attributes.SetColours(GetDefaultColours(typeNumber));
}

CEntityKey CEntityDatabase::GetSingletonEntity(std::int32_t typeNumber) {
  {
    std::lock_guard lock(singletonMutex_);
    const auto found = singletons_.find(typeNumber);
    if (found != singletons_.end() && !found->second.IsNull()) return found->second;
  }
  CEntityKey key;
  if (!CreateEntity(typeNumber, key)) return CEntityKey();
  MarkEntityChanged(key);
  std::lock_guard lock(singletonMutex_);
  CEntityKey& entry = singletons_[typeNumber];
  if (entry.IsNull()) entry = key;
  return entry;
}

std::map<std::int32_t, CEntityKey> CEntityDatabase::GetSingletonMap() const {
  std::lock_guard lock(singletonMutex_);
  return singletons_;
}

void CEntityDatabase::CollectDependencies(CEntityKey key, std::vector<CEntityKey>& result) {
  // Each entity is visited once, so shared and cyclic references end the walk.
  std::unordered_set<CEntityKey> visited;
  std::deque<CEntityKey> pending{key};
  while (!pending.empty()) {
    const CEntityKey next = pending.front();
    pending.pop_front();
    if (next.IsNull() || !visited.insert(next).second) continue;
    result.push_back(next);
    EntityList dependents(false);
    {
      CDtbObjectPtrR<CEntityBase> entity = OpenForRead(next, true);
      if (!entity) continue;
      entity->AddDependents(dependents);
    }
    for (CEntityKey dependent : dependents) pending.push_back(dependent);
  }
}

void CEntityDatabase::LogLine(int severity, const CString& text) const { CLogFilePtr(severity, this).AppendString(text); }

bool CEntityDatabase::SubmitPlan(CEntityKey plan) {
  if (!planExecution_ || !planExecution_->SubmitPlan(plan)) return false;
  CountSubmittedPlan(GetEntityTypeNumber(plan));
  return true;
}

void CEntityDatabase::AttachPlanExecution(std::unique_ptr<CPlanExecutionService> service) {
  planExecution_ = std::move(service);
}

void CEntityDatabase::AdoptObject(std::shared_ptr<void> object) {
  std::lock_guard lock(singletonMutex_);
  adopted_.push_back(std::move(object));
}

void CEntityDatabase::AddInputFileProperties(std::shared_ptr<CInputFileProperties> properties) {
  if (!properties) return;
  std::lock_guard lock(singletonMutex_);
  inputFileProperties_.push_back(std::move(properties));
}

std::vector<std::shared_ptr<CInputFileProperties>> CEntityDatabase::InputFileProperties() const {
  std::lock_guard lock(singletonMutex_);
  return inputFileProperties_;
}
