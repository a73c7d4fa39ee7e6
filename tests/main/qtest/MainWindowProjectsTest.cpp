// Projects opened in the main window as a user opens them: a project folder moved with its model opens, a
// missing model is named, a model that is a folder, a FIFO or a device is refused with what it is (and a FIFO
// holds nothing up), a tool type the program does not know is refused; a project that cannot be opened leaves
// no other job behind; a picture project opens without the picture dialog; an old project that keeps its post
// by number does not ask the first-run question again, the bundled example, which holds none, asks at its first
// program; and the status bar's "Plan List:" names the project of the job shown.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QtTest>

#include <sys/stat.h>

#include <memory>

#include "ProgramText.h"
#include "WindowFixture.h"
#include "base/IniFile.h"
#include "base/MainMessages.h"
#include "forms/ImageAdjust.h"

class MainWindowProjectsTest : public QObject {
  Q_OBJECT
private:
  std::unique_ptr<TWindowFixture> fixture_;
  QStringList messages_;
  int postsAsked_ = 0, pictureDialogs_ = 0;

  QString Home() const { return fixture_->home.path(); }

  std::unique_ptr<TMLRK3DProForm> Window() {
    auto window = fixture_->RecordingWindow(messages_);
    TWindowFixture::AnswerRasterPlans(*window);
    window->Hooks().AskPost = [this, w = window.get()](const QStringList&, int) {
      ++postsAsked_;
      return w->PostCombo()->currentIndex();
    };
    window->Hooks().ImageDialogHook = [this](TImageResizer& dialog) {
      ++pictureDialogs_;
      dialog.UpdatePreview();
      return int(QDialog::Accepted);
    };
    return window;
  }

  // A job on `model` with one computed raster plan, saved as `project`.
  void SaveJob(const QString& model, const QString& project) {
    auto window = Window();
    QVERIFY(window->OpenModelFile(model));
    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::MachiningTab));
    QTest::mouseClick(window->PlanButton("AddPlanButt"), Qt::LeftButton);
    QCOMPARE(window->Plans().Count(), 1);
    QVERIFY(window->SaveProjectFile(project));
  }

  QLabel* PlanListLabel(TMLRK3DProForm& window) {
    for (QLabel* label : window.findChildren<QLabel*>())
      if (label->text().startsWith(MainCaption(TMainCaption::PlanListLabel))) return label;
    return nullptr;
  }

