#pragma once
// What the typed references need of a database and of its entities: the database grants and takes back
// accesses by key and makes entities by type number; an entity knows its key and the database that holds it.

#include <cstdint>

#include "Templates/EntityKey.h"

// Reading is shared, writing exclusive.
enum class AccessMode : int { Read = 0, Write = 1 };

class CEntityAccess;

class CAccessibleEntity {
public:
  virtual ~CAccessibleEntity() = default;

  // The database the entity belongs to; null while it is being built.
  virtual CEntityAccess* OwningAccess() const = 0;

  const CEntityKey* GetKey() const { return &key_; }
  CEntityKey Key() const { return key_; }
  void SetKey(CEntityKey key) { key_ = key; }

protected:
  CAccessibleEntity() = default;
  CAccessibleEntity(const CAccessibleEntity&) = default;
  CAccessibleEntity& operator=(const CAccessibleEntity&) = default;

private:
  CEntityKey key_;
};

class CEntityAccess {
public:
  // With `wait`, waits while the entity exists but is busy; null when the key is not in the store, or when
  // busy without `wait`.
  virtual CAccessibleEntity* AcquireEntity(CEntityKey key, AccessMode mode, bool wait) = 0;
  virtual void ReleaseEntity(CEntityKey key) = 0;
  // Makes an entity of the type with the requested key when it is free, else a new key (written back).
  [[nodiscard]] virtual bool CreateEntity(std::int32_t typeNumber, CEntityKey& key) = 0;

protected:
  CEntityAccess() = default;
  ~CEntityAccess() = default;
};
