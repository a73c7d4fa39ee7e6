#pragma once
// What every toolkit evaluator does on construction: take its entity as the class it evaluates, and make
// the evaluators of the entities it references.

#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Runtime/Exceptions.h"

// The entity as T, or "Entity wrong type in evaluator." from the evaluator's source and line.
template <class T, class Entity>
const T* RequireEntity(const Entity* entity, const char* source, int line) {
  const auto* typed = dynamic_cast<const T*>(entity);
  if (!typed) ThrowAtSourceLocation(source, line, MessageId::EntityWrongTypeInEvaluator);
  return typed;
}

// The evaluator of a referenced entity, built one level deeper; one that is missing or not a T is refused.
template <class T>
EvaluatorHolder<T> NestedEvaluator(CEntityDatabase* database, CEntityKey key, int depth, CEntityKey owner = {}) {
  EvaluatorHolder<EvaSurface> none;
  EvaluatorHolder<T> holder;
  holder.Assign(CreateGeometryEvaluator(database, key, CEntityKey(), depth, 0, none, -1, owner));
  return holder;
}
