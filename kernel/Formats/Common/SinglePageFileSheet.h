#pragma once
// The properties sheet of a file shown on one page, with one OK button: the page is made from the properties it
// shows and only reads them.

#include <cstdint>

#include "UI/PropertySheet.h"

template <class Page>
class CSinglePageFileSheet : public CZELPropertySheet {
public:
  template <class Properties>
  CSinglePageFileSheet(const Properties& properties, std::int32_t captionId, const void* parent, int firstPage)
      : CZELPropertySheet(captionId, parent, firstPage), page_(properties) {}

  int DoModal() override {
    PrepareSingleSheet(*this, page_);
    return CZELPropertySheet::DoModal();
  }
  bool OnInitDialog() override {
    const bool result = InitFilePropertiesSheet(*this);
    MakeSingleOKButton(*this);
    return result;
  }
  Page& HeaderPage() { return page_; }

private:
  Page page_;
};
