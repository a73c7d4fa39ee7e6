#pragma once
// A failed operating-system file call. The cause classifies the error the way callers test it (missing file,
// denied access, full disk ...); the operating system's own error number travels with it.

#include "Runtime/Exceptions.h"

class CFileException : public CException {
public:
  enum Cause {
    none,
    genericException,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile,
  };

  CFileException(Cause cause, int osError, CString fileName = CString())
      : cause_(cause), osError_(osError), fileName_(std::move(fileName)) {}

  Cause GetCause() const { return cause_; }
  int GetOsError() const { return osError_; }
  const CString& FileName() const { return fileName_; }
  bool GetMessageText(CString& text) const override;

  // The cause an errno value stands for.
  static Cause CauseFromOsError(int osError);

private:
  Cause cause_;
  int osError_;
  CString fileName_;
};

// Throws the file exception for `osError` (an errno value); the file name may be empty.
[[noreturn]] void ThrowFileException(int osError, const CString& fileName = CString());
