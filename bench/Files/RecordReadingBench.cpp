// How fast the record cursors walk a mapped file: real numbers in comma-separated text, and words in binary.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Files/ByteRecordPtr.h"
#include "Files/TextRecordPtr.h"

namespace {

class CommaRecord : public CTextRecordPtr {
public:
  using CTextRecordPtr::CTextRecordPtr;
  // Commas separate the numbers in the text below; a semicolon would end a field too.
  bool IsDelimiter(unsigned char c) const override { return c == ',' || c == ';'; }
};

void ReadRealsFromText(benchmark::State& state) {
  std::string text;
  // For i = 42 this adds "42.125E-3,", which reads as 0.042125.
  for (int i = 0; i < 10000; ++i) text += std::to_string(i) + ".125E-3,";
  for (auto _ : state) {
    CommaRecord record(nullptr);
    // The end pointer leaves out the final comma, so the data stops at the last number.
    record.AppendSegment(text.data(), text.data() + text.size() - 1);
    double sum = 0;
    for (int i = 0; i < 10000; ++i) {
      double value = 0;
      if (!record.ReadReal(value)) value = 0;
      sum += value;
      record.Next();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ReadRealsFromText);

void ReadWordsFromPieces(benchmark::State& state) {
  // The 1 MiB is split into 256 pieces of 4096 bytes. As 4096 is a multiple of four, no word
  // crosses from one piece to the next.
  std::vector<std::uint8_t> bytes(1 << 20, 7);
  CByteRecord record;
  for (std::size_t at = 0; at < bytes.size(); at += 4096) record.AppendSegment(&bytes[at], &bytes[at] + 4096);
  for (auto _ : state) {
    // A new cursor starts each pass from the beginning of the record, which is built only once.
    CByteRecordPtr cursor(record);
    // 64 bits are needed: 262,144 words of 0x07070707 add up to about 3.1e13.
    std::int64_t sum = 0;
    std::int32_t word;
    while (cursor.ReadInt32(word)) sum += word;
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(ReadWordsFromPieces);

}  // namespace
