#include "Runtime/Compression/ArchiveCrc.h"

#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr std::uint32_t kPolynomial = 0x04C11DB7u;

// tables[0][i] is the CRC register after byte i enters an empty register; tables[k][i] the same followed by k
// zero bytes, so sixteen bytes can be folded in with sixteen independent lookups. Built at compile time, so no
// thread ever sees a half-built table.
constexpr std::size_t kSlices = 16;
using CrcTables = std::array<std::array<std::uint32_t, 256>, kSlices>;

constexpr CrcTables BuildTables() {
  CrcTables tables{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t crc = i << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ kPolynomial : crc << 1;
    tables[0][i] = crc;
  }
  for (std::size_t k = 1; k < kSlices; ++k)
    for (std::size_t i = 0; i < 256; ++i)
      tables[k][i] = (tables[k - 1][i] << 8) ^ tables[0][tables[k - 1][i] >> 24];
  return tables;
}

constexpr CrcTables kTables = BuildTables();

std::uint32_t BigEndianWord(const unsigned char* bytes) {
  return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8) |
         std::uint32_t(bytes[3]);
}

#if defined(__x86_64__)

// x^n modulo the polynomial, as the 32 coefficients below x^32.
constexpr std::uint64_t PowerOfXModP(unsigned n) {
  std::uint32_t value = 1;
  for (unsigned i = 0; i < n; ++i) value = (value & 0x80000000u) ? (value << 1) ^ kPolynomial : value << 1;
  return value;
}

// The folding keeps a 128-bit polynomial congruent to the bytes taken so far, first byte most significant.
// Moving a block H*x^64 + L on by `distance` bits is H*(x^(distance+64) mod P) + L*(x^distance mod P).
constexpr std::uint64_t kFold512High = PowerOfXModP(512 + 64), kFold512Low = PowerOfXModP(512);
constexpr std::uint64_t kFold128High = PowerOfXModP(128 + 64), kFold128Low = PowerOfXModP(128);
constexpr std::uint64_t kFold2048High = PowerOfXModP(2048 + 64), kFold2048Low = PowerOfXModP(2048);
// Below these the set-up of the folding costs more than it saves.
constexpr std::size_t kMinFoldedBytes = 64, kMinWideFoldedBytes = 512;

__attribute__((target("pclmul,ssse3"))) inline __m128i LoadBlock(const unsigned char* bytes) {
  const __m128i reverse = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)), reverse);
}

__attribute__((target("pclmul,ssse3"))) inline __m128i Fold(__m128i block, __m128i constants) {
  return _mm_xor_si128(_mm_clmulepi64_si128(block, constants, 0x11), _mm_clmulepi64_si128(block, constants, 0x00));
}

// Folds the last whole 16-byte blocks into `x`, then takes the CRC of what it stands for and of the tail.
__attribute__((target("pclmul,ssse3"))) std::uint32_t FinishFolded(__m128i x, const unsigned char* bytes,
                                                                     std::size_t count) {
  const __m128i by128 = _mm_set_epi64x(static_cast<long long>(kFold128High), static_cast<long long>(kFold128Low));
  for (; count >= 16; bytes += 16, count -= 16) x = _mm_xor_si128(Fold(x, by128), LoadBlock(bytes));
  // The CRC of the folded 128 bits, written out first byte first, is the CRC of everything they stand for.
  alignas(16) unsigned char folded[16];
  const __m128i reverse = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  _mm_store_si128(reinterpret_cast<__m128i*>(folded), _mm_shuffle_epi8(x, reverse));
  const std::uint32_t crc = archive_crc::UpdateSliced(0, folded, sizeof folded);
  return archive_crc::UpdateSliced(crc, bytes, count);
}

