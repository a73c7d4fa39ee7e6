/*
 * Gathers edges into chains as they arrive, then draws each chain as one continuing line. Vertices
 * match by address, not by coordinates, so equal points stored apart do not connect, and the
 * vertices must stay in place until Draw has read them. AddSegment extends the first chain that
 * fits, then has JoinChain merge it with another chain that it now touches.
 */
#include "Tessellation/Drawing/EdgeChainSet.h"

#include <algorithm>

namespace {
CEdgeChainSet::Segment Reversed(const CEdgeChainSet::Segment& s) { return {s.end, s.start, s.offset}; }

CEdgeChainSet::Chain ReversedChain(const CEdgeChainSet::Chain& chain) {
  CEdgeChainSet::Chain out;
  out.reserve(chain.size());
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) out.push_back(Reversed(*it));
  return out;
}
}  // namespace

void CEdgeChainSet::AddSegment(const CVector3f* start, const CVector3f* end, const CVector3f& offset) {
  const Segment s{start, end, offset};
  for (std::size_t i = 0; i < chains_.size(); ++i) {
    Chain& chain = chains_[i];
    if (s.end == chain.front().start) {
      chain.insert(chain.begin(), s);
    } else if (s.start == chain.back().end) {
      chain.push_back(s);
    } else if (s.start == chain.front().start) {
      chain.insert(chain.begin(), Reversed(s));
    } else if (s.end == chain.back().end) {
      chain.push_back(Reversed(s));
    } else {
      continue;
    }
    // With chains A-B and C-D, adding B-C first gives A-B-C, which then joins C-D into A-B-C-D.
    JoinChain(i);
    return;
  }
  chains_.push_back({s});
}

void CEdgeChainSet::JoinChain(std::size_t index) {
  for (std::size_t j = 0; j < chains_.size(); ++j) {
    if (j == index) continue;
    Chain& a = chains_[index];
    const Chain& b = chains_[j];
    Chain joined;
    if (a.back().end == b.front().start) {
      joined = a;
      joined.insert(joined.end(), b.begin(), b.end());
    } else if (b.back().end == a.front().start) {
      joined = b;
      joined.insert(joined.end(), a.begin(), a.end());
    } else if (a.front().start == b.front().start) {
      joined = ReversedChain(b);
      joined.insert(joined.end(), a.begin(), a.end());
    } else if (a.back().end == b.back().end) {
      joined = a;
      const Chain rb = ReversedChain(b);
      joined.insert(joined.end(), rb.begin(), rb.end());
    } else {
      continue;
    }
    // Stored before the erase because b refers into chains_. The erase can shift the chain at
    // index, so the loop must not go on; one call merges at most one chain.
    a = std::move(joined);
    chains_.erase(chains_.begin() + static_cast<std::ptrdiff_t>(j));
    return;
  }
}

void CEdgeChainSet::Draw(CGLDrawContext& context) const {
  for (const Chain& chain : chains_) {
    for (std::size_t i = 0; i < chain.size(); ++i) {
      // Taking the previous edge's offset puts the start exactly on the last point drawn, so the
      // strip has no gap where offsets differ.
      const CVector3f& startOffset = i == 0 ? chain[i].offset : chain[i - 1].offset;
      context.DrawLineSegment(*chain[i].start + startOffset, *chain[i].end + chain[i].offset, i > 0, 0);
    }
  }
}
