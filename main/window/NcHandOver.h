#pragma once
// What the CNC Output page asks of the window, served beside it: the model's numbers NC output reads, the control
// a first program is for, the file a program is saved to, and the hand-over to the simulator while direct output
// is on.

#include <functional>

#include "window/WizardNcOutput.h"

class QWidget;
class TNetUtil;
struct TModelSetupState;
struct TWindowHooks;

class TNcHandOver : public TWizardNcOutput {
public:
  // `directOutput`: the user has a written program handed to the simulator.
  TNcHandOver(QWidget& parent, TWindowHooks& hooks, const TModelSetupState& model, TNetUtil& netUtil,
              std::function<bool()> directOutput);

  void FillNcModelValues(TNcModelValues& values) const override;
  int ChoosePost(const QStringList& posts, int shown) override;
  QString ChooseProgramFile(const QString& start, const QString& filter, const QString& extension) override;
  bool DirectOutput() const override { return directOutput_(); }
  void SendToSimulator(const QString& file) override;

private:
  QWidget& parent_;
  TWindowHooks& hooks_;
  const TModelSetupState& model_;
  TNetUtil& netUtil_;
  std::function<bool()> directOutput_;
};
