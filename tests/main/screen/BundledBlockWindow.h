#pragma once
// The program's main window as the screen tests open it: the bundled stepped block named on its command line,
// the real kernel, a 6 mm ball as tool 1, toolpaths drawn cyan, and the messages it would show collected.
#include <QDir>
#include <QFile>
#include <QStringList>

#include "compute/KernelLibrary.h"
#include "window/MainWindow.h"

// The program's settings and data go below `home`, away from the user's.
inline void UseHome(const QString& home) {
  qputenv("HOME", QFile::encodeName(home));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/config"));
  qputenv("XDG_DATA_HOME", QFile::encodeName(home + "/data"));
}

inline TProgramLocation ProgramIn(const QString& home) {
  TProgramLocation location = TProgramLocation::OfThisProcess();
  location.executable = home + "/program/MillrookPRO";
  QDir().mkpath(home + "/program");
  return location;
}

// The options with toolpaths drawn cyan (0x00BBGGRR): no other object of the scene has that colour.
struct CyanToolpathOptions : TOptions {
  CyanToolpathOptions(TNetUtil& netUtil, const QStringList& arguments) : TOptions(netUtil, arguments) {
    LinearColor = 0xFFFF00;
    ArcColor = 0xFFFF00;
  }
};

struct BundledBlockWindow {
  static QString Model() { return QStringLiteral(MILLROOK_EXAMPLES "/stepped_block.stl"); }

  // `arguments` is the program's command line: the bundled block unless the test names another.
  BundledBlockWindow(const QString& home, KernelEntryFunction entry, const QStringList& arguments = {Model()})
      : netUtil(ProgramIn(home)), options(netUtil, arguments), window(netUtil, options, entry) {
    window.Hooks().MessageBox = [this](const QString& text) { messages << text; };
    window.Hooks().AskYesNo = [](const QString&) { return false; };
    window.Tools().SetCount(1);
    window.Tools().GetItemData(1).SetToolType(TCutterTypes::ctBallNose);
    window.Tools().GetItemData(1).SetDiameter(6);
    window.Tools().SetCurrentIndex(1);
    window.resize(1100, 720);
    window.Hooks().AskSaveChanges = [](const QString&) { return TSaveChangesAnswer::Discard; };
  }

  static bool IsToolpathColour(QRgb c) { return qBlue(c) > 150 && qGreen(c) > 150 && qRed(c) < 90; }

  TNetUtil netUtil;
  CyanToolpathOptions options;
  TMLRK3DProForm window;
  QStringList messages;
};
