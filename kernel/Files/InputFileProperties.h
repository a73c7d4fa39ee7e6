#pragma once
// What the user is shown about an input file. Each format shows its own property sheet; the base has nothing
// to show.

#include "Runtime/KString.h"

class CInputFileProperties {
public:
  explicit CInputFileProperties(CString path) : path_(std::move(path)) {}
  virtual ~CInputFileProperties() = default;
  // True when a property sheet was shown.
  virtual bool ShowProperties() { return false; }
  const CString& Path() const { return path_; }

private:
  CString path_;
};
