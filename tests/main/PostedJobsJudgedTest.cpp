// The batch run of a saved project through every shipped post for an outside control, its program judged as
// the control runs it (tests/support/ProgramJudge.h, with tools of different lengths in the control's table):
// a job of two plans on one tool at two speeds, a job of two tools, one of four plans on three tools and one
// at a feed below a tenth of a millimetre a minute, each plan cut at its own speed, at its own feeds, with its
// own tool and that tool's length, inside its box.
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/IniFile.h"
#include "base/MainMessages.h"
#include "model/MachiningTypes.h"
#include "model/ToolOffsets.h"
#include "support/BatchRuns.h"
#include "support/Rs274.h"
#include "support/TestFolders.h"
#include "tests/support/ProgramJudge.h"

namespace {

using program_judge::Job;
using program_judge::Plan;
using program_judge::ToolChanges;

// The bundled block at 30 % in a billet as deep as the model, with coarse passes; the plunge rate is the
// project's.
constexpr double kBillet[3] = {34, 22, 16.5};
constexpr double kSafeHeight = 5;
constexpr double kPlungeRate = 100;
constexpr double kStepOver = 5;

struct PlanSetUp {
  TMachiningType type;
  const char* description;
  int tool;
  int speed;
  double feed;
};

struct JobSetUp {
  const char* name;
  std::vector<PlanSetUp> plans;
};

const JobSetUp kJobs[] = {
    {"one tool at two speeds",
     {{TMachiningType::mtRaster, "Raster fast", 1, 12000, 1200}, {TMachiningType::mtRaster, "Raster slow", 1, 6000, 600}}},
    {"two tools",
     {{TMachiningType::mtAreaClear, "Roughing", 2, 18000, 1500}, {TMachiningType::mtRaster, "Finishing", 1, 12000, 1200}}},
    // The raster on tool 1 after another on tool 1 ran at the speed of the first.
    {"four plans on three tools",
     {{TMachiningType::mtAreaClear, "Roughing", 2, 18000, 1500},
      {TMachiningType::mtRaster, "Raster semi-finish", 1, 16000, 1200},
      {TMachiningType::mtRaster, "Raster finish", 1, 12000, 1000},
      {TMachiningType::mtRaster, "Raster detail", 3, 20000, 800}}},
    // Below the plunge rate, the plan's feed is its plunge feed too.
    {"a feed of 0.04", {{TMachiningType::mtRaster, "Raster creeping", 1, 12000, 0.04}}},
};

struct Post {
  const char* name;  // as the post list shows it
  ToolChanges toolChanges;
};

const Post kPosts[] = {
    {"LinuxCNC - RS274/NGC controls, metric", ToolChanges::FromTable},
    {"Mach3 - Mach3 and UCCNC, metric", ToolChanges::FromTable},
    {"RS274 Lines - generic RS274, arcs as lines, metric", ToolChanges::FromTable},
    {"GRBL - GRBL 1.1 routers and mills, metric", ToolChanges::OperatorAtStop},
};

// Tool 1 a 6 mm ball, tool 2 a 10 mm flat cutter, tool 3 a 4 mm ball.
constexpr double kDiameters[] = {6, 10, 4};
constexpr int kTools = 3;

QString SaveProject(const QString& folder, const JobSetUp& job, const Post& post) {
  QDir().mkpath(folder);
  QFile::copy(MILLROOK_EXAMPLES "/stepped_block.stl", folder + "/stepped_block.stl");
  const QString project = folder + "/job.MK3";
  QFile::copy(MILLROOK_EXAMPLES "/stepped_block.MK3", project);
  QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
  IniFile ini(project);
  ini.WriteBool("FILES", "NATIVEOUTPUT", false);
  ini.WriteString("FILES", "LASTPOSTNAME", post.name);
  ini.WriteInteger("MODEL", "SCALE", 30);
  ini.WriteInteger("MACHINING", "PLUNGERATE", static_cast<int>(kPlungeRate));
  const char* billet[3] = {"BILLETX", "BILLETY", "BILLETZ"};
  for (int k = 0; k < 3; ++k) ini.WriteFloat("BILLET", billet[k], kBillet[k]);
  TToolOffsets tools;
  tools.SetCount(kTools);
  for (int t = 1; t <= kTools; ++t) {
    tools.GetItemData(t).SetToolType(t == 2 ? TCutterTypes::ctEndMill : TCutterTypes::ctBallNose);
    tools.GetItemData(t).SetDiameter(kDiameters[t - 1]);
  }
  tools.WriteTo(ini, QStringLiteral("PROJECT_TOOLS"));
  ini.WriteInteger("MachiningList", "Count", static_cast<int>(job.plans.size()));
  for (std::size_t n = 0; n < job.plans.size(); ++n) {
    const PlanSetUp& plan = job.plans[n];
    const QString section = QStringLiteral("Params_%1").arg(n + 1);
    ini.WriteInteger("MachiningList", QStringLiteral("Type_%1").arg(n + 1), static_cast<int>(plan.type));
    ini.WriteString(section, "Description", plan.description);
    ini.WriteInteger(section, "ToolNum", plan.tool);
    ini.WriteInteger(section, "Speed", plan.speed);
    ini.WriteFloat(section, "Feed", plan.feed);
    ini.WriteFloat(section, "StepOverMM", kStepOver);
    ini.WriteFloat(section, "StepDown", 4);
    ini.WriteFloat(section, "SafeHeight", kSafeHeight);
    ini.WriteFloat(section, "MinX", 0);
    ini.WriteFloat(section, "MinY", 0);
    ini.WriteFloat(section, "MinZ", -kBillet[2]);
    ini.WriteFloat(section, "MaxX", kBillet[0]);
    ini.WriteFloat(section, "MaxY", kBillet[1]);
    ini.WriteFloat(section, "MaxZ", 0);
  }
  EXPECT_TRUE(ini.UpdateFile());
  return project;
}

// What the job asks of the control: each plan in the billet, its cutter's centre up to its radius past the
// billet's sides (the links between passes turn within half the step-over beyond that), and no higher than the
// safe height.
Job JudgedJob(const JobSetUp& setUp, ToolChanges toolChanges) {
  Job job;
  job.toolChanges = toolChanges;
  job.tools = {{1, kDiameters[0], 31.25}, {2, kDiameters[1], 47.5}, {3, kDiameters[2], 22.75}};
  for (const PlanSetUp& plan : setUp.plans) {
    program_judge::Box box;
    box.min = {0, 0, -kBillet[2]};
    box.max = {kBillet[0], kBillet[1], kSafeHeight};
    const double radius = kDiameters[plan.tool - 1] / 2;
    job.plans.push_back({plan.description, std::string("START Plan: ") + plan.description, plan.tool,
                         static_cast<double>(plan.speed), {plan.feed, kPlungeRate}, box.Grown(radius + kStepOver / 2, radius + kStepOver / 2, 0)});
  }
  return job;
}

TEST(PostedJobsJudged, EveryShippedPostRunsEachPlanAtItsOwnSpeedFeedsToolAndLength) {
  if (!program_judge::InterpreterPresent()) GTEST_SKIP() << program_judge::Verdict{true, {}};
  TestHome home;
  for (const Post& post : kPosts)
    for (const JobSetUp& job : kJobs) {
      SCOPED_TRACE(std::string(post.name) + ", " + job.name);
      const QString folder = home.Path(QString(post.name).section(u' ', 0, 0) + "/" + job.name);
      const BatchResult run = RunBatch(SaveProject(folder, job, post));
      ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
      static const QRegularExpression written(QStringLiteral("Written (.*)$"), QRegularExpression::MultilineOption);
      const QRegularExpressionMatch program = written.match(run.output);
      ASSERT_TRUE(program.hasMatch()) << run.output.toStdString();
      const program_judge::Verdict verdict =
          program_judge::JudgeProgram(QFile::encodeName(program.captured(1)).toStdString(), JudgedJob(job, post.toolChanges));
      EXPECT_TRUE(verdict.Passed()) << verdict;
    }
}

// The native program with the directives off is plain G-code for a control of the same dialect, but its tool
// change loads no tool length: on a control with a tool table each plan of a two-tool job cuts at the length
// offset 0, where the LinuxCNC post (above) cuts each at its own tool's length.
TEST(PostedJobsJudged, TheNativeProgramOfTwoToolsAppliesNoToolLength) {
  if (!program_judge::InterpreterPresent()) GTEST_SKIP() << program_judge::Verdict{true, {}};
  TestHome home;
  const JobSetUp& job = kJobs[1];
  ASSERT_EQ(job.name, std::string("two tools"));
  const QString project = SaveProject(home.Path("native"), job, kPosts[0]);
  {
    IniFile ini(project);
    ini.WriteBool("FILES", "NATIVEOUTPUT", true);
    ini.WriteBool("MENUOPTIONS", "QUARROWDIRECTIVES", false);
    ASSERT_TRUE(ini.UpdateFile());
  }
  const BatchResult run = RunBatch(project);
  ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
  ASSERT_TRUE(run.output.endsWith(home.Path("native/job.fnc") + "\n")) << run.output.toStdString();
  // Without its directives the program marks no plan: each begins at its tool change.
  Job judged = JudgedJob(job, ToolChanges::FromTable);
  for (Plan& plan : judged.plans) plan.startsAt = "G90 M6 T" + std::to_string(plan.tool);
  const program_judge::Verdict verdict =
      program_judge::JudgeProgram(QFile::encodeName(home.Path("native/job.fnc")).toStdString(), judged);
  ASSERT_EQ(verdict.faults.size(), judged.plans.size()) << verdict;
  for (std::size_t p = 0; p < judged.plans.size(); ++p)
    EXPECT_NE(verdict.faults[p].find(judged.plans[p].name + ": cuts with tool " + std::to_string(judged.plans[p].tool) +
                                     " at a length offset of 0 mm"),
              std::string::npos)
        << verdict;
}

// The batch run says what Save Native File says: its native program of several tools applies no tool length. A
// native program of one tool, and a program of two tools through the LinuxCNC post, are written without a word.
TEST(PostedJobsJudged, TheBatchRunSaysItsNativeProgramOfSeveralToolsAppliesNoToolLength) {
  const struct {
    const char* name;
    const JobSetUp& job;
    bool native, said;
  } cases[] = {
      {"native, two tools", kJobs[1], true, true},
      {"native, one tool", kJobs[0], true, false},
      {"LinuxCNC post, two tools", kJobs[1], false, false},
  };
  QString said = MainMessage(TMainMessage::NativeToolLengths);
  said.replace(u'\r', u'\n');
  TestHome home;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString project = SaveProject(home.Path(c.name), c.job, kPosts[0]);
    {
      IniFile ini(project);
      ini.WriteBool("FILES", "NATIVEOUTPUT", c.native);
      ASSERT_TRUE(ini.UpdateFile());
    }
    const BatchResult run = RunBatch(project);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.errors.contains(said), c.said) << run.errors.toStdString();
  }
}

