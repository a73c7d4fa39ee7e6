#pragma once
// What a ToolMaker database says about itself: its header and how many entities of each type its load made;
// and its property sheet as a model without a screen, a header page and a directory page.

#include <cstdint>
#include <map>

#include "Files/InputFileProperties.h"
#include "UI/PropertySheet.h"
#include "Formats/ToolMaker/TMFileHeader.h"

class CTMFileProperties : public CInputFileProperties {
public:
  explicit CTMFileProperties(CString path) : CInputFileProperties(std::move(path)) {}

  void CountEntity(std::int32_t typeNumber) { ++typeCounts_[typeNumber]; }
  // Builds the sheet and hands it to the host's hook; the kernel has no screen, so nothing was shown.
  bool ShowProperties() override;

  TMFileHeader header;
  const std::map<std::int32_t, std::int32_t>& TypeCounts() const { return typeCounts_; }

private:
  std::map<std::int32_t, std::int32_t> typeCounts_;
};

// A page of (Field, Value) rows in one list.
class CTMListPage : public CZELPropertyPage {
public:
  CTMListPage(std::int32_t templateId, std::int32_t listId);
  bool OnInitDialog() override;
  const CZELListCtrl& List() const { return list_; }

protected:
  virtual void AddRows(CZELListCtrl& list) const = 0;

private:
  std::int32_t listId_;
  CZELListCtrl list_;
};

class CTMHeaderPage : public CTMListPage {
public:
  static constexpr std::int32_t kTemplateId = 4301;
  static constexpr std::int32_t kListId = 4303;
  explicit CTMHeaderPage(const TMFileHeader& header) : CTMListPage(kTemplateId, kListId), header_(header) {}

protected:
  void AddRows(CZELListCtrl& list) const override;

private:
  const TMFileHeader& header_;
};

// One row per entity type made, in ascending type order: its display name and count.
class CTMDirectoryPage : public CTMListPage {
public:
  static constexpr std::int32_t kTemplateId = 4318;
  static constexpr std::int32_t kListId = 4300;
  explicit CTMDirectoryPage(const std::map<std::int32_t, std::int32_t>& counts)
      : CTMListPage(kTemplateId, kListId), counts_(counts) {}

protected:
  void AddRows(CZELListCtrl& list) const override;

private:
  const std::map<std::int32_t, std::int32_t>& counts_;
};

class CTMFilePropertiesDlg : public CZELPropertySheet {
public:
  explicit CTMFilePropertiesDlg(const CTMFileProperties& properties);
  int DoModal() override;
  CString Caption() const { return u"ToolMaker File Properties"; }

  CTMHeaderPage headerPage;
  CTMDirectoryPage directoryPage;
};
