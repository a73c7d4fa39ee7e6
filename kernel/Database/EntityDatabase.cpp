#include "Database/EntityDatabase.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <unordered_set>

#include "Database/ColourDefinition.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityAttributesHolder.h"
#include "Database/EntityFactory.h"
#include "Database/EntityPageFile.h"
#include "Database/EntityStore.h"
#include "Database/TypeAttributeCache.h"
#include "Files/InputFileProperties.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace {
constexpr int kSelectionColourName = 407;
constexpr int kAxesColourName = 409;
constexpr int kBackgroundColourName = 412;
constexpr std::int32_t kAttributesType = 2;
constexpr std::int32_t kSystemColourType = 5101;
}  // namespace

CEntityDatabase::CEntityDatabase(const CEntityDatabaseOptions& options)
    : colourSettings_(options.colourSettings
                          ? options.colourSettings
                          : std::shared_ptr<const CColourSettings>(&DefaultColourSettings(), [](const CColourSettings*) {})) {
  pageFile_ = std::make_unique<EntityPageFile>(this, options.pageFileFolder);
  store_ = std::make_unique<CEntityStore>(pageFile_.get(), &stopEvent_, options.timing);
  typeAttributes_ = std::make_unique<CTypeAttributeCache>(*this);
  selectionColour_ = CreateSystemColour(SystemColourKind::Selection, kSelectionColourName);
  axesColour_ = CreateSystemColour(SystemColourKind::Overlay, kAxesColourName);
  backgroundColour_ = CreateSystemColour(SystemColourKind::Background, kBackgroundColourName);
}

CEntityKey CEntityDatabase::NewKey() { return store_->NewKey(); }

std::int32_t CEntityDatabase::GetEntityTypeNumber(CEntityKey key) const { return store_->GetTypeNumber(key); }

CEntityKey CEntityDatabase::GetAttributesKey(CEntityKey key) const { return store_->GetAttributesKey(key); }

void CEntityDatabase::SetAttributesKey(CEntityKey key, CEntityKey attributesKey) {
  store_->SetAttributesKey(key, attributesKey);
}

bool CEntityDatabase::IsEntityChanged(CEntityKey key) const { return store_->IsChanged(key); }

void CEntityDatabase::MarkEntityChanged(CEntityKey key) { store_->MarkChanged(key); }

void CEntityDatabase::GetKeysOfType(EntityList& list, std::int32_t typeNumber) const {
  store_->GetKeysOfType(list, typeNumber);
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
    LogLine(LogSeverity::Warning, FormatResourceString(MessageId::UnknownEntityType, typeNumber));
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
  return typeAttributes_->TypeAttributes(typeNumber);
}

EntityList CEntityDatabase::GetDefaultColours(std::int32_t typeNumber) {
  return typeAttributes_->DefaultColours(typeNumber);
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
