#pragma once
// The sheet of a file read through the outside CAD library: one page listing the header as Name/Value rows,
// and a single OK button.

#include <cstdint>

#include "Formats/Common/SinglePageFileSheet.h"
#include "UI/PropertySheet.h"

class GAXOFileProperties;

namespace GAXOSheetIds {
constexpr std::int32_t kPageTemplate = 2501;
constexpr std::int32_t kHeaderList = 2501;
}  // namespace GAXOSheetIds

class CGAXOHeaderPage : public CZELPropertyPage {
public:
  explicit CGAXOHeaderPage(const GAXOFileProperties& properties);
  void DoDataExchange(bool saving) override;
  // The two columns and the header's rows.
  bool OnInitDialog() override;
  const CZELListCtrl& List() const { return list_; }

private:
  CZELListCtrl list_;
  const GAXOFileProperties& properties_;
};

using CGAXOFilePropertiesDlg = CSinglePageFileSheet<CGAXOHeaderPage>;
