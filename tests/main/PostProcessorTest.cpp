/*
 * Runs TPostProc as a job would, with settings first and then header, tool change, moves and
 * footer, and compares the lines gathered in CNCProg. Most tests write a small definition into the
 * fixture's own folders and read it back through SetPostFile(). The post carries state from call
 * to call, such as the last positions, feed, tool, arc plane and line number, so the order of
 * calls is part of each test's input. Later tests build definitions from the PostKeys() table, and
 * a table of unusable definitions checks refusal on reading or a TPostFormatError on writing.
 */
#include "nc/PostProcessor.h"

#include <QDir>
#include <QLocale>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <memory>

#include "base/MainMessages.h"
#include "support/TestFolders.h"

namespace {

// The axis set most moves pass; the positions beside it are matched to its axes in order.
const TAxisSet kXYZ = TAxisSet::XYZ();
// The least tool change that SetPostFile() accepts. The leading newline puts the section name on a
// line of its own even when the text before it does not end in one.
const QByteArray kSpindleStart = "\n[TOOL CHANGE]\nM3 S{SPINDLERPM}\n";

// A post-processor over a private executable folder and common posts folder, reading definitions the test
// writes there.
class PostDefinitions : public ::testing::Test {
protected:
  void SetUp() override {
    // Text formatted through the default locale, such as a month's name, must not depend on the
    // machine running the test.
    QLocale::setDefault(QLocale::c());
    QDir().mkpath(home.Path("exe"));
    QDir().mkpath(home.Path("posts"));
  }
  // The constructor scans both folders, so a test about the list writes its files before calling
  // this. The hook captures the fixture, which therefore has to outlive the post. The clock is
  // fixed so that {DATE} and {TIME} give text that can be compared.
  std::unique_ptr<TPostProc> Post() {
    auto post = std::make_unique<TPostProc>(home.Path("exe"), home.Path("posts"));
    post->OnMessage = [this](const QString& text) { messages << text; };
    post->Now = [] { return QDateTime(QDate(2026, 12, 15), QTime(14, 3, 5)); };
    return post;
  }
  // A post-processor reading `definition` (a ".ppl" text). A definition must start the spindle at its tool
  // change: one that gives no tool change gets the least that does.
  std::unique_ptr<TPostProc> Read(const QByteArray& definition) {
    auto post = Post();
    // A definition with a tool change of its own goes through unchanged, so it must start the
    // spindle itself or the expectation below fails.
    const QByteArray whole = definition.contains("[TOOL CHANGE]") ? definition : definition + kSpindleStart;
    // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and this function
    // returns a post.
    EXPECT_TRUE(post->SetPostFile(home.Write("posts/test.ppl", whole)));
    EXPECT_TRUE(post->DefinitionError().isEmpty()) << post->DefinitionError().toStdString();
    return post;
  }
  // Only the lines written after the set-up of a test.
  static QStringList Lines(const TPostProc& post, qsizetype from = 0) { return post.CNCProg.mid(from); }

