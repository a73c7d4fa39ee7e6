// The program judge the NC tests share (tests/support/ProgramJudge.h), on hand-written two-plan programs:
// each fault a control would make of a program is found in the plan where it lies, and a program that runs
// the job as set up passes.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/ProgramJudge.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace program_judge;

// A roughing plan with tool 2 at 18000 rpm, then a finishing arc with tool 1 at 12000 rpm; the tools differ
// in length, as the judge's table has them.
const std::string kTwoTools =
    "G21 G17 G90 G94\n"
    ";START Plan: Rough\n"
    "M05\nT2 M6\nG43 H2\nM03 S18000\n"
    "G0 X0 Y0\nG0 Z2\nG1 Z-1 F100.0\nG1 X10 F1200.0\nG0 Z5\n"
    ";START Plan: Finish\n"
    "M05\nT1 M6\nG43 H1\nM03 S12000\n"
    "G0 X0 Y5\nG1 Z-0.5 F100.0\nG2 X10 Y5 I5 J0 F600.0\nG0 Z5\n"
    "M05\nM30\n";

// The same job for a control without a tool changer: the operator fits each tool at a stop.
const std::string kTwoToolsByHand =
    "G21 G17 G90 G94\n"
    "(START Plan: Rough)\n"
    "M5\nG0 Z25\n(Fit tool 2, then resume)\nM0\nM3 S18000\n"
    "G0 X0 Y0\nG0 Z2\nG1 Z-1 F100.0\nG1 X10 F1200.0\nG0 Z5\n"
    "(START Plan: Finish)\n"
    "M5\nG0 Z25\n(Fit tool 1, then resume)\nM0\nM3 S12000\n"
    "G0 X0 Y5\nG1 Z-0.5 F100.0\nG2 X10 Y5 I5 J0 F600.0\nG0 Z5\n"
    "M5\nM30\n";

// The job both programs are judged against. The third number of a tool is its length: 30 mm for
// tool 1 and 45.5 mm for tool 2, so an offset left over from the other tool shows up as a fault.
Job TwoToolJob(ToolChanges changes) {
  Job job;
  job.toolChanges = changes;
  job.tools = {{1, 6, 30}, {2, 10, 45.5}};
  // The marker is given without its comment sign, so the same job matches ";START Plan: Rough" and
  // "(START Plan: Rough)". The plan's name opens the judge's faults about it.
  Plan rough{"Rough", "START Plan: Rough", 2, 18000, {1200, 100}, {}};
  rough.box.min = {0, 0, -2};
  rough.box.max = {10, 10, 5};
  Plan finish{"Finish", "START Plan: Finish", 1, 12000, {600, 100}, {}};
  // The box starts at Y 2 so that the arc's direction matters. From (0, 5) about (5, 5), G2 passes
  // through (5, 10) and just touches the box, while G3 passes through (5, 0) and leaves it.
  finish.box.min = {0, 2, -2};
  finish.box.max = {10, 10, 5};
  job.plans = {rough, finish};
  return job;
}

// Works on a copy and replaces the first occurrence, so a text that appears in both plans must be
// given with enough of its line to hit the intended one.
std::string Edited(std::string program, const std::string& from, const std::string& to) {
  const std::size_t at = program.find(from);
  // An edit that matches nothing would leave a good program and a misleading result, so it fails
  // the test. ASSERT cannot be used in a function that returns a value, and replace() at npos
  // would throw, hence the check below.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) program.replace(at, from.size(), to);
  return program;
}

// The folder is a local, so it lives until the verdict has been built from the file in it.
Verdict Judged(const std::string& program, const Job& job) {
  const TempFolder folder;
  return JudgeProgram(folder.Write("job.ngc", program), job);
}

class ProgramJudge : public ::testing::Test {
protected:
  // A skip in SetUp keeps the test body from running, so a machine without the interpreter reports
  // skipped tests instead of failures.
  void SetUp() override {
    if (!InterpreterPresent()) GTEST_SKIP() << Verdict{true, {}};
  }
};

TEST_F(ProgramJudge, PassesProgramsThatRunTheJob) {
  // The second judging sits in the failure message and runs only when the first did not pass.
  EXPECT_TRUE(Judged(kTwoTools, TwoToolJob(ToolChanges::FromTable)).Passed())
      << Judged(kTwoTools, TwoToolJob(ToolChanges::FromTable));
  EXPECT_TRUE(Judged(kTwoToolsByHand, TwoToolJob(ToolChanges::OperatorAtStop)).Passed())
      << Judged(kTwoToolsByHand, TwoToolJob(ToolChanges::OperatorAtStop));
  // In inches the same cuts, feeds and lengths.
  std::string inches = "G20 G17 G90 G94\n;START Plan: Rough\nM05\nT2 M6\nG43 H2\nM03 S18000\n"
                       "G0 X0 Y0\nG0 Z0.0787\nG1 Z-0.0394 F3.9370\nG1 X0.3937 F47.2441\nG0 Z0.1969\n"
                       ";START Plan: Finish\nM05\nT1 M6\nG43 H1\nM03 S12000\n"
                       "G0 X0 Y0.1969\nG1 Z-0.0197 F3.9370\nG2 X0.3937 Y0.1969 I0.1969 J0 F23.6220\nM05\nM30\n";
  // Four decimals of an inch do not give the millimetres exactly: the arc's top is at Y 0.3938 in
  // = 10.0025 mm against a box that ends at 10, and F23.6220 is 599.999 mm/min. The program must
  // pass in spite of this rounding.
  const Verdict inInches = Judged(inches, TwoToolJob(ToolChanges::FromTable));
  EXPECT_TRUE(inInches.Passed()) << inInches;
}

