// What a machinist meets in the first hour, through the real window with the stand-in kernel: the save dialog
// proposes each post's file type, the help opens the user guide (Help > Contents, F1, a right click in the plan
// chooser) and every chooser caption fits its button, the position page says what its fields and buttons are,
// the model's size is shown as read, a computation is cancelled by Esc or Cancel and keeps its plan, and an
// unreasonably large program is asked about first.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QStackedWidget>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

#include "WindowFixture.h"
#include "base/GeneralUtils.h"
#include "controls/CalculatingPanel.h"
#include "controls/RangeSlider.h"
#include "controls/SpinSliderEdit.h"
#include "forms/HelpViewer.h"
#include "forms/PlanPanel.h"

class MainWindowLookTest : public QObject {
  Q_OBJECT
private:
  std::unique_ptr<TWindowFixture> fixture_;
  QStringList messages_, questions_;

  std::unique_ptr<TMLRK3DProForm> Window() {
    auto window = fixture_->RecordingWindow(messages_);
    TWindowFixture::AnswerRasterPlans(*window);
    questions_.clear();
    window->Hooks().AskYesNo = [this](const QString& question) {
      questions_ << question;
      return false;
    };
    return window;
  }

  void Script(const QByteArray& text) {
    QFile file(fixture_->home.path() + "/script.txt");
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  }

  QStringList MacrosRun() const {
    QFile record(fixture_->home.path() + "/record.txt");
    QStringList macros;
    if (!record.open(QIODevice::ReadOnly)) return macros;
    for (const QByteArray& line : record.readAll().split('\n'))
      if (line.startsWith("macro ")) macros << QString::fromUtf8(line.mid(6));
    return macros;
  }

  // The program's folder as an installation has it: the posts and the user guide beside it.
  void InstallBesideTheProgram() {
    const QString program = fixture_->home.path() + "/program/";
    QDir().mkpath(program + "docs");
    for (const QString& post : QDir(MILLROOK_MAIN_SOURCE "/posts").entryList({"*.ppl"}))
      QFile::copy(MILLROOK_MAIN_SOURCE "/posts/" + post, program + post);
    QFile::copy(MILLROOK_MAIN_SOURCE "/../docs/user-guide.md", program + "docs/user-guide.md");
    // Its pictures, in the folders the guide names them in.
    for (const QString folder : {"", "pages/", "strategies/"}) {
      QDir().mkpath(program + "docs/" + folder);
      for (const QString& picture : QDir(MILLROOK_MAIN_SOURCE "/../docs/" + folder).entryList({"*.png"}))
        QFile::copy(MILLROOK_MAIN_SOURCE "/../docs/" + folder + picture, program + "docs/" + folder + picture);
    }
  }

private slots:
  void init() {
    fixture_ = std::make_unique<TWindowFixture>();
    QVERIFY(fixture_->SetUp("point 1 2 -1 0\npoint 4 5 -2 1\npoint 9 5 -2 1\nend\n"));
    InstallBesideTheProgram();
    messages_.clear();
  }
  void cleanup() { fixture_.reset(); }

  void TheSaveDialogProposesThePostsFileType_data() {
    QTest::addColumn<QString>("post");
    QTest::addColumn<QString>("extension");
    QTest::newRow("LinuxCNC") << "LinuxCNC" << "ngc";
    QTest::newRow("Mach3") << "Mach3" << "tap";
    QTest::newRow("GRBL") << "GRBL" << "nc";
  }
  void TheSaveDialogProposesThePostsFileType() {
    QFETCH(QString, post);
    QFETCH(QString, extension);
    auto window = Window();
    QVERIFY(window->OpenModelFile(fixture_->Box("part.stl", {40, 20, 10})));
    const int index = window->PostCombo()->findText(post, Qt::MatchStartsWith);
    QVERIFY2(index >= 0, qPrintable(post));
    window->PostCombo()->setCurrentIndex(index);
    QString proposed, filter;
    const QString chosen = fixture_->home.path() + "/out/part";  // typed without a type
    QDir().mkpath(fixture_->home.path() + "/out");
    window->Hooks().SaveFileDialog = [&](const QString&, const QString& start, const QString& dialogFilter) {
      proposed = start;
      filter = dialogFilter;
      return chosen;
    };
    QVERIFY(window->SavePostedProgram());
    QCOMPARE(QFileInfo(proposed).fileName(), "part." + extension);
    QCOMPARE(filter, window->PostCombo()->itemText(index) + " Files (*." + extension + ");;All Files (*)");
    QVERIFY(QFile::exists(chosen + "." + extension));
    QCOMPARE(messages_, QStringList());
  }

