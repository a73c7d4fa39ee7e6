#pragma once
// An entity whose content is a list of other entities' keys: how plans hand their results to each other. The
// list is either a sequence in the order of adding (duplicates allowed) or a sorted set; the collection holds
// keys only and never owns its members.

#include <cstdint>

#include "Database/EntityBase.h"
#include "Database/Lists.h"

namespace CollectionType {
constexpr std::int32_t Entity = 5106;
constexpr std::int32_t Plan = 5109;
}  // namespace CollectionType

class CEntityCollection : public CEntityBase {
public:
  CEntityCollection() : CEntityCollection(CollectionType::Entity) {}
  explicit CEntityCollection(std::int32_t typeNumber) : CEntityBase(typeNumber) {}

  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

  // Every change of the members goes through these, so that subclasses keep what they derive from them.
  virtual void Clear();
  // Turns the collection into a sorted set; it stays one.
  virtual void SortUnique();
  virtual void AddAll(const EntityList& other);
  virtual void Add(CEntityKey key);
  virtual void Intersect(const EntityList& other);
  virtual void IntersectKey(CEntityKey key);
  virtual void Subtract(const EntityList& other);
  virtual void Remove(CEntityKey key);
  // Collections that carry data besides their members copy it here.
  virtual void CopyDataFrom(const CEntityCollection& other);

  bool IsSorted() const { return members.IsSorted(); }

  EntityList members;
};

// Plans handed on as one input.
class CPlanCollection : public CEntityCollection {
public:
  static constexpr std::int32_t kTypeNumber = CollectionType::Plan;
  CPlanCollection() : CEntityCollection(CollectionType::Plan) {}
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
};

// The member record shared by every collection kind.
EntityArchive& WriteEntityCollection(EntityArchive& archive, const CEntityCollection& collection);
// A sorted key list is sorted again after reading: the keys of a load are new and need not keep the order of
// the keys that were written.
EntityArchive& ReadEntityCollection(EntityArchive& archive, CEntityCollection& collection);

// Reads a stored count that is about to size something: a negative one is the archive's corrupt-record error.
std::int32_t ReadArchiveCount(EntityArchive& archive);
