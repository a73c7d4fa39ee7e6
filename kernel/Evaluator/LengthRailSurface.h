#pragma once
// A surface swept between two rails that may join equal fractions of the rails' lengths rather than of their
// parameters. The tessellation plans measure such rails along their polylines and hand the arc-length
// evaluators back.

#include "Database/EntityKey.h"
#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaluatorHolder.h"

class CLengthRailSurface {
public:
  virtual ~CLengthRailSurface() = default;
  // True when the rails are to be joined at equal fractions of their lengths and still run by parameter.
  virtual bool WantsLengthRails() const = 0;
  // The rail's entity and its present evaluator; index 0 or 1.
  virtual CEntityKey RailKey(int index) const = 0;
  virtual const EvaluatorHolder<EvaCurve>& Rail(int index) const = 0;
  // Puts rails parametrised by arc length in place; "Bad input data." for a rail of no length.
  virtual void TakeLengthRails(const EvaluatorHolder<EvaCurve>& first, const EvaluatorHolder<EvaCurve>& second) = 0;
};
