// The typed references are templates over the entity classes; this unit instantiates the base instances once.
#include "Database/EntityBase.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"

template class CTypedDtbObjectPtrR<CEntityBase>;
template class CTypedDtbObjectPtrW<CEntityBase>;
template class CEntityHolderR<CEntityBase>;
template class CEntityHolderW<CEntityBase>;
