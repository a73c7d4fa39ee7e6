#pragma once
// One call of the kernel's `entry`, made on a worker thread so that the window keeps handling its events. The
// callback copies each payload (the kernel's memory is valid only during the call) into a queue that the
// user-interface thread drains in the order the kernel sent it; a stop request becomes the reply to the next
// progress message, which the kernel, woken by the stop, sends at once.

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "compute/KernelLibrary.h"
#include "model/MachiningTypes.h"

struct TKernelPoint {
  double X = 0, Y = 0, Z = 0;
};

// What the user-interface thread receives; called in the kernel's order.
class TKernelEventSink {
public:
  virtual ~TKernelEventSink() = default;
  virtual void KernelStatus(int status, int value) = 0;
  virtual void KernelProgress(int percent) = 0;
  // The same with the kind of plan whose percent it is (each plan of a macro counts from 0 to 100).
  virtual void KernelPlanProgress(int planType, int percent) {
    (void)planType;
    KernelProgress(percent);
  }
  virtual void KernelLine(int kind, const TKernelPoint& point) = 0;
  virtual void KernelArc(int kind, const TKernelPoint& start, const TKernelPoint& end, const TKernelPoint& centre,
                         const TKernelPoint& normal) = 0;
  virtual void KernelToolpathEnd() = 0;
  // An error the kernel logged, sent just before the status it explains.
  virtual void KernelMessage(int severity, const QString& text) {
    (void)severity;
    (void)text;
  }
};

class TKernelRun : public QObject {
  Q_OBJECT
public:
  explicit TKernelRun(KernelEntryFunction entry) : entry_(entry) {}

  // Calls `entry` with the macro path and returns when it has returned and every event has reached `sink`;
  // meanwhile the calling thread runs a local event loop.
  void Run(const QString& macroPath, TKernelEventSink& sink);
  // May be called from any thread; the kernel learns of it at its next progress message, asked at once.
  void RequestStop();
  bool StopRequested() const { return stop_.load(); }
  bool Running() const { return running_; }

  // The callback handed to `entry`: copies one payload. Public for the benchmarks, which feed it directly.
  static void Callback(int code, void* payload);

private:
  struct Event {
    int code;
    int a, b;  // status and value, or the percent; the feed kind of moves; a message's severity
    double v[12];
    QString text;  // a message's text
  };

  void Push(const Event& event);
  Q_INVOKABLE void Drain();

  KernelEntryFunction entry_;
  std::atomic<bool> stop_{false};
  // The running call's wake (code 1400), null outside a call.
  std::mutex wakeLock_;
  void (*wake_)(std::uint64_t) = nullptr;
  std::uint64_t wakeRun_ = 0;
  bool running_ = false;
  TKernelEventSink* sink_ = nullptr;
  // The worker waits while this many events are queued: the two buffers stay small and are reused.
  static constexpr std::size_t kMaxQueued = 16384;

  std::mutex mutex_;
  std::condition_variable queueTaken_;
  std::vector<Event> queue_;     // filled by the worker thread
  std::vector<Event> draining_;  // taken over by the user-interface thread, handled from drainAt_ on
  std::size_t drainAt_ = 0;
  bool drainPosted_ = false;
  bool returned_ = false;
  QObject* loop_ = nullptr;
};
