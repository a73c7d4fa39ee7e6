/*
 * Checks the vector and scalar Adler-32 code against a slow sum written from the definition and
 * against each other. The small tests use the definition as the reference; the large buffers use
 * the scalar path, which is faster. Tests of the vector path share a fixture that skips them where
 * the processor lacks the instructions. Random input comes from fixed seeds, so a failure can be
 * repeated.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Compression/Adler32.h"

namespace {

// The definition, one byte at a time, as the oracle.
std::uint32_t DefinedAdler(std::uint32_t adler, const unsigned char* bytes, std::size_t count) {
  // The low half holds the byte sum and the high half the sum of those sums. Both are reduced
  // after each byte, so they never come near overflowing.
  std::uint64_t a = adler & 0xFFFF, b = adler >> 16;
  for (std::size_t i = 0; i < count; ++i) {
    a = (a + bytes[i]) % 65521;
    b = (b + a) % 65521;
  }
  return static_cast<std::uint32_t>((b << 16) | a);
}

TEST(Adler32, KnownValues) {
  const std::string wikipedia = "Wikipedia";
  // The nine character codes add up to 919, which with the start value 1 gives 920, or 0x398, the
  // low half of the result.
  EXPECT_EQ(Adler32(1, wikipedia.data(), wikipedia.size()), 0x11E60398u);
  EXPECT_EQ(Adler32(1, nullptr, 0), 1u);
}

// The check has to run before a test body, since executing AVX2 instructions on a processor
// without them ends the whole test program.
class Adler32Vector : public ::testing::Test {
protected:
  void SetUp() override {
    if (!adler32_paths::HasVectorSums()) GTEST_SKIP() << "no AVX2 on this processor";
  }
};

TEST_F(Adler32Vector, EqualsTheDefinitionForEveryLengthAndAlignment) {
  std::mt19937 random(11);
  // The 64 spare bytes leave room for the largest offset: 31 + 4096 is still within 4160.
  std::vector<unsigned char> bytes(4096 + 64);
  for (auto& byte : bytes) byte = static_cast<unsigned char>(random());
  for (std::size_t offset : {0u, 1u, 13u, 31u})
    for (std::size_t length = 0; length <= 4096; ++length) {
      const std::uint32_t start = length % 3 == 0 ? 1u : static_cast<std::uint32_t>(random() % 65521) << 16 | (random() % 65521);
      ASSERT_EQ(adler32_paths::UpdateVector(start, bytes.data() + offset, length),
                DefinedAdler(start, bytes.data() + offset, length))
          << "offset " << offset << " length " << length;
    }
}

// All bytes 0xFF with the sums just below the modulus drive every lane to its largest value.
TEST_F(Adler32Vector, LargestSumsDoNotOverflowAtTheReductionSteps) {
  const std::vector<unsigned char> bytes(3 * 5552 + 100, 0xFF);
  // 65520 is the largest reduced sum. The first 0xFF byte takes the low sum to 65775, which
  // reduces to 254.
  const std::uint32_t start = (65520u << 16) | 65520u;
  for (std::size_t length : {5535u, 5536u, 5537u, 5552u, 5568u, 11072u, 11104u, 3u * 5552u + 100u})
    EXPECT_EQ(adler32_paths::UpdateVector(start, bytes.data(), length), DefinedAdler(start, bytes.data(), length))
        << "length " << length;
}

TEST_F(Adler32Vector, EqualsZlibOnLargeBuffersAndRunningSums) {
  std::mt19937 random(5);
  for (std::size_t length : {std::size_t(65536 + 17), std::size_t(1) << 20, (std::size_t(16) << 20) - 3}) {
    std::vector<unsigned char> bytes(length);
    for (auto& byte : bytes) byte = static_cast<unsigned char>(random() >> 5);
    const std::uint32_t whole = adler32_paths::UpdateScalar(1, bytes.data(), length);
    EXPECT_EQ(adler32_paths::UpdateVector(1, bytes.data(), length), whole) << length;
    // The first piece's result becomes the second piece's start value. For 65553 bytes the cut
    // falls at 21852.
    const std::size_t cut = length / 3 + 1;
    EXPECT_EQ(Adler32(Adler32(1, bytes.data(), cut), bytes.data() + cut, length - cut), whole) << length;
  }
}

}  // namespace
