#pragma once
// A computation host that hands the kernel the bundled stepped block (100 x 60 x 55) as temp.stl in the billet
// frame, its top at Z = 0, and keeps the messages the computation would show.

#include <QStringList>

#include "compute/PlanComputation.h"

class BundledModelHost : public TComputationHost {
public:
  void ShowMessage(const QString& text) override { messages << text; }
  void StartCalculating() override {}
  void StopCalculating() override {}
  void ShowProgress(int) override {}
  void KernelFinished() override {}
  bool WriteTempModel(const QString& fileName) override;
  void AttachPlanButtons(TMachiningData&) override {}
  QStringList messages;
};
