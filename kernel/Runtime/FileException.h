#pragma once
// A failed file operation: the system's error number and the file. Its text is the system's description.

#include "Runtime/Exceptions.h"
#include "Runtime/KString.h"

class CFileException : public CException {
public:
  CFileException(int systemError, CString path) : systemError_(systemError), path_(std::move(path)) {}
  int SystemError() const { return systemError_; }
  const CString& Path() const { return path_; }
  bool GetMessageText(CString& text) const override;

private:
  int systemError_;
  CString path_;
};

// The system's description of an error number (errno).
CString SystemErrorText(int systemError);
