#pragma once
// What the main window's QTests share: a scratch home with the program's folder in it, the stand-in kernel
// streaming the points of a script, a window built on options kept in that home, a box model written as STL,
// and walking the wizard forward to a page.
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

#include "compute/KernelLibrary.h"
#include "forms/PlanDialog.h"
#include "geometry/StlFile.h"
#include "window/MainWindow.h"

class TWindowFixture {
public:
  QTemporaryDir home;
  TKernelLibrary kernel;
  std::unique_ptr<TNetUtil> netUtil;
  std::unique_ptr<TOptions> options;

  // Points the settings into the scratch home and loads the stand-in kernel with `script` (or the kernel at
  // `kernelPath`); false when either cannot be done.
  bool SetUp(const QByteArray& script, const char* kernelPath = MILLROOK_STUB_KERNEL) {
    if (!home.isValid()) return false;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/data"));
    qputenv("MILLROOK_STUB_RECORD", QFile::encodeName(home.path() + "/record.txt"));
    QFile file(home.path() + "/script.txt");
    if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size()) return false;
    file.close();
    qputenv("MILLROOK_STUB_SCRIPT", QFile::encodeName(file.fileName()));
    if (!kernel.Load(QString::fromUtf8(kernelPath))) {
      qWarning("%s", qPrintable(kernel.Error()));
      return false;
    }
    return true;
  }

  // A window running from home/program, on fresh options from the command line `arguments`; `prepare` may set
  // options before the window reads them.
  std::unique_ptr<TMLRK3DProForm> Window(const QStringList& arguments = {},
                                         const std::function<void(TOptions&)>& prepare = {}) {
    TProgramLocation location = TProgramLocation::OfThisProcess();
    location.executable = home.path() + "/program/MillrookPRO";
    QDir().mkpath(home.path() + "/program");
    netUtil = std::make_unique<TNetUtil>(location);
    options = std::make_unique<TOptions>(*netUtil, arguments);
    if (prepare) prepare(*options);
    auto window = std::make_unique<TMLRK3DProForm>(*netUtil, *options, kernel.Entry());
    // A changed job is let go without a question unless a test asks otherwise.
    window->Hooks().AskSaveChanges = [](const QString&) { return TSaveChangesAnswer::Discard; };
    // The first program goes through the post shown unless a test asks otherwise.
    window->Hooks().AskPost = [w = window.get()](const QStringList&, int) { return w->PostCombo()->currentIndex(); };
    return window;
  }

  // A window on a 100 x 100 x 30 billet, shown, whose messages go to `messages` and whose questions are
  // answered No.
  std::unique_ptr<TMLRK3DProForm> RecordingWindow(QStringList& messages) {
    auto window = Window({}, [](TOptions& o) {
      o.BilletSizeX = 100;
      o.BilletSizeY = 100;
      o.BilletSizeZ = 30;
    });
    messages.clear();
    window->Hooks().MessageBox = [&messages](const QString& text) { messages << text; };
    window->Hooks().AskYesNo = [](const QString&) { return false; };
    window->show();
    return window;
  }

  // The plan questions of `window` answered: a Raster Finishing plan, its dialog accepted as it opens.
  static void AnswerRasterPlans(TMLRK3DProForm& window) {
    window.Hooks().ChoosePlanHook = [] { return std::optional<TMachiningType>(TMachiningType::mtRaster); };
    window.Hooks().ParamDialogHook = [](TMachParamEdit& dialog) {
      dialog.OKButt->click();
      return dialog.result();
    };
  }

  // A box from the origin to `size` as a binary STL file in the home; empty when it cannot be written.
  QString Box(const QString& name, const TVector3f& size) const {
    TFreeForm form;
    form.MeshObjects.emplace_back();
    TMeshObject& m = form.MeshObjects.back();
    const auto p = [&](int i) { return TVector3f{i & 1 ? size.X : 0, i & 2 ? size.Y : 0, i & 4 ? size.Z : 0}; };
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
      AddTriangle(m, p(f[0]), p(f[1]), p(f[2]));
      AddTriangle(m, p(f[0]), p(f[2]), p(f[3]));
    }
    const QString file = home.path() + "/" + name;
    return WriteStlFile(form, file) ? file : QString();
  }

  // The bundled example project and its model copied into home/job, writable there; the project's path.
  QString BundledExample() const {
    QDir().mkpath(home.path() + "/job");
    for (const char* file : {"stepped_block.MK3", "stepped_block.stl"}) {
      const QString copy = home.path() + "/job/" + file;
      QFile::copy(QStringLiteral(MILLROOK_EXAMPLES "/") + file, copy);
      QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    }
    return home.path() + "/job/stepped_block.MK3";
  }

  // The shipped post definitions in home/program, beside the program, as an installation has them.
  void InstallShippedPosts() const {
    const QString folder = home.path() + "/program";
    QDir().mkpath(folder);
    for (const QString& post : QDir(MILLROOK_MAIN_SOURCE "/posts").entryList({"*.ppl"}))
      QFile::copy(MILLROOK_MAIN_SOURCE "/posts/" + post, folder + "/" + post);
  }

  // Presses "Next >" until the page `page` is shown.
  static bool WalkTo(TMLRK3DProForm& window, TWizardPage page) {
    for (int guard = 0; guard < 20 && window.ActivePage() != page; ++guard) {
      if (!QTest::qWaitFor([&] { return window.NextButt()->isEnabled(); }, 2000)) return false;
      QTest::mouseClick(window.NextButt(), Qt::LeftButton);
    }
    return window.ActivePage() == page;
  }
};
