#pragma once
// What the window tells and asks the user for its pages, and the dialogs it opens for them, each through the
// hooks tests replace. Whether a command may discard the job is the window's own question.

#include <QString>

#include <functional>

#include "window/WizardMessages.h"

class QWidget;
struct TWindowHooks;

class TWindowDialogs : public TWizardMessages {
public:
  TWindowDialogs(QWidget& parent, TWindowHooks& hooks, std::function<bool()> confirmDiscardJob);

  void ShowMessage(const QString& text) override;
  bool ConfirmDiscardJob() override { return confirmDiscardJob_(); }
  bool Confirm(const QString& question) override;
  int ExecToolEditor(TToolEditor& editor) override;
  QWidget* DialogParent() override { return &parent_; }
  // The file the user chooses to open; empty when cancelled.
  QString ChooseFile(const QString& caption, const QString& folder, const QString& filter);

private:
  QWidget& parent_;
  TWindowHooks& hooks_;
  std::function<bool()> confirmDiscardJob_;
};
