// MillrookPRO: binds the kernel from its own folder before any window exists, then creates the settings
// holder, the options (the first argument names a file to open) and the main window.

#include <QApplication>
#include <QSurfaceFormat>

#include <cstdio>

#include "base/MillrookOptions.h"
#include "base/NetUtils.h"
#include "compute/BatchRun.h"
#include "compute/KernelLibrary.h"
#include "view/SceneView.h"
#include "window/MainWindow.h"

int main(int argc, char** argv) {
  QSurfaceFormat::setDefaultFormat(TSceneView::Format());
  QApplication application(argc, argv);
  application.setApplicationName(QStringLiteral("MillrookPRO"));
  application.setApplicationDisplayName(QStringLiteral("Millrook PRO"));
  application.setApplicationVersion(QStringLiteral(MILLROOK_VERSION));
  TKernelLibrary kernel;
  if (!kernel.Load(TKernelLibrary::PathBesideExecutable())) {
    std::fprintf(stderr, "MillrookPRO: %s\n", qPrintable(kernel.Error()));
    return 1;
  }
  int status = 0;
  {
    TNetUtil netUtil;
    TOptions options(netUtil, application.arguments().mid(1));
    // A project named on the command line runs in batch: no window, and a status that says how it went.
    const QStringList arguments = application.arguments().mid(1);
    if (!arguments.isEmpty() && IsBatchProject(arguments.front()))
      return TBatchRun(kernel.Entry(), options).Run(arguments.front());
    TMLRK3DProForm window(netUtil, options, kernel.Entry());
    window.show();
    status = application.exec();
  }
  return status;
}
