#pragma once
// The checks every road that machines a plan makes first: the plan dialog's OK, the window's Calculate (a plan
// from a project or a plan list too) and the batch run refuse a plan that no control can cut as it stands, with
// one reason.

#include <QString>

#include "model/MachiningStrategy.h"
#include "model/ToolOffsets.h"

// Why the plan numbered `number` in its list, described as `description`, cannot be machined at `feed` with the
// spindle at `speed`; empty when both are above 0.
QString PlanRatesRefusal(int number, const QString& description, double feed, int speed);

// Why the plan numbered `number` cannot be cut with its tool: `tools` lacks it. Empty when the table holds it.
QString PlanToolRefusal(int number, const TMachiningParams& params, const TToolOffsets& tools);

// The first of the two refusals above that the plan meets, as Calculate and the batch run check it; empty when
// the plan can be machined.
QString PlanRefusal(int number, const TMachiningParams& params, const TToolOffsets& tools);