TEST_F(ProgramJudge, FindsEachFaultInThePlanWhereItLies) {
  // Each case is one edit of kTwoTools. Words that are left out keep their earlier value: without
  // G43 H1 the 45.5 mm of H2 still applies, and without S12000 the speed stays 18000. Line numbers
  // in the faults count from 1 and include the marker lines.
  const struct {
    const char *what, *from, *to, *fault;
  } cases[] = {
      {"the speed of a plan left out", "M03 S12000\n", "",
       "Finish: cuts at 18000 rpm where the plan runs at 12000 rpm"},
      {"no length after a change", "G43 H1\n", "",
       "Finish: cuts with tool 1 at a length offset of 45.5 mm where its length is 30 mm"},
      {"another tool's length", "G43 H1\n", "G43 H2\n",
       "Finish: cuts with tool 1 at a length offset of 45.5 mm where its length is 30 mm"},
      {"no tool change", "T1 M6\n", "", "Finish: cuts with tool 2 in the spindle where the plan's tool is 1"},
      {"the spindle never started", "M03 S18000\n", "", "Rough: cuts with the spindle stopped"},
      {"the spindle turning backwards", "M03 S18000\n", "M04 S18000\n", "Rough: cuts with the spindle turning backwards"},
      {"a feed that is not the plan's", "F600.0", "F700.0", "Finish: cuts at F700 where the plan's feeds are 600, 100"},
      {"a feed of 0", "F600.0", "F0.0", "line 19 \"G2 X10 Y5 I5 J0 F0.0\": a feed of 0"},
      {"a negative speed", "S12000", "S-12000", "line 16 \"M03 S-12000\": a negative spindle speed"},
      {"a word without its number", "G1 X10 F1200.0", "G1 X F1200.0", "line 10 \"G1 X F1200.0\": X has no number"},
      {"a line past the box", "G1 X10 F1200.0", "G1 X14 F1200.0",
       "Rough: a cut reaches (14, 0, -1), outside its box X0..10 Y0..10 Z-2..5"},
      {"an arc bulging out of the box", "G2 X10 Y5 I5 J0", "G3 X10 Y5 I5 J0", "Finish: a cut reaches ("},
      {"a cut before the first plan", ";START Plan: Rough\n", "M3 S100\nG1 Z0 F50\n;START Plan: Rough\n",
       "a cut to (0, 0, 0) before the first plan begins"},
      {"a plan that is not there", ";START Plan: Finish", ";START Plan: Other",
       "Finish: its start \"START Plan: Finish\" is not in the program"},
      {"a plan without a cut", "G1 Z-0.5 F100.0\nG2 X10 Y5 I5 J0 F600.0\n", "G0 X10\n", "Finish: makes no cut"},
      {"a program the control refuses", "G2 X10 Y5 I5 J0", "G2 X10 Y5", "rs274 refused the program (exit 1): "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Verdict verdict = Judged(Edited(kTwoTools, c.from, c.to), TwoToolJob(ToolChanges::FromTable));
    bool found = false;
    // One edit can raise several faults, so the expected one may stand anywhere among them. It is
    // compared as a prefix, which lets a case leave out the end, such as the point an arc reaches
    // or the interpreter's own message.
    for (const std::string& fault : verdict.faults) found = found || fault.find(c.fault) == 0;
    EXPECT_TRUE(found) << "expected \"" << c.fault << "\" among:" << verdict;
  }
}

// This program has no T or M6 word, so the M0 stop is what tells that the tool was changed. With
// it gone, the finishing plan would cut with tool 2 still fitted.
TEST_F(ProgramJudge, AToolFittedByHandNeedsAStopBeforeItsFirstCut) {
  const Verdict verdict = Judged(Edited(kTwoToolsByHand, "(Fit tool 1, then resume)\nM0\n", ""),
                                 TwoToolJob(ToolChanges::OperatorAtStop));
  // Stops the test before faults[0] is read from an empty list, and shows that the missing stop
  // raises no second fault.
  ASSERT_EQ(verdict.faults.size(), 1u) << verdict;
  EXPECT_EQ(verdict.faults[0], "Finish: its tool 1 follows tool 2 without a program stop to fit it");
}

}  // namespace
