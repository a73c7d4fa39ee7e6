#pragma once
// Computation hosts of the tests: one that shows nothing and keeps the messages a computation would show, and
// one that also hands the kernel the bundled stepped block (100 x 60 x 55) as temp.stl in the billet frame, its
// top at Z = 0.

#include <QStringList>

#include "compute/PlanComputation.h"

class QuietComputationHost : public TComputationHost {
public:
  void ShowMessage(const QString& text) override { messages << text; }
  void StartCalculating() override {}
  void StopCalculating() override {}
  void ShowProgress(int) override {}
  void KernelFinished() override {}
  void AttachPlanButtons(TMachiningData&) override {}
  QStringList messages;
};

class BundledModelHost : public QuietComputationHost {
public:
  bool WriteTempModel(const QString& fileName) override;
};
