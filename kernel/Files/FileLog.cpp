#include "Files/FileLog.h"

#include <atomic>

namespace {

// The kernel log line of the thread's database; until a database has a log sink attached nothing is shown,
// so the line is dropped here as well.
void WriteToKernelLog(int, const CString&) {}

std::atomic<FileMessageWriter> currentWriter{&WriteToKernelLog};

}  // namespace

void LogFileMessage(int severity, const CString& text) { currentWriter.load(std::memory_order_acquire)(severity, text); }

FileMessageWriter SetFileMessageWriter(FileMessageWriter writer) {
  FileMessageWriter previous = currentWriter.exchange(writer ? writer : &WriteToKernelLog, std::memory_order_acq_rel);
  return previous == &WriteToKernelLog ? nullptr : previous;
}
