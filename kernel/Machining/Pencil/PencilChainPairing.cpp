/*
 * Joins the chains traced inside single grid cells into the longest runs the net allows.
 * PairChains first gathers them in root's list, then joins chains that left their grid cells
 * through the same border crossing, and last joins those that meet in a cell with two crossings.
 * The second join relies on the keys and kinds updated by the first. Chains are turned round with
 * Reverse wherever their directions disagree, and links are moved between lists, not copied.
 */
#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <utility>
#include <vector>

#include "Machining/Pencil/PencilNet.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"

// Exchanging a and b along with the order keeps each on the same hand of the direction of travel.
// Inverting swapped makes a link go on reading the pair's sample that belongs to its new a.
void CPencilChain::Reverse() {
  links.reverse();
  for (CPencilChainLink& link : links) {
    std::swap(link.a, link.b);
    link.swapped = !link.swapped;
  }
  std::swap(startKey, endKey);
  std::swap(startKind, endKind);
  std::swap(startPoint, endPoint);
}

namespace {

using ChainRef = CPencilChainList::iterator;

// Two chains whose last links cross one side between the same two points get equal keys.
struct BorderEntry {
  // The smaller address comes first, because the two chains may hold the same two points as a and
  // b in opposite order.
  std::uintptr_t keyLow, keyHigh;
  ChainRef chain;
};

struct EndPair {
  ChainRef first, second;
};

}  // namespace

bool CPencilNet::PairChains() {
  CPencilChainList& net = root.chains;
  for (std::int32_t i = 0; i < columns; ++i)
    for (std::int32_t j = 0; j < rows; ++j) {
      CPencilChainList& chains = GridCell(i, j).chains;
      net.splice(net.end(), chains);
    }

  std::vector<BorderEntry> entries;
  for (ChainRef c = net.begin(); c != net.end(); ++c) {
    if (!c->pairMe || c->links.empty()) continue;
    const auto a = reinterpret_cast<std::uintptr_t>(c->links.back().a);
    const auto b = reinterpret_cast<std::uintptr_t>(c->links.back().b);
    entries.push_back({std::min(a, b), std::max(a, b), c});
  }
  std::stable_sort(entries.begin(), entries.end(), [](const BorderEntry& x, const BorderEntry& y) {
    return x.keyLow != y.keyLow ? x.keyLow < y.keyLow : x.keyHigh < y.keyHigh;
  });
  CLogFilePtr(LogSeverity::Information | LogSeverity::DiagnosticFlag)
      .AppendText(u"PC Pairs ")
      .AppendInt(static_cast<int>(entries.size()));

  for (size_t k = 0; k + 1 < entries.size(); k += 2) {
    const BorderEntry& first = entries[k];
    const BorderEntry& second = entries[k + 1];
    if (first.keyLow != second.keyLow || first.keyHigh != second.keyHigh) {
      CLogFilePtr(LogSeverity::Warning | LogSeverity::DiagnosticFlag)
          .AppendText(u"Mismatch pair: ")
          .AppendInt(static_cast<int>(k));
      continue;
    }
    CPencilChain& p = *first.chain;
    CPencilChain& q = *second.chain;
    // Both chains end on the shared crossing, so one copy goes: A B X and D C X become A B X C D.
    // The start fields of q are read before Reverse exchanges them with its end fields.
    q.links.pop_back();
    p.endKey = q.startKey;
    p.endKind = q.startKind;
    p.endPoint = q.startPoint;
    p.joinMark = -1;
    q.Reverse();
    p.links.splice(p.links.end(), q.links);
    net.erase(second.chain);
  }

  std::map<std::int32_t, EndPair> ends;
  // A chain that starts and ends in the same cell is entered twice and fills both places itself.
  const auto record = [&](std::int32_t key, ChainRef c) {
    const auto [it, added] = ends.try_emplace(key, EndPair{c, net.end()});
    if (!added) it->second.second = c;
  };
  for (ChainRef c = net.begin(); c != net.end(); ++c) {
    if (c->startKind == 2) record(c->startKey, c);
    if (c->endKind == 2) record(c->endKey, c);
  }
  for (auto it = ends.begin(); it != ends.end();) {
    if (it->second.second != net.end()) {
      ++it;
      continue;
    }
    CLogFilePtr(LogSeverity::Warning | LogSeverity::DiagnosticFlag)
        .AppendText(u"Unlinked BI-path across 2-cell, length ")
        .AppendInt(static_cast<int>(it->second.first->links.size()));
    it = ends.erase(it);
  }

  // The starting chain's own entry stays in the map until the search reaches it from one of the
  // chain's ends. The sequence grows at the back first, then at the front, and stops when neither
  // outer end has an entry or the ring is closed.
  while (!ends.empty()) {
    std::deque<ChainRef> sequence{ends.begin()->second.second};
    for (;;) {
      const ChainRef last = sequence.back();
      auto entry = last->endKind == 2 ? ends.find(last->endKey) : ends.end();
      if (entry != ends.end()) {
        const ChainRef other = entry->second.first == last ? entry->second.second : entry->second.first;
        // Two chains started from one cell both lead away from it, so one has to be turned before
        // they can follow each other.
        if (other->endKey == last->endKey) other->Reverse();
        sequence.push_back(other);
        ends.erase(entry);
      } else {
        const ChainRef front = sequence.front();
        entry = front->startKind == 2 ? ends.find(front->startKey) : ends.end();
        if (entry == ends.end()) break;
        const ChainRef other = entry->second.first == front ? entry->second.second : entry->second.first;
        if (other->startKey == front->startKey) other->Reverse();
        sequence.push_front(other);
        ends.erase(entry);
      }
      if (sequence.front() == sequence.back()) break;
    }
    // In a ring the chain at the front turns up again at the back; it has to go before the links
    // are spliced. The joined chain then has equal start and end keys, by which WriteChain
    // recognises a closed one.
    if (sequence.size() > 1 && sequence.front() == sequence.back()) sequence.pop_back();
    CPencilChain& head = *sequence.front();
    for (size_t k = 1; k < sequence.size(); ++k) {
      CPencilChain& c = *sequence[k];
      head.links.splice(head.links.end(), c.links);
      head.endKey = c.endKey;
      head.endKind = c.endKind;
      head.endPoint = c.endPoint;
      net.erase(sequence[k]);
    }
  }
  return true;
}
