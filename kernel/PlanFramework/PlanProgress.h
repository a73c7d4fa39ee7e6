#pragma once
// The progress of one plan run: the root scope the executioner opens on the plan's record. A plan's
// computation opens its stages on it, and every report checks whether the run is still meant to go on.

#include "Runtime/ProgressScope.h"

class CPlanProgress : public CProgressScope {
public:
  using CProgressScope::CProgressScope;
};
