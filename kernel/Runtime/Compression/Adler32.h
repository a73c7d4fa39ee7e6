#pragma once
// The Adler-32 sum that ends every zlib stream. zlib computes it with one byte at a time; archives that write
// raw deflate streams and frame them themselves take this one, which sums 32 bytes per step where the processor
// can.

#include <cstddef>
#include <cstdint>

// The running sum continued over `count` bytes; 1 is the sum of no bytes.
std::uint32_t Adler32(std::uint32_t adler, const void* data, std::size_t count);

namespace adler32_paths {

// zlib's own.
std::uint32_t UpdateScalar(std::uint32_t adler, const unsigned char* bytes, std::size_t count);
// 32 bytes per step with AVX2; only where HasVectorSums() says so.
std::uint32_t UpdateVector(std::uint32_t adler, const unsigned char* bytes, std::size_t count);
bool HasVectorSums();

}  // namespace adler32_paths
