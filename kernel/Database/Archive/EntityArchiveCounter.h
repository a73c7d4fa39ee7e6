#pragma once
// Writes nothing: counts the bytes entities would write and finds every entity that the start entities reach
// through references, each counted once.

#include <cstdint>
#include <deque>
#include <unordered_set>

#include "Database/Archive/EntityArchive.h"

class EntityArchiveCounter : public EntityArchive {
public:
  explicit EntityArchiveCounter(CEntityDatabase* database) : EntityArchive(database, true), visited_(100) {}
  ~EntityArchiveCounter() = default;

  // Counts the entity and, when recursive, everything it reaches; totals accumulate over calls.
  bool WriteEntities(CEntityKey key, bool recursive) override;
  EntityArchive& WriteEntityReference(CEntityKey key) override;
  EntityArchive& ReadString(CString&) override { return *this; }
  EntityArchive& ReadEntityReference(CEntityKey&) override { return *this; }
  EntityArchive& WriteBytes(const void*, std::size_t count) override;
  EntityArchive& ReadBytes(void*, std::size_t) override { return *this; }

  std::uint64_t ByteTotal() const { return byteTotal_; }
  const std::unordered_set<CEntityKey>& Visited() const { return visited_; }

private:
  std::uint64_t byteTotal_ = 0;
  std::unordered_set<CEntityKey> visited_;
  std::deque<CEntityKey> queue_;
};
