// What the host sees of its macro's "main" itself: a "main" that does not return on its own, or spends its time
// in a few long statements, still reports progress and stops at the host's reply, and a "main" that fails at
// run time rejects the run.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "abi/EntryAbi.h"
#include "Entry/KernelEntry.h"
#include "Macro/MacroList.h"
#include "KernelDatabaseTest.h"
#include "tests/support/TempFolder.h"

namespace {

std::vector<std::string> statuses;
int progressMessages = 0;
int stopAtProgress = 0;  // 0: never reply nonzero

void Record(int code, void* payload) {
  if (code == CallbackCode::Progress) {
    ProgressPayload progress;
    std::memcpy(&progress, payload, sizeof progress);
    EXPECT_EQ(progress.planType, 0);
    EXPECT_EQ(progress.percent, 0);
    if (++progressMessages == stopAtProgress) static_cast<ProgressPayload*>(payload)->reply = 1;
  } else if (code == CallbackCode::Status) {
    statuses.push_back(StatusFields(payload));
  }
}

struct MainCase {
  const char* name;
  const char* functions;  // before "main"
  const char* body;
  int stopAt;
  std::vector<std::string> expected;
};

TEST(MainStopTest, TheHostHearsFromAndStopsAMainThatDoesNotReturn) {
  RegisterKernelClasses();
  const std::string box = R"(CreatePlan(5157, [s: ], [e: ], [s: "XMin", "XMax", "YMin", "YMax"], [s: "0", "1", "0", "1"], false))";
  const MainCase cases[] = {
      {"an endless while loop", "", "  while (true) { }\n  return ekBox;\n", 1, {" 0 104"}},
      {"an endless for loop over a growing list", "",
       "  intList l = [i: 1];\n  for (int i in l) { l += i; }\n  return ekBox;\n", 3, {" 0 104"}},
      {"endless recursion in width",
       "entity Both(entity e, int depth) {\n  if (depth < 60) { Both(e, depth + 1); Both(e, depth + 1); }\n  return e;\n}\n",
       "  return Both(ekBox, 0);\n", 2, {" 0 104"}},
      {"a string doubled towards the length limit", "",
       "  string s = \"0123456789abcdef\";\n  while (true) { s = s + s; }\n  return ekBox;\n", 1, {" 0 104"}},
      {"a run-time error", "", "  int n = 0;\n  n = 7 / n;\n  return ekBox;\n", 0, {" 0 102"}},
  };
  // A small limit keeps the doubled string to a few hundred megabytes: its last joins still take long.
  const std::size_t limit = MaxMacroStringLength();
  SetMaxMacroStringLength(std::size_t(1) << 27);
  for (const MainCase& c : cases) {
    SCOPED_TRACE(c.name);
    statuses.clear();
    progressMessages = 0;
    stopAtProgress = c.stopAt;
    TempFolder folder;
    const auto macro = folder.Write("main.mco", std::string(c.functions) +
                                    "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans) {\n"
                                    "  entity ekBox = " + box + ";\n" + c.body + "}\n");
    CEntryOptions options;
    options.pollInterval = std::chrono::milliseconds(1);
    options.mainProgressInterval = std::chrono::milliseconds(1);
    options.database.pageFileFolder = folder.path().string() + "/";
    RunEntryCommand(CString::FromUtf8(macro.string()), Record, options);
    EXPECT_EQ(statuses, c.expected);
    if (c.stopAt > 0) {
      EXPECT_EQ(progressMessages, c.stopAt);
    }
  }
  SetMaxMacroStringLength(limit);
}

// A text that outgrows its limit by joining ends "main" with the reason and the place, not with the place alone.
TEST(MainStopTest, ATextThatOutgrowsItsLimitEndsMainWithTheReason) {
  RegisterKernelClasses();
  static std::vector<std::string> messages;
  messages.clear();
  statuses.clear();
  const KernelCallback collect = [](int code, void* payload) {
    if (code == CallbackCode::Status) statuses.push_back(StatusFields(payload));
    if (code != CallbackCode::Message) return;
    MessagePayload message;
    std::memcpy(&message, payload, sizeof message);
    messages.push_back(CString(std::u16string(message.text, static_cast<std::size_t>(message.length))).ToUtf8());
  };
  const std::size_t limit = MaxMacroStringLength();
  SetMaxMacroStringLength(1000);
  TempFolder folder;
  const auto macro = folder.Write("main.mco",
                                  "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans) {\n"
                                  "  string s = \"0123456789\";\n"
                                  "  while (true) {\n"
                                  "    s = s + s;\n"
                                  "  }\n"
                                  "  return [e: ];\n}\n");
  CEntryOptions options;
  options.database.pageFileFolder = folder.path().string() + "/";
  RunEntryCommand(CString::FromUtf8(macro.string()), collect, options);
  SetMaxMacroStringLength(limit);
  EXPECT_EQ(statuses, std::vector<std::string>{" 0 102"});
  const std::string reason = "error: A runtime error occured whilst executing " + macro.string() +
                             ", line 4: joining texts of 640 and 640 characters would make one longer than the 1000 "
                             "characters a text may hold.";
  EXPECT_EQ(std::count(messages.begin(), messages.end(), reason), 1) << testing::PrintToString(messages);
}

}  // namespace
