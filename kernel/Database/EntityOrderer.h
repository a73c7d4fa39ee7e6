#pragma once
// Orders entity keys so that every entity comes after the entities it depends on, adding those dependencies
// transitively. Among entities of one type the sequence value decides (for plans their instance number), so
// plans of one kind keep the order in which they were numbered.

#include <memory>
#include <vector>

#include "Database/Lists.h"

class CEntityDatabase;

// What an entity depends on and its sequence value. The plan framework installs the source that knows plan
// inputs, plan collections and frame windows; the base one knows no dependencies and uses the key number.
class CDependencySource {
public:
  virtual ~CDependencySource() = default;
  virtual EntityList GetDependencies(CEntityDatabase& database, CEntityKey key) const;
  virtual int GetSequenceValue(CEntityDatabase& database, CEntityKey key) const;
};

void InstallDependencySource(std::shared_ptr<const CDependencySource> source);
std::shared_ptr<const CDependencySource> CurrentDependencySource();

class CEntityOrderer {
public:
  explicit CEntityOrderer(CEntityDatabase& database, std::shared_ptr<const CDependencySource> source = nullptr);

  // Appends to `out` the distinct keys of `keys` and of everything they depend on, leaving out the excluded
  // types and what is reachable only through them, each after its dependencies.
  void OrderByDependencies(const EntityList& keys, const IntList& excludedTypes, std::vector<CEntityKey>& out);
  void OrderFromKey(CEntityKey key, const IntList& excludedTypes, std::vector<CEntityKey>& out);
  EntityList GetDependencies(CEntityKey key) const;
  int GetSequenceValue(CEntityKey key) const;

private:
  CEntityDatabase& database_;
  std::shared_ptr<const CDependencySource> source_;
};