__attribute__((target("pclmul,ssse3"))) std::uint32_t FoldedBlocks(std::uint32_t crc, const unsigned char* bytes,
                                                                     std::size_t count) {
  const __m128i by512 = _mm_set_epi64x(static_cast<long long>(kFold512High), static_cast<long long>(kFold512Low));
  const __m128i by128 = _mm_set_epi64x(static_cast<long long>(kFold128High), static_cast<long long>(kFold128Low));
  // The running value enters as the first 32 bits of the message.
  __m128i x0 = _mm_xor_si128(LoadBlock(bytes), _mm_set_epi32(static_cast<int>(crc), 0, 0, 0));
  __m128i x1 = LoadBlock(bytes + 16), x2 = LoadBlock(bytes + 32), x3 = LoadBlock(bytes + 48);
  bytes += 64;
  count -= 64;
  for (; count >= 64; bytes += 64, count -= 64) {
    x0 = _mm_xor_si128(Fold(x0, by512), LoadBlock(bytes));
    x1 = _mm_xor_si128(Fold(x1, by512), LoadBlock(bytes + 16));
    x2 = _mm_xor_si128(Fold(x2, by512), LoadBlock(bytes + 32));
    x3 = _mm_xor_si128(Fold(x3, by512), LoadBlock(bytes + 48));
  }
  __m128i x = _mm_xor_si128(Fold(x0, by128), x1);
  x = _mm_xor_si128(Fold(x, by128), x2);
  x = _mm_xor_si128(Fold(x, by128), x3);
  return FinishFolded(x, bytes, count);
}

// The same folding four 128-bit blocks to an instruction: four 512-bit registers take 256 bytes a round, each
// block moved on by 2048 bits, then the registers and their blocks are folded together as above.
__attribute__((target("avx512f,avx512bw,vpclmulqdq"))) inline __m512i LoadWideBlock(const unsigned char* bytes) {
  // Bytes 15 down to 0 in every 128-bit lane.
  constexpr long long kHigh = 0x0001020304050607LL, kLow = 0x08090A0B0C0D0E0FLL;
  const __m512i reverse = _mm512_set_epi64(kHigh, kLow, kHigh, kLow, kHigh, kLow, kHigh, kLow);
  return _mm512_shuffle_epi8(_mm512_loadu_si512(bytes), reverse);
}

__attribute__((target("avx512f"))) inline __m512i EveryLane(std::uint64_t high, std::uint64_t low) {
  const auto h = static_cast<long long>(high), l = static_cast<long long>(low);
  return _mm512_set_epi64(h, l, h, l, h, l, h, l);
}

__attribute__((target("avx512f,avx512bw,vpclmulqdq"))) inline __m512i FoldWide(__m512i block, __m512i constants) {
  return _mm512_xor_si512(_mm512_clmulepi64_epi128(block, constants, 0x11),
                          _mm512_clmulepi64_epi128(block, constants, 0x00));
}

__attribute__((target("avx512f,avx512bw,vpclmulqdq"))) std::uint32_t WideFoldedBlocks(std::uint32_t crc,
                                                                                      const unsigned char* bytes,
                                                                                      std::size_t count) {
  const __m512i by2048 = EveryLane(kFold2048High, kFold2048Low), by512 = EveryLane(kFold512High, kFold512Low);
  // The running value enters as the first 32 bits of the message.
  const __m512i start = _mm512_set_epi32(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<int>(crc), 0, 0, 0);
  __m512i x0 = _mm512_xor_si512(LoadWideBlock(bytes), start);
  __m512i x1 = LoadWideBlock(bytes + 64), x2 = LoadWideBlock(bytes + 128), x3 = LoadWideBlock(bytes + 192);
  bytes += 256;
  count -= 256;
  for (; count >= 256; bytes += 256, count -= 256) {
    x0 = _mm512_xor_si512(FoldWide(x0, by2048), LoadWideBlock(bytes));
    x1 = _mm512_xor_si512(FoldWide(x1, by2048), LoadWideBlock(bytes + 64));
    x2 = _mm512_xor_si512(FoldWide(x2, by2048), LoadWideBlock(bytes + 128));
    x3 = _mm512_xor_si512(FoldWide(x3, by2048), LoadWideBlock(bytes + 192));
  }
  __m512i x = _mm512_xor_si512(FoldWide(x0, by512), x1);
  x = _mm512_xor_si512(FoldWide(x, by512), x2);
  x = _mm512_xor_si512(FoldWide(x, by512), x3);
  for (; count >= 64; bytes += 64, count -= 64) x = _mm512_xor_si512(FoldWide(x, by512), LoadWideBlock(bytes));
  // The four blocks, first to last, as one 128-bit polynomial.
  const __m128i by128 = _mm_set_epi64x(static_cast<long long>(kFold128High), static_cast<long long>(kFold128Low));
  alignas(64) __m128i blocks[4];
  _mm512_store_si512(blocks, x);
  __m128i folded = blocks[0];
  for (int block = 1; block < 4; ++block) folded = _mm_xor_si128(Fold(folded, by128), blocks[block]);
  return FinishFolded(folded, bytes, count);
}

