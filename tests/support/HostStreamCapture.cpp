/*
 * Points descriptors 1 and 2 at two files in a temporary folder, keeping duplicates of the
 * originals for Stop to put back.
 */
#include "HostStreamCapture.h"

#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace {
const char* const kNames[2] = {"fd1", "fd2"};
}

HostStreamCapture::HostStreamCapture() {
  // Text buffered so far belongs to the time before the capture, so it must leave before the
  // descriptors change.
  std::fflush(nullptr);
  std::cout.flush();
  for (int i = 0; i < 2; ++i) {
    const int fd = i + 1;
    saved_[i] = dup(fd);
    const int sink = open((folder_.path() / kNames[i]).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(sink, fd);
    close(sink);
  }
}

HostStreamCapture::~HostStreamCapture() { Stop(); }

void HostStreamCapture::Stop() {
  std::fflush(nullptr);
  std::cout.flush();
  std::cerr.flush();
  for (int i = 0; i < 2; ++i) {
    if (saved_[i] < 0) continue;
    dup2(saved_[i], i + 1);
    close(saved_[i]);
    saved_[i] = -1;
  }
}

std::string HostStreamCapture::Text() const {
  return ReadFileBytes(folder_.path() / kNames[0]) + ReadFileBytes(folder_.path() / kNames[1]);
}
