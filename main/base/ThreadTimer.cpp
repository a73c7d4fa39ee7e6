#include "base/ThreadTimer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>

#include <chrono>

void TTimerThread::run() {
  using Clock = std::chrono::steady_clock;
  const auto period = [this] { return std::chrono::milliseconds(Interval.load()); };
  Clock::time_point last = Clock::now();
  Clock::time_point due = last + period();
  while (!Terminated) {
    if (!owner_->PassGate()) break;
    // The due time is not renewed at the gate: a timer enabled late ticks at once.
    while (!Terminated) {
      last = Clock::now();
      if (last >= due) break;
      QThread::msleep(1);
    }
    if (Terminated) break;
    QMetaObject::invokeMethod(owner_, "Tick", Qt::BlockingQueuedConnection);
    const Clock::time_point now = Clock::now();
    due = last + period();
    if (due <= now) due = now + period();  // a tick that took longer than the period: drop the late ones
  }
  Ended = true;
}

TAsyncTimer::TAsyncTimer(QObject* parent) : QObject(parent), thread_(this) {
  thread_.start(QThread::TimeCriticalPriority);
}

TAsyncTimer::~TAsyncTimer() {
  SetEnabled(false);
  thread_.Terminated = true;
  OpenGate();
  // A tick the thread is waiting on runs here (and is dropped, the timer being disabled), so it can end. The end is
  // also read from Ended: QThread::wait waits under a lock of Qt's own, which the thread sanitizer does not see.
  while (!thread_.wait(1) || !thread_.Ended) QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void TAsyncTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (!enabled) CloseGate();
  else if (thread_.Interval != 0) OpenGate();
}

void TAsyncTimer::SetInterval(std::uint16_t milliseconds) {
  if (thread_.Interval != milliseconds) thread_.Interval = milliseconds;
}

void TAsyncTimer::Tick() {
  if (enabled_ && OnTimer) OnTimer(this);
}

void TAsyncTimer::OpenGate() {
  {
    const std::lock_guard<std::mutex> lock(gateMutex_);
    gateOpen_ = true;
  }
  gateChanged_.notify_all();
}

void TAsyncTimer::CloseGate() {
  const std::lock_guard<std::mutex> lock(gateMutex_);
  gateOpen_ = false;
}

bool TAsyncTimer::PassGate() {
  std::unique_lock<std::mutex> lock(gateMutex_);
  gateChanged_.wait(lock, [this] { return gateOpen_ || thread_.Terminated; });
  return !thread_.Terminated;
}