#endif

using UpdateFunction = std::uint32_t (*)(std::uint32_t, const unsigned char*, std::size_t);

// Chosen on first use, so that a CRC taken while other files are still being initialised finds it set.
UpdateFunction FastestCrcUpdate() {
  static const UpdateFunction chosen = archive_crc::HasWideCarryLessMultiply() ? archive_crc::UpdateWideFolded
                                       : archive_crc::HasCarryLessMultiply()   ? archive_crc::UpdateFolded
                                                                               : archive_crc::UpdateSliced;
  return chosen;
}

}  // namespace

namespace archive_crc {

std::uint32_t UpdateByteTable(std::uint32_t crc, const unsigned char* bytes, std::size_t count) {
  while (count-- > 0) crc = (crc << 8) ^ kTables[0][(crc >> 24) ^ *bytes++];
  return crc;
}

std::uint32_t UpdateSliced(std::uint32_t crc, const unsigned char* bytes, std::size_t count) {
  while (count >= kSlices) {
    // The register meets the first four bytes; the other twelve only need shifting through the tables.
    const std::uint32_t words[4] = {crc ^ BigEndianWord(bytes), BigEndianWord(bytes + 4), BigEndianWord(bytes + 8),
                                    BigEndianWord(bytes + 12)};
    std::uint32_t next = 0;
    for (std::size_t w = 0; w < 4; ++w) {
      const std::size_t table = kSlices - 1 - 4 * w;
      next ^= kTables[table][words[w] >> 24] ^ kTables[table - 1][(words[w] >> 16) & 0xFF] ^
              kTables[table - 2][(words[w] >> 8) & 0xFF] ^ kTables[table - 3][words[w] & 0xFF];
    }
    crc = next;
    bytes += kSlices;
    count -= kSlices;
  }
  return UpdateByteTable(crc, bytes, count);
}

bool HasCarryLessMultiply() {
#if defined(__x86_64__)
  return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
#else
  return false;
#endif
}

std::uint32_t UpdateFolded(std::uint32_t crc, const unsigned char* bytes, std::size_t count) {
#if defined(__x86_64__)
  if (count >= kMinFoldedBytes) return FoldedBlocks(crc, bytes, count);
#endif
  return UpdateSliced(crc, bytes, count);
}

bool HasWideCarryLessMultiply() {
#if defined(__x86_64__)
  return HasCarryLessMultiply() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("vpclmulqdq");
#else
  return false;
#endif
}

std::uint32_t UpdateWideFolded(std::uint32_t crc, const unsigned char* bytes, std::size_t count) {
#if defined(__x86_64__)
  if (count >= kMinWideFoldedBytes) return WideFoldedBlocks(crc, bytes, count);
#endif
  return UpdateFolded(crc, bytes, count);
}

}  // namespace archive_crc

void ArchiveCrc::Update(const void* data, std::uint64_t byteCount) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  // Pieces a size_t can count, on every platform.
  constexpr std::uint64_t kPiece = std::uint64_t(1) << 30;
  const UpdateFunction update = FastestCrcUpdate();
  while (byteCount > kPiece) {
    value_ = update(value_, bytes, kPiece);
    bytes += kPiece;
    byteCount -= kPiece;
  }
  value_ = update(value_, bytes, static_cast<std::size_t>(byteCount));
}

std::uint32_t ArchiveCrc::Of(const void* data, std::uint64_t byteCount) {
  ArchiveCrc crc;
  crc.Update(data, byteCount);
  return crc.Value();
}
