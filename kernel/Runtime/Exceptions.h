#pragma once
// Kernel failures. Every exception carries what is needed to turn itself into a string-table text; they are
// thrown by value and caught by reference (const CException&), so nothing is left to be released by hand.

#include <exception>
#include <string>

#include "Runtime/Ids.h"
#include "Runtime/KString.h"

class CException : public std::exception {
public:
  // Writes the text into `buffer` (at most maxChars - 1 units and a terminator) and sets *helpContext to 0.
  // False when the exception has no text.
  bool GetErrorMessage(char16_t* buffer, unsigned maxChars, unsigned* helpContext = nullptr) const;
  // The text, or an empty text with false.
  virtual bool GetMessageText(CString& text) const = 0;
  CString Text() const;
  const char* what() const noexcept override;

private:
  mutable std::string what_;
};

// A value-type error record: its text is the caller's, not a table lookup.
class CError {
public:
  CError(int code, CString text) : code_(code), text_(std::move(text)) {}
  CError(int code, const char16_t* text) : code_(code), text_(text) {}
  virtual ~CError() = default;
  int Code() const { return code_; }
  const CString& Text() const { return text_; }

private:
  int code_;
  CString text_;
};

// A failed check at a known place in the source.
class CExceptionSourceLocation : public CException {
public:
  CExceptionSourceLocation(const char* sourceFile, int line, ::MessageId messageId);
  const CString& SourceFile() const { return sourceFile_; }
  int Line() const { return line_; }
  int MessageId() const { return messageId_; }
  bool GetMessageText(CString& text) const override;

private:
  CString sourceFile_;
  int line_;
  int messageId_;
};

// Failures of the record readers of the file formats.
class CTextRecordException : public CExceptionSourceLocation { using CExceptionSourceLocation::CExceptionSourceLocation; };
class CIGESRecordException : public CTextRecordException { using CTextRecordException::CTextRecordException; };
class CVDARecordException : public CTextRecordException { using CTextRecordException::CTextRecordException; };
class CInputRecordException : public CExceptionSourceLocation { using CExceptionSourceLocation::CExceptionSourceLocation; };
class CTMRecordException : public CInputRecordException { using CInputRecordException::CInputRecordException; };

// A run-time error of the macro language: what was executing and the line.
class CMacroRuntimeException : public CException {
public:
  CMacroRuntimeException(CString executing, int line, bool reported = false)
      : executing_(std::move(executing)), line_(line), reported_(reported) {}
  const CString& Executing() const { return executing_; }
  int Line() const { return line_; }
  // True when the failure's reason and place are in the log already (a system function that refused its call).
  bool Reported() const { return reported_; }
  bool GetMessageText(CString& text) const override;

private:
  CString executing_;
  int line_;
  bool reported_;
};

// Ends a macro program quietly; not a failure, so not a CException.
class CMacroTerminateException {};

// An archive or entity-conversion failure (messages 8009 to 8014, 8029).
class CEntityArchiveException : public CException {
public:
  explicit CEntityArchiveException(::MessageId messageId) : messageId_(ToInt(messageId)) {}
  int MessageId() const { return messageId_; }
  bool GetMessageText(CString& text) const override;

private:
  int messageId_;
};

// An archive record of a version that is no longer supported: the reader skips the entity.
class CDeprecatedEntityException : public CException {
public:
  bool GetMessageText(CString& text) const override;
};

// A plan run was stopped from outside.
class CPlanTerminationException : public CException {
public:
  bool GetMessageText(CString& text) const override;
};

// A plan gives up with its own text.
class CPlanAbortException : public CException {
public:
  explicit CPlanAbortException(CString text) : text_(std::move(text)) {}
  bool GetMessageText(CString& text) const override;

private:
  CString text_;
};

[[noreturn]] void ThrowAtSourceLocation(const char* sourceFile, int line, MessageId messageId);
[[noreturn]] void ThrowArchiveException(MessageId messageId);
[[noreturn]] void ThrowDeprecatedEntity();
[[noreturn]] void ThrowMacroRuntimeError(const CString& executing, int line);
[[noreturn]] void ThrowMacroTerminate();

// The text any caught exception reports: kernel exceptions their own text, out of memory message 171,
// anything else message 8000.
CString DescribeCurrentException();

