// Broken VDA-FS files: cut at every card and inside cards, with bytes overwritten, with counts that claim more
// than the file holds. Each ends in the reader's message with what was read before kept, and every entity
// that did read evaluates or is refused by its evaluator, never more.

#include <gtest/gtest.h>

#include <set>

#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Runtime/LogLineCollector.h"
#include "Runtime/LogSink.h"
#include "Formats/VDA/Evaluators/VDAGeometryClasses.h"
#include "VDAModel.h"

using namespace vda_testing;
using testing_support::TestDatabase;

namespace {

// Builds the evaluator of every key and asks each for a few points: a refusal is an exception of the kernel.
void EvaluateEverything(CEntityDatabase* database, const LoadedFile& file) {
  std::vector<CEntityKey> all(file.keys.begin(), file.keys.end());
  all.insert(all.end(), file.created.begin(), file.created.end());
  for (const CEntityKey key : all) {
    if (!HasGeometryEvaluator(database->GetEntityTypeNumber(key))) continue;
    try {
      EvaluatorHolder<EvaSurface> none;
      EvaluatorHolder<EvaBase> holder;
      holder.Assign(CreateGeometryEvaluator(database, key, CEntityKey(), 0, 0, none, -1, CEntityKey()));
      if (auto* curve = dynamic_cast<EvaCurve*>(holder.get())) {
        const CInterval range = curve->ParameterRange();
        for (const double t : {range.lo, range.Mid(), range.hi, range.hi + 1.0}) {
          (void)curve->PointAt(t);
          (void)curve->DerivativeAt(t, 0);
        }
        std::vector<double> breaks;
        curve->GetBreakPoints(breaks);
      }
      if (auto* surface = dynamic_cast<EvaSurface*>(holder.get())) {
        (void)surface->Evaluate(surface->URange().Mid(), surface->VRange().Mid());
        (void)surface->DerivativeU(surface->URange().lo - 1.0, surface->VRange().hi + 1.0);
      }
    } catch (const CException&) {
    }
  }
}

class VDAMalformedTest : public ::testing::Test {
protected:
  VDAMalformedTest() { RegisterVDAGeometryClasses(); }

  std::unique_ptr<LoadedFile> Load(const std::string& text) {
    auto file = std::make_unique<LoadedFile>(db, text);
    EvaluateEverything(db.get(), *file);
    return file;
  }

