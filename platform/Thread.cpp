/*
 * Ties a std::thread to a name and to its owner's lifetime, so that the thread is waited for
 * before its handle is destroyed or replaced.
 */
#include "platform/Thread.h"
#include "platform/ThreadId.h"

#include <pthread.h>
#include <unistd.h>

namespace platform {

void SetCurrentThreadName(const std::string& name) {
  // Linux refuses a longer name outright instead of cutting it.
  pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

std::string CurrentThreadName() {
  char buffer[32] = {};
  if (pthread_getname_np(pthread_self(), buffer, sizeof buffer) != 0) return {};
  return buffer;
}

std::int64_t CurrentThreadId() { return static_cast<std::int64_t>(gettid()); }

NamedThread::NamedThread(std::string name, std::function<void()> body) : name_(std::move(name)) {
  // The lambda holds its own name and body, so moving the NamedThread does not disturb the running
  // thread.
  thread_ = std::thread([threadName = name_, body = std::move(body)] {
    SetCurrentThreadName(threadName);
    body();
  });
  // Named from here as well, so the name is in place when the constructor returns.
  pthread_setname_np(thread_.native_handle(), name_.substr(0, 15).c_str());
}

NamedThread& NamedThread::operator=(NamedThread&& other) {
  if (this != &other) {
    // Assigning over a joinable std::thread ends the program, so the old thread is waited for
    // first.
    Join();
    name_ = std::move(other.name_);
    thread_ = std::move(other.thread_);
  }
  return *this;
}

NamedThread::~NamedThread() { Join(); }

void NamedThread::Join() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace platform
