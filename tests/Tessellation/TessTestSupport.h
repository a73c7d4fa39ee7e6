#pragma once
// A builder for the byte fixtures of older record versions, and round trips through the in-memory archive.

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Database/EntityDatabase.h"
#include "Geometry/Box3f.h"
#include "Runtime/Exceptions.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Entities/WorkPlane.h"
#include "support/MemoryEntityArchive.h"

namespace tess_testing {

using ::MemoryEntityArchive;

// Little-endian bytes of a record written by hand.
class ByteFixture {
public:
  ByteFixture& Int(std::int32_t v) { return Raw(&v, 4); }
  ByteFixture& Double(double v) { return Raw(&v, 8); }
  ByteFixture& Float(float v) { return Raw(&v, 4); }
  // The box record: version 2, count, then the six limits.
  ByteFixture& Box(const CBox3f& b) {
    Int(2).Int(b.count);
    for (float v : {b.xmin, b.xmax, b.ymin, b.ymax, b.zmin, b.zmax}) Float(v);
    return *this;
  }
  ByteFixture& EntityBase() { return Int(3); }
  ByteFixture& TessBase() { return Int(1).EntityBase(); }
  ByteFixture& Bytes(const std::vector<std::uint8_t>& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
  }
  MemoryEntityArchive Archive() const { return MemoryEntityArchive(bytes); }

  std::vector<std::uint8_t> bytes;

private:
  ByteFixture& Raw(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
    return *this;
  }
};

template <class Entity>
void ExpectArchiveError(Entity& entity, MemoryEntityArchive archive) {
  try {
    entity.Read(archive);
    ADD_FAILURE() << "the record was accepted";
  } catch (const CEntityArchiveException& e) {
    EXPECT_EQ(e.MessageId(), ToInt(MessageId::ArchiveNewerVersion));
  }
}

// Writes and reads back into a fresh entity of the same class.
template <class Entity>
void RoundTrip(const Entity& written, Entity& read) {
  MemoryEntityArchive out;
  written.Write(out);
  MemoryEntityArchive in = out.Reader();
  read.Read(in);
  EXPECT_EQ(in.Left(), 0u);
}

// A new work plane of the given steps (groups of kind, a, b, c, d), applied once.
inline CEntityKey CreateWorkPlane(CEntityDatabase* database, const std::vector<double>& steps) {
  CWorkPlaneTransform transform;
  transform.SetFromValues(steps);
  CEntityKey key;
  CEntityHolderW<CTessWorkPlane> plane(database, key, CTessWorkPlane::kTypeNumber);
  plane->SetTransformSteps(transform, 1);
  return key;
}

inline CBox3f SampleBox() {
  CBox3f b;
  b.AddPoint({1, 2, 3});
  b.AddPoint({4, 5, 6});
  return b;
}

}  // namespace tess_testing
