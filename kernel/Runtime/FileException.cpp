#include "Runtime/FileException.h"

#include <cstring>

CString SystemErrorText(int systemError) {
  char buffer[256];
  // The GNU strerror_r returns the text, which may or may not be in the buffer.
  const char* text = strerror_r(systemError, buffer, sizeof buffer);
  return CString::FromUtf8(text ? text : "");
}

bool CFileException::GetMessageText(CString& text) const {
  text = path_.IsEmpty() ? SystemErrorText(systemError_) : path_ + u": " + SystemErrorText(systemError_);
  return true;
}
