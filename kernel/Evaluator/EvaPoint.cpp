/*
 * Gives the point curve a zero-length range and a single break point, so it has no span to step
 * along.
 */
#include "Evaluator/EvaPoint.h"

EvaPoint::EvaPoint(CEntityDatabase* database, const CEntityKey& key, const CEntityKey& workPlaneKey, int depth,
                   int reserved, const CEntityKey& parentKey)
    : EvaCurve(database, key, workPlaneKey, depth, reserved, parentKey) {
  range_ = {0.0, 0.0};
}

int EvaPoint::GetBreakPoints(std::vector<double>& breaks) {
  breaks.assign(1, 0.0);
  return 1;
}
