// One project, one program: the bundled example and projects edited by hand or saved with plans still to be
// computed give the same program byte for byte from the window (File > Open Project, Calculate, Save) and from
// the batch run, computed by the real kernel; the box each plan machines is the one its boundary rule gives on
// the model as placed, never the figures the file happens to hold. The programs go through LinuxCNC's rs274. A
// plan that cannot be cut as it stands is refused by both roads with one reason.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

#include "ProgramText.h"
#include "WindowFixture.h"
#include "base/IniFile.h"
#include "base/MainMessages.h"
#include "compute/BatchRun.h"
#include "model/ToolOffsets.h"
#include "support/Rs274.h"

namespace {

const char* const kLinuxCncPost = "LinuxCNC - RS274/NGC controls, metric";

}  // namespace

class WindowAndBatchJobTest : public QObject {
  Q_OBJECT
private:
  std::unique_ptr<TWindowFixture> fixture_;
  QStringList messages_;

  QString Home() const { return fixture_->home.path(); }

  // The bundled example copied into home/job, changed by `edit`.
  QString BundledProject(const std::function<void(IniFile&)>& edit) {
    const QString project = fixture_->BundledExample();
    IniFile ini(project);
    edit(ini);
    if (!ini.UpdateFile()) return {};
    return project;
  }

  // The project opened by File > Open Project in a fresh window, computed with Calculate and written by the
  // CNC Output page's save into home/window; the program's path, or empty when a step failed.
  QString ThroughTheWindow(const QString& project, bool native) {
    auto window = fixture_->Window();
    window->Hooks().MessageBox = [this](const QString& text) { messages_ << text; };
    window->Hooks().AskYesNo = [](const QString&) { return false; };
    window->show();
    window->Hooks().OpenFileDialog = [project](const QString&, const QString&, const QString&) { return project; };
    QAction* open = nullptr;
    for (QAction* action : window->findChildren<QAction*>())
      if (action->text() == MainCaption(TMainCaption::OpenProjectItem)) open = action;
    if (!open) return {};
    open->trigger();
    if (!window->ModelLoaded() || !TWindowFixture::WalkTo(*window, TWizardPage::MachiningTab)) return {};
    QTest::mouseClick(window->PlanButton("ReCalcAllButt"), Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return window->Plans().ItemAt(1)->Status == TStatus::stEnabled; }, 120000)) return {};
    if (!TWindowFixture::WalkTo(*window, TWizardPage::CNCTab)) return {};
    QDir().mkpath(Home() + "/window");
    const QString program = Home() + "/window/stepped_block." + (native ? "fnc" : "ngc");
    const bool written = native ? window->SaveNativeProgram(program) : window->SavePostedProgram(program);
    window->close();
    window.reset();
    fixture_->options.reset();
    fixture_->netUtil.reset();
    return written ? program : QString();
  }

