// A region of more than 3.2e7 boxes of the wanted width is built with wider boxes: sqrt(area / 3.2e7). Slow:
// the count pass tallies 3.2e7 cells.

#include <gtest/gtest.h>

#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Runtime/SystemQueries.h"
#include "tests/Machining/BoxSetTestSupport.h"

using namespace boxset_testing;

namespace {

class FirstLines : public CLogLineReceiver {
public:
  void ReceiveLogLine(int, CString line) override { lines.push_back(line.ToUtf8()); }
  std::vector<std::string> lines;
};

std::uint64_t NoMemory() { return 0; }

}  // namespace

TEST_F(BoxSetFixture, AreasBeyondTheCellCapGetWiderBoxes) {
  auto sink = std::make_unique<CLogSink>();
  FirstLines log;
  sink->AttachReceiver(&log);
  db->SetLogSink(std::move(sink));
  const CEntityKey a = Surface([](CTriangulatedSurface& s) { FillRandomField(s, 4, 0, 10, 1, 1); });
  auto set = Model(Collection({a}));
  const MemoryBudgetFunction previous = SetMemoryBudgetFunction(&NoMemory);
  Build(*set, 0, 10, 0, 10, 0.0f, 0.001f);
  const std::int64_t cells = set->Grid().cellCount;
  SetMemoryBudgetFunction(previous);
  db->SetLogSink(nullptr);
  ASSERT_FALSE(log.lines.empty());
  // sqrt(100 / 3.2e7) = 0.0017678; the first attempt had at most 3.2e7 cells.
  EXPECT_NE(log.lines.front().find("Box width is 0.001768"), std::string::npos) << log.lines.front();
  EXPECT_FALSE(set->Built());
  EXPECT_GT(cells, 0);
  // Ten attempts at most, then one warning.
  std::size_t widths = 0;
  for (const std::string& line : log.lines) widths += line.find("Box width is ") != std::string::npos;
  EXPECT_EQ(widths, 10u);
}
