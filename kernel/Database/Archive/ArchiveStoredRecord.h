#pragma once
// Level-0 records without zlib. The archive has always fed zlib's level 0 each write as it came, with 1 KiB of
// room per call; zlib then keeps the bytes in its 64 KiB window and cuts a stored block whenever 32 KiB or more
// wait there (at most 65,531 bytes a block, sliding the window by 32 KiB when a write would not fit), and ends
// the record with one final block holding whatever is left. This writer makes the same blocks, and so the same
// bytes, with one copy into its window and none through zlib's pending buffer.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

class ArchiveStoredRecord {
public:
  static constexpr std::size_t kWindow = 65536;
  static constexpr std::size_t kWorthyBlock = kWindow / 2;
  static constexpr std::size_t kLargestBlock = 65531;

  // Takes the next bytes of the record; `emit` (pointer, count) receives every finished block's bytes in order.
  template <class Emit>
  void Write(const void* data, std::size_t count, Emit&& emit) {
    if (!window_) window_ = std::make_unique_for_overwrite<std::uint8_t[]>(kWindow);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (count > 0) {
      std::size_t room = kWindow - end_;
      if (count > room && start_ >= kWorthyBlock) {
        std::memmove(window_.get() + start_ - kWorthyBlock, window_.get() + start_, end_ - start_);
        start_ -= kWorthyBlock;
        end_ -= kWorthyBlock;
        room += kWorthyBlock;
      }
      const std::size_t taken = count < room ? count : room;
      std::memcpy(window_.get() + end_, bytes, taken);
      end_ += taken;
      bytes += taken;
      count -= taken;
      const std::size_t waiting = end_ - start_;
      if (waiting >= kWorthyBlock) EmitBlock(waiting < kLargestBlock ? waiting : kLargestBlock, false, emit);
    }
  }

  // Forgets a record left unfinished.
  void Reset() { start_ = end_ = 0; }

  // The final block with what is left (possibly nothing); the writer is then ready for the next record.
  template <class Emit>
  void Finish(Emit&& emit) {
    EmitBlock(end_ - start_, true, emit);
    start_ = end_ = 0;
  }

private:
  template <class Emit>
  void EmitBlock(std::size_t length, bool last, Emit& emit) {
    const std::uint8_t header[5] = {static_cast<std::uint8_t>(last ? 1 : 0), static_cast<std::uint8_t>(length),
                                    static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(~length),
                                    static_cast<std::uint8_t>(~length >> 8)};
    emit(header, sizeof header);
    if (length > 0) emit(window_.get() + start_, length);
    start_ += length;
  }

  std::unique_ptr<std::uint8_t[]> window_;
  // The bytes in the window not yet in a block.
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

// Reading the other way: a record that is a zlib stream of stored blocks only is read from where it lies,
// without zlib. Its blocks are found once, when it is opened; reading then goes by what was found then, so a
// file changing underneath cannot move a read outside the record.
class ArchiveStoredReader {
public:
  // True when the record is a zlib header, stored blocks whose lengths agree with their complements and lie
  // inside the record, the last one marked final; anything else is left to zlib, which then says what is wrong.
  [[nodiscard]] bool Open(const std::uint8_t* record, std::size_t length);
  // Copies the next `count` bytes of data; false when the data end first.
  [[nodiscard]] bool Read(void* out, std::size_t count);

private:
  struct Span {
    const std::uint8_t* bytes;
    std::size_t length;
  };
  std::vector<Span> spans_;
  std::size_t span_ = 0;
  std::size_t offset_ = 0;
};
