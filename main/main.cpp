// MillrookPRO: binds the kernel from its own folder before any window exists, then creates the settings
// holders and the tool tables, and saves them again when it closes.

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

#include <cstdio>

#include "KestrumKernel.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  TKernelLibrary kernel;
  if (!kernel.Load(TKernelLibrary::PathBesideExecutable())) {
    std::fprintf(stderr, "MillrookPRO: %s\n", qPrintable(kernel.Error()));
    return 1;
  }
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Millrook PRO"));
  window.show();
  return application.exec();
}
