// A job computed in the window, then changed: the tool editor from the menu Tooling > Edit (a diameter, a type,
// a deleted tool) and from the car wizard's tool question, or the billet through the wizard's pages. The window
// either refuses the program until the plans the change touched are computed again, or writes the program the
// batch run writes for the project it saves, byte for byte, computed by the real kernel and posted for
// LinuxCNC, whose rs274 reads it.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

#include <memory>

#include "ProgramText.h"
#include "WindowFixture.h"
#include "base/IniFile.h"
#include "base/MainMessages.h"
#include "compute/BatchRun.h"
#include "controls/ColumnGrid.h"
#include "controls/SpinSliderEdit.h"
#include "forms/ToolEditor.h"
#include "model/ToolOffsets.h"
#include "support/Rs274.h"

namespace {

const char* const kLinuxCncPost = "LinuxCNC - RS274/NGC controls, metric";
const QString kRefused = QStringLiteral("The machining plan \"%1\" must be recalculated before the NC program is written.");

QAction* MenuAction(TMLRK3DProForm& window, TMainCaption menu, TMainCaption item) {
  for (QAction* top : window.menuBar()->actions())
    if (top->menu() && top->text() == MainCaption(menu))
      for (QAction* action : top->menu()->actions())
        if (action->text() == MainCaption(item)) return action;
  return nullptr;
}

QPushButton* Button(QWidget& parent, const QString& text) {
  for (QPushButton* button : parent.findChildren<QPushButton*>())
    if (button->text() == text) return button;
  return nullptr;
}

}  // namespace

class ToolChangeAfterCalculateTest : public QObject {
  Q_OBJECT
private:
  std::unique_ptr<TWindowFixture> fixture_;
  QStringList messages_, questions_;

  QString Home() const { return fixture_->home.path(); }

  // The bundled example with two tools and two raster plans, the first with the 6 mm ball, the second with a
  // 10 mm flat.
  QString Project() {
    const QString project = fixture_->BundledExample();
    IniFile ini(project);
    TToolOffsets tools;
    tools.SetCount(2);
    const std::tuple<const char*, TCutterTypes, double> table[] = {
        {"6mm Ball Nose (Default)", TCutterTypes::ctBallNose, 6}, {"10mm Flat", TCutterTypes::ctSlotMill, 10}};
    for (int i = 0; i < 2; ++i) {
      TToolData& tool = tools.GetItemData(i + 1);
      tool.SetDescription(QString::fromLatin1(std::get<0>(table[i])));
      tool.SetToolType(std::get<1>(table[i]));
      tool.SetDiameter(std::get<2>(table[i]));
      tool.SetLength(50);
      tool.SetFluteLength(30);
    }
    tools.WriteTo(ini, QStringLiteral("PROJECT_TOOLS"));
    ini.WriteBool("FILES", "NATIVEOUTPUT", false);
    ini.WriteString("FILES", "LASTPOSTNAME", kLinuxCncPost);
    ini.WriteInteger("MachiningList", "Count", 2);
    ini.WriteInteger("MachiningList", "Type_2", 3);
    for (const QString& key : ini.ReadSection("Params_1")) ini.WriteString("Params_2", key, ini.ReadString("Params_1", key, {}));
    ini.WriteString("Params_2", "Description", "Flat Finishing");
    ini.WriteInteger("Params_2", "ToolNum", 2);
    ini.WriteFloat("Params_2", "StepOverMM", 4);
    return ini.UpdateFile() ? project : QString();
  }

  std::unique_ptr<TMLRK3DProForm> OpenedWindow(const QString& project) {
    auto window = fixture_->Window();
    window->Hooks().MessageBox = [this](const QString& text) { messages_ << text; };
    window->Hooks().AskYesNo = [this](const QString& text) {
      questions_ << text;
      return true;
    };
    window->show();
    window->Hooks().OpenFileDialog = [project](const QString&, const QString&, const QString&) { return project; };
    if (QAction* open = MenuAction(*window, TMainCaption::FileMenu, TMainCaption::OpenProjectItem)) open->trigger();
    return window;
  }

  // Calculate on the Machining page; true when every plan was computed, false once one was refused.
  bool Calculate(TMLRK3DProForm& window) {
    if (!TWindowFixture::WalkTo(window, TWizardPage::MachiningTab)) return false;
    QTest::mouseClick(window.PlanButton("ReCalcAllButt"), Qt::LeftButton);
    const QList<TStatus> computed{TStatus::stEnabled, TStatus::stEnabled};
    return QTest::qWaitFor([&] { return !messages_.isEmpty() || PlanStates(window) == computed; }, 240000) &&
           PlanStates(window) == computed;
  }

