#pragma once
// A stand-in for the parts of the main window that the wizard's pages are given, all eight: the job and the page
// shown, the messages, the plans and the plan commands, the scene with the view's verbs, the billet, the cut
// plane, NC output and the loaders. Each step a page asks for is written down; a dialog, a computation or an
// answer the test has not scripted fails the test.

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/Vector3f.h"
#include "compute/PlanCommands.h"
#include "compute/PlanComputation.h"
#include "model/MachiningStrategy.h"
#include "model/ToolOffsets.h"
#include "window/ModelSetupState.h"
#include "window/WizardBillet.h"
#include "window/WizardCutPlane.h"
#include "window/WizardJob.h"
#include "window/WizardLoaders.h"
#include "window/WizardMessages.h"
#include "window/WizardNcOutput.h"
#include "window/WizardPages.h"
#include "window/WizardPlans.h"
#include "window/WizardScene.h"

class TSetupPageWindow : public TWizardJob,
                         public TWizardMessages,
                         public TWizardPlans,
                         public TWizardScene,
                         public TWizardBillet,
                         public TWizardCutPlane,
                         public TWizardNcOutput,
                         public TWizardLoaders {
public:
  explicit TSetupPageWindow(TModelSetupState& model) : model_(model) {}

  bool picture = false;
  bool car = false;
  TWizardPage page = TWizardPage::LoadModel;
  // What ModelSize answers.
  TVector3f modelSize;
  // The answer to a Yes/No question; none: the page is not expected to ask.
  std::optional<bool> answer;
  std::vector<std::string> steps;
  // Whether the window was moving the model each time the page had the model measured.
  std::vector<bool> measuredWhileMoving;
  // The placement's cut plane each time the page had the plane drawn.
  std::vector<double> planesDrawn;
  QStringList messages, questions;
  double sizeEdits[3] = {};
  TMachiningList plans;
  TToolOffsets tools, library;

  bool BitmapMode() const override { return picture; }
  bool TorvexMode() const override { return car; }
  bool ModelLoaded() const override { return true; }
  TWizardPage ActivePage() const override { return page; }
  void CloseWindow() override { Unexpected("CloseWindow"); }

  void ShowMessage(const QString& text) override { messages << text; }
  bool ConfirmDiscardJob() override { return Unexpected("ConfirmDiscardJob"), false; }
  bool Confirm(const QString& question) override {
    questions << question;
    if (!answer) Unexpected("Confirm");
    return answer.value_or(false);
  }
  int ExecToolEditor(TToolEditor&) override { return Unexpected("ExecToolEditor"), 0; }
  QWidget* DialogParent() override { return nullptr; }

  TMachiningList& Plans() override { return plans; }
  TToolOffsets& Tools() override { return tools; }
  TToolOffsets& ToolLibrary() override { return library; }
  TPlanCommands& Commands() override { return commands_; }
  void StopComputation() override { steps.push_back("StopComputation"); }

  // As the window: the placement measures the loaded model as it now stands.
  void UpdateModelBounds() override {
    model_.Placement.UpdateModelBounds(model_.LoadedModel);
    measuredWhileMoving.push_back(model_.ModelChanging);
    steps.push_back("UpdateModelBounds");
  }
  TVector3f ModelSize() const override { return modelSize; }
  void ShowModelsInScene() override { steps.push_back("ShowModelsInScene"); }
  void PlaceCutModel() override { steps.push_back("PlaceCutModel"); }
  void ResetModelPlacement() override { steps.push_back("ResetModelPlacement"); }
  void ShowModelFits(bool fits) override { steps.push_back(fits ? "ShowModelFits" : "ShowModelRed"); }
  void MarkTempModelDirty() override { steps.push_back("MarkTempModelDirty"); }
  void ShowScale(double) override { steps.push_back("ShowScale"); }
  void ResetView() override { steps.push_back("ResetView"); }
  void KeepSceneInView() override { steps.push_back("KeepSceneInView"); }
  void ShowObject(TSceneObject, bool shown) override { steps.push_back(shown ? "ShowObject" : "HideObject"); }
  void SetBilletWallsOpaque(bool opaque) override { steps.push_back(opaque ? "OpaqueWalls" : "SeeThroughWalls"); }
  void PlaceDatum(const TVector3f&) override { steps.push_back("PlaceDatum"); }
  void InvalidateSimulation() override { steps.push_back("InvalidateSimulation"); }

  void SetBilletSize(double, double, double, bool) override { steps.push_back("SetBilletSize"); }
  void RedrawBillet() override { steps.push_back("RedrawBillet"); }

  void PlaceCuttingPlane() override { planesDrawn.push_back(model_.Placement.CutPlane); }
  void WriteSizeEdits(double x, double y, double z) override {
    sizeEdits[0] = x, sizeEdits[1] = y, sizeEdits[2] = z;
    steps.push_back("WriteSizeEdits");
  }
  void UpdateSizeLabels() override { steps.push_back("UpdateSizeLabels"); }

  void FillNcModelValues(TNcModelValues&) const override {}
  int ChoosePost(const QStringList&, int) override { return Unexpected("ChoosePost"), -1; }
  QString ChooseProgramFile(const QString&, const QString&, const QString&) override {
    return Unexpected("ChooseProgramFile"), QString();
  }
  bool DirectOutput() const override { return false; }
  void SendToSimulator(const QString&) override { Unexpected("SendToSimulator"); }

  void Open3DButtClick() override { steps.push_back("Open3DButtClick"); }
  void ReOpenClick() override { steps.push_back("ReOpenClick"); }
  void OpenTorvexButtClick() override { steps.push_back("OpenTorvexButtClick"); }
  void OpenBMPButtClick() override { steps.push_back("OpenBMPButtClick"); }
  void OpenProjectClick() override { steps.push_back("OpenProjectClick"); }
  void InvertModelButtClick() override { steps.push_back("InvertModelButtClick"); }

private:
  static void Unexpected(const char* step) { ADD_FAILURE() << "the page asked the window for " << step; }

  // The plan commands' own window: no page under test computes a plan or opens a plan's dialog.
  class TNoPlanWindow : public TComputationHost, public TPlanCommandHost {
  public:
    void ShowMessage(const QString&) override { Unexpected("a plan command's message"); }
    void StartCalculating() override { Unexpected("StartCalculating"); }
    void StopCalculating() override { Unexpected("StopCalculating"); }
    void ShowProgress(int) override {}
    void KernelFinished() override { Unexpected("KernelFinished"); }
    bool WriteTempModel(const QString&) override { return Unexpected("WriteTempModel"), false; }
    void AttachPlanButtons(TMachiningData&) override {}
    std::optional<TMachiningType> ChoosePlanType() override { return Unexpected("ChoosePlanType"), std::nullopt; }
    TParamEdit EditParams(const TParamEditRequest&) override { return Unexpected("EditParams"), TParamEdit{}; }
    void PlansChanged() override {}
    bool BilletBounds(TPlanBox&) override { return false; }
    bool ModelBounds(TPlanBox&) override { return false; }
    TPlanBox BaseRasterBox() override { return {}; }
    bool ImageReliefMode() const override { return false; }
    int CurrentTool() const override { return 1; }
    void SelectTool(int) override {}
    void ShowCustomBounds(const TPlanBox&) override { Unexpected("ShowCustomBounds"); }
    void HideCustomBounds() override {}
    void SetPlanControlsEnabled(bool) override {}
  };

  TModelSetupState& model_;
  TNoPlanWindow planWindow_;
  TPlanComputation computation_{nullptr, plans, tools, planWindow_};
  TPlanCommands commands_{plans, computation_, planWindow_};
};
