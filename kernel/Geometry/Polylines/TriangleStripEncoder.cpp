/*
 * Turns a stream of triangles into strip and fan words by holding one pending primitive and trying
 * to attach each new triangle to an open edge of it. AddTriangle offers the triangle's rotations
 * to TryExtend, which moves state_ from one triangle through fans to a strip; when nothing fits,
 * Flush writes the pending words and the triangle begins a new primitive. JoinTriangleStripPieces
 * stitches separately encoded word lists together, and DecodeTriangles turns words back into
 * triangles. Point indices must stay below 2^24, because the primitive code is OR-ed into the high
 * byte.
 */
#include "Geometry/Polylines/TriangleStripEncoder.h"

#include <algorithm>
#include <utility>

#include "Runtime/Memory/SystemMemory.h"

namespace {
constexpr std::uint32_t kIndexMask = 0x00FFFFFFu;
// Room made before the pending words when a primitive first grows at the front.
constexpr std::size_t kLeastFrontRoom = 16;
}  // namespace

void TriangleStripEncoder::PendingWords::Assign(std::initializer_list<std::uint32_t> items) {
  // The braced values are copied into the list before the call, so TryExtend can pass this
  // buffer's own words in a new order. The words from first_ on are dropped, while the room in
  // front stays for later growth.
  words_.resize(first_);
  words_.insert(words_.end(), items);
}

void TriangleStripEncoder::PendingWords::PushFront(std::uint32_t x) {
  if (first_ == 0) {
    // Room in proportion to the words, so that a primitive growing at the front costs a constant per word.
    const std::size_t room = std::max(kLeastFrontRoom, size());
    words_.insert(words_.begin(), room, 0u);
    first_ = room;
  }
  words_[--first_] = x;
}

void TriangleStripEncoder::PendingWords::InsertSecond(std::uint32_t x) {
  // Doubles the first word and then overwrites the second copy: p0 p1 p2 becomes p0 p0 p1 p2, then
  // p0 x p1 p2.
  PushFront((*this)[0]);
  words_[first_ + 1] = x;
}

TriangleStripEncoder::TriangleStripEncoder(std::vector<std::uint32_t>* output, bool allowReversed)
    : output_(output), allowReversed_(allowReversed) {}

// A primitive still pending is written here, so the output vector must outlive the encoder.
TriangleStripEncoder::~TriangleStripEncoder() { Flush(); }

void TriangleStripEncoder::AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, bool independent) {
  if (independent) {
    // The pending primitive goes out first to keep the input order; state_ is 0 afterwards, so the
    // next triangle begins afresh.
    Flush();
    output_->insert(output_->end(), {a | TriangleCode::kRequestedTriangle, b, c});
    return;
  }
  if (TryExtend(a, b, c) || TryExtend(b, c, a) || TryExtend(c, a, b)) return;
  // These are the rotations of the mirrored triangle, so with allowReversed_ a triangle can end up
  // stored with the opposite winding.
  if (allowReversed_ && (TryExtend(b, a, c) || TryExtend(c, b, a) || TryExtend(a, c, b))) return;
  Flush();
  // Cannot fail: Flush left state 0, which accepts any triangle.
  TryExtend(a, b, c);
}

bool TriangleStripEncoder::TryExtend(std::uint32_t t0, std::uint32_t t1, std::uint32_t t2) {
  // While reversed_ is set the strip is held mirrored, so the new triangle is mirrored too before
  // its edge is compared.
  if (reversed_) std::swap(t0, t1);
  // The new triangle (b, c, x) fits where the pending primitive has the edge c -> b.
  const std::uint32_t b = t0, c = t1, x = t2;
  auto& p = pending_;
  switch (state_) {
    case 0:
      p.Assign({t0, t1, t2});
      state_ = 1;
      return true;
    case 1:
      if (c == p[0] && b == p[1]) {
        p.InsertSecond(x);
      } else if (c == p[1] && b == p[2]) {
        p.Assign({p[1], p[2], p[0]});
        p.InsertSecond(x);
      } else if (c == p[2] && b == p[0]) {
        p.PushBack(x);
      } else {
        return false;
      }
      state_ = 2;
      return true;
    case 2:
      if (c == p[0] && b == p[1]) {
        p.InsertSecond(x);
      } else if (c == p[1] && b == p[2]) {
        // The quad p0 p1 p2 p3 is split along p0-p2, so a fan from p2 describes the same two
        // triangles and lets this edge grow.
        p.Assign({p[2], p[3], p[0], p[1]});
        p.PushBack(x);
      } else if (c == p[2] && b == p[3]) {
        p.Assign({p[2], p[3], p[0], p[1]});
        p.InsertSecond(x);
      } else if (c == p[3] && b == p[0]) {
        p.PushBack(x);
      } else {
        return false;
      }
      state_ = 3;
      return true;
    case 3:
      if (c == p[0] && b == p[1]) {
        p.InsertSecond(x);
        state_ = 4;
      } else if (c == p[1] && b == p[2]) {
        // The strip has to start with x, but its first triangle (x, p1, p2) winds opposite to the
        // new one (p2, p1, x). The whole strip is therefore held mirrored, and reversed_ records
        // that.
        p.Assign({x, p[1], p[2], p[0], p[3], p[4]});
        reversed_ = !reversed_;
        state_ = 5;
      } else if (c == p[3] && b == p[4]) {
        p.Assign({p[1], p[2], p[0], p[3], p[4], x});
        state_ = 5;
      } else if (c == p[4] && b == p[0]) {
        p.PushBack(x);
        state_ = 4;
      } else {
        return false;
      }
      return true;
    case 4:
      if (c == p[0] && b == p[1]) {
        p.InsertSecond(x);
      } else if (c == p.back() && b == p[0]) {
        p.PushBack(x);
      } else {
        return false;
      }
      return true;
    case 5: {
      if (c == p[0] && b == p[1]) {
        // One more word in front shifts the parity of all later triangles, so the stored winding
        // flips.
        p.PushFront(x);
        reversed_ = !reversed_;
        return true;
      }
      const std::size_t n = p.size();
      // The last edge changes direction with the length: 6 words end in (p4, p3, p5) with open
      // edge p5 -> p4, 7 words in (p4, p5, p6) with p5 -> p6.
      const bool endFits = n % 2 == 0 ? (c == p[n - 1] && b == p[n - 2]) : (c == p[n - 2] && b == p[n - 1]);
      if (!endFits) return false;
      p.PushBack(x);
      return true;
    }
    default:
      return false;
  }
}

