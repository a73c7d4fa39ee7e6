#pragma once
// The solids of a RAW file, in file order, with the triangles each kept. Shown in the RAW properties sheet.

#include <cstdint>
#include <vector>

#include "Files/InputFileProperties.h"
#include "Runtime/KString.h"

class RAWFileProperties : public CInputFileProperties {
public:
  struct Solid {
    CString name;
    std::int32_t triangles = 0;
  };

  explicit RAWFileProperties(CString path) : CInputFileProperties(std::move(path)) {}

  void AddSolid(const CString& name, std::int32_t triangles) { solids.push_back({name, triangles}); }
  // Builds the sheet, hands it to the user-interface hook when there is one; false whatever happens.
  bool ShowProperties() override;

  std::vector<Solid> solids;
};
