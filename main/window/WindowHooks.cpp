#include "window/WindowHooks.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QStringList>

#include "base/MainMessages.h"

namespace {

// The messages keep their lines apart with '\r'; the boxes break at '\n'.
QString BoxText(const QString& text) {
  QString shown = text;
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

}  // namespace

void SetStandardQuestions(TWindowHooks& hooks, QWidget* parent) {
  hooks.MessageBox = [parent](const QString& text) {
    QMessageBox::information(parent, MainCaption(TMainCaption::ProgramTitle), BoxText(text));
  };
  hooks.AskSaveChanges = [parent](const QString& text) {
    const QMessageBox::StandardButton answer =
        QMessageBox::question(parent, MainCaption(TMainCaption::ProgramTitle), BoxText(text),
                              QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    return answer == QMessageBox::Save      ? TSaveChangesAnswer::Save
           : answer == QMessageBox::Discard ? TSaveChangesAnswer::Discard
                                            : TSaveChangesAnswer::Cancel;
  };
  hooks.AskPost = [parent](const QStringList& posts, int shown) { return AskPostDialog(parent, posts, shown); };
  hooks.AskYesNo = [parent](const QString& text) {
    return QMessageBox::warning(parent, MainCaption(TMainCaption::ProgramTitle), BoxText(text),
                                QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  };
}

int AskPostDialog(QWidget* parent, const QStringList& posts, int shown) {
  QInputDialog dialog(parent);
  dialog.setWindowTitle(MainCaption(TMainCaption::CncCaption));
  dialog.setLabelText(MainMessage(TMainMessage::WhichControlQuestion));
  dialog.setComboBoxItems(posts);
  dialog.setComboBoxEditable(false);
  if (shown >= 0 && shown < posts.size()) dialog.setTextValue(posts[shown]);
  if (dialog.exec() != QDialog::Accepted) return -1;
  return static_cast<int>(posts.indexOf(dialog.textValue()));
}
