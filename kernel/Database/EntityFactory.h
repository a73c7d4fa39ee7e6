#pragma once
// Turns a type number back into a new, default-constructed entity object. Each subsystem registers the
// classes of its own kinds; a number without a class gives the placeholder kind that records the number, and
// a retired number gives null.

#include <cstdint>
#include <functional>
#include <span>

#include "Database/EntityBase.h"

// Makes a new object for the type number it is registered under; the number is passed on for classes that
// serve several numbers.
using EntityCreator = CEntityBase* (*)(std::int32_t typeNumber);

// A new object owned by the caller (no key, no database yet), or null for a retired number or when memory
// cannot be had.
CEntityBase* CreateEntityObject(std::int32_t typeNumber);

// Registers (or replaces) the class of a type number. Registration happens while the kernel starts, before
// any database exists.
void RegisterEntityClass(std::int32_t typeNumber, EntityCreator creator);
// Replaces the placeholder kind made for numbers without a class of their own.
void RegisterPlaceholderClass(EntityCreator creator);
bool HasRegisteredEntityClass(std::int32_t typeNumber);

// Numbers whose kinds are no longer made.
std::span<const std::int32_t> RetiredEntityTypes();
bool IsRetiredEntityType(std::int32_t typeNumber);
