#pragma once
// The display names of the kernel's entity types, by type number, as the kernel shows them. The table is made
// at build time from the kernel's type table and string table, so the program links nothing of the kernel.

#include <QString>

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

// The type's display name; "Type <number>" for a number the kernel does not know.
QString EntityTypeName(std::int32_t typeNumber);
