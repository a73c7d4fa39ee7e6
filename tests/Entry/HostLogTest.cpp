// Where a kernel call's log goes when the host asks for it: the levels each setting lets through, never the
// scheduler's trace, and nothing for a setting the kernel does not know.

#include <gtest/gtest.h>

#include <string>

#include "Entry/HostLog.h"
#include "Runtime/LogSink.h"
#include "tests/support/HostStreamCapture.h"

namespace {

struct HostLogCase {
  const char* setting;
  const char* shown;  // of the lines "i", "w", "e" and the trace "t"
};

void PrintTo(const HostLogCase& c, std::ostream* out) { *out << (c.setting ? c.setting : "(none)"); }

class HostLogSettings : public ::testing::TestWithParam<HostLogCase> {};

TEST_P(HostLogSettings, LetThroughTheirLevels) {
  const HostLogCase& c = GetParam();
  const std::unique_ptr<CLogSink> sink = HostLogSinkFromEnvironment(c.setting);
  if (!c.shown) {
    EXPECT_EQ(sink, nullptr);
    return;
  }
  ASSERT_NE(sink, nullptr);
  HostStreamCapture capture;
  sink->Deliver(LogSeverity::Information, u"i\n");
  sink->Deliver(LogSeverity::Warning, u"w\n");
  sink->Deliver(LogSeverity::Error, u"e\n");
  sink->Deliver(LogSeverity::Information | LogSeverity::DiagnosticFlag, u"t\n");
  capture.Stop();
  EXPECT_EQ(capture.Text(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Settings, HostLogSettings,
                         ::testing::Values(HostLogCase{nullptr, nullptr}, HostLogCase{"", nullptr},
                                           HostLogCase{"stdout", nullptr}, HostLogCase{"all", "i\nw\ne\n"},
                                           HostLogCase{"stderr", "w\ne\n"}, HostLogCase{"errors", "e\n"}));

}  // namespace