  TestHome home;
  // Collects what OnMessage reports from any post made by Post() during the test.
  QStringList messages;
};

TEST_F(PostDefinitions, ModalPositionsLeaveOutWhatDidNotChange) {
  auto modal = Read("[AXES]\nMODAL POSITIONS=Y\n");
  modal->RapidMove(kXYZ, AxisPositionsXYZ(1, 2, 3));
  // No axis changed, so this move writes no line at all; the next one writes just Y.
  modal->RapidMove(kXYZ, AxisPositionsXYZ(1, 2, 3));
  modal->RapidMove(kXYZ, AxisPositionsXYZ(1, 5, 3));
  EXPECT_EQ(Lines(*modal), (QStringList{"G0 X1.000 Y2.000 Z3.000", "G0 Y5.000"}));
  // Without modal positions every known axis is repeated, in axis order, the moved ones with their new values.
  auto full = Read("[AXES]\nMODAL POSITIONS=N\n");
  // The first position goes to the first axis of the set, not to X: with the set {2} the value 3
  // is a Z. In the same way the 7 below belongs to axis 1, which is Y.
  full->RapidMove(TAxisSet{2}, AxisPositionsXYZ(3, 0, 0));
  full->RapidMove(TAxisSet{0}, AxisPositionsXY(1, 0));
  full->FeedMove(TAxisSet{1}, AxisPositionsXY(7, 0));
  EXPECT_EQ(Lines(*full), (QStringList{"G0 Z3.000", "G0 X1.000 Z3.000", "G1 X1.000 Y7.000 Z3.000 F0"}));
}

TEST_F(PostDefinitions, AShortPositionListRepeatsItsFirstValue) {
  auto post = Read("[AXES]\nMODAL POSITIONS=Y\n");
  // One value for three axes is read as (4, 4, 4), so a caller that passes a short list still
  // moves every axis in the set.
  post->RapidMove(kXYZ, {4});
  EXPECT_EQ(Lines(*post), QStringList{"G0 X4.000 Y4.000 Z4.000"});
}

TEST_F(PostDefinitions, APlaceholderThatComesOutEmptyLosesTheTextBeforeIt) {
  // Six header lines become four. {40} and {91} write the characters with those codes, "(" and
  // "[". {FIRSTAXISLETTER} is empty in a header, so the first line loses its "T", ends up empty
  // and is not written; the "[" before {SHIFT-1} goes the same way. "A {BILLET99} B" keeps just
  // the " B" after its placeholder.
  auto post = Read("[HEADER]\nT{FIRSTAXISLETTER}\n{40}Date: {DATE}\nA {BILLET99} B\nS{SAFE} C\n{91}{SHIFT-1}\n"
                   "{FIRSTAXISLETTER}x\n");
  post->Header();
  // The indexed placeholders outside the axes, or without a number, have no value.
  EXPECT_EQ(Lines(*post), (QStringList{"(Date: 15 Dec 2026", " B", " C", "x"}));
}

TEST_F(PostDefinitions, PlaceholdersOfTheBuiltInDefinition) {
  // No file is chosen, so the post works from its built-in definition. The settings come before
  // Header(), which writes them at once; shifts that were not set come out as 0.
  auto post = Post();
  post->SetBillet(0, 100);
  post->SetBillet(1, 60.5);
  post->SetBillet(2, 20);
  post->SetShift(2, -1.25);
  post->SetAppName("Millrook PRO");
  post->SetSourceFile("/models/part.stl");
  post->Header();
  EXPECT_EQ(Lines(*post), (QStringList{"(Source File: /models/part.stl", "G21", "G90",
                                       "(Quarrow Default Post Processor", "(G Code created by - Millrook PRO",
                                       "(Date: 15 Dec 2026", "(Time: 14:03:05", "[BILLET X100.000 Y60.500 Z20.000",
                                       "[EDGEMOVE X0.000 Y0.000 Z-1.250", "G91 G28 X0 Y0 Z0 M05"}));
}

TEST_F(PostDefinitions, ASafePlaceholderMakesTheAxisKnown) {
  // The footer's {safe2} also shows that placeholder names match in either case. Writing it
  // records Z as 7.5, so the feed move to Z 7.5 leaves Z out.
  auto post = Read("[AXES]\nMODAL POSITIONS=1\nSAFE2=7.5\n[FOOTER]\nG00 Z{safe2}\n");
  post->Footer();
  post->FeedMove(kXYZ, AxisPositionsXYZ(1, 2, 7.5));
  EXPECT_EQ(Lines(*post), (QStringList{"G00 Z7.500", "G1 X1.000 Y2.000 F0"}));
}

TEST_F(PostDefinitions, LineNumbersSkipPlaneCodesAndDirectLines) {
  // Numbers start at 10 and go up by 10. {LINENUM} draws its number while the line is being put
  // together and the line's own number is drawn afterwards, so the third line carries 40 in front
  // and 30 inside. "M71" and "G17" take no number, and the moves around them go on with 50 and 60.
  auto post = Read("[OPTIONS]\nLINE NUMBERS=TRUE\n[ARC MOVES]\nPLANE SWITCHING=YES\nOUTPUT CENTRE=T\n"
                   "[HEADER]\nG90\nG91\n{LINENUM}X\n");
  post->Header();
  post->AddDirectCode("M71");
  post->RapidMove(kXYZ, AxisPositionsXYZ(0, 0, 0));
  post->ArcMove(kXYZ, AxisPositionsXYZ(2, 0, 0), AxisPositionsXYZ(1, 0, 0), AxisPositionsXYZ(0, 0, 1));
  EXPECT_EQ(Lines(*post), (QStringList{"N    10 G90", "N    20 G91", "N    40 N    30X", "M71",
                                       "N    50 G0 X0.000 Y0.000 Z0.000", "G17",
                                       "N    60 G3 X2.000 Y0.000 I1.000 J0.000  F0"}));
}

TEST_F(PostDefinitions, LineNumbersCountPastTheIntRangeWithoutWrapping) {
  // The third number is 2147483640 + 40 = 2147483680, past the largest 32-bit int, 2147483647; a
  // counter of that type could not hold it.
  auto post = Read("[OPTIONS]\nLINE NUMBERS=TRUE\nLINE NUMBER START=2147483600\nLINE NUMBER STEP=40\n"
                   "[FORMAT STRINGS]\nLINENUMBER=%d\n[HEADER]\nG90\nG91\nG17\n");
  post->Header();
  EXPECT_EQ(Lines(*post), (QStringList{"N2147483600 G90", "N2147483640 G91", "N2147483680 G17"}));
}

TEST_F(PostDefinitions, AFileThatIsNotADefinitionIsRefusedWithItsReason) {
  // Random bytes, as a user might pick any file by mistake: they read as an INI text of no known section.
  QByteArray noise(20 * 1024, '\0');
  // A fixed start value gives the same bytes on every run, so a failure can be repeated. The
  // arithmetic is unsigned, where wrapping is defined, and the top byte is taken because the low
  // bits of such a generator repeat after a short period.
  std::uint32_t state = 12345;
  for (char& byte : noise) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<char>(state >> 24);
  }
  auto post = Post();
  const QString file = home.Write("posts/noise.ppl", noise);
  EXPECT_FALSE(post->SetPostFile(file));
  EXPECT_EQ(post->DefinitionError(),
            QStringLiteral("The post processor file %1 cannot be used: it holds none of the sections of a post "
                           "processor definition.")
                .arg(file));
  // The built-in definition stands in.
  post->RapidMove(kXYZ, AxisPositionsXYZ(1, 2, 3));
  EXPECT_EQ(Lines(*post), QStringList{"G0 X1.000Y2.000Z3.000"});
}

// A definition past the size limit is refused by its size when chosen, as when the list is made.
TEST_F(PostDefinitions, ADefinitionTooLargeIsRefusedWithItsSize) {
  QByteArray large = "[AXES]\nNUMBER OF AXES=3\n";
  // The filler alone has the largest size allowed, so the section in front of it takes the file
  // past the limit.
  large += QByteArray(TPostDefinitionFile::kLargestSize, ';');
  // Written before Post() scans the folder, so both the scan and the later choice meet this file;
  // UnreadPosts still ends up with a single entry, worded like DefinitionError().
  const QString file = home.Write("posts/large.ppl", large);
  auto post = Post();
  EXPECT_FALSE(post->SetPostFile(file));
  EXPECT_EQ(post->DefinitionError(), MainMessage(TMainMessage::PostDefinitionTooLarge)
                                         .arg(file, QString::number(large.size()),
                                              QString::number(TPostDefinitionFile::kLargestSize)));
  EXPECT_EQ(post->UnreadPosts, QStringList{post->DefinitionError()});
}

TEST_F(PostDefinitions, AnIntegerFeedFormatRoundsHalvesToEvenAndWritesAtLeastOne) {
  auto post = Read("[FORMAT STRINGS]\nFEEDRATE=%d\n");
  // The feed doubles as the X position, so each expected line shows the value before rounding next
  // to its F word. 2.5 becomes 2 and 3.5 becomes 4, unlike TPostFormat, which rounds halves away
  // from zero; 0.3 and 0 are raised to 1.
  for (const long double feed : {0.3L, 2.5L, 3.5L, 0.0L}) {
    post->SetFeed(feed);
    post->FeedMove(kXYZ, AxisPositionsXYZ(feed, 0, 0));
  }
  EXPECT_EQ(Lines(*post), (QStringList{"G1 X0.300 Y0.000 Z0.000 F1", "G1 X2.500 Y0.000 Z0.000 F2",
                                       "G1 X3.500 Y0.000 Z0.000 F4", "G1 X0.000 Y0.000 Z0.000 F1"}));
}

