#include "Runtime/Exceptions.h"

#include <algorithm>
#include <new>

#include "Runtime/Messages.h"

bool CException::GetErrorMessage(char16_t* buffer, unsigned maxChars, unsigned* helpContext) const {
  if (helpContext) *helpContext = 0;
  CString text;
  if (!GetMessageText(text)) return false;
  if (buffer && maxChars > 0) {
    const auto count = std::min<std::size_t>(text.size(), maxChars - 1);
    std::copy_n(text.c_str(), count, buffer);
    buffer[count] = 0;
  }
  return true;
}

CString CException::Text() const {
  CString text;
  GetMessageText(text);
  return text;
}

const char* CException::what() const noexcept {
  try {
    what_ = Text().ToUtf8();
  } catch (...) {
    return "kernel exception";
  }
  return what_.c_str();
}

CExceptionSourceLocation::CExceptionSourceLocation(const char* sourceFile, int line, ::MessageId messageId)
    : sourceFile_(CString::FromUtf8(sourceFile ? sourceFile : "")), line_(line), messageId_(ToInt(messageId)) {}

bool CExceptionSourceLocation::GetMessageText(CString& text) const {
  text = FormatResourceString(MessageId::SourceLocation, LoadResourceString(messageId_), sourceFile_, line_);
  return true;
}

bool CMacroRuntimeException::GetMessageText(CString& text) const {
  text = FormatResourceString(MessageId::MacroRuntimeError, executing_, line_);
  return true;
}

bool CEntityArchiveException::GetMessageText(CString& text) const { return LoadResourceString(messageId_, text); }

bool CDeprecatedEntityException::GetMessageText(CString&) const { return false; }

bool CPlanTerminationException::GetMessageText(CString& text) const {
  text.Empty();
  return true;
}

bool CPlanAbortException::GetMessageText(CString& text) const {
  text = text_;
  return true;
}

void ThrowAtSourceLocation(const char* sourceFile, int line, MessageId messageId) {
  throw CExceptionSourceLocation(sourceFile, line, messageId);
}

void ThrowArchiveException(MessageId messageId) { throw CEntityArchiveException(messageId); }

void ThrowDeprecatedEntity() { throw CDeprecatedEntityException(); }

void ThrowMacroRuntimeError(const CString& executing, int line) { throw CMacroRuntimeException(executing, line); }

void ThrowMacroTerminate() { throw CMacroTerminateException(); }

CString DescribeCurrentException() {
  try {
    throw;
  } catch (const CException& failure) {
    return failure.Text();
  } catch (const std::bad_alloc&) {
    return LoadResourceString(MessageId::OutOfMemory);
  } catch (...) {
    return LoadResourceString(MessageId::UnknownException);
  }
}
