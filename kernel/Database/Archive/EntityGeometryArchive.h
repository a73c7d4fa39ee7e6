#pragma once
// The geometry-record view of an entity archive: entity records that embed geometry records (polylines, point
// stores, boxes) write and read them through it, on the one byte stream they share.

#include <cstddef>

#include "Database/Archive/EntityArchive.h"
#include "Geometry/GeometryArchive.h"

class CEntityGeometryArchive : public CGeometryArchive {
public:
  explicit CEntityGeometryArchive(EntityArchive& archive) : archive_(archive) {}
  void WriteBytes(const void* data, std::size_t count) override { archive_.WriteBytes(data, count); }
  void ReadBytes(void* data, std::size_t count) override { archive_.ReadBytes(data, count); }

private:
  EntityArchive& archive_;
};
