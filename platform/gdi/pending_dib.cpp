#include "platform/gdi/pending_dib.h"

#include <atomic>
#include <cstring>

#include "platform/gdi/prefault.h"
#include "platform/gdi/row_bands.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define DOZAR_HAVE_AVX2_PATH 1
#endif

namespace platform::gdi {
namespace {

// Eight indices a round from one 64-bit load: the table lookups are the whole cost.
template <typename P>
void Span8(const std::uint8_t* src, int n, const std::uint32_t* lut, P* out) {
  int i = 0;
  if constexpr (sizeof(P) == 1) {
    // Index to index: eight results gathered into one store.
    for (; i + 8 <= n; i += 8) {
      std::uint64_t v;
      std::memcpy(&v, src + i, 8);
      const std::uint64_t r = std::uint64_t{static_cast<std::uint8_t>(lut[v & 0xFF])} |
                              std::uint64_t{static_cast<std::uint8_t>(lut[(v >> 8) & 0xFF])} << 8 |
                              std::uint64_t{static_cast<std::uint8_t>(lut[(v >> 16) & 0xFF])} << 16 |
                              std::uint64_t{static_cast<std::uint8_t>(lut[(v >> 24) & 0xFF])} << 24 |
                              std::uint64_t{static_cast<std::uint8_t>(lut[(v >> 32) & 0xFF])} << 32 |
                              std::uint64_t{static_cast<std::uint8_t>(lut[(v >> 40) & 0xFF])} << 40 |
                              std::uint64_t{static_cast<std::uint8_t>(lut[(v >> 48) & 0xFF])} << 48 |
                              std::uint64_t{static_cast<std::uint8_t>(lut[v >> 56])} << 56;
      std::memcpy(out + i, &r, 8);
    }
  }
  for (; i + 8 <= n; i += 8) {
    std::uint64_t v;
    std::memcpy(&v, src + i, 8);
    out[i] = static_cast<P>(lut[v & 0xFF]);
    out[i + 1] = static_cast<P>(lut[(v >> 8) & 0xFF]);
    out[i + 2] = static_cast<P>(lut[(v >> 16) & 0xFF]);
    out[i + 3] = static_cast<P>(lut[(v >> 24) & 0xFF]);
    out[i + 4] = static_cast<P>(lut[(v >> 32) & 0xFF]);
    out[i + 5] = static_cast<P>(lut[(v >> 40) & 0xFF]);
    out[i + 6] = static_cast<P>(lut[(v >> 48) & 0xFF]);
    out[i + 7] = static_cast<P>(lut[v >> 56]);
  }
  for (; i < n; ++i) out[i] = static_cast<P>(lut[src[i]]);
}

// 4-bit rows: high nibble first; x may start on either half of a byte. With the pair
// table each source byte gives both its pixels in one store.
template <typename P>
void Span4(const std::uint8_t* row, int x, int n, const std::uint32_t* lut, const std::uint64_t* pairs,
           P* out) {
  int i = 0;
  if (x & 1) {
    out[i++] = static_cast<P>(lut[row[x >> 1] & 0x0F]);
  }
  const std::uint8_t* src = row + ((x + i) >> 1);
  if (pairs) {
    for (; i + 2 <= n; i += 2, ++src) std::memcpy(out + i, &pairs[*src], 2 * sizeof(P));
  } else {
    for (; i + 2 <= n; i += 2, ++src) {
      out[i] = static_cast<P>(lut[*src >> 4]);
      out[i + 1] = static_cast<P>(lut[*src & 0x0F]);
    }
  }
  if (i < n) out[i] = static_cast<P>(lut[*src >> 4]);
}

#if DOZAR_HAVE_AVX2_PATH
// Index to index, 32 a round where the processor has AVX2: the 256-byte table as
// sixteen 16-byte tables, each shuffle picking from one of them. An index whose high
// nibble is not the table's own comes out of the saturating add with its top bit set,
// which the shuffle turns into zero, so or-ing the sixteen results leaves the one match.
[[gnu::target("avx2")]] void BytesBlockAvx2(const std::uint8_t* src, std::ptrdiff_t srcStep, int n, int rows,
                                            const std::uint8_t* table, std::uint8_t* out, std::size_t outStride) {
  __m256i part[16];
  for (int k = 0; k < 16; ++k)
    part[k] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 16 * k)));
  const __m256i bias = _mm256_set1_epi8(0x70);
  const __m256i next = _mm256_set1_epi8(0x10);
  for (int r = 0; r < rows; ++r, src += srcStep, out += outStride) {
    int i = 0;
    for (; i + 32 <= n; i += 32) {
      __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
      __m256i acc = _mm256_setzero_si256();
      for (int k = 0; k < 16; ++k) {
        acc = _mm256_or_si256(acc, _mm256_shuffle_epi8(part[k], _mm256_adds_epu8(v, bias)));
        v = _mm256_sub_epi8(v, next);
      }
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), acc);
    }
    for (; i < n; ++i) out[i] = table[src[i]];
  }
}

