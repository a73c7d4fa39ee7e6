#pragma once
// The base of every entity of the outside toolkit's family (types 2000 to 2101): the blank and subordinate
// status each toolkit record carries after the geometry base part, and the selection test.

#include <cstdint>
#include <vector>

#include "Database/Lists.h"
#include "Formats/Common/RecordGeometry.h"
#include "Geometry/Coordinates.h"
#include "Runtime/KString.h"

class CGAXOBase : public CRecordGeometry {
public:
  explicit CGAXOBase(std::int32_t typeNumber) : CRecordGeometry(typeNumber) {}
  ~CGAXOBase() override = default;

  // The keys this entity references, as stored (a key of 0 is added like any other).
  void AddDependents(EntityList&) const override {}

  // Hidden geometry only with includeHidden; physically dependent geometry (subordinate status other than
  // 0 and 2) only with includePhysicallyDependent.
  bool IsSelectable(bool includeHidden, bool includePhysicallyDependent) const;

  std::int32_t blankStatus = 0;
  std::int32_t subordinateStatus = 0;

protected:
  void Fields(RecordFields& fields) override;
};

// Adds the key to the list (sorted insert into a sorted list, else append).
void AddKey(EntityList& keys, CEntityKey key);
void AddKeys(EntityList& keys, const std::vector<CEntityKey>& list);