private slots:
  void init() {
    fixture_ = std::make_unique<TWindowFixture>();
    QVERIFY(fixture_->SetUp("point 1 2 -1 0\npoint 4 5 -2 1\nend\n"));
    messages_.clear();
    postsAsked_ = pictureDialogs_ = 0;
  }
  void cleanup() { fixture_.reset(); }

  // The folder moved with the model in it: the project names the model by its old absolute path, and the model
  // of that name beside the project is opened. Gone from there too, the message names the file.
  void AProjectMovedWithItsModelOpens() {
    QDir().mkpath(Home() + "/jobs");
    const QString model = fixture_->Box("jobs/block.stl", {40, 20, 10});
    SaveJob(model, Home() + "/jobs/block.MKJ");
    QVERIFY(QDir().rename(Home() + "/jobs", Home() + "/moved"));
    {
      auto window = Window();
      QVERIFY(window->OpenProjectFile(Home() + "/moved/block.MKJ"));
      QCOMPARE(messages_, QStringList());
      QVERIFY(window->ModelLoaded());
      QCOMPARE(fixture_->options->LastFileUsed(), Home() + "/moved/block.stl");
      QCOMPARE(window->Plans().Count(), 1);
    }
    QVERIFY(QFile::remove(Home() + "/moved/block.stl"));
    auto window = Window();
    window->OpenProjectFile(Home() + "/moved/block.MKJ");
    QVERIFY(!window->ModelLoaded());
    QCOMPARE(messages_, QStringList{MainMessage(TMainMessage::ModelFileMissing).arg(model)});
    QVERIFY(messages_.front().contains(model));
  }

  // A project's model that is no file one can read a model from is refused with what it is, and the window
  // does not wait on a FIFO.
  void AModelThatIsNoFileIsRefusedWithWhatItIs_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("what");
    QTest::newRow("folder") << "folder" << "is a folder, not a model or picture file";
    QTest::newRow("FIFO") << "fifo" << "is a FIFO (named pipe), not a model or picture file";
    QTest::newRow("/dev/zero") << "device" << "is a device or a socket, not a model or picture file";
  }
  void AModelThatIsNoFileIsRefusedWithWhatItIs() {
    QFETCH(QString, kind);
    QFETCH(QString, what);
    const QString model = fixture_->Box("part.stl", {40, 20, 10});
    SaveJob(model, Home() + "/part.MKJ");
    QString named = Home() + "/odd.stl";
    if (kind == "folder") QVERIFY(QDir().mkpath(named));
    else if (kind == "fifo") QCOMPARE(::mkfifo(QFile::encodeName(named).constData(), 0600), 0);
    else named = QStringLiteral("/dev/zero");
    IniFile ini(Home() + "/part.MKJ");
    ini.WriteString("FILES", "LASTFILEOPENED", named);
    QVERIFY(ini.UpdateFile());
    auto window = Window();
    messages_.clear();
    window->OpenProjectFile(Home() + "/part.MKJ");
    QVERIFY(!window->ModelLoaded());
    QCOMPARE(messages_, QStringList{named + " " + what + (kind == "fifo" ? ": it is not read, as reading it would "
                                                                            "wait for a writer"
                                                                          : "")});
  }

  // A cutter type the program does not know (a project written by hand, or by a newer program) would be
  // machined as another cutter: the project is refused, naming the type.
  void AnUnknownToolTypeIsRefused() {
    SaveJob(fixture_->Box("part.stl", {40, 20, 10}), Home() + "/part.MKJ");
    IniFile ini(Home() + "/part.MKJ");
    ini.WriteString("MILL_PROJECT_TOOLS", "1_TOOLTYPE", "99");
    QVERIFY(ini.UpdateFile());
    auto window = Window();
    messages_.clear();
    QVERIFY(!window->OpenProjectFile(Home() + "/part.MKJ"));
    QCOMPARE(messages_, QStringList{MainMessage(TMainMessage::ProjectToolTypeUnknown)
                                        .arg(Home() + "/part.MKJ", "[MILL_PROJECT_TOOLS] 1_TOOLTYPE", "99")
                                        .arg(0)
                                        .arg(10)});
    QCOMPARE(window->Plans().Count(), 0);
  }

  // The Options menu shows the switches of the project opened, whatever the job before had: a project whose
  // native program writes no directives shows "Output Quarrow Directives" unticked, one that writes them ticked.
  void TheOptionsMenuShowsTheOpenedProjectsSwitches_data() {
    QTest::addColumn<bool>("directives");
    QTest::newRow("directives off") << false;
    QTest::newRow("directives on") << true;
  }

  void TheOptionsMenuShowsTheOpenedProjectsSwitches() {
    QFETCH(bool, directives);
    SaveJob(fixture_->Box("part.stl", {40, 20, 10}), Home() + "/part.MKJ");
    IniFile ini(Home() + "/part.MKJ");
    ini.WriteBool("MENUOPTIONS", "QUARROWDIRECTIVES", directives);
    QVERIFY(ini.UpdateFile());
    auto window = Window();
    QAction* item = nullptr;
    for (QAction* action : window->findChildren<QAction*>())
      if (action->text() == MainCaption(TMainCaption::QuarrowDirectivesItem)) item = action;
    QVERIFY(item);
    item->setChecked(!directives);
    QVERIFY(window->OpenProjectFile(Home() + "/part.MKJ"));
    QCOMPARE(fixture_->options->QuarrowDirectives, directives);
    QCOMPARE(item->isChecked(), directives);
  }

  // A plan's line written without its '=' ("Feed 1200") is named when the project opens, where the plan took
  // its default feed without a word; the job opens.
  void ALineThatIsNoValueIsNamedWhenTheProjectOpens() {
    SaveJob(fixture_->Box("part.stl", {40, 20, 10}), Home() + "/part.MKJ");
    QFile file(Home() + "/part.MKJ");
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    const qsizetype at = bytes.indexOf("[Params_1]\r\n");
    QVERIFY(at >= 0);
    bytes.insert(at + 12, "Feed 1200\r\n");
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    auto window = Window();
    messages_.clear();
    QVERIFY(window->OpenProjectFile(Home() + "/part.MKJ"));
    QCOMPARE(messages_, QStringList{MainMessage(TMainMessage::ProjectLineNotRead)
                                        .arg(Home() + "/part.MKJ", "Params_1", "Feed 1200")});
    QCOMPARE(window->Plans().Count(), 1);
  }

  // A picture project holds its picture's adjustments: it opens on the job, not on the picture dialog.
  void APictureProjectOpensWithoutThePictureDialog() {
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(qRgb(90, 90, 90));
    image.setPixel(3, 3, qRgb(250, 250, 250));
    QVERIFY(image.save(Home() + "/face.png"));
    {
      auto window = Window();
      QVERIFY(window->OpenImageFile(Home() + "/face.png"));
      QCOMPARE(pictureDialogs_, 1);
      QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::MachiningTab));
      QTest::mouseClick(window->PlanButton("AddPlanButt"), Qt::LeftButton);
      QVERIFY(window->SaveProjectFile(Home() + "/face.MKJ"));
    }
    auto window = Window();
    QVERIFY(window->OpenProjectFile(Home() + "/face.MKJ"));
    QCOMPARE(pictureDialogs_, 1);
    QVERIFY(window->ModelLoaded());
    QVERIFY(window->BitmapMode());
    QCOMPARE(messages_, QStringList());
  }

  // A project saved before posts were kept by name holds the post's number only: that post is the job's (as the
  // batch run takes it), and the first program asks no question, also when the list already shows that post.
  void AnOldProjectKeepsItsPostByNumber_data() {
    QTest::addColumn<QString>("post");
    QTest::newRow("the post the list shows first") << QString();
    QTest::newRow("another post") << "GRBL";
  }
  void AnOldProjectKeepsItsPostByNumber() {
    QFETCH(QString, post);
    const QString folder = Home() + "/program";
    QDir().mkpath(folder);
    for (const QString& definition : QDir(MILLROOK_MAIN_SOURCE "/posts").entryList({"*.ppl"}))
      QVERIFY(QFile::copy(MILLROOK_MAIN_SOURCE "/posts/" + definition, folder + "/" + definition));
    SaveJob(fixture_->Box("part.stl", {40, 20, 10}), Home() + "/part.MKJ");
    int index = 0;
    if (!post.isEmpty()) {
      auto window = Window();
      index = window->PostCombo()->findText(post, Qt::MatchStartsWith);
    }
    QVERIFY(index >= 0);
    IniFile ini(Home() + "/part.MKJ");
    ini.DeleteKey("FILES", "LASTPOSTNAME");
    ini.WriteInteger("FILES", "LASTPOSTINDEX", index);
    QVERIFY(ini.UpdateFile());
    auto window = Window();
    QVERIFY(window->OpenProjectFile(Home() + "/part.MKJ"));
    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::MachiningTab));
    QTest::mouseClick(window->PlanButton("ReCalcAllButt"), Qt::LeftButton);
    QCOMPARE(window->PostCombo()->currentIndex(), index);
    QVERIFY(window->SavePostedProgram(Home() + "/part.nc"));
    QCOMPARE(postsAsked_, 0);
    QCOMPARE(fixture_->options->LastPostName, window->PostCombo()->itemText(index));
    QVERIFY(QFile::exists(Home() + "/part.nc"));
    QCOMPARE(messages_, QStringList());
  }

  // Opening a project fails as a whole: one whose model is missing leaves the job shown as it was (its model,
  // plans, project name and the program it writes), and one whose model cannot be read leaves no job at all,
  // never the model before under the new project's name. Neither takes the project's own tools into the tool file.
  void AProjectThatCannotBeOpenedLeavesNoOtherJob_data() {
    QTest::addColumn<bool>("present");
    QTest::newRow("model missing") << false;
    QTest::newRow("model unreadable") << true;
  }
  void AProjectThatCannotBeOpenedLeavesNoOtherJob() {
    QFETCH(bool, present);
    SaveJob(fixture_->Box("first.stl", {40, 20, 10}), Home() + "/first.MKJ");
    SaveJob(fixture_->Box("second.stl", {30, 30, 5}), Home() + "/second.MKJ");
    {
      IniFile ini(Home() + "/second.MKJ");
      ini.WriteString("MILL_PROJECT_TOOLS", "1_DIAMETER", "13");
      QVERIFY(ini.UpdateFile());
    }
    if (present) {
      QFile garbage(Home() + "/second.stl");
      QVERIFY(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
      garbage.write("solid x\nfacet normal 0 0 1\nnothing here\n");
    } else {
      QVERIFY(QFile::remove(Home() + "/second.stl"));
    }
    auto window = Window();
    QVERIFY(window->OpenProjectFile(Home() + "/first.MKJ"));
    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::MachiningTab));
    QTest::mouseClick(window->PlanButton("ReCalcAllButt"), Qt::LeftButton);
    QTRY_COMPARE(window->Plans().ItemAt(1)->Status, TStatus::stEnabled);
    for (const char* folder : {"before", "after"}) QDir().mkpath(Home() + "/" + folder);
    QVERIFY(window->SaveNativeProgram(Home() + "/before/job.fnc"));
    messages_.clear();
    const auto toolFile = [&] {
      QFile file(fixture_->options->LastToolFile());
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray toolsBefore = toolFile();
    QVERIFY(!toolsBefore.isEmpty());
    QVERIFY(!window->OpenProjectFile(Home() + "/second.MKJ"));
    QVERIFY(!messages_.isEmpty());
    QCOMPARE(toolFile(), toolsBefore);
    if (!present) QCOMPARE(messages_.front(), MainMessage(TMainMessage::ModelFileMissing).arg(Home() + "/second.stl"));
    QLabel* label = PlanListLabel(*window);
    QVERIFY(label);
    QVERIFY(!label->text().contains("second"));
    QVERIFY(!fixture_->options->LastFileUsed().contains("second"));
    QVERIFY(!fixture_->options->LastProjectFile().contains("second"));
    if (present) {
      QVERIFY(!window->ModelLoaded());
      QCOMPARE(window->Plans().Count(), 0);
      return;
    }
    QVERIFY(window->ModelLoaded());
    QCOMPARE(label->text(), QStringLiteral("Plan List: first.MKJ"));
    QCOMPARE(window->Plans().Count(), 1);
    messages_.clear();
    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::CNCTab));
    QVERIFY(window->SaveNativeProgram(Home() + "/after/job.fnc"));
    const QByteArray written = Timeless(Home() + "/after/job.fnc");
    QVERIFY(written.contains("first.stl"));
    QVERIFY(!written.contains("second"));
    QCOMPARE(written, Timeless(Home() + "/before/job.fnc"));
    QCOMPARE(messages_, QStringList());
  }

  // The bundled example holds no post: its first program through a post asks which control it is for, as any
  // job's first does, and the control chosen is the one the program is written for.
  void TheBundledExamplesFirstProgramAsksWhichControl() {
    const QString folder = Home() + "/program";
    QDir().mkpath(folder);
    for (const QString& definition : QDir(MILLROOK_MAIN_SOURCE "/posts").entryList({"*.ppl"}))
      QVERIFY(QFile::copy(MILLROOK_MAIN_SOURCE "/posts/" + definition, folder + "/" + definition));
    const QString project = fixture_->BundledExample();
    auto window = Window();
    int linuxCnc = -1;
    window->Hooks().AskPost = [&](const QStringList& posts, int shown) {
      ++postsAsked_;
      [&] { QCOMPARE(shown, -1); }();
      for (int i = 0; i < posts.size(); ++i)
        if (posts[i].startsWith("LinuxCNC")) linuxCnc = i;
      return linuxCnc;
    };
    QString proposed;
    window->Hooks().SaveFileDialog = [&](const QString&, const QString& start, const QString&) {
      proposed = start;
      return Home() + "/job/stepped_block.ngc";
    };
    QVERIFY(window->OpenProjectFile(project));
    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::MachiningTab));
    QTest::mouseClick(window->PlanButton("ReCalcAllButt"), Qt::LeftButton);
    QTRY_COMPARE(window->Plans().ItemAt(1)->Status, TStatus::stEnabled);
    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::CNCTab));
    QTest::mouseClick(window->PlanButton("SaveCNCButt"), Qt::LeftButton);
    QCOMPARE(postsAsked_, 1);
    QVERIFY(linuxCnc >= 0);
    QVERIFY(proposed.endsWith(".ngc"));
    QCOMPARE(window->PostCombo()->currentIndex(), linuxCnc);
    QFile program(Home() + "/job/stepped_block.ngc");
    QVERIFY(program.open(QIODevice::ReadOnly));
    QVERIFY(program.readAll().contains("G21"));
    // Chosen once, the control is the job's: the next program asks nothing.
    QTest::mouseClick(window->PlanButton("SaveCNCButt"), Qt::LeftButton);
    QCOMPARE(postsAsked_, 1);
    QCOMPARE(messages_, QStringList());
  }

  // "Plan List:" names the project of the job shown: a new model's job has none until it is saved, and Restart
  // with another project shows that one.
  void ThePlanListLabelFollowsTheJob() {
    const QString model = fixture_->Box("part.stl", {40, 20, 10});
    SaveJob(model, Home() + "/first.MKJ");
    auto window = Window();
    QLabel* label = PlanListLabel(*window);
    QVERIFY(label);
    QVERIFY(window->OpenProjectFile(Home() + "/first.MKJ"));
    QCOMPARE(label->text(), QStringLiteral("Plan List: first.MKJ"));
    window->RestartClick();
    QVERIFY(window->OpenModelFile(fixture_->Box("other.stl", {30, 30, 10})));
    QCOMPARE(label->text(), QStringLiteral("Plan List:"));
    QVERIFY(window->SaveProjectFile(Home() + "/second.MKJ"));
    QCOMPARE(label->text(), QStringLiteral("Plan List: second.MKJ"));
    window->RestartClick();
    QVERIFY(window->OpenProjectFile(Home() + "/first.MKJ"));
    QCOMPARE(label->text(), QStringLiteral("Plan List: first.MKJ"));
    QCOMPARE(label->toolTip(), Home() + "/first.MKJ");
  }
};

QTEST_MAIN(MainWindowProjectsTest)
#include "MainWindowProjectsTest.moc"
