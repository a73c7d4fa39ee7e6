#pragma once
// A stand-in for the parts of the main window that the model set-up's pages are given: the job and the page
// shown, the messages, the scene with the view's verbs, the billet and the cut plane. Each step a page asks for
// is written down; a dialog, which no set-up page under test opens, fails the test.

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Vector3f.h"
#include "window/ModelSetupState.h"
#include "window/WizardBillet.h"
#include "window/WizardCutPlane.h"
#include "window/WizardJob.h"
#include "window/WizardMessages.h"
#include "window/WizardPages.h"
#include "window/WizardScene.h"

class TSetupPageWindow : public TWizardJob,
                         public TWizardMessages,
                         public TWizardScene,
                         public TWizardBillet,
                         public TWizardCutPlane {
public:
  explicit TSetupPageWindow(TModelSetupState& model) : model_(model) {}

  bool car = false;
  TWizardPage page = TWizardPage::LoadModel;
  // What ModelSize answers.
  TVector3f modelSize;
  std::vector<std::string> steps;
  // Whether the window was moving the model each time the page had the model measured.
  std::vector<bool> measuredWhileMoving;
  // The placement's cut plane each time the page had the plane drawn.
  std::vector<double> planesDrawn;
  QStringList messages;
  double sizeEdits[3] = {};

  bool BitmapMode() const override { return false; }
  bool TorvexMode() const override { return car; }
  bool ModelLoaded() const override { return true; }
  TWizardPage ActivePage() const override { return page; }
  void CloseWindow() override { Unexpected("CloseWindow"); }

  void ShowMessage(const QString& text) override { messages << text; }
  bool ConfirmDiscardJob() override { return Unexpected("ConfirmDiscardJob"), false; }
  bool Confirm(const QString&) override { return Unexpected("Confirm"), false; }
  int ExecToolEditor(TToolEditor&) override { return Unexpected("ExecToolEditor"), 0; }
  QWidget* DialogParent() override { return Unexpected("DialogParent"), nullptr; }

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

private:
  static void Unexpected(const char* step) { ADD_FAILURE() << "the page asked the window for " << step; }
  TModelSetupState& model_;
};
