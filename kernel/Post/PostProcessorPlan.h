#pragma once
// The plan that writes a tape file: it finds the registered post named by PostProcessorName and runs it over
// the toolpath plans of its input into FileName. The tool sheet plan is the same with a tool-sheet post.

#include <cstdint>
#include <vector>

#include "UI/PlanDialogBase.h"
#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanBase.h"
#include "Runtime/Ids.h"

class CPostProcessorPlan : public CPlanBase {
public:
  static constexpr std::int32_t kTypeNumber = 5140;
  static constexpr std::int32_t kClassVersion = 2;
  static constexpr std::int32_t kOldToolpathsIn = 6781;

  CPostProcessorPlan() : CPostProcessorPlan(kTypeNumber, u"\"Orvane CLD File\"") {}
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

protected:
  CPostProcessorPlan(std::int32_t typeNumber, const CString& defaultPost);
};

class CToolsheetPlan : public CPostProcessorPlan {
public:
  static constexpr std::int32_t kTypeNumber = 5203;
  static constexpr std::int32_t kClassVersion = 1;
  CToolsheetPlan() : CPostProcessorPlan(kTypeNumber, u"\"Extended Toolsheet\"") {}
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
};

class EvaPostProcessorPlan : public EvaPlan {
public:
  using EvaPlan::EvaPlan;
  bool Execute(CPlanProgress* progress) override;

protected:
  // The units SetFileNameAndUnits receives.
  virtual int SetUpUnits(int tapefileUnits) const { return tapefileUnits; }
};

class EvaToolsheetPlan : public EvaPostProcessorPlan {
public:
  using EvaPostProcessorPlan::EvaPostProcessorPlan;

protected:
  int SetUpUnits(int) const override { return 0; }
};

// The post-processor plan's dialog: one parameter page; for the post-processor plan (not the tool sheet) the
// file name is fixed from the project's tape folder, prefix and next tape number when it opens.
class CPostProcessorDlg : public CPlanBaseDlg {
public:
  static constexpr std::int32_t kTemplate = 6713;
  CPostProcessorDlg(CEntityDatabase* database, CEntityKey plan, std::int32_t templateNumber = kTemplate);
  // Fills the post-processor list, which the page shows as the combo box of PostProcessorName; the base's answer.
  bool OnInitDialog() override;
  // The entries of the PostProcessorName list and the one selected (-1 for none).
  const std::vector<CString>& PostProcessorChoices() const { return choices_; }
  int SelectedChoice() const { return selected_; }

private:
  std::vector<CString> choices_;
  int selected_ = -1;
};

class CToolsheetDlg : public CPostProcessorDlg {
public:
  static constexpr std::int32_t kTemplate = 7267;
  CToolsheetDlg(CEntityDatabase* database, CEntityKey plan) : CPostProcessorDlg(database, plan, kTemplate) {}
};

// The FileName expression the post-processor dialog sets: the literal of the tape folder, prefix and tape
// number (at least two digits), then the extension of the chosen post.
CString FixedTapeFileNameExpression(const CString& tapeDirectory, const CString& prefix, std::int32_t tapeNumber);

void RegisterPostProcessorPlans();
