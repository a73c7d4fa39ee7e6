/*
 * Checks the NC programs made from a list of machining plans: the native one, and the one posted
 * through the built-in definition or a definition file. The NcJob fixture holds the plans, tools
 * and options, and a job that refers to them, so a test changes those members first and then
 * builds, and the next build sees the change. Programs are built in memory and compared line by
 * line or with stored files, or written to a temporary home where the file itself matters. Locale
 * and clocks are fixed in the fixture to keep the text the same on every run. Definition files
 * must be in place before the post-processor is created.
 */
#include "nc/NcOutput.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

#include "nc/NativeProgram.h"
#include "support/Goldens.h"
#include "support/TestFolders.h"

namespace {

using M = TCNCMoveType;

// Two computed plans on tool 1 and a disabled one on tool 2, with rapids, feeds, arcs in the XY and XZ planes,
// an arc that ends where it starts from and an arc about no axis; a billet of 100 x 60 x 20 with the datum at
// the billet's corner and top.
class NcJob : public ::testing::Test {
protected:
  void SetUp() override {
    // Numbers and dates are written into the programs, so the machine's own locale must not change
    // their form.
    QLocale::setDefault(QLocale::c());
    QDir().mkpath(home.Path("exe"));
    QDir().mkpath(home.Path("posts"));
    tools.SetCount(2);
    tools.GetItemData(1).SetDiameter(6);
    tools.GetItemData(2).SetDiameter(0);  // no diameter: 2 x 3.175
    list.SetCount(3);
    TMachiningData& roughing = Plan(1, "Raster roughing", 1, 600, 18000, 5);
    // In the select-tool moves of this fixture X holds the plan's tool number, not a position.
    roughing.AddMove({1, 0, 0}, {}, {}, M::cncSelectTool);
    roughing.AddMove({10, 5, 5}, {}, {}, M::cncRapid);
    roughing.AddMove({10, 5, -1}, {}, {}, M::cncContourMove);
    roughing.AddMove({12, 5, -1}, {}, {}, M::cncContourMove);
    // A half circle of radius 1: from X 12 about X 13 to X 14. The normal gives the plane and the
    // turning sense, so the arcs below differ in it on purpose.
    roughing.AddMove({14, 5, -1}, {13, 5, -1}, {0, 0, 1}, M::cncContourArc);
    roughing.AddMove({14, 7, -1}, {}, {}, M::cncContourMove);
    roughing.AddMove({16, 7, -1}, {15, 7, -1}, {0, -1, 0}, M::cncContourArc);
    roughing.AddMove({18, 7, -1}, {17, 7, -1}, {0, 0, -1}, M::cncContourArc);
    roughing.AddMove({18, 7, -1}, {17, 7, -1}, {0, 0, 1}, M::cncContourArc);
    roughing.AddMove({18, 7.5f, -1.5f}, {}, {}, M::cncZFeed);
    roughing.AddMove({18, 7, 5}, {}, {}, M::cncRapid);
    TMachiningData& finishing = Plan(2, "Raster finishing", 1, 300, 12000, 6);
    finishing.AddMove({1, 0, 0}, {}, {}, M::cncSelectTool);
    finishing.AddMove({20, 5, 6}, {}, {}, M::cncRapid);
    finishing.AddMove({20, 5, -2}, {}, {}, M::cncContourMove, true);
    finishing.AddMove({20, 6, -2}, {}, {}, M::cncContourMove, true);
    // A quarter circle of radius 1 in a slanted plane: from (20, 6, -2), one unit along X from the
    // centre, to a point 0.707 along Y and 0.707 down. No G-code plane fits this normal.
    finishing.AddMove({19, 6.7071068f, -2.7071068f}, {19, 6, -2}, {0, 0.7071068f, 0.7071068f}, M::cncContourArc);
    finishing.AddMove({22, 6.7071068f, -2.7071068f}, {}, {}, M::cncContourMove);
    finishing.AddMove({22, 6, 6}, {}, {}, M::cncRapid);
    TMachiningData& off = Plan(3, "Pencil (off)", 2, 100, 1000, 8);
    // The disabled plan has its own description, tool and position, so that any trace of it in a
    // program can be found by text.
    off.Status = TStatus::stDisabled;
    off.AddMove({2, 0, 0}, {}, {}, M::cncSelectTool);
    off.AddMove({50, 50, 9}, {}, {}, M::cncRapid);
    job.Model.BilletSizeX = 100;
    job.Model.BilletSizeY = 60;
    job.Model.BilletSizeZ = 20;
    job.Model.CutModelSizeX = 90;
    job.Model.CutModelSizeY = 50;
    job.Model.CutModelSizeZ = 12.5;
    job.Model.ModelPosX = 5;
    job.Model.ModelPosY = 5;
    job.Model.FileName = "/models/stepped_block.stl";
    // The header carries the date, so a fixed day keeps the stored programs valid.
    job.Today = [] { return QDate(2026, 12, 15); };
    options.ArcStepSize = 0.5;
  }
  // Sets up the parameters of one plan, counted from 1, on top of the defaults. It leaves the
  // plan's moves and status as they are: a test that reuses a plan from SetUp must clear its paths
  // before it adds moves.
  TMachiningData& Plan(int index, const char* description, int tool, double feed, int speed, double safe) {
    TMachiningData& plan = *list.ItemAt(index);
    plan.MachiningParams.SetDefault();
    plan.MachiningParams.Description = description;
    plan.MachiningParams.ToolNum = tool;
    plan.MachiningParams.Feed = feed;
    plan.MachiningParams.Speed = speed;
    plan.MachiningParams.SafeHeight = safe;
    return plan;
  }
  // Creates a fresh post-processor over the two folders of the home, with a fixed clock. A test
  // that needs a definition file writes it before this call.
  std::unique_ptr<TPostProc> Post() {
    auto post = std::make_unique<TPostProc>(home.Path("exe"), home.Path("posts"));
    post->Now = [] { return QDateTime(QDate(2026, 12, 15), QTime(9, 30, 0)); };
    return post;
  }
  // Builds the native lines without writing a file. A failure is recorded but does not stop the
  // test, and the lines made so far are returned.
  QStringList Native() {
    QStringList lines;
    EXPECT_TRUE(TNcOutput::BuildNativeProgram(job, "/out/part.fnc", lines));
    return lines;
  }
  // Index -1 takes the built-in definition; 0 and above count through PostNamesList. The lines are
  // copied out of the post-processor, so a later build with it does not change them.
  QStringList Posted(TPostProc& post, int index = -1, bool leftHand = false) {
    TNcOutput output(post);
    const TNcResult result = output.BuildPostedProgram(job, index, "/out/part.nc", leftHand);
    EXPECT_TRUE(result) << result.error.toStdString();
    return post.CNCProg;
  }

