#pragma once
// The property sheet of a VDA-FS file as a model without a screen: a header page and a directory page, each
// one list of (Field, Value) rows under its dialog template and list-control ids.

#include <utility>
#include <vector>

#include "Runtime/KString.h"

class VDAFileProperties;

struct CVDAPropertyPage {
  int templateId = 0;
  int listId = 0;
  std::vector<CString> columns;
  std::vector<std::pair<CString, CString>> rows;
};

// The header lines that are shown, with their labels; the further lines follow with labels of their own.
class CVDAHeaderPage : public CVDAPropertyPage {
public:
  static constexpr int kTemplateId = 5300;
  static constexpr int kListId = 5301;
  explicit CVDAHeaderPage(const VDAFileProperties& properties);
};

// One row per entity type in ascending type order: the type's display name and its statement count.
class CVDADirectoryPage : public CVDAPropertyPage {
public:
  static constexpr int kTemplateId = 5302;
  static constexpr int kListId = 5303;
  explicit CVDADirectoryPage(const VDAFileProperties& properties);
};

class CVDAFilePropertiesDlg {
public:
  static constexpr int kCaptionId = 5329;
  explicit CVDAFilePropertiesDlg(const VDAFileProperties& properties)
      : headerPage(properties), directoryPage(properties) {}

  CString Caption() const;
  int FirstPage() const { return 0; }

  CVDAHeaderPage headerPage;
  CVDADirectoryPage directoryPage;
};
