#pragma once
// The property sheets of the transform plans and of plans whose result is a file.

#include <cstdint>

#include "UI/PlanDialogBase.h"

// Every transform plan: one work-plane page.
class CWorkPlaneDlg : public CPlanBaseDlg {
public:
  static constexpr std::int32_t kWorkPlanePage = 7269;
  CWorkPlaneDlg(CEntityDatabase* database, CEntityKey plan);
};

// A plan that writes a file: which kind of file its browse button offers and which parameter holds the path.
class CPlanFileDlg : public CPlanBaseDlg {
public:
  CPlanFileDlg(CEntityDatabase* database, CEntityKey plan, int fileKind, std::int32_t fileParameter);
  int FileKind() const { return fileKind_; }
  std::int32_t FileParameter() const { return fileParameter_; }

private:
  int fileKind_;
  std::int32_t fileParameter_;
};

class CVRMLWriterDlg : public CPlanFileDlg {
public:
  static constexpr int kFileKind = 8;
  static constexpr std::int32_t kFileNameParameter = 6807;
  CVRMLWriterDlg(CEntityDatabase* database, CEntityKey plan);
};
