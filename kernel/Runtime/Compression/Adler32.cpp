/*
 * Continues an Adler-32 sum over a block of bytes, either through zlib's scalar routine or through
 * an AVX2 loop that gives the same result. Adler32 gets its routine from FastestAdlerUpdate, which
 * picks it on the first call by what the processor supports. The value handed from call to call
 * holds the byte sum in its low 16 bits and the sum of those running sums in its high 16 bits,
 * both modulo 65521, so a buffer can be summed in pieces.
 */
#include "Runtime/Compression/Adler32.h"

#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr std::uint32_t kModulus = 65521;
// The most 32-byte steps before a lane of the weighted sums could pass 32 bits (zlib's NMAX, 5552 bytes,
// rounded down to whole steps).
constexpr std::size_t kStepsPerReduction = 5552 / 32;

#if defined(__x86_64__)

// The target attribute allows AVX2 here even in a build for plain x86-64, so the processor must be
// checked before the call.
__attribute__((target("avx2"))) std::uint32_t VectorSums(std::uint32_t adler, const unsigned char* bytes,
                                                           std::size_t count) {
  std::uint64_t a = adler & 0xFFFF;
  std::uint64_t b = adler >> 16;
  // Byte i of a step weighs 32 - i in the second sum.
  const __m256i weights = _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15,
                                           14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
  const __m256i ones = _mm256_set1_epi16(1);
  const __m256i zero = _mm256_setzero_si256();
  while (count >= 32) {
    std::size_t steps = count / 32;
    // 5552 / 32 gives 173 steps, so at most 5536 bytes are summed before the lanes are emptied and
    // reduced.
    if (steps > kStepsPerReduction) steps = kStepsPerReduction;
    // byteSums: the bytes so far; priorSums: byteSums as it stood before each step; weighted: the in-step weights.
    __m256i byteSums = zero, priorSums = zero, weighted = zero;
    for (std::size_t s = 0; s < steps; ++s) {
      const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
      // Must come before byteSums takes in this block: a byte counts 32 more times for each later
      // step, not for its own.
      priorSums = _mm256_add_epi32(priorSums, byteSums);
      byteSums = _mm256_add_epi32(byteSums, _mm256_sad_epu8(block, zero));
      // A pair of products is at most 255 * (32 + 31) = 16065, so the signed 16-bit lanes do not
      // saturate; the multiplication by ones widens them to 32 bits.
      weighted = _mm256_add_epi32(weighted, _mm256_madd_epi16(_mm256_maddubs_epi16(block, weights), ones));
      bytes += 32;
    }
    alignas(32) std::uint32_t lanes[3][8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[0]), byteSums);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[1]), priorSums);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[2]), weighted);
    std::uint64_t byteTotal = 0, priorTotal = 0, weightedTotal = 0;
    for (int lane = 0; lane < 8; ++lane) {
      byteTotal += lanes[0][lane];
      priorTotal += lanes[1][lane];
      weightedTotal += lanes[2][lane];
    }
    const std::uint64_t length = steps * 32;
    // Uses `a` as it stood before these steps, so it precedes the update of `a`. From adler 1, 32
    // bytes of value 1 give b = 32 * 1 + 0 + 528 = 560 and a = 33, as byte-by-byte summing does.
    b = (b + length * a + 32 * priorTotal + weightedTotal) % kModulus;
    a = (a + byteTotal) % kModulus;
    count -= length;
  }
  // Fewer than 32 bytes are left, so one reduction at the end is enough.
  for (; count > 0; --count) {
    a += *bytes++;
    b += a;
  }
  return static_cast<std::uint32_t>(((b % kModulus) << 16) | (a % kModulus));
}

#endif

using UpdateFunction = std::uint32_t (*)(std::uint32_t, const unsigned char*, std::size_t);

UpdateFunction FastestAdlerUpdate() {
  // A function-local static is initialised once even when several threads arrive together.
  static const UpdateFunction chosen =
      adler32_paths::HasVectorSums() ? adler32_paths::UpdateVector : adler32_paths::UpdateScalar;
  return chosen;
}

}  // namespace

namespace adler32_paths {

std::uint32_t UpdateScalar(std::uint32_t adler, const unsigned char* bytes, std::size_t count) {
  return static_cast<std::uint32_t>(adler32_z(adler, bytes, count));
}

std::uint32_t UpdateVector(std::uint32_t adler, const unsigned char* bytes, std::size_t count) {
#if defined(__x86_64__)
  return VectorSums(adler, bytes, count);
#else
  return UpdateScalar(adler, bytes, count);
#endif
}

bool HasVectorSums() {
#if defined(__x86_64__)
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

}  // namespace adler32_paths

std::uint32_t Adler32(std::uint32_t adler, const void* data, std::size_t count) {
  return FastestAdlerUpdate()(adler, static_cast<const unsigned char*>(data), count);
}
