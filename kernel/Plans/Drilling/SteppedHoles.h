#pragma once
// Stepped holes: along each axis line, a cylinder ending in a cone (a drill point), or a wider hole ending in
// a narrower cylinder (counterbore, countersink) with perhaps a further cone, become one composite hole with a
// section per hole; every other hole passes on unchanged.

#include <cstdint>

#include "Database/Lists.h"
#include "Plans/Drilling/HoleCandidates.h"

class EvaDetectHolesPlan;

// One pass from `source` into `target`: with `alongFirst` the line's direction runs from its first hole's A
// towards its B, else the other way. Each hole is either a composite's section or passed on, once.
void CombineSteppedHoles(EvaDetectHolesPlan& plan, const HoleStore& source, bool alongFirst,
                         std::int32_t& compositeCounter, EntityList& composites, HoleStore& target);
