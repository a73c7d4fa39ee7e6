// File > "Archive Properties...": the chosen archive's two read-only pages, its properties record with the
// creation time in the locale's long form and its entities counted by kind; a missing or damaged file is told
// to the user and shows no sheet.
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include <optional>

#include "../support/TestArchive.h"
#include "WindowFixture.h"
#include "forms/ArchivePropertiesDialog.h"
#include "window/MainWindow.h"

using namespace test_archive;

namespace {

// What the sheet showed while it was open.
struct TShown {
  // Copied out of the widgets, since the sheet is already closed when a test looks at these
  // values.
  QStringList tabs;
  QString created, computerName, writerVersion;
  // The defaults of the three flags are the opposite of what the written archive's test expects,
  // so a flag that was not filled in makes it fail.
  bool wideStrings = false, wideStringsTakesClicks = true;
  QStringList headers;
  QList<QStringList> rows;
  bool columnsFit = false;
};

// Reads the widgets by object name; the numbers must match the names the dialog gives them.
TShown Look(TArchivePropertiesDialog& dialog) {
  TShown shown;
  for (int i = 0; i < dialog.Pages()->count(); ++i) shown.tabs << dialog.Pages()->tabText(i);
  shown.created = dialog.findChild<QLineEdit*>("5404")->text();
  shown.computerName = dialog.findChild<QLineEdit*>("5409")->text();
  shown.writerVersion = dialog.findChild<QLineEdit*>("5406")->text();
  shown.wideStrings = dialog.findChild<QCheckBox*>("5402")->isChecked();
  // A check box with this attribute lets mouse events pass through, so it can be read-only without
  // looking disabled.
  shown.wideStringsTakesClicks = !dialog.WideStrings()->testAttribute(Qt::WA_TransparentForMouseEvents);
  QTableWidget* list = dialog.findChild<QTableWidget*>("5407");
  for (int c = 0; c < list->columnCount(); ++c) shown.headers << list->horizontalHeaderItem(c)->text();
  // True until some cell's text is wider than its column. Headers are not measured, and a list
  // without rows counts as fitting.
  shown.columnsFit = true;
  for (int r = 0; r < list->rowCount(); ++r) {
    QStringList row;
    for (int c = 0; c < list->columnCount(); ++c) {
      row << list->item(r, c)->text();
      const int needed = list->fontMetrics().horizontalAdvance(list->item(r, c)->text());
      if (list->columnWidth(c) < needed) shown.columnsFit = false;
    }
    shown.rows << row;
  }
  return shown;
}

}  // namespace

class ArchivePropertiesTest : public QObject {
  Q_OBJECT
private:
  TWindowFixture fixture_;
  // Shared by all tests and not cleared in this class. As the damaged-file rows each expect
  // exactly one message, RecordingWindow has to start the list empty.
  QStringList messages_;

  // Returns an empty path on failure, which Choose would pass on like a cancelled dialog, so the
  // calling test fails on its missing sheet or message. The QFile closes on return, which puts the
  // bytes on disk before the window opens them.
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = fixture_.home.path() + "/" + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
    return path;
  }

  // Chooses `path` in the File menu's dialog; the sheet, when one opens, is looked at and closed.
  std::optional<TShown> Choose(TMLRK3DProForm& window, const QString& path) {
    // Stays empty unless the window gets as far as opening the sheet, which is how the tests tell
    // the two cases apart.
    std::optional<TShown> shown;
    QString filter;
    window.Hooks().OpenFileDialog = [&](const QString&, const QString&, const QString& f) {
      filter = f;
      return path;
    };
    // Stands in for running the sheet modally, which would block the test: the sheet is shown,
    // read and accepted here. Both hooks refer to locals of this call, which works because
    // trigger() returns only after the command has finished.
    window.Hooks().ArchiveDialogHook = [&](TArchivePropertiesDialog& dialog) {
      dialog.show();
      // Column widths are read only after the window is on screen. A warning is used because
      // QVERIFY leaves with a plain return, which a function with a result cannot have.
      if (!QTest::qWaitForWindowExposed(&dialog)) qWarning("the sheet was not exposed");
      shown = Look(dialog);
      dialog.accept();
      return dialog.result();
    };
    window.ArchivePropertiesItem()->trigger();
    if (!filter.contains("*.kra")) qWarning("the dialog offered %s", qPrintable(filter));
    return shown;
  }