TEST_F(PostDefinitions, InchModeDividesLengthsAndFeeds) {
  auto post = Read("[OPTIONS]\nINCH MODE=1\nINCH CODE=G20\n[HEADER]\n{MMINCHCODE}\n");
  post->Header();
  // Feeds are divided by 25.4 as lengths are: 254 gives F10, and the X of 25.4 gives 1.000.
  post->SetFeed(254);
  post->FeedMove(kXYZ, AxisPositionsXYZ(25.4L, 0, -2.54L));
  EXPECT_EQ(Lines(*post), (QStringList{"G20", "G1 X1.000 Y0.000 Z-0.100 F10"}));
  // An empty code is no code: the name holds no digit, so the placeholder writes "?".
  auto empty = Read("[OPTIONS]\nMETRIC CODE=\n[HEADER]\n{MMINCHCODE}\n");
  empty->Header();
  EXPECT_EQ(Lines(*empty), QStringList{"?"});
}

// A tool change forgets the positions, so the next move writes every axis; one that writes no lines, and so
// never starts the spindle, is refused.
TEST_F(PostDefinitions, AToolChangeForgetsThePositionsAndNoneIsRefused) {
  auto silent = Post();
  const QString file = home.Write("posts/silent.ppl", "[AXES]\nMODAL POSITIONS=Y\n[TOOL CHANGE]\n");
  EXPECT_FALSE(silent->SetPostFile(file));
  EXPECT_EQ(silent->DefinitionError(),
            "The post processor file " + file + " cannot be used: its TOOL CHANGE lines do not start the spindle at "
            "the plan's speed (M3 or M4 with {SPINDLERPM}), so the job would cut with the spindle stopped.");
  auto changing = Read("[AXES]\nMODAL POSITIONS=Y\n[TOOL CHANGE]\nM6 T{TOOL}\nM3 S{SPINDLERPM}\n");
  changing->RapidMove(kXYZ, AxisPositionsXYZ(1, 2, 3));
  changing->SetTool(3);
  // The same tool again at the same speed writes nothing, so the lines below hold one tool change.
  // Its S0 is there because no speed was set, and T0303 is the default TOOL format writing the
  // number twice.
  changing->SetTool(3);
  changing->RapidMove(kXYZ, AxisPositionsXYZ(1, 2, 4));
  EXPECT_EQ(Lines(*changing),
            (QStringList{"G0 X1.000 Y2.000 Z3.000", "M6 T0303", "M3 S0", "G0 X1.000 Y2.000 Z4.000"}));
}

// Plans one after another: another tool writes the whole tool change, the same tool at another speed only the
// lines that give the speed, and the same tool at the same speed nothing.
TEST_F(PostDefinitions, APlanKeepingTheToolAtAnotherSpeedWritesTheSpindleLinesOnly) {
  auto post = Read("[FORMAT STRINGS]\nTOOL=%d\n[TOOL CHANGE]\nM05\nT{TOOL} M6\nG43 H{TOOL}\nM03 S{SPINDLERPM}\n");
  const struct {
    int tool, speed;
    QStringList lines;
  } plans[] = {
      {1, 12000, {"M05", "T1 M6", "G43 H1", "M03 S12000"}},
      {1, 6000, {"M03 S6000"}},
      {1, 6000, {}},
      {2, 6000, {"M05", "T2 M6", "G43 H2", "M03 S6000"}},
      {2, 16000, {"M03 S16000"}},
  };
  for (const auto& plan : plans) {
    // The post is shared by all plans, so each one is compared from the line count it started at.
    const qsizetype from = post->CNCProg.size();
    // The speed goes first because SetTool() writes the speed it finds; in the other order the
    // tool change would carry the speed of the plan before.
    post->SetSpeed(plan.speed);
    post->SetTool(plan.tool);
    EXPECT_EQ(Lines(*post, from), plan.lines) << "tool " << plan.tool << " at " << plan.speed;
  }
}

// A feed the FEEDRATE format's decimals would write as 0 (which a control refuses) gets the decimals it needs.
TEST_F(PostDefinitions, AFeedItsDecimalsWouldRoundToZeroGetsTheDecimalsItNeeds) {
  // 0.04 through "%1.1f" would read 0.0, so it gets a second decimal, and "%6.1f" keeps its width
  // of 6 while gaining one. 0.05 rounds up to 0.1 and 1200 needs nothing, so their formats stand
  // as written. A feed that really is 0 stays 0.0.
  const struct {
    const char* format;
    long double feed;
    const char* line;
  } cases[] = {
      {"%1.1f", 0.04L, "G1 X1.000 Y0.000 Z0.000 F0.04"},   {"%1.0f", 0.4L, "G1 X1.000 Y0.000 Z0.000 F0.4"},
      {"%1.3f", 0.0004L, "G1 X1.000 Y0.000 Z0.000 F0.0004"}, {"%6.1f", 0.04L, "G1 X1.000 Y0.000 Z0.000 F  0.04"},
      {"%1.1f", 0.05L, "G1 X1.000 Y0.000 Z0.000 F0.1"},    {"%1.1f", 1200, "G1 X1.000 Y0.000 Z0.000 F1200.0"},
      {"%1.1f", 0, "G1 X1.000 Y0.000 Z0.000 F0.0"},
  };
  for (const auto& c : cases) {
    auto post = Read(QByteArray("[FORMAT STRINGS]\nFEEDRATE=") + c.format + "\n");
    post->SetFeed(c.feed);
    post->FeedMove(kXYZ, AxisPositionsXYZ(1, 0, 0));
    EXPECT_EQ(Lines(*post), QStringList{c.line}) << c.format << " " << static_cast<double>(c.feed);
  }
}

TEST_F(PostDefinitions, TheFeedTemplatesFollowTheFeedWordAndTheLastMove) {
  // INITIAL FEED is used when the feed word has to be written, FEED for a feed move straight after
  // another at the same feed, and INITIAL FEED NO FEED when the motion word is needed again but
  // the feed is not. In this run those are X1 and X6, then X2 and X7, then X5, which follows an
  // arc.
  auto post = Read("[AXES]\nMODAL POSITIONS=Y\n[LINEAR MOVES]\nINITIAL FEED=G01 {POSITION} F{FEEDRATE}\n"
                   "INITIAL FEED NO FEED=G1 {POSITION}\nFEED=NEXT {POSITION}\n"
                   "[ARC MOVES]\nOUTPUT CENTRE=Y\n");
  post->SetFeed(600);
  post->RapidMove(kXYZ, AxisPositionsXYZ(0, 0, 0));
  post->FeedMove(kXYZ, AxisPositionsXYZ(1, 0, 0));
  post->FeedMove(kXYZ, AxisPositionsXYZ(2, 0, 0));
  post->ArcMove(kXYZ, AxisPositionsXYZ(4, 0, 0), AxisPositionsXYZ(3, 0, 0), AxisPositionsXYZ(0, 0, 1));
  post->FeedMove(kXYZ, AxisPositionsXYZ(5, 0, 0));
  post->SetFeed(300);
  post->FeedMove(kXYZ, AxisPositionsXYZ(6, 0, 0));
  // Setting the value already in force is no change, so the next move uses the FEED template and
  // writes no F.
  post->SetFeed(300);
  post->FeedMove(kXYZ, AxisPositionsXYZ(7, 0, 0));
  EXPECT_EQ(Lines(*post), (QStringList{"G0 X0.000 Y0.000 Z0.000", "G01 X1.000 F600", "NEXT X2.000", "G17",
                                       "G3 X4.000 Y0.000 I1.000 J0.000", "G1 X5.000", "G01 X6.000 F300",
                                       "NEXT X7.000"}));
}

