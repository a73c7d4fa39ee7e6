#pragma once
// The display names of the kernel's entity types, by type number, as the kernel shows them (abi/KernelTypeNames.h),
// so the program links nothing of the kernel.

#include <QString>

#include <cstdint>

// The type's display name; "Type <number>" for a number the kernel does not know.
QString EntityTypeName(std::int32_t typeNumber);
