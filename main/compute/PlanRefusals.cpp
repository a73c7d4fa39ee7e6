#include "compute/PlanRefusals.h"

#include "base/MainMessages.h"

QString PlanRatesRefusal(int number, const QString& description, double feed, int speed) {
  // A feed of 0 writes moves that no control runs, or one that plunges at whatever feed it had; a speed of 0
  // cuts with the spindle stopped.
  if (!(feed > 0)) return MainMessage(TMainMessage::PlanWithoutFeed).arg(number).arg(description);
  if (speed <= 0) return MainMessage(TMainMessage::PlanWithoutSpeed).arg(number).arg(description);
  return {};
}

QString PlanToolRefusal(int number, const TMachiningParams& params, const TToolOffsets& tools) {
  // A tool the table lacks would be cut with another tool's shape under its own number.
  if (params.ToolNum >= 1 && params.ToolNum <= tools.Count()) return {};
  return MainMessage(TMainMessage::PlanToolMissing)
      .arg(number)
      .arg(params.Description)
      .arg(params.ToolNum)
      .arg(tools.CurrentFile())
      .arg(tools.Count());
}

QString PlanRefusal(int number, const TMachiningParams& params, const TToolOffsets& tools) {
  const QString rates = PlanRatesRefusal(number, params.Description, params.Feed, params.Speed);
  return rates.isEmpty() ? PlanToolRefusal(number, params, tools) : rates;
}
