#pragma once
// What the DMT reader learnt about its file's header.

#include <cstdint>

#include "Files/InputFileProperties.h"
#include "Runtime/KString.h"

class DMTFileProperties : public CInputFileProperties {
public:
  explicit DMTFileProperties(CString path) : CInputFileProperties(std::move(path)) {}

  CString title;
  bool littleEndian = true;
  bool doubleReals = false;
  std::int32_t blockCount = 0;
  // Two header words the file carries and nothing reads.
  std::int32_t headerWord3 = 0;
  std::int32_t headerWord4 = 0;
};
