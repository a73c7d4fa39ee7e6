// Window positions: a form opens where it was closed, centred the first time, and the file keeps one section
// per form.
#include <QDialog>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "base/IniFile.h"
#include "controls/WindowPositions.h"
#include "window/MainWindow.h"

// Q_OBJECT gives this form a meta-object class name of its own. Without it the meta-object would
// report QWidget, and the class-name fallback tested below could not yield "PlainForm", the name
// with its leading T dropped.
class TPlainForm : public QWidget {
  Q_OBJECT
};

namespace {

// A fixed screen keeps the expected bounds independent of the display: an 800 x 600 form centres
// at (1920 - 800) / 2 = 560 and (1080 - 600) / 2 = 240.
const QSize kScreen(1920, 1080);

// A form of the given size carrying its position component, as a form built from its description would.
struct Form {
  // Name, size, screen and file are all in place before Loaded() runs, so the bounds a test reads
  // after construction already reflect the file.
  Form(const QString& file, const QString& name, QSize size, bool resizable) : widget(new QWidget) {
    widget->setObjectName(name);
    // A fixed size has equal minimum and maximum, which is how a test gets a form whose stored
    // size must not apply.
    if (resizable) widget->resize(size);
    else widget->setFixedSize(size);
    positions = new TFormPosSize(widget.get());
    positions->ScreenSize = kScreen;
    positions->SetFileName(file);
    positions->Loaded();
  }
  // Owns the form. When a Form leaves scope its widget is destroyed, and the tests read the file
  // after that point.
  std::unique_ptr<QWidget> widget;
  TFormPosSize* positions;
};

void Store(const QString& file, const QString& section, const QList<std::pair<const char*, int>>& keys) {
  IniFile ini(file);
  for (const auto& [key, value] : keys) ini.WriteInteger(section, QString::fromLatin1(key), value);
  // In a helper, QVERIFY returns from the helper only: a failed write is recorded, but the calling
  // test carries on.
  QVERIFY(ini.UpdateFile());
}

}  // namespace

