#pragma once
// The property sheet of an imported IGES file: the start text, the global parameters, the entity counts by
// type and by level, one page each. The pages only read the properties.

#include <cstdint>

#include "UI/PropertySheet.h"

class IGESFileProperties;

namespace IGESSheetIds {
constexpr std::int32_t kStartTemplate = 5000, kStartText = 5006;
constexpr std::int32_t kGlobalTemplate = 5001, kGlobalList = 5004;
constexpr std::int32_t kDirectoryTemplate = 5002, kDirectoryList = 5010;
constexpr std::int32_t kLevelsTemplate = 5003, kLevelsList = 5200;
}  // namespace IGESSheetIds

class CIGESStartPage : public CZELPropertyPage {
public:
  explicit CIGESStartPage(const IGESFileProperties& properties);
  // Every start line followed by a line feed.
  void DoDataExchange(bool saving) override;

private:
  const IGESFileProperties& properties_;
};

// A page of one list of two columns.
class CIGESListPage : public CZELPropertyPage {
public:
  bool OnInitDialog() override;
  void DoDataExchange(bool saving) override;
  const CZELListCtrl& List() const { return list_; }

protected:
  CIGESListPage(const IGESFileProperties& properties, std::int32_t templateId, std::int32_t listId,
                const char16_t* first, const char16_t* second);
  virtual void Fill(CZELListCtrl& list) const = 0;
  const IGESFileProperties& properties_;

private:
  CZELListCtrl list_;
  std::int32_t listId_;
  const char16_t* first_;
  const char16_t* second_;
};

// Global fields 3 to 25 by their labels; the two delimiters are not shown.
class CIGESGlobalPage : public CIGESListPage {
public:
  explicit CIGESGlobalPage(const IGESFileProperties& properties);

protected:
  void Fill(CZELListCtrl& list) const override;
};

// One row per entity type in ascending type number: its name and count.
class CIGESDirectoryPage : public CIGESListPage {
public:
  explicit CIGESDirectoryPage(const IGESFileProperties& properties);

protected:
  void Fill(CZELListCtrl& list) const override;
};

// One row per level in ascending number: the level and its entity count.
class CIGESLevelsPage : public CIGESListPage {
public:
  explicit CIGESLevelsPage(const IGESFileProperties& properties);

protected:
  void Fill(CZELListCtrl& list) const override;
};

class CIGESFilePropertiesDlg : public CZELPropertySheet {
public:
  CIGESFilePropertiesDlg(const IGESFileProperties& properties, std::int32_t captionId, const void* parent,
                         int firstPage);
  // Pages start, global, directory, levels; no stacked tabs, no Apply and no Help button.
  int DoModal() override;
  bool OnInitDialog() override;
  CIGESStartPage& StartPage() { return start_; }
  CIGESGlobalPage& GlobalPage() { return global_; }
  CIGESDirectoryPage& DirectoryPage() { return directory_; }
  CIGESLevelsPage& LevelsPage() { return levels_; }

private:
  CIGESStartPage start_;
  CIGESGlobalPage global_;
  CIGESDirectoryPage directory_;
  CIGESLevelsPage levels_;
};
