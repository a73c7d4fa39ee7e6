#pragma once
// A failed operating-system file call: the system's error number (errno) and the file, when one is named.

#include "Runtime/Exceptions.h"
#include "Runtime/KString.h"

class CFileException : public CException {
public:
  CFileException(int systemError, CString path) : systemError_(systemError), path_(std::move(path)) {}
  int SystemError() const { return systemError_; }
  const CString& Path() const { return path_; }
  // The system's description of the error, after the path when there is one.
  bool GetMessageText(CString& text) const override;

private:
  int systemError_;
  CString path_;
};

// The system's description of an error number (errno).
CString SystemErrorText(int systemError);
