// The exports of the sheet view module. The kernel calls them on the thread that runs its macro; the module
// shows nothing (answers -1) off the thread of an existing application object, or where no display answers.

#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QThread>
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
  if (text[0] != ':') return true;
  const std::string number = text.substr(1, text.find('.') - 1);
  return ::access(("/tmp/.X11-unix/X" + number).c_str(), F_OK) == 0;
}

bool EnsureApplication() {
  if (QCoreApplication* existing = QCoreApplication::instance())
    return qobject_cast<QApplication*>(existing) && existing->thread() == QThread::currentThread();
  if (!DisplayAnswers()) return false;
  static int argc = 1;
  static char name[] = "millrook-kernel";
  static char* argv[] = {name, nullptr};
  // Kept for the life of the process: the kernel may show another sheet later.
  new QApplication(argc, argv);
  return true;
}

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
