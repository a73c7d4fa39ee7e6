#pragma once
// Typed references to the attributes of an entity. The write holder copies on write: an entity that still
// uses the shared attributes of its type is first given attributes of its own.

#include "Database/EntityAttributes.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"

class CEntityAttributesHolderR : public CEntityHolderR<CEntityAttributes> {
public:
  CEntityAttributesHolderR(CEntityDatabase* database, CEntityKey entityKey, bool wait);
  CEntityAttributesHolderR(const CEntityBase& entity, bool wait);
};

class CEntityAttributesHolderW : public CEntityHolderW<CEntityAttributes> {
public:
  CEntityAttributesHolderW(CEntityDatabase* database, CEntityKey entityKey, bool wait);
  CEntityAttributesHolderW(const CEntityBase& entity, bool wait);

private:
  void Open(CEntityDatabase* database, CEntityKey entityKey, bool wait);
};
