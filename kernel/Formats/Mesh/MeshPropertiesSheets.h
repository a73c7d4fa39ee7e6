#pragma once
// The property sheets of STL and RAW files: one page each, the STL page with the solid's name and facet
// count, the RAW page with a list of the solids and their triangles. They only read the properties.

#include <cstdint>

#include "Formats/Common/SinglePageFileSheet.h"
#include "UI/PropertySheet.h"

class RAWFileProperties;
class STLFileProperties;

namespace MeshSheetIds {
constexpr std::int32_t kSTLCaption = 5505;
constexpr std::int32_t kSTLPageTemplate = 5503;
constexpr std::int32_t kSTLName = 5501;
constexpr std::int32_t kSTLFacetCount = 5504;
constexpr std::int32_t kRAWCaption = 5604;
constexpr std::int32_t kRAWPageTemplate = 5600;
constexpr std::int32_t kRAWSolidList = 5601;
}  // namespace MeshSheetIds

class CSTLHeaderPage : public CZELPropertyPage {
public:
  explicit CSTLHeaderPage(const STLFileProperties& properties);
  // Fills the name and facet controls; nothing is ever written back.
  void DoDataExchange(bool saving) override;

private:
  const STLFileProperties& properties_;
};

using CSTLFilePropertiesDlg = CSinglePageFileSheet<CSTLHeaderPage>;

class CRAWHeaderPage : public CZELPropertyPage {
public:
  explicit CRAWHeaderPage(const RAWFileProperties& properties);
  void DoDataExchange(bool saving) override;
  // The two columns and one row per solid, in file order.
  bool OnInitDialog() override;
  const CZELListCtrl& SolidList() const { return list_; }

private:
  const RAWFileProperties& properties_;
  CZELListCtrl list_;
};

using CRAWFilePropertiesDlg = CSinglePageFileSheet<CRAWHeaderPage>;