  // A first run shows the posts in their own order, the maker's dialect first; the first program written through
  // a post the user never chose asks, in a list of the posts, which control it is for. Nothing is chosen in it
  // and OK is disabled until the user picks one, so Enter writes nothing. The answer writes the program, stays the
  // choice and outlives the session; Cancel writes nothing. A post the user chose is not asked about.
  void TheFirstProgramAsksWhichControlItIsFor() {
    QStringList offered;
    int asked = 0;
    QString answer;
    bool okWaited = false;
    const auto answering = [&](TMLRK3DProForm& window) {
      window.Hooks().AskPost = [&](const QStringList& posts, int shown) {
        ++asked;
        offered = posts;
        // The window's own list, answered as a user does.
        QTimer::singleShot(0, [&] {
          QWidget* dialog = QApplication::activeModalWidget();
          auto* list = dialog ? dialog->findChild<QListWidget*>(QStringLiteral("PostList")) : nullptr;
          auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>() : nullptr;
          if (!list || !buttons) return;
          QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
          okWaited = list->selectedItems().isEmpty() && !ok->isEnabled();
          // Enter with nothing chosen does not answer.
          QTest::keyClick(list, Qt::Key_Return);
          if (!dialog->isVisible()) okWaited = false;
          if (answer.isEmpty()) return buttons->button(QDialogButtonBox::Cancel)->click();
          QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                            list->visualItemRect(list->findItems(answer, Qt::MatchExactly).value(0)).center());
          ok->click();
        });
        return AskPostDialog(&window, posts, shown);
      };
    };
    const QString folder = fixture_->home.path() + "/out/";
    QDir().mkpath(folder);
    {
      auto window = Window();
      answering(*window);
      window->Hooks().SaveFileDialog = [&](const QString&, const QString& start, const QString&) {
        return folder + QFileInfo(start).fileName();
      };
      QVERIFY(window->OpenModelFile(fixture_->Box("part.stl", {40, 20, 10})));
      QCOMPARE(window->PostCombo()->currentText(), QStringLiteral("Quarrow (Metric) - Milling"));
      QVERIFY(!window->SavePostedProgram());
      QCOMPARE(asked, 1);
      QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
      QCOMPARE(window->PostCombo()->currentText(), QStringLiteral("Quarrow (Metric) - Milling"));

      answer = window->PostCombo()->itemText(window->PostCombo()->findText("GRBL", Qt::MatchStartsWith));
      QVERIFY(window->SavePostedProgram());
      QCOMPARE(asked, 2);
      QStringList posts;
      for (int i = 0; i < window->PostCombo()->count(); ++i) posts << window->PostCombo()->itemText(i);
      QCOMPARE(offered, posts);
      QCOMPARE(window->PostCombo()->currentText(), answer);
      QVERIFY(okWaited);
      QVERIFY(QFile::exists(folder + "part.nc"));
      QFile program(folder + "part.nc");
      QVERIFY(program.open(QIODevice::ReadOnly));
      QVERIFY(program.readAll().contains("G17 G90 G94\r\n"));
      QVERIFY(window->SavePostedProgram(folder + "again.nc"));
      QCOMPARE(asked, 2);
      window->close();
    }
    fixture_->options.reset();
    fixture_->netUtil.reset();
    auto window = Window();
    answering(*window);
    QVERIFY(window->OpenModelFile(fixture_->Box("part.stl", {40, 20, 10})));
    QCOMPARE(window->PostCombo()->currentText(), answer);
    QVERIFY(window->SavePostedProgram(folder + "next.nc"));
    QCOMPARE(asked, 2);
    QCOMPARE(messages_, QStringList());
  }

  void TheHelpOpensTheUserGuide() {
    auto window = Window();
    QVERIFY(window->ContentsItem()->isEnabled());
    window->ContentsItem()->trigger();
    THelpViewer* help = window->HelpViewer();
    QVERIFY(help && help->isVisible());
    QVERIFY(help->Browser()->toPlainText().startsWith("MillrookPRO user guide"));
    QCOMPARE(help->ShownTopic(), QStringLiteral("MillrookPRO user guide"));
    // F1 on the window opens it at the page shown.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_F1);
    QCOMPARE(help->ShownTopic(), QStringLiteral("Load Model"));
    // A right click on a plan button of the chooser opens that plan's section; a left click still chooses.
    window->Hooks().ChooserDialogHook = [&](TPlanChooser& chooser) {
      chooser.show();
      QTest::mouseClick(chooser.TypeButton(TMachiningType::mtHorizontalArea), Qt::RightButton);
      [&] { QCOMPARE(help->ShownTopic(), QStringLiteral("Horizontal Area Clearance")); }();
      QTest::mouseClick(chooser.TypeButton(TMachiningType::mtWaterLine), Qt::RightButton);
      [&] { QCOMPARE(help->ShownTopic(), QStringLiteral("Waterline")); }();
      [&] { QVERIFY(chooser.isVisible()); }();
      QTest::mouseClick(chooser.TypeButton(TMachiningType::mtRaster), Qt::LeftButton);
      return chooser.result();
    };
    window->Hooks().ChoosePlanHook = nullptr;
    QCOMPARE(window->ChoosePlanType(), std::optional<TMachiningType>(TMachiningType::mtRaster));
    QCOMPARE(messages_, QStringList());
    // Every page and plan the help names has its section in the guide.
    for (int context : {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 2000, 2001, 2002,
                        2003, 2004, 2005, 2006, 2007, 2008, 2009, 2010, 2011})
      QVERIFY2(help->ShowTopic(HelpTopic(context)), qPrintable(HelpTopic(context)));
  }

  // Every picture of the guide is shown, at its own size (a picture that is not found is a small broken-image
  // icon), and the help takes input while the plan chooser that opened it is open.
  void TheHelpShowsThePicturesAndTakesInputBesideTheChooser() {
    auto window = Window();
    window->Hooks().ChoosePlanHook = nullptr;
    QVERIFY(window->ShowHelp(TMLRK3DProForm::kHelpContents));
    THelpViewer* help = window->HelpViewer();
    QTextDocument* guide = help->Browser()->document();
    int pictures = 0;
    for (QTextBlock block = guide->begin(); block.isValid(); block = block.next())
      for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
        const QTextImageFormat image = fragment.fragment().charFormat().toImageFormat();
        if (!image.isValid()) continue;
        ++pictures;
        const QVariant loaded = guide->resource(QTextDocument::ImageResource, QUrl(image.name()));
        const QImage shown = loaded.typeId() == QMetaType::QPixmap  ? loaded.value<QPixmap>().toImage()
                             : loaded.typeId() == QMetaType::QImage ? loaded.value<QImage>()
                                                                    : QImage::fromData(loaded.toByteArray());
        QVERIFY2(shown.width() > 64 && shown.height() > 64, qPrintable(image.name()));
      }
    QVERIFY(pictures >= 20);
    help->close();

    // Through the real chooser, shown modally: a right click opens the help at the plan's section, and the help's
    // own window takes a key that scrolls it down a page.
    int scrolled = -1;
    window->Hooks().ChooserDialogHook = [&](TPlanChooser& chooser) {
      QTimer::singleShot(0, [&] {
        QTest::mouseClick(chooser.TypeButton(TMachiningType::mtWaterLine), Qt::RightButton);
        QScrollBar* bar = help->Browser()->verticalScrollBar();
        help->Browser()->setFocus();
        const int before = bar->value();
        QTest::keyClick(help->windowHandle(), Qt::Key_PageDown);
        QTest::qWait(50);
        scrolled = bar->value() - before;
        QTest::mouseClick(chooser.TypeButton(TMachiningType::mtRaster), Qt::LeftButton);
      });
      return chooser.exec();
    };
    QCOMPARE(window->ChoosePlanType(), std::optional<TMachiningType>(TMachiningType::mtRaster));
    QVERIFY2(scrolled > 0, qPrintable(QString::number(scrolled)));
    QCOMPARE(messages_, QStringList());
    // The help goes with the window.
    window->close();
    QVERIFY(!help->isVisible());
  }

  void AMissingGuideIsSaid() {
    QVERIFY(QFile::remove(fixture_->home.path() + "/program/docs/user-guide.md"));
    auto window = Window();
    QVERIFY(!window->ShowHelp(TMLRK3DProForm::kHelpContents));
    QCOMPARE(messages_, QStringList{"The user guide " + window->UserGuideFile() + " could not be found."});
  }

  void EveryChooserCaptionFitsItsButton() {
    auto window = Window();
    TPlanChooser chooser(window.get());
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    for (int i = 0; i < kMachiningTypeCount; ++i) {
      QPushButton* button = chooser.TypeButton(static_cast<TMachiningType>(i));
      const int text = button->fontMetrics().horizontalAdvance(button->text());
      QVERIFY2(text + 12 <= button->width(), qPrintable(button->text()));
    }
  }

  void ThePositionPageSaysWhatItsFieldsAndButtonsAre() {
    auto window = Window();
    QVERIFY(window->OpenModelFile(fixture_->Box("part.stl", {40, 20, 10})));
    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::ModelPosition));
    for (const char* name : {"PositionXYLabel", "PositionZLabel"}) {
      auto* label = window->PageControl()->currentWidget()->findChild<QLabel*>(name);
      QVERIFY2(label && label->isVisible() && !label->text().isEmpty(), name);
    }
    TBigSliderXY* xy = window->XYPosSlider();
    TBigSlider* z = window->ZPosSlider();
    QSet<QString> tips;
    for (QWidget* field : std::initializer_list<QWidget*>{xy->BottomOffsetEditX(), xy->TopOffsetEditX(),
                                                          xy->BottomOffsetEditY(), xy->TopOffsetEditY(),
                                                          z->TopOffsetEdit(), z->BottomOffsetEdit()})
      tips << field->toolTip();
    for (int tag = 0; tag < 9; ++tag) tips << xy->PadButton(tag)->toolTip();
    tips.remove(QString());
    QCOMPARE(tips.size(), 15);  // each field and button says what it is, and no two say the same
    QCOMPARE(xy->BottomOffsetEditX()->toolTip(), QStringLiteral("Distance from the billet's left side (X)"));
    QCOMPARE(xy->PadButton(TBigSliderXY::MiddleMiddle)->toolTip(),
             QStringLiteral("Put the model in the centre of the billet"));
  }

  // Each of the nine position buttons shows where it puts the model: a block in its own corner, side or centre,
  // as the buttons themselves stand.
  void TheNinePositionButtonsShowWhereTheyPutTheModel() {
    auto window = Window();
    QVERIFY(window->OpenModelFile(fixture_->Box("part.stl", {40, 20, 10})));
    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::ModelPosition));
    const auto block = [&](int tag) {
      const QImage shown = window->XYPosSlider()->PadButton(tag)->grab().toImage();
      double x = 0, y = 0;
      int count = 0;
      for (int j = 0; j < shown.height(); ++j)
        for (int i = 0; i < shown.width(); ++i)
          if (const QRgb c = shown.pixel(i, j); qBlue(c) > qRed(c) + 60) {
            x += i;
            y += j;
            ++count;
          }
      return count > 10 ? QPointF(x / count, y / count) : QPointF(-1, -1);
    };
    const QPointF centre = block(TBigSliderXY::MiddleMiddle);
    QVERIFY(centre.x() > 0);
    for (int tag = 0; tag < 9; ++tag) {
      const QPointF at = block(tag);
      const QPointF off = at - centre;
      const int column = off.x() < -3 ? 0 : off.x() > 3 ? 2 : 1, row = off.y() < -3 ? 0 : off.y() > 3 ? 2 : 1;
      QVERIFY2(at.x() > 0 && column == tag % 3 && row == tag / 3,
               qPrintable(QStringLiteral("button %1: block at %2, %3").arg(tag).arg(at.x()).arg(at.y())));
    }
  }

  // 100.977 mm is 201.954 cells of the model's grid: the sizes say 100.977, the autosized billet rounds up.
  void TheModelsSizeIsShownAsRead() {
    auto window = Window();
    QVERIFY(window->OpenModelFile(fixture_->Box("part.stl", {100.977f, 60.2f, 20})));
    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::DefineBillet));
    QTest::mouseClick(window->PlanButton("AutoSizeBillet"), Qt::LeftButton);
    const double billet = window->BilletEdit(0)->ValueFloat();
    QVERIFY2(billet >= 100.977 && billet < 102, qPrintable(QString::number(billet)));
    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::ModelSize));
    QCOMPARE(window->SizeEdit(0)->text(), QStringLiteral("100.977"));
    QCOMPARE(window->SizeEdit(1)->text(), QStringLiteral("60.200"));
    const TNcModelValues values = window->NcModelValues();
    QCOMPARE(FormatLength(TUnits::Metric, values.CutModelSizeX), QStringLiteral("100.977"));
  }

  void EscOrCancelStopsAComputationAndKeepsThePlan_data() {
    QTest::addColumn<bool>("button");
    QTest::newRow("Esc") << false;
    QTest::newRow("Cancel") << true;
  }
  // Raster roughing in slabs each quicker than the kernel's poll: the user's stop ends the plan after the slab
  // it came in, and the plan stays, marked for recalculation.
  void EscOrCancelStopsAComputationAndKeepsThePlan() {
    QFETCH(bool, button);
    Script("sleep 80\npoint 1 1 -1 1\nend\n");
    auto window = Window();
    window->Hooks().ChoosePlanHook = [] { return std::optional<TMachiningType>(TMachiningType::mtRasterRoughing); };
    QVERIFY(window->OpenModelFile(fixture_->Box("part.stl", {40, 20, 30})));
    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::MachiningTab));
    QFile::remove(fixture_->home.path() + "/record.txt");
    TCalculatingPanel* panel = window->CalculatingPanel();
    // Once the first slab is with the kernel.
    QTimer stop;
    bool panelShown = false;
    QObject::connect(&stop, &QTimer::timeout, [&] {
      if (MacrosRun().isEmpty()) return;
      stop.stop();
      panelShown = panel->isVisible() && panel->CancelButton()->isVisible();
      if (button) QTest::mouseClick(panel->CancelButton(), Qt::LeftButton);
      else QTest::keyClick(window.get(), Qt::Key_Escape);
    });
    stop.start(5);
    QTest::mouseClick(window->PlanButton("AddPlanButt"), Qt::LeftButton);
    QVERIFY(panelShown);
    QCOMPARE(MacrosRun().size(), 1);
    QCOMPARE(window->Plans().Count(), 1);
    QCOMPARE(window->Plans().ItemAt(1)->Status, TStatus::stReCalculate);
    QCOMPARE(messages_, QStringList{kPlanCancelledMessage});
    QVERIFY(!panel->isVisible());
    QVERIFY(window->PlanButton("AddPlanButt")->isEnabled());
  }

  // A plan list of two: Cancel during the first computation ends the whole recalculation, and both plans stay.
  void ACancelEndsTheComputationOfEveryPlan() {
    Script("until-stop 5124 5\n");
    auto window = Window();
    QVERIFY(window->OpenModelFile(fixture_->Box("part.stl", {100, 60, 20})));
    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::MachiningTab));
    QFile::remove(fixture_->home.path() + "/record.txt");
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
      if (MacrosRun().isEmpty()) return;
      cancel.stop();
      QTest::mouseClick(window->CalculatingPanel()->CancelButton(), Qt::LeftButton);
    });
    cancel.start(5);
    window->Commands().LoadPlanList(MILLROOK_MAIN_SOURCE "/../tests/data/main/two-plans.mrp", true);
    QCOMPARE(MacrosRun().size(), 1);
    QCOMPARE(window->Plans().Count(), 2);
    for (int i = 1; i <= 2; ++i) QCOMPARE(window->Plans().ItemAt(i)->Status, TStatus::stReCalculate);
    QCOMPARE(messages_, QStringList{kPlanCancelledMessage});
  }

  // A plan list holding a step-over of 0.001 mm: the plan is asked about with its expected size before it is
  // computed, and No keeps it for its step-over to be changed.
  void AnUnreasonablyLargeProgramIsAskedAboutFirst() {
    auto window = Window();
    QVERIFY(window->OpenModelFile(fixture_->Box("part.stl", {100, 60, 20})));
    QVERIFY(TWindowFixture::WalkTo(*window, TWizardPage::MachiningTab));
    QFile::remove(fixture_->home.path() + "/record.txt");
    const QString plans = fixture_->home.path() + "/fine.mrp";
    QFile file(plans);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[MachiningList]\nCount=1\nType_1=3\n[Params_1]\nDescription=Fine raster\nStepOverMM=0.001\n"
               "StepDown=5\nFeed=2000\nSpeed=3000\nMinX=0\nMinY=0\nMinZ=-20\nMaxX=100\nMaxY=60\nMaxZ=0\n"
               "SafeHeight=5\nToolNum=1\n");
    file.close();
    window->Commands().LoadPlanList(plans, true);
    QCOMPARE(questions_, QStringList{"The plan \"Fine raster\" would make an NC program of about 90 MB (step-over "
                                     "0.001 mm).\rDo you still wish to compute it?"});
    QVERIFY(MacrosRun().isEmpty());
    QCOMPARE(window->Plans().Count(), 1);
    QCOMPARE(window->Plans().ItemAt(1)->Status, TStatus::stReCalculate);
  }
};

QTEST_MAIN(MainWindowLookTest)
#include "MainWindowLookTest.moc"