  static QList<TStatus> PlanStates(TMLRK3DProForm& window) {
    QList<TStatus> states;
    for (int i = 1; i <= window.Plans().Count(); ++i) states << window.Plans().ItemAt(i)->Status;
    return states;
  }

  // Saves the program from the CNC Output page; its text, empty when nothing was written.
  QByteArray SaveFromTheWindow(TMLRK3DProForm& window) {
    if (!TWindowFixture::WalkTo(window, TWizardPage::CNCTab)) return {};
    QDir().mkpath(Home() + "/window");
    const QString program = Home() + "/window/stepped_block.ngc";
    QFile::remove(program);
    return window.SavePostedProgram(program) ? Timeless(program) : QByteArray();
  }

  QByteArray ThroughTheBatchRun(const QString& project) {
    TNetUtil netUtil(TProgramLocation{Home() + "/program/MillrookPRO", Home() + "/program"});
    TOptions options(netUtil);
    TBatchRun batch(fixture_->kernel.Entry(), options);
    if (batch.Run(project) != 0) {
      qWarning("%s", qPrintable(batch.Messages.join(" | ")));
      return {};
    }
    return Timeless(Home() + "/job/stepped_block.ngc");
  }

private slots:
  void init() {
    fixture_ = std::make_unique<TWindowFixture>();
    QVERIFY(fixture_->SetUp({}, MILLROOK_REAL_KERNEL));
    fixture_->InstallShippedPosts();
    messages_.clear();
    questions_.clear();
  }
  void cleanup() { fixture_.reset(); }

