#pragma once
// The root of every evaluator: the computation object of one entity. It is a read reference to the entity
// and keeps the read access for its whole life, so nobody changes the entity while anything computes with it.

#include "Database/EntityBase.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityKey.h"
#include "Templates/TypedDtbObjectPtrR.h"

class EvaBase : public CEntityHolderR<CEntityBase> {
public:
  // Evaluators deeper than this are refused: a chain of references that long is a reference cycle.
  static constexpr int kMaximumDepth = 100;

  // depth: 0 at top level; an evaluator that builds the evaluators of the entities it references passes its
  // own depth plus one. A null key without a database gives an evaluator without entity.
  EvaBase(CEntityDatabase* database, const CEntityKey& key, int depth);
  ~EvaBase() override = default;
  EvaBase(const EvaBase&) = delete;
  EvaBase& operator=(const EvaBase&) = delete;

  const CEntityBase* Entity() const { return get(); }
};
