/*
 * Fills the question hooks with real message boxes and provides the dialog that asks which post a
 * program is for. The hooks keep the parent pointer they are given, so the parent must outlive
 * their use. Each box's answer is turned into a plain value (an enum, a bool or an index), which a
 * replacement hook can return without showing anything.
 */
#include "window/WindowHooks.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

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
    // Escape or closing the box counts as Cancel in Qt, so leaving the question unanswered neither
    // saves nor discards the job.
    return answer == QMessageBox::Save      ? TSaveChangesAnswer::Save
           : answer == QMessageBox::Discard ? TSaveChangesAnswer::Discard
                                            : TSaveChangesAnswer::Cancel;
  };
  hooks.AskPost = [parent](const QStringList& posts, int shown) { return AskPostDialog(parent, posts, shown); };
  hooks.AskYesNo = [parent](const QString& text) {
    // Escape or closing the box counts as No here, so the command asked about goes ahead on an
    // explicit Yes alone.
    return QMessageBox::warning(parent, MainCaption(TMainCaption::ProgramTitle), BoxText(text),
                                QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  };
}

int AskPostDialog(QWidget* parent, const QStringList& posts, int shown) {
  QDialog dialog(parent);
  dialog.setWindowTitle(MainCaption(TMainCaption::CncCaption));
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(MainMessage(TMainMessage::WhichControlQuestion)));
  auto* list = new QListWidget;
  list->setObjectName(QStringLiteral("PostList"));
  list->addItems(posts);
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  layout->addWidget(buttons);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  // Enter must not write a program for a control nobody chose: OK waits for a choice.
  const auto chosen = [list] { return list->currentItem() && list->currentItem()->isSelected(); };
  // With three posts, `shown` 2 selects the last, while 3 or -1 leaves no row current.
  if (shown >= 0 && shown < posts.size()) list->setCurrentRow(shown);
  else list->setCurrentRow(-1);
  // The row was set before the signal below is connected, so the button's first state has to be
  // set by hand.
  ok->setEnabled(chosen());
  QObject::connect(list, &QListWidget::itemSelectionChanged, &dialog, [ok, chosen] { ok->setEnabled(chosen()); });
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  // The choice is tested here as well as through the button's enabled state, so the dialog stays
  // open if there is none.
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, chosen] {
    if (chosen()) dialog.accept();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // A double click accepts the dialog directly, without the test above, so the choice is tested
  // once more before a row is returned.
  if (dialog.exec() != QDialog::Accepted || !chosen()) return -1;
  // The items were added in the order of `posts` and the list is not sorted, so the row is the
  // index into `posts`.
  return list->currentRow();
}
