#pragma once
// What the TRI reader learnt about its file's header.

#include <cstdint>

#include "Files/InputFileProperties.h"
#include "Runtime/KString.h"

class TRIFileProperties : public CInputFileProperties {
public:
  explicit TRIFileProperties(CString path) : CInputFileProperties(std::move(path)) {}

  CString title;
  std::int32_t surfaceCount = 0;
};
