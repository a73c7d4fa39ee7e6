#include "SystemFunctionTestSupport.h"

#include "SystemFunctions/UnattendedMessageBox.h"

namespace {

class MessageCases : public SystemFunctionCases {};

TEST_P(MessageCases, Compute) { Check(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    LogAndBoxes, MessageCases,
    ::testing::Values(
        SystemFunctionCase{"int", "MessageBox(\"Stock too small\", 4)", "6", "Stock too small"},
        SystemFunctionCase{"int", "MessageBox(\"Keep going?\", 292)", "7", "Keep going?"},
        SystemFunctionCase{"int", "MessageBox(\"Done\", 0)", "1", "Done"},
        SystemFunctionCase{"string", "InputBox(\"Tape\", \"Number\", \"42\")", "42", "Tape: Number"},
        SystemFunctionCase{"bool", "StringLength(GetCurrentDate()) > 10", "1"},
        SystemFunctionCase{"bool", "Find(GetCurrentTime(), \":\", 0) > 0", "1"},
        SystemFunctionCase{"int", "logged()", "1", "Seven", "int logged() { LogFile(7, \"Seven\"); return 1; } "},
        SystemFunctionCase{"int", "asserted()", "1", "", "int asserted() { Assert(true); return 1; } "}));

TEST(UnattendedMessageBox, AnswersWithTheDefaultButton) {
  struct Case {
    int style, answer;
  };
  const Case cases[] = {{0x0, 1}, {0x1, 1}, {0x101, 2}, {0x2, 3}, {0x202, 5}, {0x3, 6}, {0x203, 2},
                        {0x4, 6}, {0x104, 7}, {0x204, 6}, {0x5, 4}, {0x6, 2}, {0x7, 0}};
  for (const Case& c : cases) EXPECT_EQ(UnattendedMessageBoxAnswer(c.style), c.answer) << std::hex << c.style;
}

TEST_F(SystemFunctionTest, LogFileKeepsTheSeverityPrefix) {
  ASSERT_TRUE(Compile("void f() { LogFile(2, \"careful\"); LogFile(7, \"plain\"); }"));
  ASSERT_TRUE(Program().CallFunction(u"f", nullptr));
  // The capture strips the known prefixes; an unknown severity keeps the bare ": ".
  EXPECT_EQ(log_.lines(), (std::vector<std::string>{"careful", ": plain"}));
}

TEST_F(SystemFunctionTest, FalseAssertEndsTheMacro) {
  ExpectRuntimeError("int f() { Assert(false); return 1; }");
}

}  // namespace
