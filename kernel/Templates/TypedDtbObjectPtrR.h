#pragma once
// Opens an entity for reading by key and checks that it is of the class the code expects.

#include "Templates/DtbObjectPtr.h"
#include "Templates/TypedReferenceErrors.h"

template <class T>
class CTypedDtbObjectPtrR : public CDtbObjectPtrR<T> {
public:
  CTypedDtbObjectPtrR() = default;
  CTypedDtbObjectPtrR(CEntityAccess* database, CEntityKey key, bool wait) { Assign(database, key, wait); }
  CTypedDtbObjectPtrR(CTypedDtbObjectPtrR&&) noexcept = default;
  CTypedDtbObjectPtrR& operator=(CTypedDtbObjectPtrR&&) noexcept = default;

  // Opens `key`; the entity held before is given back when a different one is obtained. A key of 0 with a
  // database is an error; without one the reference stays as it is.
  void Assign(CEntityAccess* database, CEntityKey key, bool wait) {
    if (key.IsNull()) {
      if (database) TypedReferenceError::ReadNullKey();
      return;
    }
    if (!database) return;
    CAccessibleEntity* entity = database->AcquireEntity(key, AccessMode::Read, wait);
    if (!entity) {
      if (wait) TypedReferenceError::ReadNotObtained();
      return;
    }
    if (!dynamic_cast<const T*>(entity)) {
      database->ReleaseEntity(key);
      TypedReferenceError::ReadWrongClass();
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
class CEntityHolderR : public CTypedDtbObjectPtrR<T> {
public:
  CEntityHolderR() = default;
  CEntityHolderR(CEntityAccess* database, CEntityKey key, bool wait) : CTypedDtbObjectPtrR<T>(database, key, wait) {}
  // Takes over the entity and the access of `other`, which is left null.
  CEntityHolderR(CEntityHolderR& other) noexcept : CTypedDtbObjectPtrR<T>(std::move(other)) {}
  CEntityHolderR(CEntityHolderR&& other) noexcept : CTypedDtbObjectPtrR<T>(std::move(other)) {}
};
