// SPDX-License-Identifier: MIT
// Bit masks of the bytes of a 64-byte block that hold a given value (bit i: byte i), made
// sixteen bytes at a time where the processor compares them so; the scans through the
// whole text (the line count, the search) go a block at a time on them.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

constexpr std::size_t MaskBlockBytes = 64;

// The bits set in `mask`, inline (a processor without its own instruction for it would
// otherwise get a call for every block).
inline int BitCount(std::uint64_t mask) {
  mask -= (mask >> 1) & 0x5555555555555555ULL;
  mask = (mask & 0x3333333333333333ULL) + ((mask >> 2) & 0x3333333333333333ULL);
  mask = (mask + (mask >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<int>((mask * 0x0101010101010101ULL) >> 56);
}

#if defined(__SSE2__)
namespace byte_masks {
inline __m128i Load(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
inline __m128i Either(__m128i bytes, __m128i a, __m128i b) {
  return _mm_or_si128(_mm_cmpeq_epi8(bytes, a), _mm_cmpeq_epi8(bytes, b));
}
inline std::uint64_t Bits(__m128i hit0, __m128i hit1, __m128i hit2, __m128i hit3) {
  const auto bits = [](__m128i hit) { return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(hit))); };
  return bits(hit0) | bits(hit1) << 16 | bits(hit2) << 32 | bits(hit3) << 48;
}
}  // namespace byte_masks

// Bytes equal to `a` or to `b` (the same value twice for one).
inline std::uint64_t EitherMask(const char* block, std::uint8_t a, std::uint8_t b) {
  using namespace byte_masks;
  const __m128i wantA = _mm_set1_epi8(static_cast<char>(a));
  const __m128i wantB = _mm_set1_epi8(static_cast<char>(b));
  return Bits(Either(Load(block), wantA, wantB), Either(Load(block + 16), wantA, wantB),
              Either(Load(block + 32), wantA, wantB), Either(Load(block + 48), wantA, wantB));
}

// Places i of the block where byte i of `first` is `a` or `b` and byte i of `second` is `c`
// or `d`.
inline std::uint64_t PairMask(const char* first, std::uint8_t a, std::uint8_t b, const char* second, std::uint8_t c,
                              std::uint8_t d) {
  using namespace byte_masks;
  const __m128i wantA = _mm_set1_epi8(static_cast<char>(a));
  const __m128i wantB = _mm_set1_epi8(static_cast<char>(b));
  const __m128i wantC = _mm_set1_epi8(static_cast<char>(c));
  const __m128i wantD = _mm_set1_epi8(static_cast<char>(d));
  const auto both = [&](int part) {
    return _mm_and_si128(Either(Load(first + 16 * part), wantA, wantB), Either(Load(second + 16 * part), wantC, wantD));
  };
  return Bits(both(0), both(1), both(2), both(3));
}

// Two masks at once from one pass: bytes equal to `a`, and bytes equal to `b`.
inline void TwoMasks(const char* block, std::uint8_t a, std::uint8_t b, std::uint64_t& maskA, std::uint64_t& maskB) {
  using namespace byte_masks;
  const __m128i wantA = _mm_set1_epi8(static_cast<char>(a));
  const __m128i wantB = _mm_set1_epi8(static_cast<char>(b));
  const __m128i bytes0 = Load(block);
  const __m128i bytes1 = Load(block + 16);
  const __m128i bytes2 = Load(block + 32);
  const __m128i bytes3 = Load(block + 48);
  maskA = Bits(_mm_cmpeq_epi8(bytes0, wantA), _mm_cmpeq_epi8(bytes1, wantA), _mm_cmpeq_epi8(bytes2, wantA),
               _mm_cmpeq_epi8(bytes3, wantA));
  maskB = Bits(_mm_cmpeq_epi8(bytes0, wantB), _mm_cmpeq_epi8(bytes1, wantB), _mm_cmpeq_epi8(bytes2, wantB),
               _mm_cmpeq_epi8(bytes3, wantB));
}
#else
inline std::uint64_t EitherMask(const char* block, std::uint8_t a, std::uint8_t b) {
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < MaskBlockBytes; ++i) {
    const auto c = static_cast<std::uint8_t>(block[i]);
    if (c == a || c == b) mask |= std::uint64_t{1} << i;
  }
  return mask;
}

inline void TwoMasks(const char* block, std::uint8_t a, std::uint8_t b, std::uint64_t& maskA, std::uint64_t& maskB) {
  maskA = EitherMask(block, a, a);
  maskB = EitherMask(block, b, b);
}

inline std::uint64_t PairMask(const char* first, std::uint8_t a, std::uint8_t b, const char* second, std::uint8_t c,
                              std::uint8_t d) {
  return EitherMask(first, a, b) & EitherMask(second, c, d);
}
#endif
