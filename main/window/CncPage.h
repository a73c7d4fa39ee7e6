#pragma once
// The CNC Output page of the wizard: the post-processor choice, the datum in the billet frame, and the writers of
// the posted program (with its left-hand twin for a car) and of the native program. The window owns the controller
// and keeps the post-processor, the plan list, the tool table and the model set-up's state it reads; the controller
// must not outlive the window.

#include <functional>

#include "window/WizardPageController.h"

class QComboBox;
class QWidget;
class TLengthSpinBox;
class TWizardJob;
class TWizardMessages;
class TWizardNcOutput;
class TWizardPlans;
class TWizardScene;
class TNetUtil;
class TOptions;
class TPostProc;
struct TModelSetupState;
struct TNcModelValues;

class TCncPageController : public TWizardPageController {
public:
  TCncPageController(TWizardJob& job, TWizardMessages& messages, TWizardPlans& plans, TWizardScene& scene,
                     TWizardNcOutput& nc, TOptions& options, TModelSetupState& model, TPostProc& post,
                     TNetUtil& netUtil);

  QWidget* BuildPage(TWizardPage) override { return Build(); }
  void Entering() override { Shown(); }
  QWidget* Build();
  void Shown();
  // The values NC output reads from the billet, the model and the datum.
  TNcModelValues NcModelValues() const;
  // The file name comes from a save dialog unless given.
  bool SavePostedProgram(QString fileName);
  bool SaveNativeProgram(QString fileName);
  // The post the options name (outside car mode, the one the user chose last).
  void SelectOptionsPost();
  // The datum edits' ranges follow the billet; the scene's datum symbol follows the edits.
  void UpdateDatum();
  QComboBox* PostCombo() const { return postCombo_; }
  TLengthSpinBox* DatumEdit(int axis) const { return datumEdits_[axis]; }

private:
  void DatumPosChange(int axis, double value);
  // The hand-over of a written program, or none when direct output is off.
  std::function<void(const QString&)> SimulatorHandOver();

  TWizardJob& job_;
  TWizardMessages& messages_;
  TWizardPlans& plans_;
  TWizardScene& scene_;
  TWizardNcOutput& nc_;
  TOptions& options_;
  TModelSetupState& model_;
  TPostProc& post_;
  TNetUtil& netUtil_;
  QComboBox* postCombo_ = nullptr;
  TLengthSpinBox* datumEdits_[3] = {};
};
