#include "Files/InputOutputFile.h"

#include "Files/FileLog.h"
#include "Runtime/Messages.h"

void CInputOutputFile::AddMessageV(int severity, int messageId, std::span<const FormatArg> args) {
  if (!collectErrors_) return;
  Record(std::make_shared<const CError>(severity, FormatResourceStringV(messageId, args)));
}

void CInputOutputFile::Record(std::shared_ptr<const CError> message) {
  LogFileMessage(message->Code(), message->Text());
  messages_.push_back(std::move(message));
}
