// Reference checks of the entity base: they need the typed references and the placeholder kind.
#include "Database/EntityBase.h"
#include "Database/EntityDatabase.h"
#include "Database/GeometryBase.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace {

bool NamesType(const CEntityBase& self, CEntityKey key, std::int32_t typeA, std::int32_t typeB) {
  CEntityDatabase* database = self.GetDatabase();
  if (!database) return false;
  const std::int32_t typeNumber = database->GetEntityTypeNumber(key);
  if (typeNumber == typeA || typeNumber == typeB) return true;
  if (typeNumber != 0) return false;
  // A placeholder stands for the type it was made for.
  CTypedDtbObjectPtrR<CGeometryBase> placeholder(database, key, true);
  const std::int32_t represented = placeholder->GetRepresentedType();
  return represented == typeA || represented == typeB;
}

}  // namespace

void CEntityBase::ValidateReference(CEntityKey& key, std::int32_t expectedType) const {
  if (!key.IsNull() && !NamesType(*this, key, expectedType, expectedType)) key = CEntityKey();
}

void CEntityBase::ValidateReferenceEither(CEntityKey& key, std::int32_t typeA, std::int32_t typeB) const {
  if (!key.IsNull() && !NamesType(*this, key, typeA, typeB)) key = CEntityKey();
}