// The native program feeds each plan at its own feed in either unit, to a thousandth of it: an inch program's
// lengths have four decimals, which wrote a feed just above the least a project takes as F0 (refused by the
// control), one of 0.0013 mm/min as twice that, and 0.04 mm/min 1.6 % fast. Each F word is read back here:
// rs274 prints the feeds it takes to four decimals of the program's unit.
TEST(PostedJobsJudged, TheNativeProgramFeedsAtItsPlansFeedInEitherUnit) {
  const auto controller = Controller::Find();
  if (!controller) GTEST_SKIP() << "rs274 is not in " << Rs274Place().toStdString();
  struct Case {
    const char* units;
    double feed;
  };
  const Case cases[] = {{"INCH", 0.0011}, {"INCH", 0.0013}, {"INCH", 0.04}, {"INCH", 1200}, {"METRIC", 0.0011}};
  TestHome home;
  for (const Case& c : cases) {
    const std::string name = std::string(c.units) + " at " + std::to_string(c.feed);
    SCOPED_TRACE(name);
    const JobSetUp job{name.c_str(), {{TMachiningType::mtRaster, "Raster", 1, 12000, c.feed}}};
    const QString folder = home.Path(QString::fromStdString(name));
    const QString project = SaveProject(folder, job, kPosts[0]);
    {
      IniFile ini(project);
      ini.WriteBool("FILES", "NATIVEOUTPUT", true);
      ini.WriteBool("MENUOPTIONS", "QUARROWDIRECTIVES", false);
      ini.WriteString("UNITS", "UNITS", c.units);
      ASSERT_TRUE(ini.UpdateFile());
    }
    const BatchResult run = RunBatch(project);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const Interpretation read = controller->Run(folder + "/job.fnc", folder, kSafeHeight);
    EXPECT_EQ(read.exitCode, 0) << read.errors.toStdString();
    EXPECT_GT(read.cuts.max[0], read.cuts.min[0]);
    // Every F word is the plan's feed or its plunge feed (below the plunge rate, the feed itself).
    const double plunge = std::min(c.feed, kPlungeRate);
    const double unit = std::string(c.units) == "INCH" ? 25.4 : 1.0;
    static const QRegularExpression feedWord(QStringLiteral("F([0-9.]+)"));
    int words = 0;
    for (auto match = feedWord.globalMatch(QString::fromLatin1(ReadBytes(folder + "/job.fnc"))); match.hasNext(); ++words) {
      const QString value = match.next().captured(1);
      const double feed = value.toDouble() * unit;
      EXPECT_TRUE(std::fabs(feed - c.feed) <= 0.001 * c.feed || std::fabs(feed - plunge) <= 0.001 * plunge)
          << "F" << value.toStdString();
    }
    EXPECT_GT(words, 0);
  }
}

