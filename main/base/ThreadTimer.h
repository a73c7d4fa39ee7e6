#pragma once
// A timer that measures its period on a thread of its own with the steady clock and queues each tick to the
// user-interface thread, so that its ticks do not depend on the event loop's timers. The timer thread waits
// until a tick has run before it measures the next period: ticks never overlap or pile up, and late ones are
// dropped.

#include <QObject>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

class TAsyncTimer;

class TTimerThread : public QThread {
public:
  explicit TTimerThread(TAsyncTimer* owner) : owner_(owner) {}
  std::atomic<std::uint16_t> Interval{1000};
  std::atomic<bool> Terminated{false};
  // Set as run() returns.
  std::atomic<bool> Ended{false};

protected:
  void run() override;

private:
  TAsyncTimer* owner_;
};

class TAsyncTimer : public QObject {
  Q_OBJECT
public:
  explicit TAsyncTimer(QObject* parent = nullptr);
  ~TAsyncTimer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  std::uint16_t Interval() const { return thread_.Interval; }
  void SetInterval(std::uint16_t milliseconds);
  QThread::Priority ThreadPriority() const { return thread_.priority(); }
  void SetThreadPriority(QThread::Priority priority) { thread_.setPriority(priority); }

  // Called on the user-interface thread with the timer as sender.
  std::function<void(TAsyncTimer* sender)> OnTimer;

private:
  friend class TTimerThread;
  Q_INVOKABLE void Tick();
  void OpenGate();
  void CloseGate();
  // The timer thread passes an open gate and waits at a closed one; false once the thread is to end.
  bool PassGate();

  bool enabled_ = false;
  TTimerThread thread_;
  std::mutex gateMutex_;
  std::condition_variable gateChanged_;
  bool gateOpen_ = false;
};
