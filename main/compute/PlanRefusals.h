#pragma once
// The checks every road that machines a plan makes first: the plan dialog's OK, the window's Calculate (a plan
// from a project or a plan list too) and the batch run refuse a plan that no control can cut as it stands, with
// one reason; and, once a plan is computed, what the user should know of a plan that is cut but not as it may think.

#include <QString>
#include <QStringList>

#include "geometry/RapidGuard.h"
#include "model/MachiningStrategy.h"
#include "model/PlanBounds.h"
#include "model/ToolOffsets.h"

// Why the plan numbered `number` in its list, described as `description`, cannot be machined at `feed` with the
// spindle at `speed`; empty when both are above 0.
QString PlanRatesRefusal(int number, const QString& description, double feed, int speed);

// Why the plan numbered `number` cannot be cut with its tool: `tools`, named `toolTable` (the tool file when
// empty), lacks it. Empty when the table holds it.
QString PlanToolRefusal(int number, const TMachiningParams& params, const TToolOffsets& tools,
                        const QString& toolTable = {});

// Why the plan cannot machine `box`: it reaches below the bottom of `billet`, into what holds the billet. Empty
// when it does not, or when the billet has no depth (no job to hold it against).
QString PlanBoxRefusal(int number, const QString& description, const TPlanBox& box, const TGuardBillet& billet);

// The first of the refusals above that the plan meets, as Calculate and the batch run check it (the box only
// for custom bounds); empty when the plan can be machined.
QString PlanRefusal(int number, const TMachiningParams& params, const TToolOffsets& tools,
                    const TGuardBillet& billet, const QString& toolTable = {});

// The warnings of a computed plan, each a message: its box reaches far past the billet's sides, it steps down
// more than its tool's flutes are long or cuts deeper below the billet's top than its tool is long, or its tool
// is of a shape the plans cut as a flat end mill of its diameter. Precondition: `tools` holds the plan's tool.
QStringList PlanWarnings(int number, const TMachiningData& plan, const TToolOffsets& tools,
                         const TGuardBillet& billet);