// An arc after an arc of the other direction writes its own G2 or G3, also where the two directions' templates
// for an arc after one of their own are alike: the control would go on turning the way of the arc before.
TEST_F(PostDefinitions, AnArcAfterOneOfTheOtherDirectionWritesItsMotionWord) {
  // Neither template holds a motion word, so a G2 or G3 in the output has to come from the change
  // of direction or from the first arc.
  auto post = Read("[AXES]\nMODAL POSITIONS=Y\n[ARC MOVES]\nOUTPUT CENTRE=Y\n"
                   "CW MOVE={POSITION} {CENTREPOSITION}\nCCW MOVE={POSITION} {CENTREPOSITION}\n");
  post->SetFeed(600);
  post->RapidMove(kXYZ, AxisPositionsXYZ(0, 0, 0));
  post->ArcMove(kXYZ, AxisPositionsXYZ(2, 0, 0), AxisPositionsXYZ(1, 0, 0), AxisPositionsXYZ(0, 0, 1));
  // An axis of (0, 0, 1) turns counterclockwise and gives G3; (0, 0, -1) turns clockwise and gives
  // G2.
  post->ArcMove(kXYZ, AxisPositionsXYZ(4, 0, 0), AxisPositionsXYZ(3, 0, 0), AxisPositionsXYZ(0, 0, -1));
  post->ArcMove(kXYZ, AxisPositionsXYZ(6, 0, 0), AxisPositionsXYZ(5, 0, 0), AxisPositionsXYZ(0, 0, -1));
  // Leaves out the rapid move, so the plane code stands at 0 and the three arcs at 1 to 3. The
  // size is asserted first because the checks after it index the list.
  const QStringList lines = Lines(*post, 1);
  ASSERT_EQ(lines.size(), 4) << lines.join(" | ").toStdString();
  EXPECT_TRUE(lines[1].startsWith("G3 X2.000 Y0.000 I1.000 J0.000")) << lines[1].toStdString();
  EXPECT_TRUE(lines[2].startsWith("G2 X4.000 Y0.000 I1.000 J0.000")) << lines[2].toStdString();
  // The next clockwise arc follows one of its own: its template stands as written.
  EXPECT_EQ(lines[3], "X6.000 Y0.000 I1.000 J0.000");
}

TEST_F(PostDefinitions, ArcsOutsideTheXYPlaneNeedPlaneSwitching) {
  // Without PLANE SWITCHING an arc in XZ is written as short feed moves about ARC STEP SIZE long;
  // the second post adds the key and gets real arcs from the same moves.
  const QByteArray arcs = "[AXES]\nMODAL POSITIONS=Y\n[ARC MOVES]\nOUTPUT CENTRE=Y\nARC STEP SIZE=0.5\n";
  auto expanded = Read(arcs);
  expanded->RapidMove(kXYZ, AxisPositionsXYZ(1, 0, 0));
  // A half circle of radius 1 in the XZ plane, about (0, 0, 0): length pi, so round(pi / 0.5) = 6 steps.
  expanded->ArcMove(kXYZ, AxisPositionsXYZ(-1, 0, 0), AxisPositionsXYZ(0, 0, 0), AxisPositionsXYZ(0, -1, 0));
  const QStringList feeds = Lines(*expanded, 1);
  ASSERT_EQ(feeds.size(), 6);  // the start repeats nothing under modal positions
  EXPECT_EQ(feeds.back(), "X-1.000 Z0.000");
  auto switched = Read(arcs + "PLANE SWITCHING=1\n");
  switched->RapidMove(kXYZ, AxisPositionsXYZ(1, 0, 0));
  // Centre words are distances from the start of the arc: from X 1 to the centre at 0 gives I-1,
  // and the way back from X -1 gives I1. The second arc stays in the XZ plane, so G18 is not
  // repeated; the third lies in XY and brings G17.
  switched->ArcMove(kXYZ, AxisPositionsXYZ(-1, 0, 0), AxisPositionsXYZ(0, 0, 0), AxisPositionsXYZ(0, -1, 0));
  switched->ArcMove(kXYZ, AxisPositionsXYZ(1, 0, 0), AxisPositionsXYZ(0, 0, 0), AxisPositionsXYZ(0, -1, 0));
  switched->ArcMove(kXYZ, AxisPositionsXYZ(3, 0, 0), AxisPositionsXYZ(2, 0, 0), AxisPositionsXYZ(0, 0, 1));
  EXPECT_EQ(Lines(*switched, 1), (QStringList{"G18", "G2 X-1.000 Z0.000 I-1.000 K0.000  F0",
                                              "G2 X1.000 Z0.000 I1.000 K0.000", "G17",
                                              "G3 X3.000 Y0.000 I1.000 J0.000"}));
}

