#pragma once
// One entity record per input: the first byte chooses the entity, the rest is its record. Any bytes must
// either read or fail with a kernel exception, and whatever reads must write out and read back to the same
// bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "Database/EntityPageFile.h"
#include "Runtime/Exceptions.h"

inline int FuzzEntityRecordRoundTrip(const std::uint8_t* data, std::size_t size,
                                     const std::function<std::unique_ptr<CEntityBase>(std::uint8_t)>& make) {
  if (size == 0) return 0;
  const auto written = [](const CEntityBase& entity) {
    EntityPageRecord record(nullptr);
    entity.Write(record);
    return record.Bytes();
  };
  const std::vector<std::uint8_t> bytes(data + 1, data + size);
  auto entity = make(data[0]);
  try {
    EntityPageRecord record(nullptr, bytes);
    entity->Read(record);
  } catch (const CException&) {
    return 0;
  }
  const auto first = written(*entity);
  auto again = make(data[0]);
  try {
    EntityPageRecord record(nullptr, first);
    again->Read(record);
    if (record.Remaining() != 0) std::abort();
  } catch (const CException&) {
    std::abort();
  }
  if (written(*again) != first) std::abort();
  return 0;
}
