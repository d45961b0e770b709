/*
 * Reduces a canvas to a palette and one index a pixel. A coarse histogram feeds a median cut, a
 * few k-means rounds move its colours to better places, and a last pass over the canvas picks
 * entries while spreading the error to neighbours. The palette must be final before that pass,
 * because its lookups are cached. Nothing is random and ties are settled by position, so equal
 * canvases give equal results. The canvas needs at least one pixel and the colour count must fit a
 * byte index.
 */
#include "tools/pictures/quantize.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pictures {

namespace {

constexpr int kBits = 5;
constexpr int kSide = 1 << kBits;

// Clamped before the cast, which is undefined for values out of range. The half rounds to nearest,
// and 255.5 still becomes 255.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); }

// Sums of colours and their pixel count, not averages: the mean is r / n and exists only when n is
// above 0.
struct Bin {
  double r = 0, g = 0, b = 0;
  double n = 0;
};

// Weighted distance: the eye is most sensitive to green, least to blue.
double Distance(double r1, double g1, double b1, const Rgb& c) {
  const double dr = r1 - c.r, dg = g1 - c.g, db = b1 - c.b;
  return 2 * dr * dr + 4 * dg * dg + 3 * db * db;
}

// Starts with one box of all occupied bins and keeps splitting the box with the highest score.
// Returns fewer colours than asked when no box can be split further.
std::vector<Rgb> MedianCut(const std::vector<Bin>& bins, int colours) {
  struct Box {
    std::vector<int> members;
    double score = 0;
    int axis = 0;
  };
  auto measure = [&](Box& box) {
    double lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0}, count = 0;
    for (int i : box.members) {
      const Bin& b = bins[static_cast<std::size_t>(i)];
      const double c[3] = {b.r / b.n, b.g / b.n, b.b / b.n};
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], c[k]);
        hi[k] = std::max(hi[k], c[k]);
      }
      count += b.n;
    }
    // The same channel weights as in Distance, here choosing the axis with the widest spread.
    const double w[3] = {2, 4, 3};
    double best = -1;
    for (int k = 0; k < 3; ++k)
      if ((hi[k] - lo[k]) * w[k] > best) {
        best = (hi[k] - lo[k]) * w[k];
        box.axis = k;
      }
    // The root tempers the pixel count: a hundred times the pixels count ten times as much, so a
    // large sky does not take all the splits. A single bin cannot be divided and gets -1.
    box.score = box.members.size() > 1 ? best * std::sqrt(count) : -1;
  };
  std::vector<Box> boxes(1);
  for (std::size_t i = 0; i < bins.size(); ++i)
    if (bins[i].n > 0) boxes[0].members.push_back(static_cast<int>(i));
  measure(boxes[0]);
  while (static_cast<int>(boxes.size()) < colours) {
    auto it = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.score < b.score; });
    if (it->score <= 0) break;
    Box& box = *it;
    const int axis = box.axis;
    auto key = [&](int i) {
      const Bin& b = bins[static_cast<std::size_t>(i)];
      return (axis == 0 ? b.r : axis == 1 ? b.g : b.b) / b.n;
    };
    // Equal keys fall back to the bin number, since std::sort does not keep the order of equals.
    std::sort(box.members.begin(), box.members.end(), [&](int a, int b) { return key(a) < key(b) || (key(a) == key(b) && a < b); });
    double total = 0, half = 0;
    for (int i : box.members) total += bins[static_cast<std::size_t>(i)].n;
    std::size_t cut = 0;
    // Moves the cut to about half of the pixels, not of the bins, and leaves at least one bin on
    // the right.
    while (cut + 1 < box.members.size() && half + bins[static_cast<std::size_t>(box.members[cut])].n < total / 2)
      half += bins[static_cast<std::size_t>(box.members[cut++])].n;
    // Keeps the left side from being empty: counts of 5, 1, 1, 1 pass half at once, and the cut
    // moves from 0 to 1.
    cut = std::max<std::size_t>(cut, 1);
    Box other;
    other.members.assign(box.members.begin() + static_cast<std::ptrdiff_t>(cut), box.members.end());
    box.members.resize(cut);
    measure(box);
    measure(other);
    // Has to come last: growing the vector may move its elements, and box refers to one of them.
    boxes.push_back(std::move(other));
  }
  std::vector<Rgb> palette;
  for (const Box& box : boxes) {
    Bin sum;
    for (int i : box.members) {
      const Bin& b = bins[static_cast<std::size_t>(i)];
      sum.r += b.r;
      sum.g += b.g;
      sum.b += b.b;
      sum.n += b.n;
    }
    palette.push_back(Rgb{Byte(float(sum.r / sum.n)), Byte(float(sum.g / sum.n)), Byte(float(sum.b / sum.n))});
  }
  return palette;
}

// A full search; on a tie the lower index wins.
int Nearest(const std::vector<Rgb>& palette, double r, double g, double b) {
  int best = 0;
  double bestD = 1e30;
  for (std::size_t i = 0; i < palette.size(); ++i)
    if (const double d = Distance(r, g, b, palette[i]); d < bestD) {
      bestD = d;
      best = static_cast<int>(i);
    }
  return best;
}

