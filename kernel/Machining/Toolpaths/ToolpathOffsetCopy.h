#pragma once
// A copy of a machining toolpath moved up or down the tool axis: the same kind with every member of its
// class levels, its points shifted in Z and a given order value. Axially offset passes stack such copies.

#include <cstdint>

#include "Database/EntityKey.h"

class CEntityDatabase;

// A new toolpath of the source's type shifted by `shift` in Z, or the null key for a type other than area
// clearance, horizontal area, waterline, mill and plain toolpath (nothing is created then). A horizontal-area
// source's region toolpath is copied the same way.
CEntityKey CopyToolpathWithOffset(CEntityDatabase* database, const CEntityKey& source, double shift,
                                  std::int32_t orderValue);
