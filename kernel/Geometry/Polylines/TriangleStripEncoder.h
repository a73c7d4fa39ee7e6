#pragma once
// Packs triangles, given one by one as three point indices, into strips and fans of vertex words. The high byte
// of a primitive's first word says what follows: 0x01 an independent triangle, 0x02 a strip (w0 w1 w2),
// (w2 w1 w3), (w2 w3 w4), ..., 0x03 a fan (w0 w1 w2), (w0 w2 w3), ..., 0x04 an independent triangle that was
// asked for; continuation words have 0 there.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace TriangleCode {
constexpr std::uint32_t kTriangle = 0x01000000u;
constexpr std::uint32_t kStrip = 0x02000000u;
constexpr std::uint32_t kFan = 0x03000000u;
constexpr std::uint32_t kRequestedTriangle = 0x04000000u;
}  // namespace TriangleCode

class TriangleStripEncoder {
public:
  TriangleStripEncoder(std::vector<std::uint32_t>* output, bool allowReversed);
  ~TriangleStripEncoder();
  TriangleStripEncoder(const TriangleStripEncoder&) = delete;
  TriangleStripEncoder& operator=(const TriangleStripEncoder&) = delete;

  // Grows the pending primitive with the triangle when it shares an edge in a consistent orientation;
  // `independent` writes it on its own, after the pending primitive.
  void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, bool independent = false);
  bool TryExtend(std::uint32_t t0, std::uint32_t t1, std::uint32_t t2);
  void Flush();
  // True when the triangle just added began a primitive of its own or was written on its own: everything
  // before it is written, and what follows no longer depends on the triangles before it.
  bool AtFreshStart() const { return state_ <= 1; }

private:
  // The pending primitive's words, with room kept before the first: strips and fans grow at the front too.
  class PendingWords {
  public:
    std::size_t size() const { return words_.size() - first_; }
    std::uint32_t operator[](std::size_t k) const { return words_[first_ + k]; }
    std::uint32_t back() const { return words_.back(); }
    const std::uint32_t* begin() const { return words_.data() + first_; }
    const std::uint32_t* end() const { return words_.data() + words_.size(); }
    void Assign(std::initializer_list<std::uint32_t> items);
    void PushBack(std::uint32_t x) { words_.push_back(x); }
    void PushFront(std::uint32_t x);
    // `x` becomes the second word.
    void InsertSecond(std::uint32_t x);
    void Clear() { words_.resize(first_); }

  private:
    std::vector<std::uint32_t> words_;
    std::size_t first_ = 0;
  };

  std::vector<std::uint32_t>* output_;
  PendingWords pending_;
  bool allowReversed_;
  int state_ = 0;  // 0 empty, 1 one triangle, 2-4 fans of two, three, four or more, 5 strip
  bool reversed_ = false;
};

// The triangles of an encoded list, each in its stored orientation; false (with what was decoded so far) when
// a primitive is cut short or starts with an unknown code.
bool DecodeTriangles(const std::vector<std::uint32_t>& words, std::vector<std::array<std::uint32_t, 3>>& triangles);

// One piece of a list encoded in pieces, and where its words give way to a later piece's.
struct TriangleStripPiece {
  std::size_t first = 0, last = 0;
  std::vector<std::uint32_t> words;
  // Every item of the piece after which its encoder started afresh, with the words written by then.
  std::vector<std::pair<std::size_t, std::size_t>> freshStarts;
  // The piece's words up to `joinWords` are the list's; from there on the list goes on with piece `next`'s
  // words from `nextWords` (none: `next` is the piece count).
  std::size_t joinWords = 0;
  std::size_t nextWords = 0;
  unsigned next = 0;
};

// Appends the words the pieces' joins pick out, in order.
void JoinTriangleStripPieces(std::vector<std::uint32_t>* output, const std::vector<TriangleStripPiece>& pieces);

// Writes what one encoder given the triangles of items 0 .. count - 1 in order would write, with the items cut
// into `pieceCount` pieces that are encoded side by side. `triangleAt(i, a, b, c, independent)` gives item i's
// triangle and returns false for an item that holds none; `runPieces(n, work)` calls work(piece) for every
// piece below n, possibly at once on several threads, and returns when all are done.
// Each piece starts afresh at its first item. Once an encoder has started afresh at an item, what it writes
// from there on depends on the items from there on alone; so each piece but the last runs on past its end until
// it starts afresh at an item where a later piece's own encoder also did, and the list goes on with that piece.
template <class TriangleAt, class RunPieces>
void EncodeTrianglesInPieces(std::vector<std::uint32_t>* output, bool allowReversed, std::size_t count,
                             unsigned pieceCount, TriangleAt&& triangleAt, RunPieces&& runPieces) {
  std::uint32_t a = 0, b = 0, c = 0;
  bool independent = false;
  if (pieceCount <= 1 || count < pieceCount) {
    TriangleStripEncoder encoder(output, allowReversed);
    for (std::size_t i = 0; i < count; ++i)
      if (triangleAt(i, a, b, c, independent)) encoder.AddTriangle(a, b, c, independent);
    return;
  }
  std::vector<TriangleStripPiece> pieces(pieceCount);
  std::vector<std::unique_ptr<TriangleStripEncoder>> encoders(pieceCount);
  for (unsigned k = 0; k < pieceCount; ++k) {
    pieces[k].first = count * k / pieceCount;
    pieces[k].last = count * (k + 1) / pieceCount;
  }
  runPieces(pieceCount, [&](unsigned k) {
    TriangleStripPiece& piece = pieces[k];
    piece.words.reserve(piece.last - piece.first + (piece.last - piece.first) / 4 + 16);
    encoders[k] = std::make_unique<TriangleStripEncoder>(&piece.words, allowReversed);
    TriangleStripEncoder& encoder = *encoders[k];
    std::uint32_t x = 0, y = 0, z = 0;
    bool alone = false;
    for (std::size_t i = piece.first; i < piece.last; ++i) {
      if (!triangleAt(i, x, y, z, alone)) continue;
      encoder.AddTriangle(x, y, z, alone);
      if (k > 0 && encoder.AtFreshStart()) piece.freshStarts.emplace_back(i, piece.words.size());
    }
  });
  runPieces(pieceCount, [&](unsigned k) {
    TriangleStripPiece& piece = pieces[k];
    TriangleStripEncoder& encoder = *encoders[k];
    std::uint32_t x = 0, y = 0, z = 0;
    bool alone = false;
    unsigned later = k + 1;
    std::size_t start = 0;  // the first of the later piece's fresh starts not passed yet
    for (std::size_t i = piece.last; i < count; ++i) {
      while (i >= pieces[later].last) {
        ++later;
        start = 0;
      }
      if (!triangleAt(i, x, y, z, alone)) continue;
      encoder.AddTriangle(x, y, z, alone);
      if (!encoder.AtFreshStart()) continue;
      const auto& starts = pieces[later].freshStarts;
      while (start < starts.size() && starts[start].first < i) ++start;
      if (start < starts.size() && starts[start].first == i) {
        piece.joinWords = piece.words.size();
        piece.next = later;
        piece.nextWords = starts[start].second;
        return;
      }
    }
    encoder.Flush();
    piece.joinWords = piece.words.size();
    piece.next = static_cast<unsigned>(pieces.size());
  });
  // What the encoders still hold is past their joins.
  encoders.clear();
  JoinTriangleStripPieces(output, pieces);
}