// k-means over the histogram's bins, starting from the median cut.
void Refine(const std::vector<Bin>& bins, std::vector<Rgb>& palette, int rounds) {
  for (int round = 0; round < rounds; ++round) {
    // Gathered apart from the palette, so all bins of a round are matched against the same
    // colours.
    std::vector<Bin> sums(palette.size());
    for (const Bin& b : bins) {
      if (b.n == 0) continue;
      Bin& s = sums[static_cast<std::size_t>(Nearest(palette, b.r / b.n, b.g / b.n, b.b / b.n))];
      s.r += b.r;
      s.g += b.g;
      s.b += b.b;
      s.n += b.n;
    }
    // An entry that no bin chose keeps its colour; it has no mean to move to.
    for (std::size_t i = 0; i < palette.size(); ++i)
      if (sums[i].n > 0)
        palette[i] = Rgb{Byte(float(sums[i].r / sums[i].n)), Byte(float(sums[i].g / sums[i].n)), Byte(float(sums[i].b / sums[i].n))};
  }
}

}  // namespace

IndexedPicture Quantize(const Canvas& canvas, int colours) {
  const int w = canvas.width(), h = canvas.height();
  std::vector<Bin> bins(kSide * kSide * kSide);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Col& c = canvas.at(x, y);
      const std::uint8_t r = Byte(c.r), g = Byte(c.g), b = Byte(c.b);
      // The top five bits of each channel form the index: 200, 100, 50 become 25, 12, 6 and land
      // in bin 25 * 1024 + 12 * 32 + 6 = 25990. The full values are summed, so the bin's mean
      // stays exact.
      Bin& bin = bins[static_cast<std::size_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3))];
      bin.r += r;
      bin.g += g;
      bin.b += b;
      bin.n += 1;
    }
  IndexedPicture out;
  out.width = w;
  out.height = h;
  out.bits = colours <= 16 ? 4 : 8;
  out.palette = MedianCut(bins, colours);
  Refine(bins, out.palette, 3);

  // Nearest entries cached on a 6-bit grid of the diffused colour.
  std::vector<std::int16_t> cache(1 << 18, -1);
  auto lookup = [&](double r, double g, double b) {
    const int key = (std::clamp(int(r) >> 2, 0, 63) << 12) | (std::clamp(int(g) >> 2, 0, 63) << 6) | std::clamp(int(b) >> 2, 0, 63);
    std::int16_t& slot = cache[static_cast<std::size_t>(key)];
    // The first colour to fall in a cell decides for the whole cell, so results depend on the
    // order in which pixels are visited.
    if (slot < 0) slot = static_cast<std::int16_t>(Nearest(out.palette, r, g, b));
    return slot;
  };
  out.indices.assign(static_cast<std::size_t>(w) * h, 0);
  // Two rows of carried error, the current and the next, with a spare cell at each end so that the
  // spread needs no edge test.
  std::vector<std::array<float, 3>> err(static_cast<std::size_t>(w + 2) * 2);
  for (int y = 0; y < h; ++y) {
    std::array<float, 3>* cur = &err[static_cast<std::size_t>((y & 1) * (w + 2))];
    std::array<float, 3>* next = &err[static_cast<std::size_t>(((y + 1) & 1) * (w + 2))];
    // This row's buffer last served two rows up and is cleared before use; cur holds what the row
    // above passed down.
    std::fill(next, next + w + 2, std::array<float, 3>{0, 0, 0});
    // Every other row runs backwards, so the error does not drift to one side and draw slanted
    // patterns.
    const bool ltr = (y & 1) == 0;
    for (int i = 0; i < w; ++i) {
      const int x = ltr ? i : w - 1 - i, step = ltr ? 1 : -1;
      const Col& c = canvas.at(x, y);
      const auto& e = cur[x + 1];
      // Keeps the carried error from pushing a colour out of range; what is cut off here is
      // dropped.
      const float r = std::clamp(c.r + e[0], 0.0f, 255.0f), g = std::clamp(c.g + e[1], 0.0f, 255.0f),
                  b = std::clamp(c.b + e[2], 0.0f, 255.0f);
      const int k = lookup(r, g, b);
      out.indices[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(k);
      const Rgb& p = out.palette[static_cast<std::size_t>(k)];
      const float d[3] = {r - p.r, g - p.g, b - p.b};
      for (int ch = 0; ch < 3; ++ch) {
        // The four shares add up to 16/16: an error of 16 gives 7 ahead, 3 below and behind, 5
        // straight below and 1 below and ahead. Step mirrors them on backward rows, so they go to
        // pixels not yet visited.
        cur[x + 1 + step][ch] += d[ch] * 7 / 16;
        next[x + 1 - step][ch] += d[ch] * 3 / 16;
        next[x + 1][ch] += d[ch] * 5 / 16;
        next[x + 1 + step][ch] += d[ch] * 1 / 16;
      }
    }
  }
  return out;
}

}  // namespace pictures
