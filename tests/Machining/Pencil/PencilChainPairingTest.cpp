// The chain pairing: chains gathered from the grid cells into the net, joined across grid-cell borders by
// their shared last crossing and through two-crossing cells by their end keys, with the warnings of what is
// left unjoined.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "Database/DatabaseTestSupport.h"
#include "Machining/Pencil/PencilNet.h"
#include "Runtime/LogLineCollector.h"
#include "Runtime/LogSink.h"
#include "Runtime/ThreadDatabase.h"

namespace {

class PencilChainPairingTest : public ::testing::Test {
protected:
  void SetUp() override {
    db->SetLogSink(std::make_unique<CLogSink>(CString(u"test")));
    db->GetLogSink()->AttachReceiver(&log);
    net.columns = net.rows = 1;
    net.gridCells.resize(1);
  }
  void TearDown() override { db->GetLogSink()->DetachReceiver(); }

  // A chain of links over points p[i], p[i + 1] for the given indices.
  CPencilChain& Add(std::initializer_list<int> links, int startKey, int startKind, int endKey, int endKind,
                    bool pairMe = false) {
    CPencilChain& chain = net.gridCells[0].chains.emplace_back();
    for (int i : links) chain.links.push_back({&p[i], &p[i + 1], false, nullptr});
    chain.startKey = startKey;
    chain.startKind = startKind;
    chain.endKey = endKey;
    chain.endKind = endKind;
    chain.pairMe = pairMe;
    return chain;
  }
  int Logged(const char16_t* text) const {
    int n = 0;
    for (const auto& line : log.Lines()) n += line.text.Find(text) >= 0 ? 1 : 0;
    return n;
  }
  std::vector<CPencilPoint*> Starts(const CPencilChain& chain) const {
    std::vector<CPencilPoint*> out;
    for (const CPencilChainLink& link : chain.links) out.push_back(link.a);
    return out;
  }

  testing_support::TestDatabase db;
  CLogLineCollector log;
  CThreadDatabaseScope scope{db.get()};
  CPencilPoint p[40];
  CPencilNet net;
};

TEST_F(PencilChainPairingTest, ANetWithoutChainsLogsZeroPairs) {
  EXPECT_TRUE(net.PairChains());
  EXPECT_TRUE(net.Chains().empty());
  EXPECT_EQ(Logged(u"PC Pairs 0"), 1);
}

TEST_F(PencilChainPairingTest, TwoChainsEndingOnOneBorderCrossingBecomeOne) {
  CPencilChain& first = Add({0, 2}, 5, 1, 6, 2, true);  // ends on the crossing p[2], p[3]
  first.links.back().swapped = true;
  CPencilChain& second = Add({10, 12}, 9, 3, 8, 2, true);
  second.startPoint = &p[20];
  // The second chain crosses the same side the other way: b before a.
  second.links.back() = {&p[3], &p[2], false, nullptr};
  ASSERT_TRUE(net.PairChains());
  ASSERT_EQ(net.Chains().size(), 1u);
  const CPencilChain& joined = net.Chains().front();
  // The first chain, the crossing once, then the second chain backwards with a and b exchanged.
  EXPECT_EQ(Starts(joined), (std::vector<CPencilPoint*>{&p[0], &p[2], &p[11]}));
  EXPECT_EQ(joined.links.back().b, &p[10]);
  EXPECT_TRUE(joined.links.back().swapped);
  EXPECT_EQ(joined.startKey, 5);
  EXPECT_EQ(joined.endKey, 9);
  EXPECT_EQ(joined.endKind, 3);
  EXPECT_EQ(joined.endPoint, &p[20]);
  EXPECT_EQ(joined.joinMark, -1);
  EXPECT_TRUE(net.gridCells[0].chains.empty());
  EXPECT_EQ(Logged(u"PC Pairs 2"), 1);
}

TEST_F(PencilChainPairingTest, AKeyThatOccursOnceShiftsThePairsIntoMismatches) {
  // Sorted keys: (0,1) (0,1) (2,3) (4,5) (4,5): the pair at 2 mismatches, the last entry stays alone.
  Add({0}, 1, 1, 1, 1, true);
  Add({0}, 2, 1, 2, 1, true);
  Add({2}, 3, 1, 3, 1, true);
  Add({4}, 4, 1, 4, 1, true);
  Add({4}, 5, 1, 5, 1, true);
  net.PairChains();
  EXPECT_EQ(net.Chains().size(), 4u);
  EXPECT_EQ(Logged(u"PC Pairs 5"), 1);
  EXPECT_EQ(Logged(u"Mismatch pair: 2"), 1);
  EXPECT_EQ(Logged(u"Mismatch pair: "), 1);
}

TEST_F(PencilChainPairingTest, ChainsThroughTwoCrossingCellsJoinByTheirKeys) {
  CPencilChain& a = Add({0, 1}, 100, 1, 7, 2);
  Add({10, 11}, 9, 1, 7, 2);
  a.startPoint = &p[30];
  net.PairChains();
  // The later chain leads; the other, which ends in the same cell, is reversed and appended.
  ASSERT_EQ(net.Chains().size(), 1u);
  const CPencilChain& joined = net.Chains().front();
  EXPECT_EQ(Starts(joined), (std::vector<CPencilPoint*>{&p[10], &p[11], &p[2], &p[1]}));
  EXPECT_EQ(joined.startKey, 9);
  EXPECT_EQ(joined.endKey, 100);
  EXPECT_EQ(joined.endKind, 1);
  EXPECT_EQ(joined.endPoint, &p[30]);
}

TEST_F(PencilChainPairingTest, OfThreeEndsOnOneKeyTheFirstAndLastRecordedJoin) {
  Add({0}, 1, 1, 7, 2);
  Add({10}, 2, 1, 7, 2);
  Add({20}, 7, 2, 3, 1);
  net.PairChains();
  ASSERT_EQ(net.Chains().size(), 2u);
  EXPECT_EQ(net.Chains().front().links.size(), 2u);
  EXPECT_EQ(net.Chains().front().endKey, 3);
  EXPECT_EQ(net.Chains().back().links.size(), 1u);
  EXPECT_EQ(net.Chains().back().startKey, 2);
}

TEST_F(PencilChainPairingTest, UnlinkedEndsAndSelfLoopsAndClosedLines) {
  Add({0, 1, 2}, 1, 1, 8, 2);  // alone on its key
  CPencilChain& loop = Add({10}, 9, 2, 9, 2);
  Add({20}, 11, 2, 12, 2);  // two chains closing a line through two two-crossing cells
  Add({25}, 12, 2, 11, 2);
  (void)loop;
  net.PairChains();
  EXPECT_EQ(Logged(u"Unlinked BI-path across 2-cell, length 3"), 1);
  ASSERT_EQ(net.Chains().size(), 3u);
  auto it = net.Chains().begin();
  EXPECT_EQ(it->links.size(), 3u);
  ++it;
  // The self loop is reversed once and stays whole.
  EXPECT_EQ(it->links.size(), 1u);
  EXPECT_EQ(it->links.front().a, &p[11]);
  EXPECT_TRUE(it->links.front().swapped);
  ++it;
  // The closed line is one chain of both links, the repeated first chain dropped.
  EXPECT_EQ(it->links.size(), 2u);
  EXPECT_EQ(it->startKey, it->endKey);
}

}  // namespace
