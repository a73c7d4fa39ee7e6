#pragma once
// The kernel's entity type names by number, made at build time from its type and string tables, so that
// kernel-run names a plan as the kernel does without linking it.

#include <cstddef>
#include <cstdint>
#include <iterator>

struct TEntityTypeNameRow {
  std::int32_t number;
  const char16_t* name;
};

// In ascending type number.
extern const TEntityTypeNameRow kEntityTypeNameRows[];
extern const std::size_t kEntityTypeNameRowCount;
