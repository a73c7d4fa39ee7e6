#pragma once
// What the STL reader learnt about its file: the form, the solid's name and the number of facets.

#include <cstdint>

#include "Files/InputFileProperties.h"
#include "Runtime/KString.h"

class STLFileProperties : public CInputFileProperties {
public:
  enum Kind : std::int32_t { kUndetermined = 0, kASCII = 1, kBinary = 2 };

  explicit STLFileProperties(CString path) : CInputFileProperties(std::move(path)) {}
  ~STLFileProperties() override = default;

  // Undetermined, no name, facet count unknown.
  void Reset();
  // Takes the name without its trailing white space.
  void SetName(const CString& name);
  // Builds the sheet, hands it to the user-interface hook when there is one; false whatever happens.
  bool ShowProperties() override;

  std::int32_t kind = kUndetermined;
  CString name;
  // -1 while unknown. A binary header may claim any 32-bit count, so the value is kept in 64 bits.
  std::int64_t facetCount = -1;
};
