#pragma once
// The base of entities that own an open output file (tape files, CL-data files). Macro code holds such a file
// by its entity key; the macro program closes what a run left open.

#include <cstdint>

#include "Database/EntityBase.h"

class CResourceEntity : public CEntityBase {
public:
  explicit CResourceEntity(std::int32_t typeNumber) : CEntityBase(typeNumber) {}

  // Record: int32 version 1, then the entity base part.
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

  // Closes the open file; the close result.
  virtual bool Close() = 0;
  // Drops the file of a run that failed: whatever it replaces keeps its old contents.
  virtual void GiveUp() noexcept = 0;
};
