/*
 * Shows a computation's progress and notes Esc presses from the whole application. Two kinds of
 * filter set one shared flag: a lasting watch that lets the key pass, and TEscapeKeyFilter, which
 * runs its callback and consumes the key. EscapePressed reads the flag and clears it.
 */
#include "CalculatingPanel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>

#include <atomic>
#include <cmath>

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

// Does nothing until an application object exists, so it is called again at each place that needs
// the watch.
void EnsureEscapeWatch() {
  static EscapeWatch* watch = nullptr;
  if (!watch && QCoreApplication::instance()) {
    watch = new EscapeWatch;
    watch->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watch);
  }
}

}  // namespace

TCalculatingPanel::TCalculatingPanel(QWidget* parent)
    : QWidget(parent), bar_(new QProgressBar(this)), label_(new QLabel(QStringLiteral(" 0 %"), this)) {
  bar_->setObjectName(QStringLiteral("ProgBar"));
  label_->setObjectName(QStringLiteral("ProgLabel"));
  bar_->setRange(0, 100);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(bar_, 1);
  layout->addWidget(label_);
  EnsureEscapeWatch();
}

// At 120 the bar stops at 100 while the label reads " 120 %".
void TCalculatingPanel::ShowProgress(int percent) {
  bar_->setValue(percent > 100 ? 100 : (percent > 0 ? percent : 0));
  label_->setText(QStringLiteral(" %1 %").arg(percent));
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
  // Qt runs the filter installed last first, and consuming the press keeps it from the watch, so
  // the flag is set here too.
  escapeSeen.store(true);
  if (onEscape_) onEscape_();
  return true;
}

bool EscapePressed() {
  EnsureEscapeWatch();
  QCoreApplication::processEvents();
  // Reading and clearing in one step reports a press only once.
  return escapeSeen.exchange(false);
}