private slots:
  void init() {
    fixture_ = std::make_unique<TWindowFixture>();
    QVERIFY(fixture_->SetUp({}, MILLROOK_REAL_KERNEL));
    fixture_->InstallShippedPosts();
    messages_.clear();
  }
  void cleanup() { fixture_.reset(); }

  void TheWindowAndTheBatchRunWriteOneProgram_data() {
    QTest::addColumn<QString>("variant");
    QTest::newRow("bundled example") << "bundled";
    // A key the guide lists for hand editing: the cut plane through the model's middle.
    QTest::newRow("cut plane type edited") << "centre";
    // Saved by the window after the border went from 6 to 2 mm, the plans not yet computed again: the box
    // stored is the old border's.
    QTest::newRow("border changed, plans marked") << "border";
    QTest::newRow("posted through LinuxCNC") << "posted";
  }

  void TheWindowAndTheBatchRunWriteOneProgram() {
    QFETCH(QString, variant);
    const bool native = variant != "posted";
    const QString project = BundledProject([&](IniFile& ini) {
      if (variant == "centre") ini.WriteInteger("MACHINING", "CUTPLANETYPE", 0);
      if (variant == "border") {
        ini.WriteFloat("MACHINING", "XBORDERSIZE", 2);
        ini.WriteFloat("MACHINING", "YBORDERSIZE", 2);
        const std::pair<const char*, double> old[] = {{"MinX", -1}, {"MinY", -1}, {"MaxX", 111}, {"MaxY", 71}};
        for (const auto& [key, value] : old) ini.WriteFloat("Params_1", key, value);
      }
      if (variant == "posted") {
        ini.WriteBool("FILES", "NATIVEOUTPUT", false);
        ini.WriteString("FILES", "LASTPOSTNAME", kLinuxCncPost);
      }
    });
    QVERIFY(!project.isEmpty());
    const QString windowProgram = ThroughTheWindow(project, native);
    QVERIFY2(!windowProgram.isEmpty(), qPrintable(messages_.join(" | ")));
    QCOMPARE(messages_, QStringList());

    TNetUtil netUtil(TProgramLocation{Home() + "/program/MillrookPRO", Home() + "/program"});
    TOptions options(netUtil);
    TBatchRun batch(fixture_->kernel.Entry(), options);
    QCOMPARE(batch.Run(project), 0);
    const QString batchProgram = Home() + "/job/stepped_block." + (native ? "fnc" : "ngc");
    const QByteArray fromWindow = Timeless(windowProgram), fromBatch = Timeless(batchProgram);
    QVERIFY(fromWindow.size() > 1000);
    QVERIFY2(fromBatch == fromWindow, ("batch | window, " + FirstDifference(fromBatch, fromWindow)).constData());

    const auto controller = Controller::Find();
    if (!controller) QSKIP("LinuxCNC's rs274 is not available");
    const Interpretation run = controller->Run(batchProgram, Home() + "/job", 60);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    // The block, 100 mm long in a billet 110 long and as deep as it, is cut no deeper than its cut plane (its
    // bottom, or its middle 27.5 mm down) and no further along than the border and the ball's radius past it.
    const double floor = variant == "centre" ? -27.5 : -55, border = variant == "border" ? 2 : 0;
    QVERIFY2(run.cuts.min[2] > floor - 0.01, qPrintable(QString::number(run.cuts.min[2])));
    QVERIFY2(run.cuts.min[0] > 5 - border - 3 - 0.01, qPrintable(QString::number(run.cuts.min[0])));
    QVERIFY2(run.cuts.max[0] < 105 + border + 3 + 0.01, qPrintable(QString::number(run.cuts.max[0])));
  }

  // A plan the batch run refuses, as a project edited by hand may hold one, is refused by the window's Calculate
  // with the batch run's reason and stays marked for recalculation, so that neither road writes its program: at
  // a feed of 0 the program fed at F0, a tool the table lacks was cut with another tool's shape, and a box below
  // the billet's bottom was cut into what holds the billet.
  void APlanTheBatchRunRefusesIsRefusedByTheWindow_data() {
    QTest::addColumn<QStringList>("edits");  // keys of the plan's section, as key=value
    QTest::addColumn<QString>("refusal");
    QTest::newRow("feed of 0") << QStringList{"Feed=0"}
                               << "Machining plan 1 (Raster Finishing) has no feed rate: it needs a feed above 0";
    QTest::newRow("tool not in the table") << QStringList{"ToolNum=7"}
                                           << "Machining plan 1 (Raster Finishing) uses tool 7, but the tool table ";
    QTest::newRow("box below the billet") << QStringList{"BoundaryStyle=2", "MinZ=-60"}
                                          << "Machining plan 1 (Raster Finishing) reaches down to Z -60, below the "
                                             "billet's bottom at Z -55: it would cut into what holds the billet";
  }

  void APlanTheBatchRunRefusesIsRefusedByTheWindow() {
    QFETCH(QStringList, edits);
    QFETCH(QString, refusal);
    const QString project = BundledProject([&](IniFile& ini) {
      for (const QString& edit : edits) ini.WriteString("Params_1", edit.section('=', 0, 0), edit.section('=', 1));
    });
    QVERIFY(!project.isEmpty());
    {
      auto window = fixture_->Window();
      window->Hooks().MessageBox = [this](const QString& text) { messages_ << text; };
      window->Hooks().AskYesNo = [](const QString&) { return false; };
      window->show();
      window->Hooks().OpenFileDialog = [project](const QString&, const QString&, const QString&) { return project; };
      for (QAction* action : window->findChildren<QAction*>())
        if (action->text() == MainCaption(TMainCaption::OpenProjectItem)) action->trigger();
      QVERIFY(window->ModelLoaded());
      QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::MachiningTab));
      QTest::mouseClick(window->PlanButton("ReCalcAllButt"), Qt::LeftButton);
      const TMachiningData& plan = *window->Plans().ItemAt(1);
      QVERIFY(QTest::qWaitFor([&] { return !messages_.isEmpty() || plan.Status == TStatus::stEnabled; }, 120000));
      const QString program = Home() + "/window/stepped_block.fnc";
      QDir().mkpath(Home() + "/window");
      window->SaveNativeProgram(program);
      const QByteArray written = Timeless(program);
      QVERIFY2(!QFile::exists(program), written.left(2000).constData());
      QCOMPARE(messages_.size(), 2);
      QCOMPARE(messages_[1], "The machining plan \"Raster Finishing\" must be recalculated before the NC program is "
                             "written.");
      QCOMPARE(plan.Status, TStatus::stReCalculate);
      window->close();
    }
    fixture_->options.reset();
    fixture_->netUtil.reset();

    TNetUtil netUtil(TProgramLocation{Home() + "/program/MillrookPRO", Home() + "/program"});
    TOptions options(netUtil);
    TBatchRun batch(fixture_->kernel.Entry(), options);
    QCOMPARE(batch.Run(project), 1);
    QCOMPARE(batch.Messages.size(), 1);
    QVERIFY2(batch.Messages[0].startsWith(refusal), qPrintable(batch.Messages[0]));
    QCOMPARE(messages_[0], batch.Messages[0]);
    QVERIFY(!QFile::exists(Home() + "/job/stepped_block.fnc"));
  }

  // A plan its tool cannot cut as asked is cut, and warned of alike by the window's Calculate and by the batch run,
  // which write the one program: the bundled block, cut 35 mm deep, with a ball 20 mm long, and with a V cutter,
  // which the plans cut as a flat end mill.
  void APlanTheBatchRunWarnsOfIsWarnedOfByTheWindow_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("length");
    QTest::addColumn<QString>("warning");
    QTest::newRow("tool shorter than the cut") << static_cast<int>(TCutterTypes::ctBallNose) << 20.0
                                               << "Machining plan 1 (Raster Finishing) cuts 35 mm below the billet's "
                                                  "top, deeper than tool 1 is long (20 mm): what holds the tool would "
                                                  "reach the stock";
    QTest::newRow("V cutter") << static_cast<int>(TCutterTypes::ctTapered) << 50.0
                              << "Machining plan 1 (Raster Finishing) uses tool 1, of type VCutter: the plans cut it as "
                                 "a flat end mill of 6 mm, not by its own shape";
  }

  void APlanTheBatchRunWarnsOfIsWarnedOfByTheWindow() {
    QFETCH(int, type);
    QFETCH(double, length);
    QFETCH(QString, warning);
    const QString project = BundledProject([&](IniFile& ini) {
      TToolOffsets tools;
      tools.SetCount(1);
      TToolData& tool = tools.GetItemData(1);
      tool.SetToolType(static_cast<TCutterTypes>(type));
      tool.SetDiameter(6);
      tool.SetLength(length);
      tool.SetFluteLength(40);
      tool.SetDescription(QStringLiteral("6mm cutter"));
      tools.WriteTo(ini, QStringLiteral("PROJECT_TOOLS"));
    });
    QVERIFY(!project.isEmpty());
    const QString windowProgram = ThroughTheWindow(project, true);
    QVERIFY2(!windowProgram.isEmpty(), qPrintable(messages_.join(" | ")));
    QCOMPARE(messages_, QStringList{warning});

    TNetUtil netUtil(TProgramLocation{Home() + "/program/MillrookPRO", Home() + "/program"});
    TOptions options(netUtil);
    TBatchRun batch(fixture_->kernel.Entry(), options);
    QCOMPARE(batch.Run(project), 0);
    QCOMPARE(batch.Messages, QStringList{warning});
    const QByteArray fromWindow = Timeless(windowProgram), fromBatch = Timeless(Home() + "/job/stepped_block.fnc");
    QVERIFY2(fromBatch == fromWindow, ("batch | window, " + FirstDifference(fromBatch, fromWindow)).constData());
  }
};

QTEST_MAIN(WindowAndBatchJobTest)
#include "WindowAndBatchJobTest.moc"