  TestHome home;
  TMachiningList list;
  TToolOffsets tools;
  TOptionValues options;
  // Must stay below the three members it is built from, since members are initialised in the order
  // of their declaration.
  TNcJob job{list, tools, options};
};

// The whole program is compared as bytes, so line ends and number formats count as well as the
// words.
TEST_F(NcJob, TheNativeProgramWithDirectives) {
  EXPECT_TRUE(MatchesGolden(NcProgramBytes(Native()), "nc/native-directives.fnc"));
}

TEST_F(NcJob, TheNativeProgramWithoutDirectivesIsPlainGCode) {
  options.QuarrowDirectives = false;
  const QStringList lines = Native();
  EXPECT_TRUE(MatchesGolden(NcProgramBytes(lines), "nc/native-plain.fnc"));
  ASSERT_GE(lines.size(), 5);
  EXPECT_EQ(lines.mid(0, 5), (QStringList{"G21", "G17", "G91 G28 X0 Y0 Z0", "M05", "G90 M6 T1"}));
  // Without directives the comments go too: no line may open with either bracket.
  for (const QString& line : lines) EXPECT_FALSE(line.startsWith('(') || line.startsWith('[')) << line.toStdString();
}

TEST_F(NcJob, ThePostedProgramThroughTheBuiltInDefinition) {
  auto post = Post();
  EXPECT_TRUE(MatchesGolden(NcProgramBytes(Posted(*post)), "nc/posted-builtin.nc"));
}

TEST_F(NcJob, ThePostedProgramThroughADefinitionFile) {
  home.Write("exe/Test Mill.ppl",
             "; a control with line numbers, modal axes, radius arcs and its own blocks\n"
             "[AXES]\nMODAL POSITIONS=Y\nSAFE2=10\n[OPTIONS]\nCOMMENT=test\nFILE EXTENSION=tap\nLINE NUMBERS=Y\n"
             "LINE NUMBER START=100\nLINE NUMBER STEP=5\nADD COMMENTS=Y\nCOMMENT CHAR=;\n"
             "[FORMAT STRINGS]\nTOOL=%d\nAXIS2=%1.2f\nLINENUMBER=%d\nFEEDRATE=%d\n"
             "[ARC MOVES]\nPLANE SWITCHING=Y\nOUTPUT CENTRE=N\n"
             "[HEADER]\n{MMINCHCODE} G90\n[TOOL CHANGE]\nT{TOOL} M6\nS{SPINDLERPM} M3\n[FOOTER]\nG0 Z{SAFE2}\nM30\n");
  auto post = Post();
  // The name in the list is the file's name joined with the definition's COMMENT. Exactly one
  // entry also makes index 0 below certain.
  ASSERT_EQ(post->PostNamesList, QStringList{"Test Mill - test"});
  EXPECT_TRUE(MatchesGolden(NcProgramBytes(Posted(*post, 0)), "nc/posted-test-mill.tap"));
  // Asked after the build, when definition 0 has been chosen.
  EXPECT_EQ(post->FileExtension(), "tap");
}

TEST_F(NcJob, DisabledPlansContributeNothing) {
  auto post = Post();
  for (const QStringList& lines : {Native(), Posted(*post)}) {
    EXPECT_FALSE(lines.join('\n').contains("Pencil")) << lines.join('\n').toStdString();
    EXPECT_FALSE(lines.join('\n').contains("T2"));
    EXPECT_FALSE(lines.join('\n').contains("X50.000"));
  }
}

// Both enabled plans use tool 1, so the second needs no tool change, but its speed of 12000
// differs from 18000 and must still be sent.
TEST_F(NcJob, TheSecondPlanOnTheSameToolOnlySetsItsSpeed) {
  auto post = Post();
  for (const QStringList& lines : {Native(), Posted(*post)}) {
    EXPECT_EQ(lines.filter("M6 T").size(), 1);
    EXPECT_EQ(lines.filter("G91 G28").size(), 2);  // the tool change or the header, and the end
  }
  EXPECT_EQ(Native().filter("M03 S").size(), 2);
}

// One enabled plan that is out of date stops the whole program, in both writers with the same
// message, and before a file is created.
TEST_F(NcJob, PlansMarkedForRecalculationAreNotWritten) {
  list.ItemAt(2)->Status = TStatus::stReCalculate;
  const QString message = "The machining plan \"Raster finishing\" must be recalculated before the NC program is written.";
  const QString file = home.Path("part.fnc");
  TNcResult result = TNcOutput::WriteNativeProgram(job, file);
  EXPECT_FALSE(result);
  EXPECT_EQ(result.error, message);
  auto post = Post();
  TNcOutput output(*post);
  result = output.WritePostedProgram(job, -1, file, false);
  EXPECT_EQ(result.error, message);
  EXPECT_FALSE(QFile::exists(file));
  // A disabled plan may be marked: it is not written.
  list.ItemAt(2)->Status = TStatus::stDisabled;
  list.ItemAt(3)->Status = TStatus::stReCalculate;
  list.ItemAt(3)->Status = TStatus::stDisabled;
  EXPECT_TRUE(TNcOutput::WriteNativeProgram(job, file));
}

// Both programs put the program zero at the datum: every axis word is the billet-frame value minus the datum.
TEST_F(NcJob, BothProgramsSubtractTheDatum) {
  job.Model.XDatumPos = 10;
  job.Model.YDatumPos = 5;
  job.Model.ZDatumPos = -2;
  options.QuarrowDirectives = false;
  const QStringList native = Native();
  auto post = Post();
  const QStringList posted = Posted(*post);
  EXPECT_TRUE(native.contains("G0 X0.000 Y0.000 Z7.000"));
  EXPECT_TRUE(posted.contains("G0 X0.000Y0.000"));
  EXPECT_TRUE(posted.contains("G0 Z7.000"));
  EXPECT_TRUE(native.contains("G1 Z1.000F600.000"));
  EXPECT_TRUE(posted.contains("G1 Z1.000 F600"));
  // The native program ends at the last plan's safe height in the same frame, and goes home incrementally.
  EXPECT_EQ(native.mid(native.size() - 4), (QStringList{"G0 Z10.000", "M05", "G91 G28 X0 Y0 Z0", "M30"}));
  EXPECT_TRUE(posted.contains("(Z Datum is -2.000 from top of Billet !)"));
  options.QuarrowDirectives = true;
  EXPECT_TRUE(Native().contains("(Z Datum is -2.000 from top of Billet !"));
}

// With all plans disabled both programs still have to open and close properly. The native one
// retracts to 8, the safe height of the disabled third plan.
TEST_F(NcJob, WithoutPlansTheProgramsKeepTheirFrames) {
  list.ItemAt(1)->Status = TStatus::stDisabled;
  list.ItemAt(2)->Status = TStatus::stDisabled;
  auto post = Post();
  const QStringList posted = Posted(*post);
  // The pattern keeps the lines that do not open with a round bracket, so the comments are left
  // out of the comparison.
  EXPECT_EQ(posted.filter(QRegularExpression("^(?!\\()")),
            (QStringList{"G21", "G90", "[BILLET X100.000 Y60.000 Z20.000", "[EDGEMOVE X0.000 Y0.000 Z0.000",
                         "G91 G28 X0 Y0 Z0 M05", "G00 Z2.000", "G91 G28 X0 Y0 Z0 M05", "G90", "M30"}));
  options.QuarrowDirectives = false;
  EXPECT_EQ(Native(), (QStringList{"G21", "G17", "G0 Z8.000", "M05", "G91 G28 X0 Y0 Z0", "M30"}));
  // An empty list closes at the default plan parameters' safe height.
  list.SetCount(0);
  job.DefaultParams.SafeHeight = 12;
  job.Model.ZDatumPos = 2;
  // The default safe height 12 minus the datum 2 gives Z 10.
  EXPECT_EQ(Native(), (QStringList{"G21", "G17", "G0 Z10.000", "M05", "G91 G28 X0 Y0 Z0", "M30"}));
}

// The left-hand file is the same job written once more with the flag set, which adds M71 ahead of
// the source line. Only the right-hand file is handed over, so a pair of files leads to one call.
TEST_F(NcJob, TheCarProgramsAreARightAndALeftHandFile) {
  QStringList handedOver;
  job.HandOver = [&](const QString& file) { handedOver << file; };
  const QString right = home.Path("part_RHS.nc");
  const QString left = LeftHandFileName(right, "nc");
  EXPECT_EQ(left, home.Path("part_LHS.nc"));
  auto post = Post();
  TNcOutput output(*post);
  ASSERT_TRUE(output.WritePostedProgram(job, -1, right, false));
  ASSERT_TRUE(output.WritePostedProgram(job, -1, left, true));
  EXPECT_EQ(handedOver, QStringList{right});
  const QStringList leftLines = QString::fromUtf8(ReadBytes(left)).split("\r\n");
  const qsizetype m71 = leftLines.indexOf("M71");
  // indexOf gives -1 when the line is missing; stopping here keeps the lookup below from reading
  // the wrong line.
  ASSERT_GT(m71, 0);
  EXPECT_EQ(leftLines[m71 + 1], "(Source File: /models/stepped_block.stl");
  EXPECT_FALSE(ReadBytes(right).contains("M71"));
}

TEST_F(NcJob, TheBatchOutputOverwritesAnExistingProgram) {
  // The program takes the project's folder and name, with the extension replaced.
  const QString file = BatchNativeFileName(home.Path("jobs/car.MK3"));
  EXPECT_EQ(file, home.Path("jobs/car.fnc"));
  home.Write("jobs/car.fnc", "old");
  ASSERT_TRUE(TNcOutput::WriteNativeProgram(job, file));
  // The start of the new header in place of the old text shows that the file was replaced, not
  // added to. The header names the file without its folder.
  EXPECT_TRUE(ReadBytes(file).startsWith("(Millrook PRO output\r\n(car.fnc\r\n(DATE = \"15 Dec 2026\"\r\nG21\r\n"));
}

// The two definitions fail in different ways: the first has a format that asks for two numbers
// where one is given, the second an axis count outside the permitted range. In the list they stand
// at 0 and 1. Either way the error says which entry is at fault.
TEST_F(NcJob, AFailedFormatOrRefusedDefinitionWritesNothing) {
  home.Write("exe/Bad.ppl", "[FORMAT STRINGS]\nAXIS0=%d%d\n");
  home.Write("exe/Broken.ppl", "[AXES]\nNUMBER OF AXES=1000\n");
  auto post = Post();
  TNcOutput output(*post);
  const QString file = home.Path("part.nc");
  TNcResult result = output.WritePostedProgram(job, 0, file, false);
  EXPECT_TRUE(result.error.endsWith("its FORMAT STRINGS AXIS0 \"%d%d\" cannot write a whole number (%d)."))
      << result.error.toStdString();
  // A failed build must not leave half a program behind for the next reader.
  EXPECT_TRUE(post->CNCProg.isEmpty());
  result = output.WritePostedProgram(job, 1, file, false);
  EXPECT_TRUE(result.error.endsWith("its NUMBER OF AXES must lie between 3 and 32."));
  EXPECT_FALSE(QFile::exists(file));
  // A folder that cannot be written is the platform's error.
  result = output.WritePostedProgram(job, -1, "/proc/no/part.nc", false);
  EXPECT_FALSE(result);
  // The wording comes from the system, so the test only asks for some text.
  EXPECT_FALSE(result.error.isEmpty());
}

// The feed words of a program's moves, in order.
QStringList FeedWords(const QStringList& lines) {
  static const QRegularExpression feed(QStringLiteral("F([0-9.]+)"));
  QStringList words;
  for (const QString& line : lines) {
    if (line.startsWith('(') || line.startsWith(';') || line.startsWith('[')) continue;
    if (const auto match = feed.match(line); match.hasMatch()) words << match.captured(1);
  }
  return words;
}

// The moves into the stock go at the project's plunge rate, never faster than the plan's feed, from half a
// millimetre above the billet's top, down to which they are fed; the cuts after them return to the feed, in
// both programs.
TEST_F(NcJob, MovesIntoTheStockRunAtThePlungeRate) {
  list.SetCount(1);
  TMachiningData& plan = Plan(1, "Raster", 1, 600, 18000, 5);
  // SetUp has already filled this plan with moves, which would add feed words of their own.
  plan.ClearPaths();
  plan.AddMove({1, 0, 0}, {}, {}, M::cncSelectTool);
  plan.AddMove({10, 5, 5}, {}, {}, M::cncRapid);
  plan.AddFeed({10, 5, -1}, TMoveKind::Plunge);
  plan.AddMove({12, 5, -1}, {}, {}, M::cncContourMove);
  plan.AddMove({14, 5, -1}, {13, 5, -1}, {0, 0, 1}, M::cncContourArc);
  plan.AddMove({14, 5, 5}, {}, {}, M::cncRapid);
  plan.AddMove({20, 5, 5}, {}, {}, M::cncRapid);
  plan.AddFeed({20, 5, -2}, TMoveKind::Plunge);
  plan.AddFeed({21, 5, -3}, TMoveKind::Plunge);  // a ramp goes on down at the plunge rate
  plan.AddMove({30, 5, -3}, {}, {}, M::cncContourMove);
  options.QuarrowDirectives = false;
  // A feed word is written after a rapid and when the rate changes. At rate 150 the first plunge
  // from Z 5 is fed at 600 down to 0.5 and then at 150 to -1, and the cut goes back to 600; the
  // arc adds no word. The second plunge gives 600 and 150 again, the ramp keeps 150, and the last
  // cut returns to 600: six words. With one rate throughout, only the word after each of the two
  // descents is left.
  const struct {
    int plungeRate;
    QStringList native, posted;
  } cases[] = {
      {150,
       {"600.000", "150.000", "600.000", "600.000", "150.000", "600.000"},
       {"600", "150", "600", "600", "150", "600"}},
      // No plunge rate: the plan's feed throughout, its word after each rapid as before.
      {0, {"600.000", "600.000"}, {"600", "600"}},
      {900, {"600.000", "600.000"}, {"600", "600"}},  // never faster than the cutting feed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plungeRate);
    options.LastPlungeRate = c.plungeRate;
    EXPECT_EQ(FeedWords(Native()), c.native);
    auto post = Post();
    const QStringList posted = Posted(*post);
    EXPECT_EQ(FeedWords(posted), c.posted) << posted.join('\n').toStdString();
  }
}

// A move's feed comes from its kind alone, in both programs: the plunge rate for a plunge, the cutting feed for a
// link, a lead or a cut.
TEST_F(NcJob, EveryKindOfMoveRunsAtItsFeed) {
  list.SetCount(1);
  options.QuarrowDirectives = false;
  options.LastPlungeRate = 150;
  const struct {
    TMoveKind kind;
    const char *native, *posted;
  } cases[] = {{TMoveKind::Link, "600.000", "600"},
               {TMoveKind::Lead, "600.000", "600"},
               {TMoveKind::Plunge, "150.000", "150"},
               {TMoveKind::Cut, "600.000", "600"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    TMachiningData& plan = Plan(1, "Raster", 1, 600, 18000, 5);
    // The plan is reused on each pass, so the moves of the kind before must go.
    plan.ClearPaths();
    plan.AddMove({1, 0, 0}, {}, {}, M::cncSelectTool);
    // From within the stock, so that the whole move goes into it.
    plan.AddMove({10, 5, -1}, {}, {}, M::cncRapid);
    plan.AddFeed({10, 5, -3}, c.kind);
    EXPECT_EQ(FeedWords(Native()), QStringList{c.native});
    auto post = Post();
    EXPECT_EQ(FeedWords(Posted(*post)), QStringList{c.posted});
  }
}

TEST(NcFileNames, ProposalsAndQuestions) {
  // The first flag adds the right-hand mark to the model's name; the second takes the name from
  // the picture instead of the model.
  EXPECT_EQ(ProposedPostedFileName(true, false, "/m/car.stl", "/p/pic.bmp", "nc"), "car_RHS.nc");
  EXPECT_EQ(ProposedPostedFileName(false, true, "/m/car.stl", "/p/pic.bmp", "nc"), "pic.nc");
  EXPECT_EQ(ProposedPostedFileName(false, false, "/m/car.stl", "/p/pic.bmp", "tap"), "car.tap");
  // Only the last suffix is replaced, so dots inside the name survive.
  EXPECT_EQ(ProposedNativeFileName("/m/part.v2.stl"), "part.v2.fnc");
  // Only the first mark is swapped, and it keeps its lower case. A name without a mark, as on the
  // next line, gets _LHS added before the new extension.
  EXPECT_EQ(LeftHandFileName("/o/Part_rhs_rhs.nc", "nc"), "/o/Part_lhs_rhs.nc");
  EXPECT_EQ(LeftHandFileName("/o/part.nc", "tap"), "/o/part_LHS.tap");
  EXPECT_EQ(PostedDialogFilter("Mach3", "tap"), "Mach3 Files (*.tap)|*.tap|All Files (*.*)|*.*");
  EXPECT_EQ(PostedSaveFilter("Mach3", "tap"), "Mach3 Files (*.tap);;All Files (*)");
  EXPECT_EQ(OverwriteQuestion("/o/a.nc"), "The file /o/a.nc, already exists.\r\rDo wish to overwrite it?");
}

}  // namespace

// The tool number travels as an integer from the plan to both programs: numbers a float coordinate cannot hold
// (2^24 + 1, the largest int) come out as given, and so does the largest the project's checks allow, also
// after the plan list is saved and read back.
TEST_F(NcJob, TheToolNumberReachesBothProgramsAsGiven) {
  // Builds both programs for one plan, checks that each changes to the tool exactly once, and
  // returns their bytes joined, so that the same plan can be compared before and after saving. It
  // takes the list as a parameter because the reopened list is not the fixture's.
  const auto program = [&](TMachiningList& plans, int tool) {
    TMachiningData& plan = *plans.ItemAt(1);
    plan.Status = TStatus::stEnabled;  // as computed again after opening
    // Begins the path in place of the select-tool move the other tests add by hand, so no tool
    // number passes through a float here.
    plan.StartToolpath();
    plan.AddMove({10, 5, 5}, {}, {}, M::cncRapid);
    plan.AddMove({10, 5, -1}, {}, {}, M::cncContourMove);
    plan.AddMove({10, 5, 5}, {}, {}, M::cncRapid);
    TNcJob own{plans, tools, options};
    QStringList native;
    EXPECT_TRUE(TNcOutput::BuildNativeProgram(own, "/out/part.fnc", native));
    auto post = Post();
    TNcOutput output(*post);
    EXPECT_TRUE(output.BuildPostedProgram(own, -1, "/out/part.nc", false));
    const QString change = QStringLiteral("G90 M6 T%1").arg(tool);
    // The D after the number closes it, so a longer number with the same first digits does not
    // match.
    EXPECT_EQ(native.filter(QStringLiteral("[TOOLDEF T%1 D").arg(tool)).size(), 1) << native.join('\n').toStdString();
    EXPECT_EQ(native.filter(change).size(), 1) << native.join('\n').toStdString();
    EXPECT_EQ(post->CNCProg.filter(change).size(), 1) << post->CNCProg.join('\n').toStdString();
    return NcProgramBytes(native) + NcProgramBytes(post->CNCProg);
  };
  for (const int tool : {9999, 16777217, 2147483647}) {
    SCOPED_TRACE(tool);
    list.SetCount(1);
    Plan(1, "Raster", tool, 600, 18000, 5);
    const QByteArray written = program(list, tool);
    if (tool > 9999) continue;  // beyond what a project file holds
    const QString file = home.Path("plans.ini");
    ASSERT_TRUE(list.SaveTo(file));
    TMachiningList reopened;
    reopened.LoadFrom(file);
    ASSERT_EQ(reopened.Count(), 1);
    EXPECT_EQ(reopened.ItemAt(1)->MachiningParams.ToolNum, tool);
    // Equal bytes show that saving and loading lost nothing that either program depends on.
    EXPECT_EQ(program(reopened, tool), written);
  }
}
