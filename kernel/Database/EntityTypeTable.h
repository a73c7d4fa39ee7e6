#pragma once
// The kinds of entity the kernel knows: type number, display-name string id and category, with the role groups
// (surfaces, curves, the plan kinds, collections) that the rest of the kernel asks about. Constant data: any
// thread may ask at any time.

#include <cstdint>
#include <span>

#include "Runtime/KString.h"

struct CEntityTypeRow {
  std::int32_t typeNumber;
  std::int32_t nameId;
  std::int32_t category;
};

// All rows, ascending by type number.
std::span<const CEntityTypeRow> EntityTypeRows();

// The row's display-name id, or -1 when no row has exactly that type number.
int GetEntityTypeNameId(int typeNumber);
// The display name; empty for a number without a row.
CString GetEntityTypeName(int typeNumber);
// The row's category, 0 when there is no row.
int GetEntityTypeIndex(int typeNumber);

namespace EntityRole {
constexpr int Surface = 0;
constexpr int TrimmedSurface = 1;
constexpr int Curve = 2;
constexpr int CurveOnSurface = 3;
constexpr int TriangleMesh = 4;
constexpr int BoundaryPlan = 5;
constexpr int PassesPlan = 6;
constexpr int LinkingPlan = 7;
constexpr int PassEditingPlan = 8;
constexpr int OtherPlan = 9;
constexpr int Collection = 10;
constexpr int Other = 11;
}  // namespace EntityRole

int GetEntityTypeRole(int typeNumber);
bool IsPlanTypeRole(int typeNumber);
bool IsTrimmedSurfaceType(int typeNumber);
bool IsAreaClearanceLikePlanType(int typeNumber);
bool IsAreaToolpathType(int typeNumber);
// Kinds that older readers do not know.
bool IsNewerEntityType(int typeNumber);
