#pragma once
// A reader waiting on a FIFO, as a DNC sender or `cat` waits for a program: a FIFO made at `path` and opened
// for reading at once, then read on a thread of its own until Finish, after the writer has ended.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

class FifoReader {
public:
  explicit FifoReader(const std::string& path) {
    if (::mkfifo(path.c_str(), 0600) != 0) return;
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ >= 0) thread_ = std::thread([this] { Read(); });
  }
  ~FifoReader() { (void)Finish(); }
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // Every byte written into the FIFO, once its writer has ended.
  const std::string& Finish() {
    finishing_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return bytes_;
  }

private:
  void Read() {
    char buffer[65536];
    for (;;) {
      const bool last = finishing_;
      pollfd wait{fd_, POLLIN, 0};
      (void)::poll(&wait, 1, 20);
      ssize_t n;
      while ((n = ::read(fd_, buffer, sizeof buffer)) > 0) bytes_.append(buffer, static_cast<std::size_t>(n));
      if (last) return;
      if (n == 0) ::usleep(5000);  // no writer yet, or none any more
    }
  }

  int fd_ = -1;
  std::atomic<bool> finishing_{false};
  std::thread thread_;
  std::string bytes_;
};
