#include "Evaluator/EvaBase.h"

#include "Runtime/Exceptions.h"

EvaBase::EvaBase(CEntityDatabase* database, const CEntityKey& key, int depth)
    : CEntityHolderR<CEntityBase>(database, key, true) {
  // Checked after the access was taken; the base gives it back while this unwinds.
  if (depth > kMaximumDepth) ThrowAtSourceLocation("Evaluator\\evaBase", 25, MessageId::BadInputData);
}
