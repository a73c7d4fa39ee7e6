/*
 * Notes Esc presses in one flag that two application filters set and EscapePressed reads and
 * clears. The watch lets the key through; a computation's filter calls its callback and consumes
 * the key.
 */
#include "compute/EscapeKeyFilter.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <atomic>

namespace {

std::atomic<bool> escapeSeen{false};

// Counts the filters so that EscapePressed works with or without a computation's filter.
class EscapeWatch : public QObject {
public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
      escapeSeen.store(true);
    return false;
  }
};

}  // namespace

void EnsureEscapeWatch() {
  static EscapeWatch* watch = nullptr;
  // Before the application exists nothing is made, and a later call tries again.
  if (!watch && QCoreApplication::instance()) {
    watch = new EscapeWatch;
    watch->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watch);
  }
}

TEscapeKeyFilter::TEscapeKeyFilter(std::function<void()> onEscape) : onEscape_(std::move(onEscape)) {
  EnsureEscapeWatch();
  if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

TEscapeKeyFilter::~TEscapeKeyFilter() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

bool TEscapeKeyFilter::eventFilter(QObject*, QEvent* event) {
  if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
  // Qt runs the filter installed last first, so the watch does not see a key consumed here.
  escapeSeen.store(true);
  if (onEscape_) onEscape_();
  return true;
}

bool EscapePressed() {
  EnsureEscapeWatch();
  QCoreApplication::processEvents();
  // Reading clears the flag, so a press is reported once.
  return escapeSeen.exchange(false);
}
