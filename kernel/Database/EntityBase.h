#pragma once
// The common base of every persistent kernel object: its database, type number and key, and the operations
// the archive, the factory and the dependency walks call on every kind.

#include <cstdint>

#include "Templates/EntityAccess.h"

class CEntityDatabase;
class CTextRecordPtr;
class EntityArchive;
class EntityList;

// Holds the owning database; null while the object is being built, set when the database takes it in.
class CDtbHandler {
public:
  CEntityDatabase* GetDatabase() const { return database_; }
  void SetDatabase(CEntityDatabase* database) { database_ = database; }

private:
  CEntityDatabase* database_ = nullptr;
};

class CEntityBase : public CAccessibleEntity, public CDtbHandler {
public:
  explicit CEntityBase(std::int32_t typeNumber) : typeNumber_(typeNumber) {}
  CEntityBase(const CEntityBase&) = delete;
  CEntityBase& operator=(const CEntityBase&) = delete;

  ~CEntityBase() override = default;
  CEntityAccess* OwningAccess() const override;
  // Fills the entity from one statement of a VDA-FS file; only the VDA kinds (and the transformation matrix)
  // can. Entities the reading itself creates are added to `created`.
  virtual bool InputVDARecord(CTextRecordPtr& record, EntityList& created);
  // Adds the keys of every entity this one references, by the list's own rule.
  virtual void AddDependents(EntityList& keys) const;
  virtual void Write(EntityArchive& archive) const;
  virtual void Read(EntityArchive& archive);
  // Reads a record stored under another type number.
  virtual void ConvertFrom(EntityArchive& archive, std::int32_t storedTypeNumber);
  // The category of the type in the entity type table.
  virtual int GetTypeIndex() const;
  virtual int GetHighestColourIndex() const { return 0; }

  std::int32_t GetTypeNumber() const { return typeNumber_; }

  // The base part of every record: version 3 and nothing else.
  void WriteBase(EntityArchive& archive) const;
  void ReadBase(EntityArchive& archive);

  // Clears `key` unless it names an entity of the expected type (or a placeholder standing for that type).
  void ValidateReference(CEntityKey& key, std::int32_t expectedType) const;
  void ValidateReferenceEither(CEntityKey& key, std::int32_t typeA, std::int32_t typeB) const;

private:
  std::int32_t typeNumber_;
};

// Record versions of the entity base.
namespace EntityBaseVersion {
constexpr std::int32_t Deprecated = 1;
constexpr std::int32_t WithAttributes = 2;
constexpr std::int32_t Current = 3;
}  // namespace EntityBaseVersion
