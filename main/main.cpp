// MillrookPRO: binds the kernel from its own folder before any window exists, then creates the settings
// holder, the options (the first argument names a file to open) and the main window. A batch project on the
// command line runs without a window and without a display.

#include <QApplication>
#include <QCoreApplication>
#include <QSurfaceFormat>

#include <csignal>
#include <cstdio>

#include "base/MainMessages.h"
#include "base/MillrookOptions.h"
#include "base/NetUtils.h"
#include "compute/BatchRun.h"
#include "compute/KernelLibrary.h"
#include "view/SceneView.h"
#include "window/MainWindow.h"

namespace {

void NameApplication() {
  QCoreApplication::setApplicationName(QStringLiteral("MillrookPRO"));
  QCoreApplication::setApplicationVersion(QStringLiteral(MILLROOK_VERSION));
}

bool LoadKernel(TKernelLibrary& kernel) {
  if (kernel.Load(TKernelLibrary::PathBesideExecutable())) return true;
  std::fprintf(stderr, "MillrookPRO: %s\n", qPrintable(kernel.Error()));
  return false;
}

// The batch run needs no display, so it gets an application without a GUI.
int RunBatch(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  NameApplication();
  TKernelLibrary kernel;
  if (!LoadKernel(kernel)) return 1;
  const QStringList arguments = application.arguments().mid(1);
  TNetUtil netUtil;
  TOptions options(netUtil, arguments);
  return TBatchRun(kernel.Entry(), options).Run(arguments.front());
}

// Where the window's platform finds no display, Qt ends the program with an abort: say why instead. A platform
// named outright (offscreen, a test's) is left to Qt.
bool HasDisplay() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland")) return true;
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv) {
  // Past a file-size limit (ulimit -f) a save or the kernel's writes fail with their message and keep the old
  // file, rather than the signal ending the program without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  // A program written into a FIFO whose reader goes away fails with its reason, not the program with a signal.
  std::signal(SIGPIPE, SIG_IGN);
  if (argc > 1 && IsBatchProject(QString::fromLocal8Bit(argv[1]))) return RunBatch(argc, argv);
  if (!HasDisplay()) {
    const QString refusal = argc > 1 ? MainMessage(TMainMessage::NoDisplayForFile).arg(QString::fromLocal8Bit(argv[1]))
                                     : MainMessage(TMainMessage::NoDisplay);
    std::fprintf(stderr, "MillrookPRO: %s\n", qPrintable(refusal));
    return 1;
  }
  QSurfaceFormat::setDefaultFormat(TSceneView::Format());
  QApplication application(argc, argv);
  NameApplication();
  application.setApplicationDisplayName(QStringLiteral("Millrook PRO"));
  TKernelLibrary kernel;
  if (!LoadKernel(kernel)) return 1;
  TNetUtil netUtil;
  TOptions options(netUtil, application.arguments().mid(1));
  TMLRK3DProForm window(netUtil, options, kernel.Entry());
  window.show();
  return application.exec();
}