class WindowPositionsTest : public QObject {
  Q_OBJECT
private slots:
  void RestoresStoredBounds_data() {
    QTest::addColumn<bool>("resizable");
    // The keys run Top before Left while QRect takes left first, so {100, 200, 640, 480, 0} is
    // expected as QRect(200, 100, 640, 480).
    QTest::addColumn<QList<int>>("stored");  // Top, Left, Width, Height, WindowState; an empty list: no file
    QTest::addColumn<QRect>("bounds");       // left, top, width, height
    QTest::addColumn<bool>("maximised");
    QTest::newRow("first start, centred") << true << QList<int>{} << QRect(560, 240, 800, 600) << false;
    QTest::newRow("stored place and size") << true << QList<int>{100, 200, 640, 480, 0} << QRect(200, 100, 640, 480)
                                            << false;
    // 5000 lies beyond the 1920 wide screen, so left falls back to 0 rather than to the nearest
    // edge; top keeps its 10.
    QTest::newRow("left past the screen") << true << QList<int>{10, 5000, 800, 600, 0} << QRect(0, 10, 800, 600)
                                           << false;
    QTest::newRow("negative left kept") << true << QList<int>{10, -50, 800, 600, 0} << QRect(-50, 10, 800, 600)
                                         << false;
    // The same rule for height: 2000 is beyond 1080, so top becomes 0 and left stays 30.
    QTest::newRow("top past the screen") << true << QList<int>{2000, 30, 800, 600, 0} << QRect(30, 0, 800, 600)
                                          << false;
    QTest::newRow("minimised reopens normal") << true << QList<int>{10, 20, 800, 600, 1} << QRect(20, 10, 800, 600)
                                               << false;
    QTest::newRow("maximised") << true << QList<int>{10, 20, 700, 500, 2} << QRect(20, 10, 700, 500) << true;
    // Only the place is taken: the 300 x 200 size and the maximised state 2 are both ignored.
    QTest::newRow("fixed form ignores a stored size")
        << false << QList<int>{10, 20, 300, 200, 2} << QRect(20, 10, 800, 600) << false;
  }
  void RestoresStoredBounds() {
    QFETCH(bool, resizable);
    QFETCH(QList<int>, stored);
    QFETCH(QRect, bounds);
    QFETCH(bool, maximised);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("MillrookPRO.FPS"));
    // An empty list leaves the file uncreated, the first-start case, and also guards the five
    // index reads.
    if (!stored.isEmpty())
      Store(file, QStringLiteral("MainForm"),
            {{"Top", stored[0]}, {"Left", stored[1]}, {"Width", stored[2]}, {"Height", stored[3]},
             {"WindowState", stored[4]}});
    Form form(file, QStringLiteral("MainForm"), QSize(800, 600), resizable);
    // Holds in the first-start row too, where the file does not exist yet.
    QVERIFY(form.positions->CanWriteToIni());
    // The form is never shown, so no window manager can shift or enlarge it; even the maximised
    // row still reports its normal 700 x 500.
    QCOMPARE(QRect(form.widget->pos(), form.widget->size()), bounds);
    QCOMPARE(bool(form.widget->windowState() & Qt::WindowMaximized), maximised);
  }

  void StoresOnDestructionAndReopensThere() {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("MillrookPRO.FPS"));
    {
      Form form(file, QStringLiteral("MainForm"), QSize(800, 600), true);
      form.widget->move(33, 44);
      form.widget->resize(900, 700);
    }
    const IniFile ini(file);
    // Compares the order of the keys as well as their names.
    QCOMPARE(ini.ReadSection(QStringLiteral("MainForm")),
             (QStringList{"Top", "Left", "WindowState", "Width", "Height"}));
    QCOMPARE(ini.ReadInteger(QStringLiteral("MainForm"), QStringLiteral("Left"), 0), 33);
    QCOMPARE(ini.ReadInteger(QStringLiteral("MainForm"), QStringLiteral("Height"), 0), 700);
    // Built at 800 x 600, so 900 x 700 can only come from the file.
    Form again(file, QStringLiteral("MainForm"), QSize(800, 600), true);
    QCOMPARE(QRect(again.widget->pos(), again.widget->size()), QRect(33, 44, 900, 700));
  }

  void MaximisedFormStoresItsRestoredSize() {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("MillrookPRO.FPS"));
    {
      Form form(file, QStringLiteral("MainForm"), QSize(800, 600), true);
      form.widget->setWindowState(Qt::WindowMaximized);
      QVERIFY(form.positions->GotNormPos);
    }
    const IniFile ini(file);
    QCOMPARE(ini.ReadInteger(QStringLiteral("MainForm"), QStringLiteral("WindowState"), -1), 2);
    // The size from before maximising is stored, not the 1920 x 1080 of the screen.
    QCOMPARE(ini.ReadInteger(QStringLiteral("MainForm"), QStringLiteral("Width"), 0), 800);
    QCOMPARE(ini.ReadInteger(QStringLiteral("MainForm"), QStringLiteral("Height"), 0), 600);
    // Starting from 400 x 300 shows that the restored size is read back from the file.
    Form again(file, QStringLiteral("MainForm"), QSize(400, 300), true);
    QVERIFY(again.widget->windowState() & Qt::WindowMaximized);
    QCOMPARE(again.widget->size(), QSize(800, 600));
  }

  void FixedFormStoresOnlyItsPlaceAndFormsShareTheFile() {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("MillrookPRO.FPS"));
    {
      Form fixed(file, QStringLiteral("ToolEditor"), QSize(300, 200), false);
      // Locals are destroyed in reverse order, so this form goes first and the fixed one after it;
      // neither may drop the other's section.
      Form resizable(file, QStringLiteral("MainForm"), QSize(800, 600), true);
      fixed.widget->move(7, 8);
    }
    const IniFile ini(file);
    QCOMPARE(ini.ReadSection(QStringLiteral("ToolEditor")), (QStringList{"Top", "Left"}));
    QCOMPARE(ini.ReadInteger(QStringLiteral("ToolEditor"), QStringLiteral("Top"), 0), 8);
    QVERIFY(ini.SectionExists(QStringLiteral("MainForm")));
  }

  void SectionNameFallsBackToCaptionThenClassName() {
    QWidget named;
    named.setObjectName(QStringLiteral("Main"));
    named.setWindowTitle(QStringLiteral("Title"));
    QCOMPARE((new TFormPosSize(&named))->GetSectionName(), QStringLiteral("Main"));
    QWidget captioned;
    captioned.setWindowTitle(QStringLiteral("Title"));
    QCOMPARE((new TFormPosSize(&captioned))->GetSectionName(), QStringLiteral("Title"));
    // Has neither object name nor title, leaving only the class name.
    TPlainForm plain;
    auto* positions = new TFormPosSize(&plain);
    QCOMPARE(positions->GetSectionName(), QStringLiteral("PlainForm"));
    // After the lookup, ControlName holds the derived name too.
    QCOMPARE(positions->ControlName, QStringLiteral("PlainForm"));
    // A second component on the same form, because the first one's ControlName is already filled.
    auto* chosen = new TFormPosSize(&plain);
    chosen->ControlName = QStringLiteral("Chosen");
    QCOMPARE(chosen->GetSectionName(), QStringLiteral("Chosen"));
  }

  void ReadOnlyFileIsNeitherReadNorWritten() {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("MillrookPRO.FPS"));
    Store(file, QStringLiteral("MainForm"), {{"Top", 100}, {"Left", 100}});
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    {
      // Built by hand because Form offers no way to move the widget before Loaded(); the place (5,
      // 6) must survive instead of the stored (100, 100).
      QWidget form;
      form.setObjectName(QStringLiteral("MainForm"));
      form.resize(320, 240);
      form.move(5, 6);
      auto* positions = new TFormPosSize(&form);
      positions->ScreenSize = kScreen;
      positions->SetFileName(file);
      positions->Loaded();
      QVERIFY(!positions->CanWriteToIni());
      QCOMPARE(QRect(form.pos(), form.size()), QRect(5, 6, 320, 240));
    }
    // A write by this resizable form would have added WindowState, Width and Height.
    QCOMPARE(IniFile(file).ReadSection(QStringLiteral("MainForm")), (QStringList{"Top", "Left"}));
  }

  void MainWindowReopensWhereItWasClosed() {
    QTemporaryDir home;
    // Set before the options are built, so that the positions file lands in the scratch home, as
    // checked below.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
    TProgramLocation location = TProgramLocation::OfThisProcess();
    location.executable = home.path() + "/program/MillrookPRO";
    QVERIFY(QDir().mkpath(home.path() + "/program"));
    TNetUtil netUtil(location);
    TOptions options(netUtil, {});
    QString file;
    {
      TMLRK3DProForm window(netUtil, options, nullptr);
      QVERIFY(window.Positions());
      QCOMPARE(window.Positions()->GetSectionName(), QStringLiteral("MLRK3DProForm"));
      QVERIFY(window.Positions()->CanWriteToIni());
      // Kept outside the scope because the file is read after the window is gone.
      file = window.Positions()->FileName();
      QVERIFY(file.startsWith(home.path()));
      window.move(12, 34);
      window.resize(700, 500);
    }
    const IniFile ini(file);
    QCOMPARE(ini.ReadInteger(QStringLiteral("MLRK3DProForm"), QStringLiteral("Width"), 0), 700);
    QCOMPARE(ini.ReadInteger(QStringLiteral("MLRK3DProForm"), QStringLiteral("Left"), 0), 12);
    TMLRK3DProForm again(netUtil, options, nullptr);
    QCOMPARE(QRect(again.pos(), again.size()), QRect(12, 34, 700, 500));
  }

  void SetBoundsDoesNotMoveTheForm() {
    QWidget form;
    form.move(1, 2);
    auto* positions = new TFormPosSize(&form);
    // The arguments are left, top, width and height; they change the component's fields while the
    // widget stays at (1, 2).
    positions->SetBounds(100, 200, 300, 400);
    QCOMPARE(positions->Left, 100);
    QCOMPARE(positions->Height, 400);
    QCOMPARE(form.pos(), QPoint(1, 2));
  }
};

// Supplies the application object that widgets need and runs the private slots as tests,
// RestoresStoredBounds once per data row.
QTEST_MAIN(WindowPositionsTest)
#include "WindowPositionsTest.moc"
