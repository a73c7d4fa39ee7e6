#pragma once
// What the entity orderer needs to know of plans: a plan depends on its input plans and plan collections, a
// plan collection on its members, a frame window on the plans it shows; plans of one type keep the order of
// their instance numbers.

#include "Database/EntityOrderer.h"

class CPlanDependencySource : public CDependencySource {
public:
  // Opening an entity waits for read access; one that cannot be opened or is not of its type's class raises
  // the typed-reference errors.
  EntityList GetDependencies(CEntityDatabase& database, CEntityKey key) const override;
  // The key number for anything but a plan; for a plan its PlanInstance value, 0 when that gives no integer.
  int GetSequenceValue(CEntityDatabase& database, CEntityKey key) const override;
};

// Makes every orderer made without a source of its own use this one.
void InstallPlanDependencySource();
