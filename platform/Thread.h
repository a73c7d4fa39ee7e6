#pragma once
// A joinable thread with a name that debuggers and `top -H` show (at most 15 characters on Linux).

#include <functional>
#include <string>
#include <thread>

namespace platform {

// Names the calling thread.
void SetCurrentThreadName(const std::string& name);
// The calling thread's name, empty when the system cannot tell.
std::string CurrentThreadName();

class NamedThread {
public:
  NamedThread() = default;
  NamedThread(std::string name, std::function<void()> body);
  NamedThread(const NamedThread&) = delete;
  NamedThread& operator=(const NamedThread&) = delete;
  NamedThread(NamedThread&&) = default;
  NamedThread& operator=(NamedThread&&);
  // Waits for the thread: whoever owns it must have told it to end first.
  ~NamedThread();

  void Join();
  bool Joinable() const { return thread_.joinable(); }
  const std::string& Name() const { return name_; }

private:
  std::string name_;
  std::thread thread_;
};

}  // namespace platform
