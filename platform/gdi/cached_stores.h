// Fills through plain vector stores. The C library switches to string instructions
// for long blocks, whose stores on some processors bypass the cache; the rows filled
// here (a band of a frame) are drawn on again at once, so they must stay in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/gdi/surface.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::gdi {

// bytes of d set to the repeated four-byte pattern `four` (from d's first byte).
DOZAR_PIXEL_LOOP inline void FillCached(std::uint8_t* d, std::size_t bytes, std::uint32_t four) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i v = _mm_set1_epi32(static_cast<int>(four));
  for (; i + 64 <= bytes; i += 64) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 16), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 32), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 48), v);
  }
#endif
  for (; i + 4 <= bytes; i += 4) std::memcpy(d + i, &four, 4);
  for (; i < bytes; ++i) d[i] = static_cast<std::uint8_t>(four >> (8 * (i & 3)));
}

// For the blocks of a mosaic frame, filled along a band of rows: each row of a block is
// in another cache line, and stores that waited for their lines were most of a frame's
// time. The lines `ahead` bytes on in this row are fetched for writing (a prefetch never
// faults, past the end of the surface neither).
inline void FetchForWriting(const std::uint8_t* row, std::size_t ahead, std::size_t bytes) {
  for (std::size_t off = 0; off < bytes; off += 64) __builtin_prefetch(row + ahead + off, 1);
}

}  // namespace platform::gdi