TEST_F(PostDefinitions, SmallRadiiCentresAndQuadrants) {
  auto small = Read("[ARC MOVES]\nMIN ARC RADIUS=0.5\nOUTPUT CENTRE=Y\n");
  small->RapidMove(kXYZ, AxisPositionsXYZ(0, 0, 0));
  // The radius is 0.4, below the minimum of 0.5, so the arc becomes one straight feed move to its
  // end point.
  small->ArcMove(kXYZ, AxisPositionsXYZ(0.8L, 0, 0), AxisPositionsXYZ(0.4L, 0, 0), AxisPositionsXYZ(0, 0, 1));
  EXPECT_EQ(Lines(*small, 1), QStringList{"G1 X0.800 Y0.000 Z0.000 F0"});

  // Centre output is off, so the arc writes R. The radius takes the format of axis 0, one decimal,
  // as "R1.0" beside "Y2.00" shows.
  auto radius = Read("[FORMAT STRINGS]\nAXIS0=%1.1f\nAXIS1=%1.2f\n");
  radius->RapidMove(kXYZ, AxisPositionsXYZ(0, 0, 0));
  radius->ArcMove(kXYZ, AxisPositionsXYZ(0, 2, 0), AxisPositionsXYZ(0, 1, 0), AxisPositionsXYZ(0, 0, -1));
  EXPECT_EQ(Lines(*radius, 1), (QStringList{"G17", "G2 X0.0 Y2.00 R1.0  F0"}));

  // Absolute centres are written in the frame of the end point.
  auto absolute = Read("[ARC MOVES]\nOUTPUT CENTRE=Y\nABSOLUTE CENTRE=Y\nSINGLE QUADRANT ARCS=Y\n");
  // A shift of 10 is taken off each written X, and off the absolute centre too: the centre at X 10
  // is written as I0, in line with the end point's X0.
  absolute->SetShift(0, 10);
  absolute->RapidMove(kXYZ, AxisPositionsXYZ(11, 0, 0));
  absolute->ArcMove(kXYZ, AxisPositionsXYZ(10, 1, 0), AxisPositionsXYZ(10, 0, 0), AxisPositionsXYZ(0, 0, 1));
  // A half circle from (10, 1) to (10, -1). With SINGLE QUADRANT ARCS it is split where it crosses
  // from one quadrant to the next, at (9, 0), which the shift turns into X-1.000 Y0.000.
  absolute->ArcMove(kXYZ, AxisPositionsXYZ(10, -1, 0), AxisPositionsXYZ(10, 0, 0), AxisPositionsXYZ(0, 0, 1));
  EXPECT_EQ(Lines(*absolute, 1), (QStringList{"G17", "G3 X0.000 Y1.000 I0.000 J0.000  F0",
                                              "G3 X-1.000 Y0.000 I0.000 J0.000", "G3 X0.000 Y-1.000 I0.000 J0.000"}));
}

TEST_F(PostDefinitions, AnArcWithoutAStartIsSkippedWithAMessage) {
  // No move has been made, so the post has no position to start an arc from; a rapid or feed move
  // has to come first. ArcMove() reports this by returning false and sending a message, without
  // throwing.
  auto post = Read("");
  EXPECT_FALSE(post->ArcMove(kXYZ, AxisPositionsXYZ(1, 0, 0), AxisPositionsXYZ(0, 0, 0), AxisPositionsXYZ(0, 0, 1)));
  EXPECT_TRUE(post->CNCProg.isEmpty());
  EXPECT_EQ(messages, QStringList{MainMessage(TMainMessage::PostArcStartUnknown)});
}

TEST_F(PostDefinitions, PercentagesAndUpdateCounts) {
  // A 0 in the file counts as 50, 900 is cut to 200, and a file without the key gets 25.
  auto post = Read("[LINEAR MOVES]\nPLUNGE FEED PERCENTAGE=0\n");
  EXPECT_EQ(post->PlungePercent(), 50);
  EXPECT_EQ(Read("[LINEAR MOVES]\nPLUNGE FEED PERCENTAGE=900\n")->PlungePercent(), 200);
  EXPECT_EQ(Read("")->PlungePercent(), 25);
  post->SetPlungePercent(500);
  EXPECT_EQ(post->PlungePercent(), 200);
  // The setter has a rule of its own for small values: 0.5 gives 100, whereas the file's 0 gave
  // 50.
  post->SetPlungePercent(0.5L);
  EXPECT_EQ(post->PlungePercent(), 100);
  // An interval of 0 is raised to 1.
  post->SetUpdateEvery(0);
  EXPECT_EQ(post->UpdateEvery(), 1);
  std::vector<int> shown;
  post->ProgressShown = true;
  post->OnProgress = [&](int lines) { shown.push_back(lines); };
  post->SetUpdateEvery(2);
  for (int i = 0; i < 5; ++i) post->AddComment("x");  // comments are off: no lines, no progress
  // Five lines at an interval of 2 are reported at 2 and 4; the fifth brings no further call.
  for (int i = 0; i < 5; ++i) post->RapidMove(kXYZ, AxisPositionsXYZ(i, 0, 0));
  EXPECT_EQ(shown, (std::vector<int>{2, 4}));
}

TEST_F(PostDefinitions, SeparatorsAndLettersOfAFile) {
  // The blanks around the letter W are trimmed. Axis 3 is scaled before it is rounded: 0.26 * 10 =
  // 2.6 is written as 3, where rounding first would leave 0.
  auto post = Read("[AXES]\nNUMBER OF AXES=4\nAXIS SEPERATOR=,\nAXIS LETTER3=  W  \n[ARC MOVES]\nCENTRE LETTER0=P\n"
                   "[FORMAT STRINGS]\nAXIS2=%1.1f\nAXIS3=%d\n[SCALING]\nAXIS3=10\n");
  post->RapidMove(TAxisSet{0, 1, 2, 3}, {1, 2, 3, 0.26L});
  EXPECT_EQ(Lines(*post), QStringList{"G0 X1.000,Y2.000,Z3.0,W3"});
  EXPECT_EQ(post->FileExtension(), "fnc");
}

// The values of the built-in definition are its own, whatever file was read before.
TEST_F(PostDefinitions, TheBuiltInDefinitionKeepsNothingOfAFileReadBefore) {
  auto post = Read("[AXES]\nAXIS SEPERATOR=;;\n[OPTIONS]\nFILE EXTENSION=tap\n[LINEAR MOVES]\nPLUNGE FEED PERCENTAGE=80\n");
  EXPECT_EQ(post->FileExtension(), "tap");
  // An index of -1 selects the built-in definition, and the return value is false because no file
  // was read.
  EXPECT_FALSE(post->SetPostFileIndex(-1));
  EXPECT_EQ(post->FileExtension(), "");
  // Neither the 80 of the file just read nor the 25 of a file that leaves the key out: the
  // built-in definition has its own value.
  EXPECT_EQ(post->PlungePercent(), 50);
  post->RapidMove(kXYZ, AxisPositionsXYZ(1, 2, 3));
  EXPECT_EQ(Lines(*post), QStringList{"G0 X1.000Y2.000Z3.000"});
}

