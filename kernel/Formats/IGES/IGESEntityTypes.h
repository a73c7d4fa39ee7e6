#pragma once
// Which IGES type numbers the kernel keeps as classes of their own, which as null entities that remember the
// number, and which as null entities that forget it.

#include <cstdint>

struct IGESTypeMapping {
  // The number the entity is created with: the IGES number, or 0 for a number the kernel forgets.
  std::int32_t createdType;
  // The number the file's statistics count it under: 0 for every type kept as a null entity.
  std::int32_t countedType;
};

bool IsIGESClassType(std::int32_t igesType);
bool IsIGESNullKeptType(std::int32_t igesType);
IGESTypeMapping MapIGESType(std::int32_t igesType);
