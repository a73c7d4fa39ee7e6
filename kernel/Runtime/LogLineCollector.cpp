/*
 * Appends each received line to a vector under a mutex that the readers take too, so lines can be
 * copied, counted or cleared in the middle of a run.
 */
#include "Runtime/LogLineCollector.h"

void CLogLineCollector::ReceiveLogLine(int severity, CString line) {
  const std::lock_guard<std::mutex> hold(lock_);
  lines_.push_back(Line{severity, std::move(line)});
}

std::vector<CLogLineCollector::Line> CLogLineCollector::Lines() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return lines_;
}

std::size_t CLogLineCollector::Count() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return lines_.size();
}

void CLogLineCollector::Clear() {
  const std::lock_guard<std::mutex> hold(lock_);
  lines_.clear();
}
