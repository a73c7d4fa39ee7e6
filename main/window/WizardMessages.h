#pragma once
// What the wizard's pages tell and ask the user through the window: a message, the question before a command
// discards the job, the tool editor shown modally, and the parent of the dialogs and menus the pages open. The
// window implements it; tests answer it themselves.

class QString;
class QWidget;
class TToolEditor;

class TWizardMessages {
public:
  virtual ~TWizardMessages() = default;

  virtual void ShowMessage(const QString& text) = 0;
  // True to go on.
  virtual bool ConfirmDiscardJob() = 0;
  // A Yes/No question; true for Yes.
  virtual bool Confirm(const QString& question) = 0;
  // The dialog's result.
  virtual int ExecToolEditor(TToolEditor& editor) = 0;
  virtual QWidget* DialogParent() = 0;
};