// 4-bit indices to bytes, 64 pixels a round: both halves of 32 source bytes through
// one 16-byte shuffle table, then interleaved back into pixel order. Returns how many
// pixels it did (a multiple of 64); the caller finishes the row.
[[gnu::target("avx2")]] int NibblesAvx2(const std::uint8_t* src, int n, const std::uint8_t* table16,
                                        std::uint8_t* out) {
  const __m256i table = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table16)));
  const __m256i low = _mm256_set1_epi8(0x0F);
  int i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i / 2));
    const __m256i first = _mm256_shuffle_epi8(table, _mm256_and_si256(_mm256_srli_epi16(v, 4), low));
    const __m256i second = _mm256_shuffle_epi8(table, _mm256_and_si256(v, low));
    // Within each 128-bit lane: bytes 0-7 (lo) and 8-15 (hi) of that lane, pixel pairs.
    const __m256i a = _mm256_unpacklo_epi8(first, second);
    const __m256i b = _mm256_unpackhi_epi8(first, second);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_permute2x128_si256(a, b, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 32), _mm256_permute2x128_si256(a, b, 0x31));
  }
  return i;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#else
// Elsewhere the scalar converters do it all.
void BytesBlockAvx2(const std::uint8_t*, std::ptrdiff_t, int, int, const std::uint8_t*, std::uint8_t*, std::size_t) {}
int NibblesAvx2(const std::uint8_t*, int, const std::uint8_t*, std::uint8_t*) { return 0; }
bool HasAvx2() { return false; }
#endif

// A 4-bit row to palette-display bytes: the vector path where there is one, the pair
// table for the rest.
void Span4Bytes(const std::uint8_t* row, int x, int n, const std::uint32_t* lut, const std::uint64_t* pairs,
                const std::uint8_t* table16, std::uint8_t* out) {
  int done = 0;
  if (x & 1) {
    out[0] = static_cast<std::uint8_t>(lut[row[x >> 1] & 0x0F]);
    done = 1;
  }
  if (n - done >= 64 && HasAvx2()) done += NibblesAvx2(row + ((x + done) >> 1), n - done, table16, out + done);
  Span4(row, x + done, n - done, lut, pairs, out + done);
}

}  // namespace

void ConvertIndexSpan(const std::uint8_t* row, int bpp, int x, int n, const std::uint32_t* lut,
                      std::uint8_t* out, int bytesPerPixel) {
  if (n <= 0) return;
  if (bpp == 8) {
    if (bytesPerPixel == 4)
      Span8(row + x, n, lut, reinterpret_cast<std::uint32_t*>(out));
    else
      Span8(row + x, n, lut, out);
  } else if (bytesPerPixel == 4) {
    Span4(row, x, n, lut, nullptr, reinterpret_cast<std::uint32_t*>(out));
  } else {
    Span4(row, x, n, lut, nullptr, out);
  }
}

namespace {
std::uint64_t lastStamp = 0;
}  // namespace

void PendingDib::Take(const std::uint8_t* rows, int bitsPerPixel, int rowCount, std::size_t rowStride,
                      const std::uint32_t* colourLut, int bytesPerPixel) {
  // The same picture as the one held (its buffer comes back from the pool with its rows):
  // compared rather than copied, which reads no more and writes nothing.
  const bool sameShape = stamp != 0 && bitsPerPixel == bpp && rowCount == height && rowStride == stride &&
                         bytesPerPixel == takenFor;
  active = true;
  bpp = bitsPerPixel;
  height = rowCount;
  stride = rowStride;
  takenFor = bytesPerPixel;
  const bool rowsChanged = CopyRows(rows, sameShape);
  const bool lutChanged = !sameShape || std::memcmp(lut.data(), colourLut, sizeof lut) != 0;
  if (rowsChanged || lutChanged) stamp = ++lastStamp;
  if (!lutChanged) return;
  std::memcpy(lut.data(), colourLut, sizeof lut);
  if (bytesPerPixel == 1)
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(lut[i]);
  if (bpp == 4 && bytesPerPixel == 4)
    for (int b = 0; b < 256; ++b)
      pairs[static_cast<std::size_t>(b)] = lut[static_cast<std::size_t>(b >> 4)] |
                                           (std::uint64_t{lut[static_cast<std::size_t>(b & 0x0F)]} << 32);
  else if (bpp == 4)
    for (int b = 0; b < 256; ++b)
      pairs[static_cast<std::size_t>(b)] = (lut[static_cast<std::size_t>(b >> 4)] & 0xFF) |
                                           ((lut[static_cast<std::size_t>(b & 0x0F)] & 0xFF) << 8);
}

void PendingDib::CopyFrom(const PendingDib& from) {
  active = from.active;
  bpp = from.bpp;
  height = from.height;
  stride = from.stride;
  CopyRows(from.bits.data(), false);
  lut = from.lut;
  pairs = from.pairs;
  bytes = from.bytes;
  stamp = from.stamp;
  takenFor = from.takenFor;
}

void PendingDib::Reserve(std::size_t size) {
  if (bits.capacity() >= size) return;
  decltype(bits)().swap(bits);  // nothing of the old rows is needed
  stamp = 0;
  bits.reserve(size);
  PrefaultSoon(bits.data(), size);
}