// A short job through every kind of line: comments, the header's placeholders, a tool change, rapids, feeds,
// arcs in the three planes and about no axis, a feed after an arc, and the footer.
QStringList ShortJob(TPostProc& post) {
  // All settings come before Header(), since a header may write any of them and the post does not
  // go back over lines already written.
  post.SetBillet(0, 100);
  post.SetShift(1, 2.5L);
  post.SetSpeed(18000);
  post.SetFeed(600);
  post.SetAppName("Millrook PRO");
  post.SetSourceFile("/models/part.stl");
  post.AddComment("File: part (1).stl");
  post.Header();
  post.SetTool(2);
  const TAxisSet xyz = TAxisSet::XYZ();
  post.RapidMove(xyz, AxisPositionsXYZ(10, 5, 5));
  post.FeedMove(xyz, AxisPositionsXYZ(10, 5, -1));
  post.FeedMove(xyz, AxisPositionsXYZ(12, 5, -1));
  // Each arc starts where the move before it ended. The radii are 2, 2, 2 and 1, in XY, XZ and YZ
  // and then about a tilted axis of length 1 (0.36 + 0.64), which fits none of the three plane
  // codes.
  post.ArcMove(xyz, AxisPositionsXYZ(16, 5, -1), AxisPositionsXYZ(14, 5, -1), AxisPositionsXYZ(0, 0, 1));
  post.ArcMove(xyz, AxisPositionsXYZ(20, 5, -1), AxisPositionsXYZ(18, 5, -1), AxisPositionsXYZ(0, -1, 0));
  post.ArcMove(xyz, AxisPositionsXYZ(20, 9, -1), AxisPositionsXYZ(20, 7, -1), AxisPositionsXYZ(1, 0, 0));
  post.ArcMove(xyz, AxisPositionsXYZ(21, 10, -1), AxisPositionsXYZ(20, 10, -1), AxisPositionsXYZ(0.6L, 0, 0.8L));
  post.FeedMove(xyz, AxisPositionsXYZ(22, 10, -2));
  post.Footer();
  QStringList lines = post.CNCProg;
  // Two settings that no program line shows are added as lines, so comparing two jobs compares
  // these as well.
  lines << post.FileExtension() << QString::number(static_cast<double>(post.PlungePercent()));
  return lines;
}

// Writes most of the values set by ShortJob() through their formats, so a difference in a format
// or scale shows up in the comparison. It is put after a generated definition, which must then
// have no header of its own.
const QByteArray kPlaceholderHeader = "[HEADER]\n{MMINCHCODE} T{TOOL} S{SPINDLERPM} F{FEEDRATE} {BILLET0} {SAFE2} "
                                      "{SHIFT1} {40}{APPLICATION} {SOURCEFILE} {DATE} {TIME}\n";

// The text of a key the way the reference shows it: a file that writes it gets what the column says.
QByteArray KeyLines(const TPostKey& key, const QString& value) {
  QByteArray lines;
  const QByteArray name(key.key);
  const auto line = [&](const QByteArray& k, const QString& v) { lines += k + "=" + v.toUtf8() + "\n"; };
  // Spells one table entry out as the numbered keys of a file. With the name AXIS, First gives
  // AXIS0, AfterFirst gives AXIS1 and AXIS2, and All gives the three together. The loops end at
  // axis 2, the last one that ShortJob() moves.
  switch (key.axes) {
    case TPostKeyAxes::None: line(name, value); break;
    case TPostKeyAxes::First: line(name + "0", value); break;
    case TPostKeyAxes::AfterFirst:
      for (int a = 1; a < 3; ++a) line(name + QByteArray::number(a), value);
      break;
    case TPostKeyAxes::All:
      // One value cannot serve every axis when the default is a letter, so for those keys the
      // passed value is ignored and each axis gets its own default letter.
      for (int a = 0; a < 3; ++a)
        line(name + QByteArray::number(a), key.fallback == TPostFallback::AxisLetter     ? DefaultAxisLetter(a)
                                           : key.fallback == TPostFallback::CentreLetter ? DefaultCentreLetter(a)
                                                                                         : value);
      break;
  }
  return lines;
}

// A definition whose every key is written with the value `valueOf` gives it, section by section; a key for
// which it gives nothing is left out.
QByteArray DefinitionOf(const std::function<std::optional<QString>(const TPostKey&)>& valueOf) {
  QByteArray text;
  QByteArray section;
  for (const TPostKey& key : PostKeys()) {
    const std::optional<QString> value = valueOf(key);
    if (!value) continue;
    // A section name is written when the first key with a value is reached, so a section whose
    // keys are all left out does not appear. Entries of one section are expected side by side in
    // PostKeys(); otherwise its name would be written again.
    if (section != key.section) {
      section = key.section;
      text += "[" + section + "]\n";
    }
    // A Lines entry is a section's free text, so its value goes in as it is, without a key and an
    // equals sign.
    text += key.kind == TPostKeyKind::Lines ? value->toUtf8() + "\n" : KeyLines(key, *value);
  }
  return text;
}

// The defaults the reference gives are the values a file that leaves the keys out gets.
TEST_F(PostDefinitions, AFileGivingEveryKeyItsDefaultWritesWhatAnEmptyOneWrites) {
  const QByteArray defaults = DefinitionOf([](const TPostKey& key) -> std::optional<QString> {
    // Left out here, so neither a header nor a tool change is generated: the header comes from
    // kPlaceholderHeader and the tool change from Read().
    if (key.kind == TPostKeyKind::Lines || key.kind == TPostKeyKind::Label) return std::nullopt;
    if (key.kind == TPostKeyKind::Flag) return QStringLiteral("NO");
    // Some keys take their default from another one: from AXIS0 of their section, or from the key
    // named in fallbackKey. The text written has to be that other key's default, as this is what a
    // file without the key ends up with.
    switch (key.fallback) {
      case TPostFallback::FirstAxis: return QString::fromLatin1(FindPostKey(key.section, "AXIS0")->fileDefault);
      case TPostFallback::EarlierKey:
        return QString::fromLatin1(FindPostKey(key.section, key.fallbackKey)->fileDefault);
      default: return key.fileDefault ? QString::fromLatin1(key.fileDefault) : QString();
    }
  });
  const QStringList empty = ShortJob(*Read(kPlaceholderHeader));
  EXPECT_EQ(ShortJob(*Read(defaults + kPlaceholderHeader)), empty) << defaults.toStdString();
  // Keeps the comparison from passing on two programs that are alike because hardly anything was
  // written.
  EXPECT_GT(empty.size(), 12);
}

// The built-in definition is the file that writes its built-in values, the other keys left at their defaults.
TEST_F(PostDefinitions, TheBuiltInDefinitionIsItsColumnOfTheTable) {
  const QByteArray builtIn = DefinitionOf([](const TPostKey& key) -> std::optional<QString> {
    // A key without a built-in value is left to its file default, which the built-in definition
    // has to match as well.
    if (!key.builtIn) return std::nullopt;
    return QString::fromLatin1(key.builtIn);
  });
  auto post = Post();
  const QStringList fromTheTable = ShortJob(*Read(builtIn));
  EXPECT_FALSE(post->SetPostFileIndex(-1));
  EXPECT_EQ(ShortJob(*post), fromTheTable) << builtIn.toStdString();
  // A fixed line from the built-in header, so the test does not rest solely on two generated
  // programs agreeing.
  EXPECT_TRUE(fromTheTable.contains("G91 G28 X0 Y0 Z0 M05"));
}

