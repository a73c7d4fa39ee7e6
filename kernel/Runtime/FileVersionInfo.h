#pragma once
// The version of a module. Linux binaries carry no version resource, so only the modules built from this
// source tree (the kernel and the programs linked with it) have one: the product version they were built as.

#include "Runtime/KString.h"

class CFileVersionInfo {
public:
  // `path` null: the module holding the kernel. False when the file has no version information.
  [[nodiscard]] bool Load(const CString* path);
  // The "ProductVersion" value; empty when nothing is loaded.
  CString GetProductVersion() const;
  void Free();
  bool IsValid() const { return valid_; }

private:
  CString productVersion_;
  bool valid_ = false;
};
