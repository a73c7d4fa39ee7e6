// The typed references are templates over the entity classes; this unit instantiates the base instances once.
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"

template class CTypedDtbObjectPtrR<CAccessibleEntity>;
template class CTypedDtbObjectPtrW<CAccessibleEntity>;
template class CEntityHolderR<CAccessibleEntity>;
template class CEntityHolderW<CAccessibleEntity>;
