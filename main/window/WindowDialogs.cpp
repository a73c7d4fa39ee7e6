/*
 * Passes the pages' messages and questions on to the window's hooks. The tool editor and file
 * dialog hooks may be empty, and the real dialog then runs; MessageBox and AskYesNo have no such
 * fallback and must be set before use, as SetStandardQuestions does.
 */
#include "window/WindowDialogs.h"

#include <QFileDialog>

#include "forms/ToolEditor.h"
#include "window/WindowHooks.h"

TWindowDialogs::TWindowDialogs(QWidget& parent, TWindowHooks& hooks, std::function<bool()> confirmDiscardJob)
    : parent_(parent), hooks_(hooks), confirmDiscardJob_(std::move(confirmDiscardJob)) {}

void TWindowDialogs::ShowMessage(const QString& text) { hooks_.MessageBox(text); }

bool TWindowDialogs::Confirm(const QString& question) { return hooks_.AskYesNo(question); }

int TWindowDialogs::ExecToolEditor(TToolEditor& editor) {
  return hooks_.ToolEditorHook ? hooks_.ToolEditorHook(editor) : editor.exec();
}

QString TWindowDialogs::ChooseFile(const QString& caption, const QString& folder, const QString& filter) {
  if (hooks_.OpenFileDialog) return hooks_.OpenFileDialog(caption, folder, filter);
  return QFileDialog::getOpenFileName(&parent_, caption, folder, filter);
}