void TriangleStripEncoder::Flush() {
  auto& out = *output_;
  const auto& p = pending_;
  const std::size_t n = p.size();
  switch (state_) {
    case 1:
      out.insert(out.end(), {p[0] | TriangleCode::kTriangle, p[1], p[2]});
      break;
    case 2:
    case 3:
    case 4:
      out.push_back(p[0] | TriangleCode::kFan);
      out.insert(out.end(), p.begin() + 1, p.end());
      break;
    case 5:
      if (!reversed_) {
        out.push_back(p[0] | TriangleCode::kStrip);
        out.insert(out.end(), p.begin() + 1, p.end());
      } else if (n % 2 == 0) {
        // Reading an even number of words backwards would keep the winding. Instead the first
        // triangle is written alone and turned, and the strip starts one word later, which flips
        // the rest.
        out.insert(out.end(), {p[0] | TriangleCode::kTriangle, p[2], p[1]});
        out.push_back(p[1] | TriangleCode::kStrip);
        out.insert(out.end(), p.begin() + 2, p.end());
      } else {
        // With an odd number of words, reading backwards flips the winding: 7 words now begin with
        // (p6, p5, p4) where they used to end with (p4, p5, p6).
        out.push_back(p[n - 1] | TriangleCode::kStrip);
        for (std::size_t i = n - 1; i-- > 0;) out.push_back(p[i]);
      }
      break;
    default:
      break;
  }
  pending_.Clear();
  state_ = 0;
  reversed_ = false;
}

void JoinTriangleStripPieces(std::vector<std::uint32_t>* output, const std::vector<TriangleStripPiece>& pieces) {
  std::size_t total = output->size();
  // Follows the chain of joins from piece 0; pieces that a join jumps over are left out. `from`
  // must be read before k moves on. If piece 0 stops at word 120 and goes on at word 30 of piece
  // 2, which stops at 200, the output grows by 120 + 170 = 290 words.
  for (std::size_t k = 0, from = 0; k < pieces.size(); from = pieces[k].nextWords, k = pieces[k].next)
    total += pieces[k].joinWords - from;
  output->reserve(total);
  PreferHugePages(output->data() + output->size(), (output->capacity() - output->size()) * sizeof(std::uint32_t));
  for (std::size_t k = 0, from = 0; k < pieces.size(); from = pieces[k].nextWords, k = pieces[k].next) {
    const auto& words = pieces[k].words;
    output->insert(output->end(), words.begin() + static_cast<std::ptrdiff_t>(from),
                   words.begin() + static_cast<std::ptrdiff_t>(pieces[k].joinWords));
  }
}

bool DecodeTriangles(const std::vector<std::uint32_t>& words, std::vector<std::array<std::uint32_t, 3>>& triangles) {
  std::size_t i = 0;
  const std::size_t n = words.size();
  while (i < n) {
    const std::uint32_t code = words[i] & ~kIndexMask;
    std::size_t end = i + 1;
    while (end < n && (words[end] & ~kIndexMask) == 0) ++end;
    auto at = [&](std::size_t k) { return words[k] & kIndexMask; };
    if (code == TriangleCode::kTriangle || code == TriangleCode::kRequestedTriangle) {
      if (i + 3 > n || (words[i + 1] & ~kIndexMask) != 0 || (words[i + 2] & ~kIndexMask) != 0) return false;
      triangles.push_back({at(i), at(i + 1), at(i + 2)});
      // Exactly three words belong to it; another continuation word would be taken as a primitive
      // with code 0 and rejected.
      end = i + 3;
    } else if (code == TriangleCode::kStrip || code == TriangleCode::kFan) {
      if (end - i < 3) return false;
      // Strip words 5 6 7 8 give (5, 6, 7) and (7, 6, 8); the swap on odd steps keeps the winding
      // consistent.
      for (std::size_t k = i + 2; k < end; ++k) {
        if (code == TriangleCode::kFan) triangles.push_back({at(i), at(k - 1), at(k)});
        else if ((k - i) % 2 == 0) triangles.push_back({at(k - 2), at(k - 1), at(k)});
        else triangles.push_back({at(k - 1), at(k - 2), at(k)});
      }
    } else {
      return false;
    }
    i = end;
  }
  return true;
}
