#include "Formats/Common/EvaStraightLine.h"

#include "Geometry/SortedLists.h"

EvaStraightLine::EvaStraightLine(const CGeometryEvaluatorArgs& args)
    : EvaCurve(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent) {}

int EvaStraightLine::GetBreakPoints(std::vector<double>& breaks) { return SetRange(breaks, range_); }
