#include "compute/KernelRun.h"

#include <QEventLoop>
#include <QMetaObject>

#include <cstring>
#include <thread>

#include "abi/EntryAbi.h"

namespace {

// The run whose `entry` call is on this worker thread; the kernel calls back on the thread that called it.
thread_local TKernelRun* currentRun = nullptr;

// One record as the kernel laid it out.
template <class Payload>
Payload Read(const void* payload) {
  Payload value;
  std::memcpy(&value, payload, sizeof value);
  return value;
}

}  // namespace

void TKernelRun::Callback(int code, void* payload) {
  TKernelRun* run = currentRun;
  if (!run) return;
  Event event{code, 0, 0, {}, {}};
  switch (code) {
    case CallbackCode::Status: {
      if (!payload) return;
      const auto status = Read<StatusPayload>(payload);
      event.a = status.status;
      event.b = status.value;
      break;
    }
    case CallbackCode::Progress: {
      if (!payload) return;
      auto progress = Read<ProgressPayload>(payload);
      event.a = progress.percent;
      event.b = progress.planType;
      progress.reply = run->stop_.load() ? 1 : 0;
      std::memcpy(payload, &progress, sizeof progress);
      break;
    }
    case CallbackCode::Point: {
      if (!payload) return;
      const auto point = Read<PointPayload>(payload);
      event.v[0] = point.x;
      event.v[1] = point.y;
      event.v[2] = point.z;
      event.a = point.feedType;
      break;
    }
    case CallbackCode::Arc: {
      if (!payload) return;
      // The radius is not used: the centre and the ends say it.
      const auto arc = Read<ArcPayload>(payload);
      for (int i = 0; i < 3; ++i) {
        event.v[i] = arc.centre[i];
        event.v[3 + i] = arc.normal[i];
        event.v[6 + i] = arc.start[i];
        event.v[9 + i] = arc.end[i];
      }
      event.a = arc.feedType;
      break;
    }
    case CallbackCode::ToolpathEnd: break;
    case CallbackCode::StopWake: {
      if (!payload) return;
      const auto wake = Read<StopWakePayload>(payload);
      const std::lock_guard hold(run->wakeLock_);
      run->wake_ = wake.wake;
      run->wakeRun_ = wake.run;
      // A stop asked for before the kernel could hear it.
      if (run->stop_.load() && run->wake_) run->wake_(run->wakeRun_);
      return;
    }
    case CallbackCode::Message: {
      if (!payload) return;
      const auto message = Read<MessagePayload>(payload);
      if (!message.text || message.length < 0) return;
      event.a = message.severity;
      event.text = QString::fromUtf16(reinterpret_cast<const char16_t*>(message.text), message.length);
      break;
    }
    default: return;  // headers, boundaries and markers are not used
  }
  run->Push(event);
}

void TKernelRun::RequestStop() {
  stop_.store(true);
  const std::lock_guard hold(wakeLock_);
  if (wake_) wake_(wakeRun_);
}

void TKernelRun::Push(const Event& event) {
  bool post = false;
  {
    std::unique_lock lock(mutex_);
    queueTaken_.wait(lock, [this] { return queue_.size() < kMaxQueued; });
    queue_.push_back(event);
    post = !drainPosted_;
    drainPosted_ = true;
  }
  // Posted by name, so that Qt builds and frees the queued call itself: a functor's call object would be written
  // here and read on the other thread across Qt's queue lock, a hand-over the thread sanitizer cannot see.
  if (post) QMetaObject::invokeMethod(this, "Drain", Qt::QueuedConnection);
}

void TKernelRun::Drain() {
  // The worker's queue is taken over as a whole, so that the two threads meet once per batch, not per event.
  // Events are handled one at a time from a member position: a handler that runs a nested event loop (a message
  // box) re-enters here and goes on from the next event, so none is lost or reordered.
  for (;;) {
    if (drainAt_ == draining_.size()) {
      draining_.clear();
      drainAt_ = 0;
      {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) {
          drainPosted_ = false;
          break;
        }
        std::swap(queue_, draining_);
      }
      queueTaken_.notify_one();
    }
    const Event e = draining_[drainAt_++];
    const auto point = [&](int at) { return TKernelPoint{e.v[at], e.v[at + 1], e.v[at + 2]}; };
    switch (e.code) {
      case CallbackCode::Status: sink_->KernelStatus(e.a, e.b); break;
      case CallbackCode::Progress: sink_->KernelPlanProgress(e.b, e.a); break;
      case CallbackCode::Point: sink_->KernelLine(e.a, point(0)); break;
      case CallbackCode::Arc: sink_->KernelArc(e.a, point(6), point(9), point(0), point(3)); break;
      case CallbackCode::ToolpathEnd: sink_->KernelToolpathEnd(); break;
      case CallbackCode::Message: sink_->KernelMessage(e.a, e.text); break;
      default: returned_ = true; break;
    }
  }
  if (returned_ && loop_) static_cast<QEventLoop*>(loop_)->quit();
}

void TKernelRun::Run(const QString& macroPath, TKernelEventSink& sink) {
  sink_ = &sink;
  stop_.store(false);
  returned_ = false;
  running_ = true;
  QEventLoop loop;
  loop_ = &loop;
  const std::u16string path(reinterpret_cast<const char16_t*>(macroPath.utf16()), static_cast<std::size_t>(macroPath.size()));
  std::thread worker([this, path] {
    currentRun = this;
    try {
      entry_(path.c_str(), &TKernelRun::Callback);
    } catch (...) {
      // Whatever the kernel throws ends the run; its callbacks have said what happened.
    }
    currentRun = nullptr;
    {
      const std::lock_guard hold(wakeLock_);
      wake_ = nullptr;
    }
    Push(Event{0, 0, 0, {}, {}});  // entry has returned
  });
  loop.exec();
  worker.join();
  Drain();
  loop_ = nullptr;
  running_ = false;
  sink_ = nullptr;
}
