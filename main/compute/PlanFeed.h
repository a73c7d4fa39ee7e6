#pragma once
// The feed every road that machines a plan checks first: the plan dialog's OK, the window's Calculate and the
// batch run refuse a plan at a feed no control cuts at, with one reason.

#include <QString>

// Why the plan numbered `number` in its list, described as `description`, cannot be machined at `feed`; empty
// when the feed is above 0.
QString PlanFeedRefusal(int number, const QString& description, double feed);
