#pragma once
// Opens an entity for writing by key and checks its class; or creates a new entity and opens it.

#include "Templates/DtbObjectPtr.h"
#include "Templates/TypedReferenceErrors.h"

template <class T>
class CTypedDtbObjectPtrW : public CDtbObjectPtrW<T> {
public:
  CTypedDtbObjectPtrW() = default;
  CTypedDtbObjectPtrW(CEntityAccess* database, CEntityKey key, bool wait) { Assign(database, key, wait); }
  CTypedDtbObjectPtrW(CTypedDtbObjectPtrW&&) noexcept = default;
  CTypedDtbObjectPtrW& operator=(CTypedDtbObjectPtrW&&) noexcept = default;

  void Assign(CEntityAccess* database, CEntityKey key, bool wait) {
    if (!database) return;
    CAccessibleEntity* entity = database->AcquireEntity(key, AccessMode::Write, wait);
    if (!entity) {
      if (wait) TypedReferenceError::WriteNotObtained();
      return;
    }
    if (!dynamic_cast<T*>(entity)) {
      database->ReleaseEntity(key);
      TypedReferenceError::WriteWrongClass();
    }
    if (entity == this->Held()) {
      database->ReleaseEntity(key);
      return;
    }
    this->Drop();
    this->Hold(entity);
  }
};

template <class T>
class CEntityHolderW : public CTypedDtbObjectPtrW<T> {
public:
  CEntityHolderW() = default;
  CEntityHolderW(CEntityAccess* database, CEntityKey key, bool wait) : CTypedDtbObjectPtrW<T>(database, key, wait) {}
  // Creates an entity of the type and opens it for writing. `key` in: 0 for a new key, else the key wanted
  // (a new one when it is taken); out: the key of the new entity.
  CEntityHolderW(CEntityAccess* database, CEntityKey& key, std::int32_t typeNumber) { CreateEntity(database, key, typeNumber); }

  void CreateEntity(CEntityAccess* database, CEntityKey& key, std::int32_t typeNumber) {
    if (!database || !database->CreateEntity(typeNumber, key)) TypedReferenceError::CreateFailed();
    this->Assign(database, key, true);
  }
};
