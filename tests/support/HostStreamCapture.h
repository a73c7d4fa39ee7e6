#pragma once
// Holds what is written to the process's file descriptors 1 and 2 while the object lives, whoever writes it
// (stdio, iostreams or a raw write), in files of its own; `Text()` after `Stop()` gives both.

#include <string>

#include "TempFolder.h"

class HostStreamCapture {
public:
  HostStreamCapture();
  ~HostStreamCapture();
  HostStreamCapture(const HostStreamCapture&) = delete;
  HostStreamCapture& operator=(const HostStreamCapture&) = delete;

  // Gives the descriptors back; idempotent.
  void Stop();
  // What reached descriptor 1, then what reached 2.
  std::string Text() const;

private:
  TempFolder folder_;
  int saved_[2] = {-1, -1};
};
