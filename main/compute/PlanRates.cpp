#include "compute/PlanRates.h"

#include "base/MainMessages.h"

QString PlanRatesRefusal(int number, const QString& description, double feed, int speed) {
  // A feed of 0 writes moves that no control runs, or one that plunges at whatever feed it had; a speed of 0
  // cuts with the spindle stopped.
  if (!(feed > 0)) return MainMessage(TMainMessage::PlanWithoutFeed).arg(number).arg(description);
  if (speed <= 0) return MainMessage(TMainMessage::PlanWithoutSpeed).arg(number).arg(description);
  return {};
}