private slots:
  void initTestCase() { QVERIFY(fixture_.SetUp("")); }

  // Runs after every data row, even one that failed halfway, so the locale set for one row does
  // not reach the next test.
  void cleanup() { QLocale::setDefault(QLocale::c()); }

  void TheTwoPagesOfAWrittenArchive_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("dateWords");
    // 45000.75 is Wednesday 15 March 2023, 18:00, in the writer's local time.
    QTest::newRow("English") << "en_GB" << QStringList{"Wednesday", "15", "March", "2023", "18"};
    QTest::newRow("German") << "de_DE" << QStringList{"Mittwoch", "15", "März", "2023", "18"};
  }
  void TheTwoPagesOfAWrittenArchive() {
    QFETCH(QString, locale);
    QFETCH(QStringList, dateWords);
    QLocale::setDefault(QLocale(locale));
    TArchiveLayout layout;
    // The fraction is the time of day: 0.75 * 24 = 18 hours, hence the 18:00:00 looked for below.
    layout.created = 45000.75;
    layout.computerName = "MILL-07";
    // The second number of each entry is its type. Two entries of 5106 become "Entity Collection"
    // with 2, and 5109 becomes "Plan Collection" with 1.
    layout.entries = {{1, 5106}, {2, 5106}, {3, 0}, {4, 5109}};
    const QString path = Write("job.kra", Archive(layout));
    auto window = fixture_.RecordingWindow(messages_);
    const std::optional<TShown> shown = Choose(*window, path);
    // Checked before the sheet, so that a failure prints the message the window gave instead of
    // only reporting that no sheet opened.
    QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join("; ")));
    QVERIFY(shown);
    QCOMPARE(shown->tabs.size(), 2);
    // The words are looked for one at a time, because their order and punctuation differ between
    // locales.
    for (const QString& word : dateWords) QVERIFY2(shown->created.contains(word), qPrintable(shown->created));
    // The archive holds the writer's clock time without its zone: no zone is named.
    QVERIFY2(!shown->created.contains("UTC") && !shown->created.contains("GMT"), qPrintable(shown->created));
    QVERIFY2(shown->created.contains("18:00:00"), qPrintable(shown->created));
    QCOMPARE(shown->computerName, QString("MILL-07"));
    QCOMPARE(shown->writerVersion, QString("1,0,0,0"));
    QVERIFY(shown->wideStrings);
    QVERIFY(!shown->wideStringsTakesClicks);
    QCOMPARE(shown->headers, (QStringList{"Entity Type", "Count"}));
    // In ascending type number; the vanished entity counts under type 0, "Null".
    QCOMPARE(shown->rows, (QList<QStringList>{{"Null", "1"}, {"Entity Collection", "2"}, {"Plan Collection", "1"}}));
    QVERIFY(shown->columnsFit);
  }

  void AnArchiveWithoutEntitiesShowsTheHeadersOnly() {
    const QString path = Write("empty.kra", Archive(TArchiveLayout()));
    auto window = fixture_.RecordingWindow(messages_);
    const std::optional<TShown> shown = Choose(*window, path);
    QVERIFY(shown);
    QCOMPARE(shown->headers, (QStringList{"Entity Type", "Count"}));
    QVERIFY(shown->rows.isEmpty());
  }

  void MissingAndDamagedFilesAreTold_data() {
    QTest::addColumn<QByteArray>("bytes");  // null: no file at all
    QTest::addColumn<QString>("says");
    QTest::newRow("missing") << QByteArray() << "could not be opened";
    // An empty array that is not null: a file of no bytes is written, unlike in the row above.
    QTest::newRow("empty") << QByteArray("") << "is not an entity archive file";
    QTest::newRow("a model file") << QByteArray("solid box\nendsolid box\n") << "is not an entity archive file";
    QByteArray modified = Archive(TArchiveLayout());
    // Flips the lowest bit of one byte and keeps the length, so only a check of the contents can
    // notice. The row below keeps bytes 0 to 39 and fails for its length instead.
    modified[40] = char(modified[40] ^ 1);
    QTest::newRow("modified") << modified << "has been modified since it was created";
    QTest::newRow("cut short") << Archive(TArchiveLayout()).left(40) << "is too short";
  }
  void MissingAndDamagedFilesAreTold() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);
    const QString path =
        bytes.isNull() ? fixture_.home.path() + "/no such archive.kra" : Write("damaged.kra", bytes);
    auto window = fixture_.RecordingWindow(messages_);
    const std::optional<TShown> shown = Choose(*window, path);
    QVERIFY(!shown);
    // One message, naming both the file and the reason, and no second one from a later stage.
    QCOMPARE(messages_.size(), 1);
    QVERIFY2(messages_[0].contains(path), qPrintable(messages_[0]));
    QVERIFY2(messages_[0].contains(says), qPrintable(messages_[0]));
  }

  void CancellingTheFileDialogShowsNothing() {
    auto window = fixture_.RecordingWindow(messages_);
    // A null string is what Qt's file dialog returns when the user cancels.
    QVERIFY(!Choose(*window, QString()));
    QVERIFY(messages_.isEmpty());
  }
};

// Supplies a main() with a QApplication, which the widgets need. The .moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(ArchivePropertiesTest)
#include "ArchivePropertiesTest.moc"
