/*
 * Builds one log line in memory and hands it to the sink when the object is destroyed. The
 * constructor settles once whether a receiver is listening; if not, sink_ stays null and each
 * append, like the destructor, does nothing, so callers can chain without checking. The text
 * starts with the severity's prefix and gets its newline only at the end.
 */
#include "Runtime/LogFilePtr.h"

#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"
#include "Runtime/TextFormat.h"
#include "Runtime/ThreadDatabase.h"

CLogFilePtr::CLogFilePtr(int severity, const CThreadDatabaseBase* database) : severity_(severity) {
  CLogSink* sink = database ? database->GetLogSink() : nullptr;
  // Nobody would see the line: skip building it.
  if (!sink || !sink->HasReceiver()) return;
  // Kept as a bare pointer, so the sink must outlive this line.
  sink_ = sink;
  line_ = LoadResourceString(GetLogSeverityPrefixId(severity));
}

CLogFilePtr::CLogFilePtr(int severity) : CLogFilePtr(severity, GetThreadDatabase()) {}

CLogFilePtr::~CLogFilePtr() {
  if (!sink_) return;
  try {
    line_ += u'\n';
    // The receiver is checked again under the sink's lock, so a line whose receiver was detached
    // meanwhile is dropped.
    sink_->Deliver(severity_, std::move(line_));
  } catch (...) {
    // A line that cannot be delivered (out of memory) is lost; a destructor must not throw.
  }
}

CLogFilePtr& CLogFilePtr::AppendText(const char16_t* text) {
  if (sink_ && text) line_ += text;
  return *this;
}

CLogFilePtr& CLogFilePtr::AppendString(const CString& text) {
  if (sink_) line_ += text;
  return *this;
}

CLogFilePtr& CLogFilePtr::AppendInt(int value) {
  if (sink_) line_ += Format(u"%d", value);
  return *this;
}

CLogFilePtr& CLogFilePtr::AppendUnsigned(unsigned value) {
  if (sink_) line_ += Format(u"%u", value);
  return *this;
}

CLogFilePtr& CLogFilePtr::AppendLong(long long value) {
  if (sink_) line_ += Format(u"%lld", value);
  return *this;
}

CLogFilePtr& CLogFilePtr::AppendUnsignedLong(unsigned long long value) {
  if (sink_) line_ += Format(u"%llu", value);
  return *this;
}

CLogFilePtr& CLogFilePtr::AppendHex(int value) {
  // The cast prints a negative value as its bit pattern: -1 gives $FFFFFFFF.
  if (sink_) line_ += Format(u"$%X", static_cast<unsigned>(value));
  return *this;
}

CLogFilePtr& CLogFilePtr::AppendFloat(float value) {
  // The point is passed explicitly, not taken from the process-wide separator, so logs read the
  // same under every setting.
  if (sink_) line_ += FormatFloat(value, 6, false, u".", true, false);
  return *this;
}

CLogFilePtr& CLogFilePtr::AppendDouble(double value) {
  if (sink_) line_ += FormatReal(value, 15, false, u".", true, false);
  return *this;
}