  TestDatabase db;
  CThreadDatabaseScope scope{db.get()};
};

const std::set<std::string> kLoadFailures = {"Bad VDA header ", "Bad VDA trailer"};

bool IsLoadFailure(const std::string& message) {
  return kLoadFailures.contains(message) || message.rfind("Bad VDA element at record ", 0) == 0;
}

TEST_F(VDAMalformedTest, CutAtEveryCardAndInsideCards) {
  const std::string text = ModelText();
  const std::size_t cardLength = 82;
  const std::size_t cards = text.size() / cardLength;
  int previousEntities = 0;
  // Up to the END card: a cut inside it leaves END readable (the end card cut short is a first-pass case).
  for (std::size_t card = 0; card + 1 < cards; ++card) {
    for (const std::size_t into : {std::size_t{0}, std::size_t{40}, std::size_t{75}}) {
      const std::size_t length = card * cardLength + into;
      SCOPED_TRACE(length);
      const auto owned = Load(text.substr(0, length));
      const LoadedFile& file = *owned;
      EXPECT_FALSE(file.loaded);
      const auto messages = file.Messages();
      ASSERT_FALSE(messages.empty());
      EXPECT_TRUE(IsLoadFailure(messages.back())) << messages.back();
      // What was read before the cut stays.
      EXPECT_GE(file.keys.GetCount(), into == 0 ? previousEntities : 0);
      if (into == 0) previousEntities = file.keys.GetCount();
    }
  }
  EXPECT_GT(previousEntities, 10);
}

TEST_F(VDAMalformedTest, CountsBeyondTheFileAreRefusedBeforeAnythingIsSized) {
  const std::vector<std::pair<const char*, std::vector<std::string>>> statements = {
      {"PSET", {"2147483647", "1", "2", "3"}},
      {"MDI", {"100000000", "1"}},
      {"CURVE", {"2147483647", "0", "1"}},
      {"CURVE", {"1", "0", "1", "2147483647", "1"}},
      {"SURF", {"1", "1", "0", "1", "0", "1", "65536", "65536", "1"}},
      {"CONS", {"S", "C", "0", "1", "2147483647", "0"}},
      {"FACE", {"S", "2147483647", "1"}},
      {"FACE", {"S", "1", "2147483647", "K"}},
      {"GROUP", {"2147483647", "A"}},
      {"TLIST", {"T", "2147483647", "A"}},
      {"TOP", {"2147483647", "F"}},
      {"TOP", {"1", "F", "2147483647"}},
  };
  for (const auto& [keyword, values] : statements) {
    SCOPED_TRACE(keyword);
    VDACards cards;
    cards.Header(0).Statement("X", keyword, values);
    const auto owned = Load(cards.End().Text());
    const LoadedFile& file = *owned;
    ASSERT_TRUE(file.loaded);
    EXPECT_EQ(file.failedKeys.size(), 1u);
    EXPECT_EQ(file.Messages(), std::vector<std::string>{"End of file found whilst trying to read an integer number."});
  }
}

TEST_F(VDAMalformedTest, PatchCountsBeyondTheStatementAreInvalid) {
  CLogLineCollector log;
  auto sink = std::make_unique<CLogSink>();
  sink->AttachReceiver(&log);
  db->SetLogSink(std::move(sink));
  for (const std::vector<std::string>& counts : {std::vector<std::string>{"2147483647", "2147483647"},
                                                 std::vector<std::string>{"3", "100000"}}) {
    VDACards cards;
    cards.Header(0).Statement("X", "SURF", Join({counts, {"0", "1", "0", "1", "2", "2", "0", "1"}}));
    log.Clear();
    const auto owned = Load(cards.End().Text());
    ASSERT_EQ(owned->failedKeys.size(), 1u);
    EXPECT_TRUE(owned->Messages().empty());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].text.ToUtf8().find("Invalid number of patches in VDA surface X. U patches: " + counts[0] +
                                                ". V patches: " + counts[1]),
              std::string::npos);
  }
}

TEST_F(VDAMalformedTest, OverwrittenBytesNeverCrash) {
  VDACards cards;
  cards.Header(1);
  cards.Statement("S", "SURF", {"1", "1", "0", "1", "0", "1", "2", "2", "0", "1", "0", "0", "0", "0", "1", "0", "0", "0",
                                "0", "0"});
  cards.Statement("K", "CONS", LineCons("S", "M", 0, 1, 0, 0, 1, 1, 0, 1));
  cards.Statement("M", "CURVE", {"1", "0", "1", "2", "0", "1", "0", "0", "0", "0"});
  cards.Statement("F", "FACE", {"S", "1", "1", "K", "0", "1"});
  cards.Card("T        = TMAT / 1,0,0,0,1,0,0,0,1,0,0,0");
  cards.Statement("L", "TLIST", {"T", "1", "S"});
  const std::string text = cards.End().Text();
  // A sample of places and bytes; the fuzz target covers the rest.
  for (std::size_t at = 0; at < text.size(); at += 13) {
    for (const char replacement : {'\0', ',', '-', 'E', '=', '\n', '\xff'}) {
      std::string broken = text;
      broken[at] = replacement;
      const auto owned = Load(broken);
      const LoadedFile& file = *owned;
      if (!file.loaded) {
        ASSERT_FALSE(file.Messages().empty()) << at;
        EXPECT_TRUE(IsLoadFailure(file.Messages().back())) << at << " " << file.Messages().back();
      }
    }
  }
}

}  // namespace
