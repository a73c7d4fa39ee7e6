// The exports of the sheet view module. The kernel calls them on the thread that runs its macro; the module
// shows nothing (answers -1) off the thread of an existing application object, or where no display answers.

#include <unistd.h>

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QPushButton>
#include <QMessageBox>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "SheetDialog.h"

namespace {

// A local X display is there when its socket is; starting Qt on a display that does not answer ends the process.
bool DisplayAnswers() {
  for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY"})
    if (const char* value = std::getenv(name); value && *value) return true;
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  const std::string text = display;
  // A name that does not begin with a colon, such as host:0, has no local socket to look for, so
  // it is accepted unchecked.
  if (text[0] != ':') return true;
  // ":0.1" gives "0" and so the socket X0; without a dot, find returns npos and substr takes the
  // rest.
  const std::string number = text.substr(1, text.find('.') - 1);
  return ::access(("/tmp/.X11-unix/X" + number).c_str(), F_OK) == 0;
}

// Reuses the program's application object or creates one. Each export calls this before it builds
// a widget, and turns false into its answer -1.
bool EnsureApplication() {
  // A plain QCoreApplication cannot carry widgets, so the cast must succeed, and widgets may be
  // used only on the application's thread.
  if (QCoreApplication* existing = QCoreApplication::instance())
    return qobject_cast<QApplication*>(existing) && existing->thread() == QThread::currentThread();
  if (!DisplayAnswers()) return false;
  // QApplication keeps referring to argc and argv, so they are static and live as long as the
  // object.
  static int argc = 1;
  static char name[] = "millrook-kernel";
  static char* argv[] = {name, nullptr};
  // Kept for the life of the process: the kernel may show another sheet later.
  new QApplication(argc, argv);
  return true;
}

// The low four bits of the style choose the buttons and the next four the icon (see IconOf): 0x24
// gives Yes and No with the question icon.
QMessageBox::StandardButtons ButtonsOf(int style) {
  switch (style & 0x0F) {
    case 1: return QMessageBox::Ok | QMessageBox::Cancel;
    case 3: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case 4: return QMessageBox::Yes | QMessageBox::No;
    case 5: return QMessageBox::Retry | QMessageBox::Cancel;
    default: return QMessageBox::Ok;
  }
}

int AnswerOf(QMessageBox::StandardButton button) {
  switch (button) {
    case QMessageBox::Ok: return 1;
    case QMessageBox::Cancel: return 2;
    case QMessageBox::Retry: return 4;
    case QMessageBox::Yes: return 6;
    case QMessageBox::No: return 7;
    default: return 2;
  }
}

QMessageBox::Icon IconOf(int style) {
  switch (style & 0xF0) {
    case 0x10: return QMessageBox::Critical;
    case 0x20: return QMessageBox::Question;
    case 0x30: return QMessageBox::Warning;
    case 0x40: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

// Runs the sheet modally: 1 when accepted, 2 when closed any other way, -1 when nothing was shown.
// The dialog keeps a reference to the sheet, so the caller's table must stay valid until this
// returns.
extern "C" __attribute__((visibility("default"))) int32_t kernel_ui_show_sheet(const KernelUiSheet* sheet) {
  if (!sheet || sheet->version != KERNEL_UI_ABI_VERSION || !EnsureApplication()) return -1;
  CSheetDialog dialog(*sheet, QApplication::activeWindow());
  return dialog.exec() == QDialog::Accepted ? 1 : 2;
}

extern "C" __attribute__((visibility("default"))) int32_t kernel_ui_message_box(const uint16_t* text,
                                                                                 const uint16_t* caption,
                                                                                 int32_t style) {
  if (!EnsureApplication()) return -1;
  QMessageBox box(IconOf(style), FromKernel(caption), FromKernel(text), ButtonsOf(style),
                  QApplication::activeModalWidget());
  box.setObjectName(QStringLiteral("sheetMessage"));
  return AnswerOf(static_cast<QMessageBox::StandardButton>(box.exec()));
}

namespace {
// Copies UTF-16 units and ends them with a zero: with capacity 4, "plate" arrives as "pla". No
// room at all answers 0, the same as a cancelled dialog.
int32_t Answer(const QString& text, uint16_t* out, int32_t capacity) {
  if (capacity <= 0) return 0;
  const int32_t count = std::min<int32_t>(static_cast<int32_t>(text.size()), capacity - 1);
  std::copy_n(reinterpret_cast<const uint16_t*>(text.utf16()), count, out);
  out[count] = 0;
  return 1;
}
}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t kernel_ui_file_dialog(
    int32_t open, const uint16_t* fileName, const uint16_t* filters, int32_t filterIndex,
    const uint16_t* defaultExtension, uint16_t* chosen, int32_t capacity) {
  if (!EnsureApplication()) return -1;
  QFileDialog dialog(QApplication::activeModalWidget(), QString(), FromKernel(fileName));
  dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setDefaultSuffix(FromKernel(defaultExtension));
  // The filters come as lines in pairs, a label and then its patterns; the loop drops a last line
  // without a partner.
  const QStringList fields = FromKernel(filters).split(QLatin1Char('\n'));
  QStringList names;
  for (int i = 0; i + 1 < fields.size(); i += 2) {
    // "IGES Files (*.igs;*.ige)" with its patterns as Qt reads them.
    QString patterns = fields[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    // The label is cut before its first " (" so that the patterns do not appear twice. Both texts
    // go into one arg call, so a "%2" inside the label is not taken for a placeholder.
    names << QStringLiteral("%1 (%2)").arg(fields[i].section(QStringLiteral(" ("), 0, 0), patterns);
  }
  dialog.setNameFilters(names);
  // filterIndex counts from 1, so 2 selects names[1]; a value outside the list leaves Qt's own
  // choice.
  if (filterIndex >= 1 && filterIndex <= names.size()) dialog.selectNameFilter(names[filterIndex - 1]);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return 0;
  return Answer(dialog.selectedFiles().front(), chosen, capacity);
}

// `value` goes both ways: it holds the text first shown and receives the entry on OK. On cancel it
// stays as it was.
extern "C" __attribute__((visibility("default"))) int32_t kernel_ui_input_box(const uint16_t* title,
                                                                               const uint16_t* prompt,
                                                                               uint16_t* value, int32_t capacity) {
  if (!EnsureApplication()) return -1;
  QInputDialog dialog(QApplication::activeModalWidget());
  dialog.setObjectName(QStringLiteral("inputBox"));
  dialog.setWindowTitle(FromKernel(title));
  dialog.setLabelText(FromKernel(prompt));
  dialog.setTextValue(FromKernel(value));
  if (dialog.exec() != QDialog::Accepted) return 0;
  return Answer(dialog.textValue(), value, capacity);
}

// Answers 999, 1000 or 1001 for the first, second or third button, and 2 when the box ended
// without one of them.
extern "C" __attribute__((visibility("default"))) int32_t kernel_ui_three_buttons(
    const uint16_t* caption, const uint16_t* first, const uint16_t* second, const uint16_t* third, int32_t focused,
    const uint16_t* message) {
  if (!EnsureApplication()) return -1;
  QMessageBox box(QMessageBox::Warning, FromKernel(caption), FromKernel(message), QMessageBox::NoButton,
                  QApplication::activeModalWidget());
  box.setObjectName(QStringLiteral("threeButtons"));
  QPushButton* buttons[3];
  const uint16_t* texts[3] = {first, second, third};
  for (int i = 0; i < 3; ++i) {
    // "&Omit hole": the ampersand marks the shortcut, as in Qt.
    buttons[i] = box.addButton(FromKernel(texts[i]), QMessageBox::ActionRole);
  }
  box.setDefaultButton(buttons[focused >= 0 && focused < 3 ? focused : 0]);
  box.exec();
  // Custom buttons have no standard value, so the clicked one is found by comparing pointers, not
  // from what exec returned.
  for (int i = 0; i < 3; ++i)
    if (box.clickedButton() == buttons[i]) return 999 + i;
  return 2;
}
