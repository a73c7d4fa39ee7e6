#pragma once
// What a user may want to see about an imported IGES file: its start text, its 25 global parameters and how
// many entities of each type and on each level it held. The property sheet is a model of four pages of rows
// that a host shows; the kernel itself shows nothing.

#include <cstdint>
#include <map>
#include <vector>

#include "Files/InputFileProperties.h"
#include "Formats/IGES/IGESSendingSystem.h"
#include "Runtime/KString.h"

struct IGESGlobalRecord {
  char parameterDelimiter = ',';
  char recordDelimiter = ';';
  CString productIdFromSender;
  CString fileName;
  CString systemId;
  CString preprocessorVersion;
  std::int32_t integerBits = 0;
  std::int32_t singleMagnitude = 0;
  std::int32_t singleSignificance = 0;
  std::int32_t doubleMagnitude = 0;
  std::int32_t doubleSignificance = 0;
  CString productIdForReceiver;
  double modelSpaceScale = 0.0;
  std::int32_t unitFlag = 0;
  CString units;
  std::int32_t lineWeightGradations = 0;
  double maximumLineWeight = 0.0;
  CString generationDate;
  double minimumResolution = 0.0;
  double maximumCoordinate = 0.0;
  CString author;
  CString organisation;
  std::int32_t versionNumber = 0;
  std::int32_t draftingStandard = 0;
  CString modelDate;
  IGESSendingSystem sendingSystem;
};

// One row of a page of the sheet.
struct IGESPropertyRow {
  CString label;
  CString value;
};

class IGESFileProperties : public CInputFileProperties {
public:
  explicit IGESFileProperties(CString path) : CInputFileProperties(std::move(path)) {}
  ~IGESFileProperties() override = default;

  // Empties both count maps; every load starts with it.
  void ResetCounts();
  void CountEntity(std::int32_t mappedType, std::int32_t level);

  // The pages, in the order start, global, directory, levels.
  CString StartPageText() const;
  std::vector<IGESPropertyRow> GlobalPageRows() const;
  std::vector<IGESPropertyRow> DirectoryPageRows() const;
  std::vector<IGESPropertyRow> LevelsPageRows() const;
  // The sheet's caption.
  static CString Caption();
  // Shows the four pages as a sheet; true whatever the user did.
  bool ShowProperties() override;

  std::vector<CString> startLines;
  IGESGlobalRecord global;
  std::map<std::int32_t, std::int64_t> countsByType;
  std::map<std::int32_t, std::int64_t> countsByLevel;
};
