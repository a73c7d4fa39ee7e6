#pragma once
// What the TTR reader learnt about its file's header.

#include <cstdint>

#include "Files/InputFileProperties.h"
#include "Runtime/KString.h"

class TTRFileProperties : public CInputFileProperties {
public:
  explicit TTRFileProperties(CString path) : CInputFileProperties(std::move(path)) {}

  CString title;
  std::int32_t triangleCount = 0;
};