// The words of a move are the move's: a tool change after a move has no position to write, and the program
// hands no tool diameter to the post.
TEST_F(PostDefinitions, PositionsBelongToTheirMoveAndTheToolDiameterIsZero) {
  // {POSITION} is empty in a tool change and takes everything the line holds so far with it,
  // "T0303 " included, which leaves "M6 D0".
  auto post = Read("[AXES]\nMODAL POSITIONS=Y\n[TOOL CHANGE]\nT{TOOL} {POSITION}M6 D{TOOLDIAM}\nM3 S{SPINDLERPM}\n"
                   "[ARC MOVES]\nOUTPUT CENTRE=Y\n");
  post->RapidMove(kXYZ, AxisPositionsXYZ(1, 0, 0));
  post->SetTool(3);
  // The same position as before the tool change, yet it is written in full because the change made
  // the positions unknown.
  post->RapidMove(kXYZ, AxisPositionsXYZ(1, 0, 0));
  post->FeedMove(kXYZ, AxisPositionsXYZ(1, 0, -1));
  post->ArcMove(kXYZ, AxisPositionsXYZ(3, 0, -1), AxisPositionsXYZ(2, 0, -1), AxisPositionsXYZ(0, 0, 1));
  post->FeedMove(kXYZ, AxisPositionsXYZ(4, 0, -1));
  EXPECT_EQ(Lines(*post), (QStringList{"G0 X1.000 Y0.000 Z0.000", "M6 D0", "M3 S0", "G0 X1.000 Y0.000 Z0.000",
                                       "G1 Z-1.000 F0", "G17", "G3 X3.000 Y0.000 I1.000 J0.000", "G1 X4.000 F0"}));
}

struct HostileCase {
  // Becomes part of the test's name, so it has to be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  const char* definition;
  const char* error;  // how the definition is refused, or nullptr when it is read and the output fails
};

// Takes the parameter through WithParamInterface because PostDefinitions already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class HostileDefinitions : public PostDefinitions, public ::testing::WithParamInterface<HostileCase> {};

// Definitions that cannot work are refused when read, or fail the program at the first line they spoil;
// nothing is written through them.
TEST_P(HostileDefinitions, FailCleanly) {
  const HostileCase& c = GetParam();
  auto post = Post();
  // Written directly and not through Read(), which would add a tool change and expect the file to
  // be accepted.
  const QString file = home.Write("posts/hostile.ppl", c.definition);
  if (c.error) {
    EXPECT_FALSE(post->SetPostFile(file));
    EXPECT_EQ(post->DefinitionError(), QStringLiteral("The post processor file %1 cannot be used: %2").arg(file, c.error));
    return;
  }
  ASSERT_TRUE(post->SetPostFile(file));
  post->SetFeed(100);
  // The calls form one statement: the first to use the spoiled format throws, and those after it
  // are not run. Which call it is depends on the case; {BILLET0} in a header already fails in
  // Header().
  EXPECT_THROW(
      {
        post->Header();
        post->SetTool(1);
        post->RapidMove(kXYZ, AxisPositionsXYZ(1, 2, 3));
        post->FeedMove(kXYZ, AxisPositionsXYZ(1, 2, 4));
        post->ArcMove(kXYZ, AxisPositionsXYZ(3, 2, 4), AxisPositionsXYZ(2, 2, 4), AxisPositionsXYZ(0, 0, 1));
      },
      TPostFormatError);
}

