#pragma once
// The entity a display evaluator holds, as the class it draws: any other class is refused with "Entity wrong
// type in evaluator." as the evaluator holder refuses it.

#include "Database/EntityBase.h"
#include "Runtime/Exceptions.h"

template <class T>
const T* HeldAs(const CEntityBase* entity) {
  const T* typed = dynamic_cast<const T*>(entity);
  if (!typed) ThrowAtSourceLocation("Evaluator\\EvaluatorHolder", 178, MessageId::EntityWrongTypeInEvaluator);
  return typed;
}
