/*
 * Stores the two status values after the geometry part, decides from them whether an entity can be
 * selected, and adds keys to dependents lists.
 */
#include "Formats/GAXO/Entities/GAXOBase.h"

void CGAXOBase::Fields(RecordFields& fields) {
  CRecordGeometry::Fields(fields);
  fields.Int(blankStatus);
  fields.Int(subordinateStatus);
}

// Status 1 without includePhysicallyDependent fails even when includeHidden is true.
bool CGAXOBase::IsSelectable(bool includeHidden, bool includePhysicallyDependent) const {
  if (!includePhysicallyDependent && subordinateStatus != 0 && subordinateStatus != 2) return false;
  return includeHidden || blankStatus == 0;
}

void AddKey(EntityList& keys, CEntityKey key) { keys.Add(key); }

void AddKeys(EntityList& keys, const std::vector<CEntityKey>& list) {
  for (const CEntityKey key : list) keys.Add(key);
}
