#include "compute/KernelRun.h"

#include <QEventLoop>
#include <QMetaObject>

#include <cstring>
#include <thread>

namespace {

// The run whose `entry` call is on this worker thread; the kernel calls back on the thread that called it.
thread_local TKernelRun* currentRun = nullptr;

template <class T>
T Read(const unsigned char* bytes, std::size_t offset) {
  T value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

}  // namespace

void TKernelRun::Callback(int code, void* payload) {
  TKernelRun* run = currentRun;
  if (!run) return;
  const auto* bytes = static_cast<unsigned char*>(payload);
  Event event{code, 0, 0, {}};
  switch (code) {
    case KernelCode::Status:
      if (!bytes) return;
      event.a = Read<std::int32_t>(bytes, 4);
      event.b = Read<std::int32_t>(bytes, 0);
      break;
    case KernelCode::Progress: {
      if (!bytes) return;
      event.a = Read<std::int32_t>(bytes, 4);
      const std::int16_t reply = run->stop_.load() ? 1 : 0;
      std::memcpy(static_cast<unsigned char*>(payload) + 8, &reply, sizeof reply);
      break;
    }
    case KernelCode::Point:
      if (!bytes) return;
      for (int i = 0; i < 3; ++i) event.v[i] = Read<double>(bytes, 8 * static_cast<std::size_t>(i));
      event.a = Read<std::uint8_t>(bytes, 24);
      break;
    case KernelCode::Arc:
      if (!bytes) return;
      // centre at 0, normal at 32, start at 56, end at 80; the radius at 24 is not used.
      for (int i = 0; i < 3; ++i) {
        event.v[i] = Read<double>(bytes, 8 * static_cast<std::size_t>(i));
        event.v[3 + i] = Read<double>(bytes, 32 + 8 * static_cast<std::size_t>(i));
        event.v[6 + i] = Read<double>(bytes, 56 + 8 * static_cast<std::size_t>(i));
        event.v[9 + i] = Read<double>(bytes, 80 + 8 * static_cast<std::size_t>(i));
      }
      event.a = Read<std::uint8_t>(bytes, 104);
      break;
    case KernelCode::ToolpathEnd: break;
    default: return;  // headers, boundaries and markers are not used
  }
  run->Push(event);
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
  if (post) QMetaObject::invokeMethod(this, &TKernelRun::Drain, Qt::QueuedConnection);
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
      case KernelCode::Status: sink_->KernelStatus(e.a, e.b); break;
      case KernelCode::Progress: sink_->KernelProgress(e.a); break;
      case KernelCode::Point: sink_->KernelLine(e.a, point(0)); break;
      case KernelCode::Arc: sink_->KernelArc(e.a, point(6), point(9), point(0), point(3)); break;
      case KernelCode::ToolpathEnd: sink_->KernelToolpathEnd(); break;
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
    Push(Event{0, 0, 0, {}});  // entry has returned
  });
  loop.exec();
  worker.join();
  Drain();
  loop_ = nullptr;
  running_ = false;
  sink_ = nullptr;
}
