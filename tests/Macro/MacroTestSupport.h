#pragma once
// The macro tests use the shared harness.

#include "support/MacroHarness.h"
