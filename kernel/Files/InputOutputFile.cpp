/*
 * Formats a file's messages from the string table, then logs and stores them through Record.
 */
#include "Files/InputOutputFile.h"

#include <algorithm>

#include "Runtime/LogFilePtr.h"
#include "Runtime/ThreadDatabase.h"
#include "Runtime/Messages.h"

void CInputOutputFile::AddMessageV(int severity, MessageId messageId, std::span<const FormatArg> args) {
  // Checked before formatting, so a file that doesn't collect skips that work.
  if (!collectErrors_) return;
  Record(std::make_shared<const CError>(severity, FormatResourceStringV(ToInt(messageId), args)));
}

// A list of warnings alone gives false.
bool CInputOutputFile::RecordedAnError() const {
  return std::any_of(messages_.begin(), messages_.end(), [](const auto& m) { return m->Code() == kError; });
}

void CInputOutputFile::Record(std::shared_ptr<const CError> message) {
  // The severity is the message's code: 2 warning, 3 error.
  CLogFilePtr(message->Code(), GetThreadDatabase()).AppendString(message->Text());
  // Moved last, because the log line above still reads the message.
  messages_.push_back(std::move(message));
}
