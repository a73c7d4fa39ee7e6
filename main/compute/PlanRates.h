#pragma once
// The feed and spindle speed every road that machines a plan checks first: the plan dialog's OK, the window's
// Calculate (a plan from a project or a plan list too) and the batch run refuse a plan that no control cuts at,
// with one reason.

#include <QString>

// Why the plan numbered `number` in its list, described as `description`, cannot be machined at `feed` with the
// spindle at `speed`; empty when both are above 0.
QString PlanRatesRefusal(int number, const QString& description, double feed, int speed);