  void TheProgramIsTheSavedProjectsOrRefused_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QList<TStatus>>("marked");  // the plans' states once the change is made
    QTest::addColumn<bool>("computes");           // the plans the change marked compute again
    using S = QList<TStatus>;
    const TStatus ok = TStatus::stEnabled, again = TStatus::stReCalculate;
    // The editor opened and closed, and a change the user takes back: no question, the program at once.
    QTest::newRow("editor opened, nothing changed") << "none" << S{ok, ok} << true;
    QTest::newRow("tool 2 to 14 mm, answered No") << "diameter, no" << S{ok, ok} << true;
    QTest::newRow("tool 2 to 14 mm, then Cancel") << "diameter, cancel" << S{ok, ok} << true;
    QTest::newRow("tool 2 to 14 mm") << "diameter" << S{ok, again} << true;
    QTest::newRow("tool 1 to a flat") << "type" << S{again, ok} << true;
    // Tool 2 is gone: its plan is refused until it has a tool, and so is the program.
    QTest::newRow("tool 2 deleted") << "delete" << S{ok, again} << false;
    // The car wizard's question, reached by going back to the first page, which marks every plan.
    QTest::newRow("car tool question") << "car" << S{again, again} << true;
    QTest::newRow("billet through its page") << "billet" << S{again, again} << true;
  }

  void TheProgramIsTheSavedProjectsOrRefused() {
    QFETCH(QString, change);
    QFETCH(QList<TStatus>, marked);
    QFETCH(bool, computes);
    const QString project = Project();
    QVERIFY(!project.isEmpty());
    auto window = OpenedWindow(project);
    QVERIFY(window->ModelLoaded());
    QVERIFY2(Calculate(*window), qPrintable(messages_.join(" | ")));
    QCOMPARE(messages_, QStringList());

    // The editor, as the user drives it, from the menu or from the car wizard's question.
    QString deleteQuestion;
    window->Hooks().ToolEditorHook = [&](TToolEditor& editor) {
      editor.show();
      editor.AskDelete = [&](const QString& question) {
        deleteQuestion = question;
        return QMessageBox::Yes;
      };
      if (change.startsWith("diameter")) {
        editor.Grid()->SetRow(1);
        editor.DiameterEdit()->SetValueFloat(14);
      } else if (change == "type") {
        editor.Grid()->SetRow(0);
        editor.ToolTypeGroup()->setCurrentIndex(1);
        emit editor.ToolTypeGroup()->activated(1);
      } else if (change == "delete") {
        editor.Grid()->SetRow(1);
        QTest::mouseClick(Button(editor, "Delete"), Qt::LeftButton);
      } else if (change == "car") {
        editor.Grid()->SetRow(0);
        editor.DiameterEdit()->SetValueFloat(6.35);
      }
      QTest::mouseClick(change == "diameter, cancel" ? Button(editor, "&Cancel") : editor.OkButton(), Qt::LeftButton);
      return editor.result();
    };
    if (change == "diameter, no")
      window->Hooks().AskYesNo = [this](const QString& text) {
        questions_ << text;
        return false;
      };
    if (change == "car" || change == "billet") {
      while (window->ActivePage() != (change == "car" ? TWizardPage::LoadModel : TWizardPage::DefineBillet)) {
        const TWizardPage was = window->ActivePage();
        QTest::mouseClick(window->PrevButt(), Qt::LeftButton);
        QVERIFY(window->ActivePage() != was);
      }
    }
    if (change == "car") {
      // The question comes first; the model chooser that follows is cancelled: the job stays.
      window->Hooks().OpenFileDialog = [](const QString&, const QString&, const QString&) { return QString(); };
      window->PlanButton("OpenTorvexButt")->click();
    } else if (change == "billet") {
      window->BilletEdit(0)->SetValueFloat(window->BilletEdit(0)->ValueFloat() + 6);
    } else {
      MenuAction(*window, TMainCaption::ToolingMenu, TMainCaption::EditItem)->trigger();
    }
    QCOMPARE(PlanStates(*window), marked);
    const bool touched = marked != QList<TStatus>{TStatus::stEnabled, TStatus::stEnabled};
    if (change == "delete") {
      QVERIFY2(deleteQuestion.startsWith("Delete Tool: 10mm Flat ?\r"), qPrintable(deleteQuestion));
      QVERIFY2(deleteQuestion.contains("Machining plan 2 (Flat Finishing)"), qPrintable(deleteQuestion));
    }
    if (change == "type") {
      // The tool keeps its name; "Flat" makes it a slot mill.
      QCOMPARE(window->Tools().GetItemData(1).Description(), QStringLiteral("6mm Ball Nose (Default)"));
      QCOMPARE(window->Tools().GetItemData(1).ToolType(), TCutterTypes::ctSlotMill);
    }
    // Changes in the editor ask before they mark plans; answered No, the tools are as they were.
    // Cancel takes the changes back without a question.
    const bool edited = change != "none" && change != "car" && change != "billet" && change != "diameter, cancel";
    QCOMPARE(questions_.size() - (change == "car" ? 2 : 0) - (change == "billet" ? 1 : 0), edited ? 1 : 0);
    if (edited) {
      const QString touchedPlan = change == "type" ? "Machining plan 1 (Raster Finishing)" : "Machining plan 2 (Flat Finishing)";
      QVERIFY2(questions_.last().contains(touchedPlan), qPrintable(questions_.last()));
    }
    if (change == "diameter, no" || change == "diameter, cancel") QCOMPARE(window->Tools().GetItemData(2).Diameter(), 10.0);

    QByteArray fromWindow = SaveFromTheWindow(*window);
    if (touched) {
      QVERIFY2(fromWindow.isEmpty(), fromWindow.left(1500).constData());
      const QString refused = kRefused.arg(marked[0] == TStatus::stReCalculate ? "Raster Finishing" : "Flat Finishing");
      QCOMPARE(messages_.last(), refused);
      messages_.clear();
      // Back from the CNC Output page to Calculate, which asks nothing.
      while (window->ActivePage() != TWizardPage::MachiningTab) QTest::mouseClick(window->PrevButt(), Qt::LeftButton);
      QCOMPARE(Calculate(*window), computes);
      fromWindow = SaveFromTheWindow(*window);
      if (!computes) {
        QVERIFY(fromWindow.isEmpty());
        QVERIFY2(messages_.first().startsWith("Machining plan 2 (Flat Finishing) uses tool 2, but the tool table "),
                 qPrintable(messages_.join(" | ")));
        QCOMPARE(messages_.last(), kRefused.arg("Flat Finishing"));
        return;
      }
    }
    QVERIFY2(fromWindow.size() > 1000, qPrintable(messages_.join(" | ")));
    QCOMPARE(messages_, QStringList());
    QVERIFY(window->SaveProjectFile(project));
    window->close();
    window.reset();
    fixture_->options.reset();
    fixture_->netUtil.reset();
    const QByteArray fromBatch = ThroughTheBatchRun(project);
    QVERIFY(!fromBatch.isEmpty());
    QVERIFY2(fromBatch == fromWindow, ("batch | window, " + FirstDifference(fromBatch, fromWindow)).constData());
    if (change.startsWith("diameter"))
      QVERIFY(fromBatch.contains(change == "diameter" ? ";TOOL DATA T2 D14.000" : ";TOOL DATA T2 D10.000"));
    const auto controller = Controller::Find();
    if (!controller) QSKIP("LinuxCNC's rs274 is not available");
    const Interpretation run = controller->Run(Home() + "/job/stepped_block.ngc", Home() + "/job", 60);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    QVERIFY(run.cuts.min[2] > -55.01);
  }
};

QTEST_MAIN(ToolChangeAfterCalculateTest)
#include "ToolChangeAfterCalculateTest.moc"
