#pragma once
// The property sheets of the transform plans and of plans whose result is a file.

#include <cstdint>
#include <vector>

#include "Runtime/Ids.h"
#include "UI/PlanDialogBase.h"

// Every transform plan: one work-plane page.
class CWorkPlaneDlg : public CPlanBaseDlg {
public:
  static constexpr std::int32_t kWorkPlanePage = 7269;
  CWorkPlaneDlg(CEntityDatabase* database, CEntityKey plan);
};

// A plan whose parameter is one file name: its modal run is an open or save dialog on the path, not a sheet.
class CPlanFileDlg : public CPlanBaseDlg {
public:
  CPlanFileDlg(CEntityDatabase* database, CEntityKey plan, int fileType, bool open, ParameterId fileParameter);
  void AddFileType(int fileType) { fileTypes_.push_back(fileType); }
  // The chosen path becomes the parameter as a string literal: 1. Cancelled: 2, the parameter as it was.
  // Without a screen nobody chooses and the path stays, as accepted.
  int DoModal() override;

  int FileKind() const { return fileTypes_.front(); }
  const std::vector<int>& FileTypes() const { return fileTypes_; }
  std::int32_t SelectedFormat() const { return selectedFormat_; }
  bool IsOpen() const { return open_; }
  ParameterId FileParameter() const { return fileParameter_; }

private:
  std::vector<int> fileTypes_;
  std::int32_t selectedFormat_;
  bool open_;
  ParameterId fileParameter_;
};

class CVRMLWriterDlg : public CPlanFileDlg {
public:
  static constexpr int kFileKind = 8;
  CVRMLWriterDlg(CEntityDatabase* database, CEntityKey plan);
};

class CDatabaseArchiverDlg : public CPlanFileDlg {
public:
  CDatabaseArchiverDlg(CEntityDatabase* database, CEntityKey plan);
};

// Geometry files, then the outside toolkit's CAD files.
class CDatabaseLoaderDlg : public CPlanFileDlg {
public:
  CDatabaseLoaderDlg(CEntityDatabase* database, CEntityKey plan);
};
