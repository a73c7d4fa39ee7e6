#pragma once
// One log line, built on the stack and handed to the database's log sink when the object goes out of scope:
//   CLogFilePtr(LogSeverity::Warning, GetThreadDatabase()).AppendText(u"pass ").AppendInt(3);
// Without a database, a sink or a receiver on it the object is inert and every operation does nothing.

#include "Runtime/KString.h"

class CLogSink;
class CThreadDatabaseBase;

class CLogFilePtr {
public:
  CLogFilePtr(int severity, const CThreadDatabaseBase* database);
  // Against the calling thread's database.
  explicit CLogFilePtr(int severity);
  ~CLogFilePtr();
  CLogFilePtr(const CLogFilePtr&) = delete;
  CLogFilePtr& operator=(const CLogFilePtr&) = delete;

  bool IsInert() const { return sink_ == nullptr; }

  // A null text is ignored.
  CLogFilePtr& AppendText(const char16_t* text);
  CLogFilePtr& AppendString(const CString& text);
  CLogFilePtr& AppendInt(int value);
  CLogFilePtr& AppendUnsigned(unsigned value);
  // Memory figures and counts are 64-bit, so the long forms keep all 64 bits.
  CLogFilePtr& AppendLong(long long value);
  CLogFilePtr& AppendUnsignedLong(unsigned long long value);
  // "$" and upper-case hexadecimal of the 32-bit pattern.
  CLogFilePtr& AppendHex(int value);
  // 6 decimals (float) or 15 (double), '.', trailing zeros and a trailing separator removed.
  CLogFilePtr& AppendFloat(float value);
  CLogFilePtr& AppendDouble(double value);

private:
  CLogSink* sink_ = nullptr;
  int severity_ = 0;
  // Each line owns its text, so a line started while another is open on the same thread loses nothing.
  CString line_;
};
