#pragma once
// The parameter and stage ids the area-detection evaluators read, by their catalogue names.

#include <cstdint>