bool PendingDib::CopyRows(const std::uint8_t* rows, bool compare) {
  const std::size_t size = stride * static_cast<std::size_t>(height);
  if (bits.capacity() < size) {
    // Room for a 256-colour picture of this size even when this one has 16 colours
    // (half the bytes): the next picture may have either, and a buffer that grows is a
    // fresh one, a fault for each 4 KB of it in the step that fills it.
    decltype(bits)().swap(bits);
    bits.reserve(bpp == 4 ? 2 * size : size);
    compare = false;
  }
  compare = compare && bits.size() == size;
  bits.resize(size);
  // A byte copied costs a fraction of a pixel converted: only a screen-sized picture's
  // rows are worth the helpers' waking.
  std::atomic<bool> changed{!compare};
  ForEachBand(height, stride / 4, [&](int top, int bottom) {
    const std::size_t at = stride * static_cast<std::size_t>(top);
    const std::size_t n = stride * static_cast<std::size_t>(bottom - top);
    if (compare && std::memcmp(bits.data() + at, rows + at, n) == 0) return;
    std::memcpy(bits.data() + at, rows + at, n);
    changed.store(true, std::memory_order_relaxed);
  });
  return changed.load(std::memory_order_relaxed);
}

void PendingDib::Span(int x, int y, int n, std::uint8_t* out, int bytesPerPixel) const {
  if (n <= 0) return;
  const std::uint8_t* row = bits.data() + stride * static_cast<std::size_t>(height - 1 - y);
  if (bpp == 8) {
    if (bytesPerPixel == 1 && n >= 32 && HasAvx2()) {
      BytesBlockAvx2(row + x, 0, n, 1, bytes.data(), out, 0);
      return;
    }
    ConvertIndexSpan(row, 8, x, n, lut.data(), out, bytesPerPixel);
  } else if (bytesPerPixel == 4) {
    Span4(row, x, n, lut.data(), pairs.data(), reinterpret_cast<std::uint32_t*>(out));
  } else {
    Span4Bytes(row, x, n, lut.data(), pairs.data(), bytes.data(), out);
  }
}

namespace {

template <typename P>
void Block8(const std::uint8_t* src, std::ptrdiff_t srcStep, int n, int rows, const std::uint32_t* lut,
            std::uint8_t* out, std::size_t outStride) {
  for (int r = 0; r < rows; ++r, src += srcStep, out += outStride) {
    P* o = reinterpret_cast<P*>(out);
    if (n <= 8) {
      // The cells of a tiles frame: a few pixels, no call.
      for (int i = 0; i < n; ++i) o[i] = static_cast<P>(lut[src[i]]);
    } else {
      Span8(src, n, lut, o);
    }
  }
}

}  // namespace

void PendingDib::Block(int x, int y, int n, int rows, std::uint8_t* out, std::size_t outStride,
                       int bytesPerPixel) const {
  if (n <= 0 || rows <= 0) return;
  ForEachBand(rows, static_cast<std::size_t>(n), [&](int top, int bottom) {
    BlockRows(x, y + top, n, bottom - top, out + outStride * static_cast<std::size_t>(top), outStride, bytesPerPixel);
  });
}

void PendingDib::BlockRows(int x, int y, int n, int rows, std::uint8_t* out, std::size_t outStride,
                           int bytesPerPixel) const {
  const std::uint8_t* row = bits.data() + stride * static_cast<std::size_t>(height - 1 - y);
  const auto step = -static_cast<std::ptrdiff_t>(stride);  // bottom-up rows
  if (bpp == 8) {
    if (bytesPerPixel == 1 && n >= 32 && HasAvx2())
      BytesBlockAvx2(row + x, step, n, rows, bytes.data(), out, outStride);
    else if (bytesPerPixel == 4)
      Block8<std::uint32_t>(row + x, step, n, rows, lut.data(), out, outStride);
    else
      Block8<std::uint8_t>(row + x, step, n, rows, lut.data(), out, outStride);
    return;
  }
  if (n <= 8) {
    // Small cells: nibbles picked one by one, inline.
    for (int r = 0; r < rows; ++r, row += step, out += outStride)
      for (int i = 0; i < n; ++i) {
        const int c = x + i;
        const std::uint32_t v = lut[static_cast<std::size_t>(c & 1 ? row[c >> 1] & 0x0F : row[c >> 1] >> 4)];
        if (bytesPerPixel == 4)
          std::memcpy(out + 4 * static_cast<std::size_t>(i), &v, 4);
        else
          out[i] = static_cast<std::uint8_t>(v);
      }
    return;
  }
  for (int r = 0; r < rows; ++r, row += step, out += outStride) {
    if (bytesPerPixel == 4)
      Span4(row, x, n, lut.data(), pairs.data(), reinterpret_cast<std::uint32_t*>(out));
    else
      Span4Bytes(row, x, n, lut.data(), pairs.data(), bytes.data(), out);
  }
}

}  // namespace platform::gdi
