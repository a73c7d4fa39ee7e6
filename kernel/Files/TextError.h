#pragma once
// An error met while reading a text file, with the byte offset of the offending character from the first
// byte of the file, so that the user can find it.

#include <cstdint>

#include "Runtime/Exceptions.h"

class CTextError : public CError {
public:
  // A position of -1 means the place is not in the file (a record that was not read from a mapped view).
  CTextError(int code, CString text, std::int64_t position) : CError(code, std::move(text)), position_(position) {}
  ~CTextError() override = default;
  std::int64_t Position() const { return position_; }

private:
  std::int64_t position_;
};
