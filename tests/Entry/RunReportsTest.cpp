// A macro's Logging* calls reach the scheduler of its kernel call: the plans submitted while logging is on
// get their summary line, and the summary file is written once all plans are done.

#include <gtest/gtest.h>

#include <string>

#include "Entry/KernelEntry.h"
#include "tests/support/TempFolder.h"

namespace {

void Ignore(int, void*) {}

std::u16string Utf16LittleEndian(const std::string& bytes) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                         (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  return text;
}

TEST(RunReportsTest, PlansSubmittedWhileLoggingIsOnAreSummarisedOnceAllAreDone) {
  RegisterKernelClasses();
  TempFolder folder;
  const std::string summary = (folder / "perf.txt").string();
  const std::string box = R"(CreatePlan(5157, [s: ], [e: ], [s: "XMin", "XMax", "YMin", "YMax"], [s: "0", "1", "0", "1"], false))";
  const auto macro = folder.Write("logging.mco",
                                  "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans) {\n"
                                  "  entity ekFirst = " + box + ";\n"
                                  "  LoggingStart();\n"
                                  "  entity ekSecond = " + box + ";\n"
                                  "  LoggingFinish();\n"
                                  "  entity ekThird = " + box + ";\n"
                                  "  LoggingSummarise(\"" + summary + "\");\n"
                                  "  return ekThird;\n}\n");
  CEntryOptions options;
  options.pollInterval = std::chrono::milliseconds(1);
  options.database.pageFileFolder = folder.path().string() + "/";
  RunEntryCommand(CString::FromUtf8(macro.string()), Ignore, options);

  const std::u16string text = Utf16LittleEndian(ReadFileBytes(summary));
  EXPECT_EQ(text.substr(0, 4), u"\r\n\r\n");  // no system report was asked for
  EXPECT_EQ(text.find(u"Bounding Box 1"), std::u16string::npos);
  EXPECT_NE(text.find(u"Bounding Box 2"), std::u16string::npos);
  EXPECT_EQ(text.find(u"Bounding Box 3"), std::u16string::npos);
  EXPECT_NE(text.find(u"Completed"), std::u16string::npos);
}

}  // namespace
