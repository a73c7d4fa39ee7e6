#include "compute/PlanFeed.h"

#include "base/MainMessages.h"

QString PlanFeedRefusal(int number, const QString& description, double feed) {
  // A feed of 0 writes moves that no control runs, or one that plunges at whatever feed it had.
  if (feed > 0) return {};
  return MainMessage(TMainMessage::PlanWithoutFeed).arg(number).arg(description);
}
