#pragma once
// The plan tests' name for the shared in-memory entity archive.

#include <cstring>
#include <vector>

#include "Database/EntityBase.h"
#include "Runtime/Exceptions.h"
#include "support/MemoryEntityArchive.h"

class PlanMemoryArchive : public MemoryEntityArchive {
public:
  void StartReading() { Rewind(); }

  std::vector<std::uint8_t>& data = bytes;
};

// Reads the entity from the start of the archive: 0, or the message id of the archive exception it raised.
inline int ReadError(CEntityBase& entity, PlanMemoryArchive& archive) {
  archive.StartReading();
  try {
    entity.Read(archive);
  } catch (const CEntityArchiveException& e) {
    return e.MessageId();
  }
  return 0;
}
