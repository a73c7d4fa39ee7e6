#pragma once
// What an archive file says about itself, as a sheet of two read-only pages: its properties record and the
// count of its archived entities by kind.

#include <cstdint>

#include "UI/PropertySheet.h"

class EntityArchiveFileProperties;

class CEntityArchiveHeaderPage : public CZELPropertyPage {
public:
  static constexpr std::int32_t kTemplate = 5408;
  static constexpr std::int32_t kCreated = 5404;
  static constexpr std::int32_t kComputerName = 5409;
  static constexpr std::int32_t kWriterVersion = 5406;
  static constexpr std::int32_t kWideStrings = 5402;
  explicit CEntityArchiveHeaderPage(const EntityArchiveFileProperties& properties);
  bool OnInitDialog() override;

private:
  const EntityArchiveFileProperties& properties_;
};

class CEntityArchiveDirectoryPage : public CZELPropertyPage {
public:
  static constexpr std::int32_t kTemplate = 5405;
  static constexpr std::int32_t kList = 5407;
  explicit CEntityArchiveDirectoryPage(const EntityArchiveFileProperties& properties);
  void DoDataExchange(bool saving) override;
  bool OnInitDialog() override;
  const CZELListCtrl& List() const { return list_; }

private:
  const EntityArchiveFileProperties& properties_;
  CZELListCtrl list_;
};

class CEntityArchiveFilePropertiesDlg : public CZELPropertySheet {
public:
  static constexpr std::int32_t kCaption = 5403;
  explicit CEntityArchiveFilePropertiesDlg(const EntityArchiveFileProperties& properties);
  int DoModal() override;
  CEntityArchiveHeaderPage& HeaderPage() { return header_; }
  CEntityArchiveDirectoryPage& DirectoryPage() { return directory_; }

private:
  CEntityArchiveHeaderPage header_;
  CEntityArchiveDirectoryPage directory_;
};

// A date number (days since 30 December 1899, the fraction the time of day) in the locale's full form.
CString FormatDateNumber(double date);

// Makes the sheet the one an archive's properties show; safe to call repeatedly.
void RegisterArchivePropertiesSheet();