// Several definitions here have no tool change and are still refused for another reason, so the
// check for the spindle start comes after those on values, formats and scales.
// IntegerAxisPastItsRange passes on reading, since its scale of 10000 is just allowed, and fails
// on writing: 1e16 * 10000 = 1e20 is beyond what a 64-bit integer holds, about 9.2e18.
INSTANTIATE_TEST_SUITE_P(
    Table, HostileDefinitions,
    ::testing::Values(
        HostileCase{"Step0", "[ARC MOVES]\nARC STEP SIZE=0\n", "its ARC STEP SIZE must be at least 0.001."},
        HostileCase{"StepNegative", "[ARC MOVES]\nARC STEP SIZE=-0.2\n", "its ARC STEP SIZE must be at least 0.001."},
        HostileCase{"StepTiny", "[ARC MOVES]\nARC STEP SIZE=1e-300\n", "its ARC STEP SIZE must be at least 0.001."},
        HostileCase{"Axes1000", "[AXES]\nNUMBER OF AXES=1000\n", "its NUMBER OF AXES must lie between 3 and 32."},
        HostileCase{"Axes2", "[AXES]\nNUMBER OF AXES=2\n", "its NUMBER OF AXES must lie between 3 and 32."},
        HostileCase{"AxesNegative", "[AXES]\nNUMBER OF AXES=-7\n", "its NUMBER OF AXES must lie between 3 and 32."},
        HostileCase{"LineStartNegative", "[OPTIONS]\nLINE NUMBERS=Y\nLINE NUMBER START=-5\n",
                    "its LINE NUMBER START must be 0 or more and its LINE NUMBER STEP 1 or more."},
        HostileCase{"LineStepNegative", "[OPTIONS]\nLINE NUMBERS=Y\nLINE NUMBER STEP=-5\n",
                    "its LINE NUMBER START must be 0 or more and its LINE NUMBER STEP 1 or more."},
        HostileCase{"LineStepZero", "[OPTIONS]\nLINE NUMBERS=Y\nLINE NUMBER STEP=0\n",
                    "its LINE NUMBER START must be 0 or more and its LINE NUMBER STEP 1 or more."},
        HostileCase{"SpindleAsInteger", "[FORMAT STRINGS]\nSPINDLE=%d\n[HEADER]\nS{SPINDLERPM}\n",
                    "its FORMAT STRINGS SPINDLE \"%d\" cannot write a decimal number (%f)."},
        HostileCase{"ToolAsFloat", "[FORMAT STRINGS]\nTOOL=%1.2f\n[TOOL CHANGE]\nT{TOOL}\n",
                    "its FORMAT STRINGS TOOL \"%1.2f\" cannot write a whole number (%d)."},
        HostileCase{"LineNumberAsFloat", "[OPTIONS]\nLINE NUMBERS=Y\n[FORMAT STRINGS]\nLINENUMBER=%f\n[HEADER]\nG90\n",
                    "its FORMAT STRINGS LINENUMBER \"%f\" cannot write a whole number (%d)."},
        HostileCase{"BilletWithIntegerAxis",
                    "[FORMAT STRINGS]\nAXIS0=%d\n[HEADER]\n{BILLET0}\n[TOOL CHANGE]\nM3 S{SPINDLERPM}\n", nullptr},
        HostileCase{"SeparatorCannotBeWritten", "[FORMAT STRINGS]\nAXIS0=%d\n[AXES]\nAXIS SEPERATOR={BILLET0}\n",
                    "its AXIS SEPERATOR cannot be written (Format '%d' invalid or incompatible with argument)."},
        HostileCase{"SecondArgument", "[FORMAT STRINGS]\nAXIS0=%1.3f%1.3f\n",
                    "its FORMAT STRINGS AXIS0 \"%1.3f%1.3f\" cannot write a decimal number (%f)."},
        HostileCase{"UnknownType", "[FORMAT STRINGS]\nFEEDRATE=%s\n",
                    "its FORMAT STRINGS FEEDRATE \"%s\" cannot write a decimal number (%f)."},
        HostileCase{"HugeWidth", "[FORMAT STRINGS]\nAXIS1=%2000000000.3f\n",
                    "its FORMAT STRINGS AXIS1 \"%2000000000.3f\" cannot write a decimal number (%f)."},
        HostileCase{"WideField", "[FORMAT STRINGS]\nAXIS1=%25.3f\n",
                    "its FORMAT STRINGS AXIS1 \"%25.3f\" asks for a field wider than 24 characters."},
        HostileCase{"ScaleZero", "[SCALING]\nFEEDRATE=0\n",
                    "its SCALING FEEDRATE (0) must lie between 0.0001 and 10000, as a control refuses a negative "
                    "speed or feed."},
        HostileCase{"IntegerAxisOutOfRange", "[FORMAT STRINGS]\nAXIS2=%d\n[SCALING]\nAXIS2=1e300\n",
                    "its SCALING AXIS2 (1E300) must lie between 0.0001 and 10000, or their negatives."},
        HostileCase{"IntegerAxisPastItsRange", "[FORMAT STRINGS]\nAXIS2=%d\n[SCALING]\nAXIS2=10000\n[HEADER]\n"
                    "G0 Z{SAFE2}\n[AXES]\nSAFE2=1e16\n[TOOL CHANGE]\nM3 S{SPINDLERPM}\n", nullptr},
        // A line that comes out empty is not written: a move template that did would lose its move.
        HostileCase{"CentreInALinearMove", "[LINEAR MOVES]\nINITIAL FEED NO FEED=G1 {POSITION} {CENTREPOSITION}F\n",
                    "its INITIAL FEED NO FEED \"G1 {POSITION} {CENTREPOSITION}F\" does not write the move's position "
                    "({POSITION}), so the program would lose the move."},
        HostileCase{"EmptyFile", "",
                    "its TOOL CHANGE lines do not start the spindle at the plan's speed (M3 or M4 with "
                    "{SPINDLERPM}), so the job would cut with the spindle stopped."},
        HostileCase{"SpindleStartedInAComment", "[TOOL CHANGE]\nM05\n(M03 S{SPINDLERPM})\n",
                    "its TOOL CHANGE lines do not start the spindle at the plan's speed (M3 or M4 with "
                    "{SPINDLERPM}), so the job would cut with the spindle stopped."},
        HostileCase{"SpindleStartedThenStopped", "[TOOL CHANGE]\nM3 S{SPINDLERPM} M5\n",
                    "its TOOL CHANGE lines do not start the spindle at the plan's speed (M3 or M4 with "
                    "{SPINDLERPM}), so the job would cut with the spindle stopped."},
        HostileCase{"ArcWithoutItsCentre", "[TOOL CHANGE]\nM3 S{SPINDLERPM}\n[ARC MOVES]\nCCW MOVE=G3 {POSITION}\n",
                    "its CCW MOVE \"G3 {POSITION}\" does not write the move's centre or radius ({CENTREPOSITION}), so "
                    "the program would lose the move."}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

TEST_F(PostDefinitions, TheListPutsTheMakersDefinitionsFirst) {
  // Names from the common folder are listed in capitals and those from the executable folder as
  // they are, each followed by the definition's COMMENT if it has one. Inside a group the order
  // goes by character code, so "Zeta" comes before "alpha". The text file is passed over.
  for (const char* name : {"Zeta.ppl", "alpha.ppl", "Quarrow Router.ppl", "Quarrow Floating.ppl"})
    home.Write(QStringLiteral("exe/") + name, "[OPTIONS]\nCOMMENT=c\n");
  home.Write("exe/notes.txt", "");
  home.Write("posts/Quarrow Inch.ppl", "");
  home.Write("posts/Quarrow (Metric).ppl", "[OPTIONS]\nCOMMENT=Metric mill\n");
  home.Write("posts/Mach.ppl", kSpindleStart);
  // Made after the files are written, because the lists are filled on construction.
  auto post = Post();
  EXPECT_EQ(post->PostNamesList, (QStringList{"QUARROW (METRIC) - Metric mill", "QUARROW INCH",
                                              "Quarrow Floating - c", "Quarrow Router - c", "MACH", "Zeta - c",
                                              "alpha - c"}));
  EXPECT_EQ(post->PostFilesList.front(), home.Path("posts/Quarrow (Metric).ppl"));
  EXPECT_TRUE(post->ScanMessage.isEmpty());
  // An index outside the list and a missing file select the built-in definition.
  EXPECT_FALSE(post->SetPostFileIndex(7));
  EXPECT_FALSE(post->SetPostFile("/nowhere/Gone.ppl"));
  // Of a path that does not exist just the file name is kept, and PostFile() reports it in the
  // common folder.
  EXPECT_EQ(post->PostFile(), home.Path("posts/Gone.ppl"));
  // A bare name is looked for in the common folder.
  EXPECT_TRUE(post->SetPostFile("Mach.ppl"));
}

TEST_F(PostDefinitions, WithoutDefinitionsTheScanSaysWhereItLooked) {
  auto post = Post();
  EXPECT_TRUE(post->PostNamesList.isEmpty());
  // Only the common folder is named, although both folders exist and are empty; the message breaks
  // its lines with a carriage return.
  EXPECT_EQ(post->ScanMessage, "There are no post processor files located in: \r" + home.Path("posts/") +
                                   "\r\rCheck and retry installation of the software");
}

}  // namespace