// The program's lines as a control reads them, comments taken out: "(...)" and what follows ";".
std::string WordsOfLines(const QByteArray& program) {
  static const QRegularExpression comments(QStringLiteral("\\([^)]*\\)|;.*$"));
  QStringList lines;
  for (QString line : QString::fromUtf8(program).split(QStringLiteral("\r\n"))) {
    line.remove(comments);
    if (!line.trimmed().isEmpty()) lines << line;
  }
  return lines.join(u'\n').toStdString();
}

// The control characters of a program other than the CR LF ending each line, as \xNN.
std::string ControlCharacters(QByteArray program) {
  program.replace("\r\n", "");
  std::string found;
  for (const char c : program)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) found += QStringLiteral("\\x%1").arg(static_cast<unsigned char>(c), 2, 16, QChar(u'0')).toStdString();
  return found;
}

// Text from outside the program (the model's file name, a plan's description) goes into the program's comments:
// a line end or another control character in it, or a bracket that closes the comment, must not break the
// program or bring a line of its own into it. Each program, read by the control, makes the moves
// of the same job saved under plain names; the native program (directives on) holds the same lines.
TEST(PostedJobsJudged, OutsideTextInTheCommentsBringsNoLineIntoTheProgram) {
  if (!program_judge::InterpreterPresent()) GTEST_SKIP() << program_judge::Verdict{true, {}};
  // A definition of a user's that writes the model's file inside a bracketed comment.
  const QString usersPost = QStringLiteral("Mine - RS274/NGC controls, metric");
  QByteArray bracketed = ReadBytes(MILLROOK_POSTS "/LinuxCNC.ppl");
  ASSERT_TRUE(bracketed.contains("{59} {SOURCEFILE}\n"));
  bracketed.replace("{59} {SOURCEFILE}\n", "{40}Source File: {SOURCEFILE}{41}\n");
  const struct {
    const char* name;
    const char* model;        // the model's file name
    const char* description;  // of both plans
    bool usersPost = false, native = false;
  } cases[] = {
      {"plain", "stepped_block.stl", "Raster"},
      {"a model named with carriage returns", "block\rG1 Z-40 F100\r.stl", "Raster"},
      {"a model named with ESC and BEL", "block\x1b[2J\x07.stl", "Raster"},
      {"a plan described with a tab and ESC", "stepped_block.stl", "Raster\t\x1b[2J"},
      {"plain, a user's bracketed comments", "stepped_block.stl", "Raster", true},
      {"a model named with brackets, a user's bracketed comments", "block) G1 Z-40 F100 (2.stl", "Raster", true},
      {"plain, native", "stepped_block.stl", "Raster", false, true},
      {"a model named with carriage returns, native", "block\r[TOOLDEF T1 D1\r.stl", "Raster\x1b", false, true},
  };
  TestHome home;
  QDir().mkpath(home.DataQuarrow() + "Posts");
  home.Write("data/Quarrow/Posts/Mine.ppl", bracketed);
  std::string plainLines;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = home.Path(c.name);
    const QString savedAs = SaveProject(folder, kJobs[0], kPosts[0]);
    {
      IniFile ini(savedAs);
      ini.WriteBool("FILES", "NATIVEOUTPUT", c.native);
      ini.WriteBool("MENUOPTIONS", "QUARROWDIRECTIVES", true);
      if (c.usersPost) ini.WriteString("FILES", "LASTPOSTNAME", usersPost);
      ASSERT_TRUE(ini.UpdateFile());
    }
    // Written as a text editor would: the project's own writer puts no control character into a value.
    QByteArray text = ReadBytes(savedAs);
    text.replace("LASTFILEOPENED=stepped_block.stl", QByteArray("LASTFILEOPENED=") + c.model);
    for (const char* description : {"Raster fast", "Raster slow"})
      text.replace(QByteArray("Description=") + description, QByteArray("Description=") + c.description);
    const QString project = home.Write(QString(c.name) + "/job.MK3", text);
    const QString model = folder + "/" + QString::fromUtf8(c.model);
    if (model != folder + "/stepped_block.stl") {
      ASSERT_TRUE(QFile::rename(folder + "/stepped_block.stl", model));
    }

    const BatchResult run = RunBatch(project);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QString written = folder + (c.native ? "/job.fnc" : "/job.ngc");
    const QByteArray program = ReadBytes(written);
    ASSERT_FALSE(program.isEmpty()) << run.output.toStdString();
    EXPECT_EQ(ControlCharacters(program), "");
    if (c.native) {
      // The directives are the simulator's, which no other control reads: the lines are counted as any reader
      // ends a line.
      static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
      const std::string lines = std::to_string(QString::fromUtf8(program).split(lineEnd).size());
      if (std::string(c.name).starts_with("plain")) plainLines = lines;
      else EXPECT_EQ(lines, plainLines);
      continue;
    }
    Job judged = JudgedJob(kJobs[0], ToolChanges::FromTable);
    for (Plan& plan : judged.plans) plan.startsAt = "START Plan: Raster";
    const program_judge::Verdict verdict = program_judge::JudgeProgram(QFile::encodeName(written).toStdString(), judged);
    EXPECT_TRUE(verdict.Passed()) << verdict;
    if (std::string(c.name).starts_with("plain")) plainLines = WordsOfLines(program);
    else EXPECT_EQ(WordsOfLines(program), plainLines);
  }
}

}  // namespace
