/*
 * Paints procedural pictures onto a Canvas, one function to a scene, with Paint at the end
 * choosing the function from a Scene value. Positions run from 0 to c.aspect() in u and from 0 at
 * the top to 1 at the bottom in v, so a smaller v is higher up. A scene first covers the whole
 * canvas with a background and then paints over it, so the order of calls decides what hides what.
 * The seed feeds both the noise functions and one Random that is handed down by reference, so
 * adding, dropping or moving a draw changes whatever is drawn from it afterwards.
 */
#include "tools/pictures/scenes.h"

#include "tools/pictures/font.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace pictures {

namespace {

constexpr double kPi = 3.14159265358979;

using Stops = std::vector<std::pair<double, Col>>;

// Looks up a colour on a gradient. The stops must be in ascending order and there must be at least
// one, since front() and back() are read unchecked. With stops at 0 and 0.5, t = 0.2 falls in the
// first interval and gives a Mix weight of 0.2 / 0.5 = 0.4. Outside the stops the nearest end
// colour is held.
Col Along(const Stops& s, double t) {
  if (t <= s.front().first) return s.front().second;
  // Reaching stop i means t lies beyond stop i - 1, so the divisor below is greater than zero even
  // if two neighbouring stops share a position.
  for (std::size_t i = 1; i < s.size(); ++i)
    if (t <= s[i].first) return Mix(s[i - 1].second, s[i].second, (t - s[i - 1].first) / (s[i].first - s[i - 1].first));
  return s.back().second;
}

// Overwrites the whole canvas from v alone and ignores what was there, so it has to come before
// anything else in a scene. Below the last stop its colour simply continues down to the bottom
// edge.
void Sky(Canvas& c, const Stops& s) {
  c.Shade([&](double, double v, Col) { return Along(s, v); });
}

// The glow reaches four disc radii and goes down first, so the disc keeps its clean colour on top.
// The same helper serves for moons, with a pale disc and a bluish glow.
void Sun(Canvas& c, double u, double v, double r, Col disc, Col glow, double strength) {
  c.Glow(u, v, r * 4, glow, strength);
  c.Disc(u, v, r, disc);
}

// Scatters n stars between the top and vmax. One draw, k, sets size, opacity and halo together, so
// big stars are also the bright ones.
void Stars(Canvas& c, Random& rnd, int n, double vmax, double bright = 1.0) {
  for (int i = 0; i < n; ++i) {
    const double u = rnd.unit() * c.aspect(), v = rnd.unit() * vmax, k = rnd.unit();
    // Squaring k keeps most radii near the small end: k = 0.5 gives 0.0012 + 0.0025 * 0.25 =
    // 0.0018, while k near 1 gives almost 0.0037. The opacity below grows in a straight line, 0.7
    // * bright for the same k of 0.5.
    const double r = 0.0012 + 0.0025 * k * k;
    c.Disc(u, v, r, Mix(Hex(0xB0C0FF), Hex(0xFFF4D0), rnd.unit()), bright * (0.4 + 0.6 * k));
    if (k > 0.93) c.Glow(u, v, 0.006, Hex(0x8090C0), 0.5 * bright);
  }
}

// A range of hills or mountains: its ridge from fractal noise, shaded from its crest down;
// snow above the snow line (a fraction of the range's height, 0 for none).
void Range(Canvas& c, std::uint32_t seed, double base, double amp, double scale, int octaves, Col crest, Col foot,
           double snow = 0, double sharp = 0) {
  // Peaks where the seed puts them, roughened by noise; sharp ones for mountains.
  Random rnd(seed);
  // Each entry holds a peak's centre in u, its height as a fraction, and its half-width in u.
  std::vector<std::array<double, 3>> peaks;
  // The cast drops the fraction: a scale of 1.6 gives 2 + 3 = 5 peaks, and 2.5 gives 7. The scale
  // must be above zero because the widths are divided by it.
  const int count = 2 + static_cast<int>(scale * 2);
  // The width is cut into count equal cells and each peak lands between 0.1 and 0.9 of its own
  // cell, which spreads the peaks out instead of letting them bunch. A larger scale makes them
  // narrower as well as more numerous; at scale 2 the half-widths run from 0.12 to 0.3.
  for (int i = 0; i < count; ++i)
    peaks.push_back({(i + rnd.range(0.1, 0.9)) * c.aspect() / count, rnd.range(0.55, 1.0), rnd.range(0.12, 0.3) / scale * 2});
  // Gives the v of the crest at u. Both the outline passed to Below and the shading that measures
  // depth under the crest use this one function, so the two cannot drift apart.
  auto ridge = [=](double u) {
    double h = 0;
    for (const auto& p : peaks) {
      const double d = std::abs(u - p[0]) / p[2];
      // Taking the highest peak rather than the sum keeps overlapping peaks from piling up, and
      // leaves a saddle between them. With sharp set, a straight-sided tent is blended with a
      // rounder profile and both reach zero at d = 1: for d = 0.5 and sharp = 0.6 that is 0.5 *
      // 0.4 + 0.6 * 0.75 * 0.75 = 0.54. Without it the peak is a soft bell that tails off past its
      // half-width.
      h = std::max(h, p[1] * (sharp > 0 ? std::max(0.0, 1 - d) * (1 - sharp) + sharp * std::max(0.0, 1 - d * d) * (1 - d * 0.5)
                                        : std::exp(-d * d * 2)));
    }
    const double rough = Fbm(u * scale * 6, 0.5, octaves, seed);
    // The clamp keeps the crest between base and 1.2 * amp above it. With base 0.42, amp 0.28, h =
    // 1 and rough = 0.5, the sum is 0.8 + 0.06 = 0.86 and the crest lies at 0.42 - 0.24 = 0.18.
    return base - amp * std::clamp(h * 0.8 + 0.3 * (rough - 0.3), 0.0, 1.2);
  };
  // A larger snow fraction lowers the line: base 0.42, amp 0.28 and snow 0.3 put it at 0.42 - 0.28
  // * 0.7 = 0.224, so roughly the top three tenths of the height turn white.
  const double snowLine = base - amp * (1 - snow);
  c.Below(ridge, [=](double u, double v) {
    // Depth runs from 0 at the crest to 1 at the bottom of the canvas. The floor of 0.02 keeps the
    // division sound where a crest comes close to the bottom edge.
    const double top = ridge(u), depth = (v - top) / std::max(0.02, 1 - top);
    Col col = Mix(crest, foot, Smooth(0, 0.6, depth));
    // The offset seed gives the surface grain a pattern of its own instead of repeating the noise
    // that shaped the ridge.
    const double tex = Fbm(u * 40, v * 40, 3, seed + 7);
    col = Scale(col, 0.9 + 0.2 * tex);
    // The edges of Smooth are given high to low, so the weight is full above the snow line and
    // fades to nothing just under it. The grain shifts the line up and down a little, which makes
    // it ragged. With snow at 0 the line would lie at the full height of the range, and the test
    // keeps white off crests that come near it.
    if (snow > 0) col = Mix(col, Scale(Hex(0xF4F6FF), 0.9 + 0.1 * tex), Smooth(0.01, -0.01, v - snowLine - 0.04 * (tex - 0.5)));
    return col;
  });
}

// Water below the horizon that mirrors what is above it, rippled and tinted.
void Reflect(Canvas& c, double horizon, Col tint, double amount, std::uint32_t seed, double ripple = 0.004) {
  // Mirrors in place, without a copy of the picture. This works because the rows written start at
  // hy while the rows read lie above it. Whatever should appear in the water must therefore be
  // painted before this call, and anything painted afterwards has no reflection.
  const int w = c.width(), h = c.height(), hy = static_cast<int>(horizon * h);
  for (int y = hy; y < h; ++y) {
    const double depth = double(y - hy) / std::max(1, h - hy);
    for (int x = 0; x < w; ++x) {
      // The sideways shift is in pixels and grows fivefold from the horizon to the bottom edge.
      // The noise changes slowly along x and quickly along y, so neighbouring pixels in a row move
      // together and the image breaks into horizontal streaks.
      const double wob = (Noise(x * 0.02, y * 0.35, seed) - 0.5) * ripple * h * (1 + 4 * depth);
      const int sx = std::clamp(static_cast<int>(x + wob), 0, w - 1);
      // The -1 pairs the first water row with the last row above it: with hy = 56, row 56 reads
      // row 55 and row 60 reads row 51. The clamp repeats the top row when the water is taller
      // than what lies above it.
      const int sy = std::clamp(2 * hy - y - 1, 0, h - 1);
      // The tint starts at amount on the horizon and closes half of the remaining gap by the
      // bottom: 0.25 rises towards 0.25 + 0.75 * 0.5 = 0.625, so near water looks darker than far
      // water when the tint is dark.
      c.at(x, y) = Mix(c.at(sx, sy), tint, amount + (1 - amount) * 0.5 * depth);
    }
  }
}

// Blends noise clouds into the band from v0 to v1 and leaves the rest of the canvas as it was. It
// mixes with the colour underneath, so it belongs after the sky and before whatever should stand
// in front of the clouds.
void Clouds(Canvas& c, std::uint32_t seed, double v0, double v1, Col col, double cover, double stretch = 3) {
  c.Shade([=](double u, double v, Col under) {
    if (v < v0 || v > v1) return under;
    // Noise runs three times as fast down the picture as across it, which flattens the clouds into
    // wide banks. A larger stretch gives smaller clouds.
    const double n = Fbm(u * stretch, v * stretch * 3, 5, seed);
    // Each border fades over 0.15. A band 0.3 tall, such as 0.05 to 0.35, reaches full strength
    // just at its middle, and a thinner one stays partly transparent throughout.
    const double edge = Smooth(0, 0.15, v - v0) * Smooth(0, 0.15, v1 - v);
    // Cover sets the noise level where cloud begins: 0.45 leaves noise below 0.55 clear and
    // reaches full cloud at 0.8.
    const double k = Smooth(1 - cover, 1 - cover + 0.25, n) * edge;
    return Mix(under, Scale(col, 0.85 + 0.3 * n), k);
  });
}

// Four triangles from the tip down, each wider and a little lighter than the one before. Each is
// 0.42 of the height tall but starts just 0.2 below the last, so they overlap into a jagged
// outline. The trunk is painted last because the lowest tier reaches slightly past base and would
// cover it.
void Conifer(Canvas& c, double u, double base, double height, Col col) {
  const double w = height * 0.32;
  for (int tier = 0; tier < 4; ++tier) {
    const double top = base - height + tier * height * 0.2, bottom = top + height * 0.42;
    const double half = w * (0.45 + 0.18 * tier);
    c.Polygon({u, top, u - half, bottom, u + half, bottom}, Scale(col, 0.85 + 0.06 * tier));
  }
  c.Box(u - height * 0.03, base - height * 0.08, u + height * 0.03, base, Hex(0x3A2A1A));
}

// The trunk ends 0.6 of size above base, inside the crown centred at 0.75, so the blobs painted
// afterwards hide its top. The varied shade of the fourteen blobs gives the crown its light and
// dark patches.
void LeafyTree(Canvas& c, Random& rnd, double u, double base, double size, Col leaf) {
  c.Line(u, base, u, base - size * 0.6, size * 0.12, Hex(0x4A3020));
  for (int i = 0; i < 14; ++i) {
    const double a = rnd.unit() * 2 * kPi, d = rnd.unit() * size * 0.32;
    const double cu = u + std::cos(a) * d, cv = base - size * 0.75 + std::sin(a) * d * 0.8;
    c.Disc(cu, cv, size * (0.16 + 0.1 * rnd.unit()), Scale(leaf, 0.75 + 0.45 * rnd.unit()));
  }
}

// Petals are ellipses centred 0.55 r out and pointing away from the middle, so their tips reach
// 1.05 r. The centre disc goes on last to cover the inner ends where they meet. Petal shade varies
// with the angle, between 0.7 and 1 of the colour; turn is in radians.
void Flower(Canvas& c, double u, double v, double r, int petals, Col petal, Col centre, double turn) {
  for (int i = 0; i < petals; ++i) {
    const double a = turn + i * 2 * kPi / petals;
    c.Ellipse(u + std::cos(a) * r * 0.55, v + std::sin(a) * r * 0.55, r * 0.5, r * 0.22, a,
              Scale(petal, 0.85 + 0.15 * std::cos(a * 3)));
  }
  c.Disc(u, v, r * 0.28, centre);
}

// ---------------------------------------------------------------- lettering
void Lettering(Canvas& c, const std::string& text, double v, double size, Col ink, Col shadow) {
  // A glyph is 5 cells wide and 7 tall, and each character takes 6 cells, which leaves one blank
  // column between letters.
  const double cell = size / 7, advance = cell * 6;
  // The gap after the last letter is taken off so that the text is truly centred: five letters at
  // size 0.2 have cells of 0.0286 and a width of 5 * 0.171 - 0.029 = 0.829.
  const double width = text.size() * advance - cell;
  const double u0 = (c.aspect() - width) / 2;
  // The whole shadow is laid down before the ink, so the shadow of one letter cannot fall over the
  // face of its neighbour.
  for (int pass = 0; pass < 2; ++pass) {
    const double off = pass == 0 ? cell * 0.35 : 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char* rows = Glyph(text[i]);
      // A character without a glyph still takes up its width, since positions are worked out from
      // i; it shows as a gap.
      if (!rows) continue;
      for (int r = 0; r < 7; ++r)
        for (int k = 0; k < 5; ++k)
          if (rows[r * 5 + k] == '#') {
            const double u = u0 + i * advance + k * cell + off, vv = v + r * cell + off;
            // Cells are drawn two percent oversize so that adjoining ones overlap and no hairline
            // of background shows between them.
            c.Box(u, vv, u + cell * 1.02, vv + cell * 1.02, pass == 0 ? shadow : ink, pass == 0 ? 0.7 : 1);
          }
    }
  }
}

// ---------------------------------------------------------------- scenes
void MountainLake(Canvas& c, Random& rnd, std::uint32_t s) {
  // Sky, clouds and both ranges come before Reflect so that the lake mirrors them. The trees and
  // the near bank come after it and stand in front of the water without a reflection.
  Sky(c, {{0, Hex(0x2E62B8)}, {0.5, Hex(0xA8CDF0)}});
  Clouds(c, s, 0.05, 0.35, Hex(0xFFFFFF), 0.45);
  Range(c, s + 1, 0.42, 0.28, 1.6, 6, Hex(0x8090B0), Hex(0x5A6888), 0.3, 0.6);
  // The nearer range sits lower and is painted second, so it hides the foot of the far one. It
  // also fills the strip down to the waterline at 0.56.
  Range(c, s + 2, 0.5, 0.12, 2.5, 5, Hex(0x3F6B4A), Hex(0x23402C));
  Reflect(c, 0.56, Hex(0x1E4F70), 0.25, s + 3);
  // The trees step along the left shore from u = 0.02 to about 0.44, with small random shifts in
  // place and height so that the spacing does not look regular.
  for (int i = 0; i < 9; ++i) Conifer(c, 0.02 + i * 0.05 + rnd.unit() * 0.02, 0.6 + rnd.unit() * 0.02, 0.08 + 0.04 * rnd.unit(), Hex(0x1C3A24));
  c.Below([](double u) { return 0.9 + 0.03 * std::sin(u * 5); },
          [=](double u, double v) { return Scale(Hex(0x5C7A3A), 0.8 + 0.3 * Fbm(u * 30, v * 30, 3, s)); });
}

// Sky and water go down first, then hull, mast and sails placed relative to bu, and then the
// reflection, which must follow the water because it tints what is already there.
void SailingBoat(Canvas& c, Random&, std::uint32_t s) {
  Sky(c, {{0, Hex(0x3C7FD0)}, {0.55, Hex(0xCFE6F8)}});
  Clouds(c, s, 0.1, 0.4, Hex(0xFFFFFF), 0.35, 2);
  c.Shade([=](double u, double v, Col under) {
    if (v < 0.6) return under;
    // The phase mixes u, v and noise, so the wave bands run at a slant and wobble. Between v = 0.6
    // and v = 1 the squared term alone adds 30 * (1 - 0.36) = 19.2 radians, about three bands.
    const double wave = 0.5 + 0.5 * std::sin(u * 80 + 30 * std::pow(v, 2) + 6 * Fbm(u * 6, v * 20, 3, s));
    return Mix(Mix(Hex(0x2A6AA0), Hex(0x0C3060), (v - 0.6) / 0.4), Hex(0x8FC4E8), 0.25 * wave);
  });
  const double bu = c.aspect() * 0.55;
  c.Polygon({bu - 0.2, 0.72, bu + 0.22, 0.72, bu + 0.16, 0.79, bu - 0.15, 0.79}, Hex(0x7A2A1A));
  c.Line(bu, 0.72, bu, 0.25, 0.008, Hex(0x3A2A1A));
  c.Polygon({bu + 0.006, 0.27, bu + 0.006, 0.7, bu + 0.2, 0.7}, Hex(0xF8F4E8));
  c.Polygon({bu - 0.006, 0.32, bu - 0.006, 0.68, bu - 0.16, 0.68}, Hex(0xE8D8B0));
  c.Polygon({bu + 0.006, 0.25, bu + 0.006, 0.29, bu + 0.05, 0.27}, Hex(0xD02020));
  c.Shade([=](double u, double v, Col under) {  // the boat's reflection, broken by the waves
    // The strip starts at 0.79, exactly where the hull polygon ends, so moving the hull means
    // moving this too. The sine below repeats about every 0.016 in v, which gives four to five
    // stripes across it.
    if (v < 0.79 || v > 0.86 || std::abs(u - bu) > 0.18) return under;
    return Mix(under, Hex(0x3A1A10), 0.35 * (0.5 + 0.5 * std::sin(v * 400)));
  });
  c.Disc(c.aspect() * 0.15, 0.18, 0.05, Hex(0xFFF6C0));
}

// The sun is centred at 0.56 with a radius of 0.07 and so reaches below the horizon at 0.58.
// Reflect then rewrites everything from the horizon down, which cuts the disc off and makes it
// look half set.
void SeaSunset(Canvas& c, Random&, std::uint32_t s) {
  Sky(c, {{0, Hex(0x241848)}, {0.25, Hex(0x6A2C68)}, {0.45, Hex(0xE0603A)}, {0.58, Hex(0xFFC060)}});
  Clouds(c, s, 0.15, 0.5, Hex(0x8A3A50), 0.4, 1.5);
  Sun(c, c.aspect() * 0.5, 0.56, 0.07, Hex(0xFFE8A0), Hex(0xFF9040), 0.6);
  Reflect(c, 0.58, Hex(0x301838), 0.3, s, 0.01);
  c.Shade([=](double u, double v, Col under) {  // the sun's path on the water
    if (v < 0.58) return under;
    // Distance from the sun's axis is measured against a half-width that grows from 0.05 at the
    // horizon to about 0.30 at the bottom, so the path of light fans out towards the viewer.
    const double d = std::abs(u - c.aspect() * 0.5) / (0.05 + (v - 0.58) * 0.6);
    // The threshold on the noise leaves scattered sparks instead of a solid sheen, and the bell
    // curve thins them out away from the axis. Faster noise in v than in u makes the sparks flat.
    const double glint = Smooth(0.55, 0.9, Noise(u * 60, v * 200, s)) * std::exp(-d * d);
    return Mix(under, Hex(0xFFE0A0), glint);
  });
}

// Stars come first so that the moon and then the two ranges of hills cover the ones behind them.
// The small extra disc is a mark on the moon's face and has to follow it.
void MoonlitHills(Canvas& c, Random& rnd, std::uint32_t s) {
  Sky(c, {{0, Hex(0x05081A)}, {0.6, Hex(0x1A2A5A)}, {0.75, Hex(0x2C3C70)}});
  Stars(c, rnd, 220, 0.7);
  Sun(c, c.aspect() * 0.72, 0.22, 0.06, Hex(0xF4F0DC), Hex(0x506090), 0.5);
  c.Disc(c.aspect() * 0.72 + 0.02, 0.21, 0.012, Hex(0xD8D4C0));
  Range(c, s, 0.7, 0.15, 1.5, 4, Hex(0x2A3A5A), Hex(0x141C30));
  Range(c, s + 1, 0.85, 0.12, 2.2, 4, Hex(0x1A2438), Hex(0x0A0E18));
  // The last argument is the opacity. The comparison turns into 1 or 0, so a light is either fully
  // there or invisible, but its random draw is made in both cases.
  for (int i = 0; i < 6; ++i) c.Box(0.2 + i * 0.17, 0.83 - 0.01 * i, 0.215 + i * 0.17, 0.845 - 0.01 * i, Hex(0xFFD070), rnd.unit() > 0.3);
}

// Paints four layers from far to near, with bases from 0.5 down to 0.92. Each one fills everything
// below its crest, so a nearer dune buries the foot of the one behind.
void Dunes(Canvas& c, Random&, std::uint32_t s) {
  Sky(c, {{0, Hex(0x3A8AD8)}, {0.45, Hex(0xF0D8B0)}});
  Sun(c, c.aspect() * 0.3, 0.15, 0.04, Hex(0xFFFFF0), Hex(0xFFF0C0), 0.5);
  for (int layer = 0; layer < 4; ++layer) {
    const double base = 0.5 + layer * 0.14;
    const std::uint32_t seed = s + static_cast<std::uint32_t>(layer);
    // Folding the sine with abs gives rounded crests with sharp creases between them. The seed is
    // added to the phase, so each layer's dunes stand in different places.
    auto ridge = [=](double u) { return base - 0.1 * std::abs(std::sin(u * (2 + layer) + seed)) - 0.04 * Fbm(u * 4, 0, 3, seed); };
    c.Below(ridge, [=](double u, double v) {
      const double lit = 0.5 + 0.5 * std::sin(u * (2 + layer) * 2 + seed);
      const Col sand = Mix(Hex(0xC07838), Hex(0xF0C080), 0.4 + 0.15 * layer);
      const double ripple = 0.06 * std::sin((v * 300 + u * 40) + 4 * Noise(u * 10, v * 10, seed));
      // Brightness combines the fine ripple of at most 0.06 with a darkening of up to 0.25 that is
      // complete 0.25 below the crest. The copied ridge function supplies the crest, so the
      // shading follows the outline.
      return Scale(Mix(Scale(sand, 0.7), sand, lit), 1 + ripple - 0.25 * Smooth(0, 0.25, v - ridge(u)));
    });
  }
}

// The curtains are added to the sky rather than mixed over it, so the stars still shine through
// and overlapping bands grow brighter. Snow and trees come last as dark and pale foreground.
void Aurora(Canvas& c, Random& rnd, std::uint32_t s) {
  Sky(c, {{0, Hex(0x020612)}, {0.7, Hex(0x0A1A36)}});
  Stars(c, rnd, 180, 0.75);
  c.Shade([=](double u, double v, Col under) {
    Col out = under;
    for (int band = 0; band < 3; ++band) {
      // Each band's centre line lies 0.1 lower than the previous one and swings with a sine that
      // noise bends out of regularity.
      const double centre = 0.25 + 0.1 * band + 0.08 * std::sin(u * 3 + band * 2 + 4 * Fbm(u * 1.5, band, 3, s));
      const double d = (v - centre) / 0.09;
      // The noise here varies quickly with u and does not depend on v, which draws the light out
      // into upright rays. The bell curve limits the band to a height of about 0.09 to either
      // side.
      const double curtain = std::exp(-d * d) * (0.5 + 0.5 * Fbm(u * 25, band * 3.0, 3, s + 9));
      const Col hue = band == 1 ? Hex(0x60FFB0) : band == 0 ? Hex(0x30E070) : Hex(0xB060E0);
      // A negative d is above the centre line, where the band is nearly twice as strong as below
      // it.
      out = Add(out, Scale(hue, curtain * (d < 0 ? 0.9 : 0.5)));
    }
    return out;
  });
  c.Below([](double u) { return 0.78 + 0.02 * std::sin(u * 9); }, [](double, double v) { return Mix(Hex(0xC8D8F0), Hex(0x8098C0), (v - 0.78) * 4); });
  for (int i = 0; i < 16; ++i) Conifer(c, rnd.unit() * c.aspect(), 0.82 + rnd.unit() * 0.15, 0.12 + 0.1 * rnd.unit(), Hex(0x08140E));
}

void TulipField(Canvas& c, Random& rnd, std::uint32_t s) {
  Sky(c, {{0, Hex(0x4890E0)}, {0.4, Hex(0xD0E8FF)}});
  Clouds(c, s, 0.05, 0.3, Hex(0xFFFFFF), 0.4);
  Range(c, s, 0.42, 0.04, 2, 3, Hex(0x6A9A5A), Hex(0x4A7A3A));
  const Col rows[] = {Hex(0xE02030), Hex(0xF8D020), Hex(0xF070B0), Hex(0xF8F8F0), Hex(0xE86020)};
  // Rows of colour that run to a point on the horizon.
  c.Shade([&](double u, double v, Col under) {
    if (v < 0.44) return under;
    // Dividing the sideways offset by depth makes lines of equal x meet in the middle of the
    // horizon. The divisor grows from 0.05 to 1.05, so a row is 21 times as wide at the bottom as
    // at the horizon.
    const double depth = (v - 0.44) / 0.56, x = (u - c.aspect() / 2) / (0.05 + depth);
    // The added 100 keeps the value positive left of centre, where % and fmod would otherwise give
    // negative results and rows would be indexed below zero. It suffices while the aspect stays
    // under about 4.5: half of that over 0.05, times 2.2, is 99.
    const int row = static_cast<int>(std::floor(x * 2.2 + 100)) % 5;
    const double stripe = std::abs(std::fmod(x * 2.2 + 100, 1.0) - 0.5);
    const Col flowers = Scale(rows[row], 0.75 + 0.4 * Noise(u * 300 * (0.3 + depth), v * 200, s));
    // Stripe is the distance from the middle of a row, 0 to 0.5. Beyond 0.38 comes the green
    // between the rows, about a quarter of the width. Flowers fade halfway to a dull green at the
    // horizon to suggest distance.
    return stripe > 0.38 ? Mix(Hex(0x3A6A2A), Hex(0x5A8A3A), depth) : Mix(flowers, Hex(0x90A070), 0.5 * (1 - depth));
  });
  const double mu = c.aspect() * 0.78;  // a windmill
  c.Polygon({mu - 0.04, 0.46, mu + 0.04, 0.46, mu + 0.025, 0.28, mu - 0.025, 0.28}, Hex(0x6A4A3A));
  // Four sails a quarter turn apart, all starting from the same hub at v = 0.29; the 0.4 radians
  // tilt the cross off the upright.
  for (int i = 0; i < 4; ++i) {
    const double a = 0.4 + i * kPi / 2;
    c.Line(mu, 0.29, mu + std::cos(a) * 0.12, 0.29 + std::sin(a) * 0.12, 0.02, Hex(0xE8E0D0));
  }
  (void)rnd;
}

// Escape-time rendering: each pixel supplies the constant, z starts at zero, and the count of
// steps until z grows large picks the colour. The view is span = 0.012 tall, centred on (cx, cy).
void Mandelbrot(Canvas& c, Random&, std::uint32_t) {
  const double cx = -0.7436447860, cy = 0.1318252536, span = 0.012;
  c.Shade([&](double u, double v, Col) {
    const double cr = cx + (u - c.aspect() / 2) * span, ci = cy + (v - 0.5) * span;
    double zr = 0, zi = 0;
    int n = 0;
    for (; n < 400 && zr * zr + zi * zi < 64; ++n) {
      // The new real part waits in t because the next line still needs the old zr.
      const double t = zr * zr - zi * zi + cr;
      zi = 2 * zr * zi + ci;
      zr = t;
    }
    if (n >= 400) return Hex(0x050010);
    // Turns the whole-number count into a smooth one so that no colour steps show. Leaving with a
    // squared size of 64 at step n gives n + 1 - log2(3) = n - 0.585. Leaving one step later at
    // about 4096 gives n + 2 - log2(6), which is the same value, so neighbouring counts join up.
    const double smooth = n + 1 - std::log2(std::log2(zr * zr + zi * zi) / 2);
    // The palette repeats every 40 steps. Its first and last stops hold the same colour, so the
    // jump from 1 back to 0 leaves no seam.
    const double t = std::fmod(smooth / 40.0, 1.0);
    return Along({{0, Hex(0x0A0A50)}, {0.3, Hex(0x2080D0)}, {0.55, Hex(0xF0F0E0)}, {0.75, Hex(0xF0A020)}, {1, Hex(0x0A0A50)}}, t);
  });
}

// Trees are painted from the far edge of the wood to the near one: base moves from 0.6 to 0.9 and
// size from 0.25 to 0.45 as i rises, so later trees properly overlap earlier ones.
void AutumnWood(Canvas& c, Random& rnd, std::uint32_t s) {
  Sky(c, {{0, Hex(0x7AA8D8)}, {0.5, Hex(0xF0E0C0)}});
  Range(c, s, 0.5, 0.1, 2, 4, Hex(0x9A7A6A), Hex(0x7A5A4A));
  c.Below([](double) { return 0.7; }, [=](double u, double v) { return Scale(Mix(Hex(0xB06020), Hex(0x6A3A18), v - 0.7), 0.8 + 0.4 * Fbm(u * 50, v * 50, 3, s)); });
  const Col leaves[] = {Hex(0xD04010), Hex(0xE8A020), Hex(0xB82810), Hex(0xE07818), Hex(0x8A9020)};
  for (int i = 0; i < 14; ++i) {
    const double depth = i / 13.0;
    // The bound given to below must match the length of leaves; change both together.
    LeafyTree(c, rnd, rnd.unit() * c.aspect(), 0.6 + 0.3 * depth, 0.25 + 0.2 * depth, leaves[rnd.below(5)]);
  }
  c.Line(0, 0.95, c.aspect(), 0.88, 0.05, Hex(0xA88A60));  // a path
}

void Lighthouse(Canvas& c, Random& rnd, std::uint32_t s) {
  Sky(c, {{0, Hex(0x1A2040)}, {0.4, Hex(0x6A4A7A)}, {0.62, Hex(0xF09060)}});
  Stars(c, rnd, 40, 0.3, 0.7);
  c.Shade([=](double u, double v, Col under) {  // the beam
    // The angle is taken around the lamp at (0.95, 0.3). Since v grows downwards, 2.9 radians
    // points left and slightly down. The beam's upper limit, 2.98, stays short of pi, so the jump
    // in atan2 from pi to -pi never cuts through it.
    const double a = std::atan2(v - 0.3, u - 0.95);
    const double d = std::abs(a - 2.9);
    // The light fades linearly to either side of the beam's axis and also with distance, and is
    // gone 1.2 away from the lamp.
    return d < 0.08 ? Add(under, Scale(Hex(0xFFF0B0), 0.5 * (1 - d / 0.08) * (1 - Smooth(0, 1.2, std::hypot(u - 0.95, v - 0.3))))) : under;
  });
  // An opaque sea painted after the beam, so any light that would fall below 0.62 is covered. Rock
  // and tower follow and stand in front of both.
  c.Box(0, 0.62, c.aspect(), 1, Hex(0x182838));
  c.Shade([=](double u, double v, Col under) {
    if (v < 0.62) return under;
    return Mix(under, Hex(0xF09060), 0.35 * Smooth(0.6, 0.8, Noise(u * 40, v * 120, s)) * (1 - (v - 0.62) * 2));
  });
  c.Polygon({0.7, 0.65, 0.85, 0.5, 1.1, 0.48, c.aspect(), 0.55, c.aspect(), 1, 0.6, 1}, Hex(0x2A2020));
  c.Polygon({0.92, 0.5, 0.98, 0.5, 0.97, 0.3, 0.93, 0.3}, Hex(0xF0E8E0));
  for (int i = 0; i < 3; ++i) c.Box(0.925, 0.34 + i * 0.05, 0.975, 0.36 + i * 0.05, Hex(0xC02020));
  c.Box(0.925, 0.27, 0.975, 0.3, Hex(0xFFE890));
  c.Polygon({0.92, 0.27, 0.98, 0.27, 0.95, 0.24}, Hex(0x302020));
}

void DuskCity(Canvas& c, Random& rnd, std::uint32_t s) {
  Sky(c, {{0, Hex(0x1A1A4A)}, {0.4, Hex(0x6A3A7A)}, {0.7, Hex(0xF08A50)}});
  Clouds(c, s, 0.1, 0.45, Hex(0xC06070), 0.3, 2);
  double u = 0;
  // Buildings are set side by side until the right edge is passed. Each step moves on by at least
  // 0.054, so the loop ends, and the last building may run over the edge.
  while (u < c.aspect()) {
    const double w = 0.05 + 0.07 * rnd.unit(), top = 0.35 + 0.35 * rnd.unit();
    const Col wall = Mix(Hex(0x202038), Hex(0x383050), rnd.unit());
    c.Box(u, top, u + w, 0.9, wall);
    // Windows sit on a fixed grid inside the wall and about 45 in 100 are lit; the dark ones are
    // just left as wall. A lit window takes a second draw for its tint, so the number of draws
    // depends on the size and luck of each building.
    for (double wy = top + 0.02; wy < 0.88; wy += 0.025)
      for (double wx = u + 0.008; wx < u + w - 0.01; wx += 0.016)
        if (rnd.unit() < 0.45) c.Box(wx, wy, wx + 0.008, wy + 0.012, Mix(Hex(0xFFD080), Hex(0xFFF0C0), rnd.unit()));
    if (rnd.unit() < 0.3) c.Line(u + w / 2, top, u + w / 2, top - 0.06, 0.004, wall);
    u += w + 0.004;
  }
  c.Box(0, 0.9, c.aspect(), 1, Hex(0x101020));
  Reflect(c, 0.9, Hex(0x101028), 0.4, s, 0.006);
}

void Composition(Canvas& c, Random& rnd, std::uint32_t s) {
  // Planes of colour between black bars, in the manner of the modern masters.
  c.Shade([=](double u, double v, Col) { return Scale(Hex(0xF0ECE0), 0.92 + 0.1 * Fbm(u * 60, v * 60, 3, s)); });
  // Both lists include the canvas borders, so the bars drawn along them also frame the picture.
  // Four columns and four rows lie between the five lines in each direction.
  const double xs[] = {0.0, 0.28, 0.62, 0.95, c.aspect()};
  const double ys[] = {0.0, 0.22, 0.58, 0.8, 1.0};
  const Col fills[] = {Hex(0xD02818), Hex(0x1838A0), Hex(0xF0C818), Hex(0x101010), Hex(0xE8E4D8), Hex(0xC8C4B8)};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      const int k = (i * 7 + j * 3 + static_cast<int>(s)) % 9;
      if (k < 6) c.Box(xs[i], ys[j], xs[i + 1], ys[j + 1], Scale(fills[k], 0.95 + 0.1 * rnd.unit()));
    }
  // The bars come after the fills and hide their shared edges. Those on the borders lie half
  // outside the canvas and look half as thick.
  for (double x : xs) c.Box(x - 0.012, 0, x + 0.012, 1, Hex(0x0A0A0A));
  for (double y : ys) c.Box(0, y - 0.012, c.aspect(), y + 0.012, Hex(0x0A0A0A));
  // A last pass over bars and fills alike gives the picture one common surface grain.
  c.Shade([=](double u, double v, Col under) { return Scale(under, 0.94 + 0.1 * Fbm(u * 90, v * 90, 2, s + 3)); });
}

void FujiTerraces(Canvas& c, Random&, std::uint32_t s) {
  Sky(c, {{0, Hex(0x5A9AE0)}, {0.5, Hex(0xE8F0F8)}});
  const double mu = c.aspect() * 0.5;
  // The summit stands at v = 0.2 on the middle line and the flanks fall away by a power curve. At
  // 0.3 to the side the sum is 0.48 to the power 1.4, about 0.36, times 0.9, which puts the slope
  // at v = 0.52.
  c.Below([=](double u) { return 0.2 + std::pow(std::abs(u - mu) * 1.6, 1.4) * 0.9; },
          [=](double u, double v) {
            // A quick sine and some noise make the lower edge of the snow uneven instead of level.
            const double snow = 0.34 + 0.03 * std::sin(u * 80) + 0.02 * Noise(u * 30, 0, s);
            return v < snow ? Mix(Hex(0xFFFFFF), Hex(0xC8D4E8), (u - mu) * 3 + 0.3) : Mix(Hex(0x6A7AA8), Hex(0x8A9AC0), (v - 0.3) * 2);
          });
  Clouds(c, s + 1, 0.38, 0.52, Hex(0xFFFFFF), 0.5, 2);
  // Each terrace fills everything beneath its edge and the next one covers all but a strip of it,
  // so the loop must run from the top down.
  for (int t = 0; t < 9; ++t) {  // rice terraces stepping down
    const double base = 0.55 + t * 0.05;
    const std::uint32_t seed = s + 10 + static_cast<std::uint32_t>(t);
    c.Below([=](double u) { return base + 0.02 * std::sin(u * 3 + t); },
            [=](double u, double v) {
              // Repeats the outline formula from the line that starts this Below call. The two
              // must stay the same, or the dark edge, 0.006 thick, would come away from the
              // terrace's rim.
              const double lip = v - (base + 0.02 * std::sin(u * 3 + t));
              const Col field = t % 2 ? Hex(0x5AA040) : Hex(0x80B848);
              return lip < 0.006 ? Hex(0x3A6A28) : Scale(field, 0.85 + 0.25 * Fbm(u * 40, v * 80, 3, seed));
            });
  }
}

void CoralReef(Canvas& c, Random& rnd, std::uint32_t s) {
  c.Shade([=](double u, double v, Col) {
    Col sea = Mix(Hex(0x30B0D0), Hex(0x062850), v);
    // The eighth power narrows each crest of the sine to a thin shaft of light. Cutting off
    // negative values first matters because an even power would turn the troughs into shafts too.
    // The last factor lets the light die out towards the bottom.
    const double ray = std::pow(std::max(0.0, std::sin((u - v * 0.3) * 18 + 3 * Noise(u * 3, 0, s))), 8) * (1 - v);
    return Add(sea, Scale(Hex(0x80FFF0), 0.35 * ray));
  });
  c.Below([=](double u) { return 0.82 + 0.04 * Fbm(u * 4, 0, 3, s); },
          [=](double u, double v) { return Scale(Hex(0xD8C890), 0.7 + 0.4 * Fbm(u * 60, v * 60, 3, s)); });
  const Col corals[] = {Hex(0xF05060), Hex(0xF09030), Hex(0xC050D0), Hex(0xF0E050)};
  for (int i = 0; i < 10; ++i) {
    const double u = rnd.unit() * c.aspect(), base = 0.86 + rnd.unit() * 0.08, h = 0.1 + 0.12 * rnd.unit();
    const Col col = corals[rnd.below(4)];
    for (int b = 0; b < 6; ++b) {
      // Six branches fan out around straight up, which is -pi/2 here. Taking 2.5 from b centres
      // them, from -0.75 to +0.75 radians.
      const double a = -kPi / 2 + (b - 2.5) * 0.3;
      c.Line(u, base, u + std::cos(a) * h, base + std::sin(a) * h, 0.014, col);
      c.Disc(u + std::cos(a) * h, base + std::sin(a) * h, 0.012, Scale(col, 1.2));
    }
  }
  // The fish face left: the tail triangle is at the right end and the eye near the left. The white
  // stripe is laid over the body at 0.7 opacity so that some of the colour shows through.
  for (int i = 0; i < 7; ++i) {  // fish
    const double u = rnd.unit() * c.aspect(), v = 0.25 + 0.45 * rnd.unit(), r = 0.025 + 0.02 * rnd.unit();
    const Col col = rnd.unit() < 0.5 ? Hex(0xF8A020) : Hex(0xF8F040);
    c.Ellipse(u, v, r * 1.6, r, 0, col);
    c.Polygon({u + r * 1.4, v, u + r * 2.4, v - r * 0.8, u + r * 2.4, v + r * 0.8}, col);
    c.Box(u - r * 0.3, v - r, u, v + r, Hex(0xFFFFFF), 0.7);
    c.Disc(u - r * 1.0, v - r * 0.2, r * 0.18, Hex(0x101010));
  }
  for (int i = 0; i < 30; ++i) c.Disc(0.3 + rnd.unit() * 0.1, 0.8 - rnd.unit() * 0.7, 0.004 + 0.004 * rnd.unit(), Hex(0xD0F8FF), 0.6);
}

// The main peak's snow line works out at 0.55 - 0.45 * 0.45 = 0.35, well down its slopes, while
// the nearer range has it at 0.75 - 0.15 * 0.9 = 0.615 and is white just around its tops.
void SnowPeak(Canvas& c, Random&, std::uint32_t s) {
  Sky(c, {{0, Hex(0x1050B0)}, {0.6, Hex(0x90C0F0)}});
  Range(c, s, 0.55, 0.45, 1.1, 6, Hex(0xF8F8FF), Hex(0x7080A0), 0.55, 0.8);
  Range(c, s + 1, 0.75, 0.15, 2, 5, Hex(0x5A6A80), Hex(0x303A48), 0.1, 0.5);
  c.Below([=](double u) { return 0.86 + 0.03 * Fbm(u * 3, 0, 3, s); }, [=](double u, double v) { return Scale(Hex(0xE8F0FF), 0.85 + 0.15 * Fbm(u * 20, v * 20, 3, s + 5)); });
}

void FruitBowl(Canvas& c, Random&, std::uint32_t s) {
  c.Shade([=](double u, double v, Col) {  // a wall lit from the left, then the table
    if (v < 0.62) return Scale(Mix(Hex(0x8A6A4A), Hex(0x3A2A20), u / c.aspect()), 0.9 + 0.15 * Fbm(u * 20, v * 20, 3, s));
    return Scale(Hex(0x6A3A20), 0.75 + 0.3 * Noise(u * 3, v * 90, s + 1));
  });
  const double bu = c.aspect() * 0.5;
  c.Ellipse(bu, 0.82, 0.34, 0.05, 0, Hex(0x201008), 0.5);  // shadow
  // Offsets are from the bowl's middle line, while dv is a plain height on the canvas. Later fruit
  // lies over earlier fruit, so the order of the entries sets the stacking.
  const struct {
    double du, dv, r;
    Col col;
  } fruit[] = {{-0.17, 0.6, 0.1, Hex(0xC02010)}, {0.0, 0.56, 0.11, Hex(0xE88A18)}, {0.18, 0.6, 0.095, Hex(0x88B020)},
               {-0.08, 0.5, 0.08, Hex(0xD8B830)}, {0.1, 0.48, 0.08, Hex(0x601060)}};
  // Three discs give a round look: a darkened one for the shaded side, a smaller one moved up and
  // left in the full colour, and a small highlight further the same way. This agrees with the wall
  // being lit from the left.
  for (const auto& f : fruit) {
    c.Disc(bu + f.du, f.dv, f.r, Scale(f.col, 0.7));
    c.Disc(bu + f.du - f.r * 0.15, f.dv - f.r * 0.15, f.r * 0.8, f.col);
    c.Disc(bu + f.du - f.r * 0.4, f.dv - f.r * 0.4, f.r * 0.18, Hex(0xFFF8E0), 0.6);
  }
  c.Line(bu + 0.0, 0.45, bu + 0.02, 0.41, 0.008, Hex(0x4A3010));
  // Painted after the fruit, so it hides their lower parts and they seem to rest inside it.
  c.Polygon({bu - 0.32, 0.62, bu + 0.32, 0.62, bu + 0.2, 0.8, bu - 0.2, 0.8}, Hex(0x2A5A8A));  // the bowl
  c.Box(bu - 0.32, 0.615, bu + 0.32, 0.635, Hex(0x6A9AC8));
  c.Shade([=](double u, double v, Col under) {  // a window's light across the scene
    // The light is strongest along the slanting line u = 0.35 + 0.3 v, where it brightens by 35
    // percent, and falls off to both sides. It runs last so that wall, fruit and bowl share it.
    return Scale(under, 1.0 + 0.35 * std::exp(-std::pow((u - 0.35 - v * 0.3) / 0.3, 2)));
  });
}

// A title card on swirling colour between a and b. The rings are circles around the middle bent by
// noise, and the brightness of 0.35 to 0.65 keeps the ground dark enough for the pale letters to
// stand out.
void Title(Canvas& c, Random& rnd, std::uint32_t s, const char* subtitle, Col a, Col b) {
  c.Shade([=](double u, double v, Col) {
    const double n = Fbm(u * 2, v * 2, 5, s);
    const double rings = 0.5 + 0.5 * std::sin(std::hypot(u - c.aspect() / 2, v - 0.5) * 30 + n * 6);
    return Scale(Mix(a, b, rings * 0.6 + n * 0.4), 0.35 + 0.3 * v);
  });
  for (int i = 0; i < 40; ++i) c.Glow(rnd.unit() * c.aspect(), rnd.unit(), 0.01, Hex(0xFFE8A0), 0.4);
  c.Glow(c.aspect() / 2, 0.42, 0.25, Hex(0x402810), 0.6);
  // The large word covers v = 0.3 to 0.5 and the subtitle 0.6 to 0.66; the rule at 0.56 fits in
  // the space between them. A change of size or position has to keep them apart.
  Lettering(c, "DOZAR", 0.3, 0.2, Hex(0xFFE890), Hex(0x100808));
  Lettering(c, subtitle, 0.6, 0.06, Hex(0xF0F0FF), Hex(0x100808));
  c.Box(c.aspect() * 0.25, 0.56, c.aspect() * 0.75, 0.565, Hex(0xFFE890));
}

void Canyon(Canvas& c, Random& rnd, std::uint32_t s) {
  Sky(c, {{0, Hex(0x3070C0)}, {0.45, Hex(0xF0D8B8)}});
  Clouds(c, s, 0.05, 0.3, Hex(0xFFF8F0), 0.3, 2);
  for (int layer = 0; layer < 4; ++layer) {
    const double base = 0.5 + layer * 0.14;
    // Mesas: flat tops with steep sides, a few to each layer.
    std::vector<std::array<double, 3>> mesas;
    // Far layers get three mesas and the nearest six. Each entry holds the centre, the height and
    // the half-width.
    for (int i = 0; i < 3 + layer; ++i) mesas.push_back({rnd.unit() * c.aspect(), rnd.range(0.06, 0.2), rnd.range(0.1, 0.25)});
    const std::uint32_t seed = s + static_cast<std::uint32_t>(layer) * 3;
    auto top = [=](double u) {
      double h = 0.02 * Fbm(u * 10, layer, 3, seed);
      // Full height holds over the inner 80 percent of the half-width and drops to nothing in the
      // outer fifth, which gives the flat top and steep sides. The highest mesa wins where several
      // overlap, and the slight noise floor shapes the ground between them.
      for (const auto& m : mesas) h = std::max(h, m[1] * Smooth(m[2], m[2] * 0.8, std::abs(u - m[0])));
      return base - h;
    };
    c.Below(top, [=](double u, double v) {
      const double strata = 0.5 + 0.5 * std::sin(v * 120 + 2 * Noise(u * 8, v * 8, seed));
      const Col rock = Mix(Hex(0xA84018), Hex(0xE08850), 0.3 + 0.4 * strata);
      const double shade = 0.75 + 0.25 * Smooth(0.4, 0.6, Noise(u * 6, layer, seed + 1));
      // Haze for distance: the far layer is mixed 0.3 towards a pale tone, the following ones 0.2
      // and 0.1, and the nearest not at all.
      return Mix(Scale(rock, shade * (0.7 + 0.1 * layer)), Hex(0xE0C8B8), 0.3 * (3 - layer) / 3.0);
    });
  }
  c.Shade([=](double u, double v, Col under) {  // the river at the bottom
    // Negative inside the river. The half-width grows from 0.012 at v = 0.88 to 0.06 at the
    // bottom, so the water widens towards the viewer while its middle line swings with the sine.
    const double d = std::abs(u - c.aspect() * 0.5 - 0.15 * std::sin(v * 8)) - (v - 0.85) * 0.4;
    return v > 0.88 && d < 0 ? Mix(Hex(0x3080A0), Hex(0x90D0E0), Noise(u * 80, v * 80, s)) : under;
  });
}

void Nebula(Canvas& c, Random& rnd, std::uint32_t s) {
  c.Shade([=](double u, double v, Col) {
    const double n1 = Fbm(u * 2.5, v * 2.5, 6, s), n2 = Fbm(u * 3 + 5, v * 3, 6, s + 3);
    const double d = std::hypot(u - c.aspect() * 0.55, (v - 0.5) * 1.3);
    // The cloud exists where the noise is high and the point is near the centre; multiplying the
    // two gives ragged edges without filling the whole sky.
    const double body = Smooth(0.3, 0.8, n1) * (1 - Smooth(0.1, 0.65, d));
    Col col = Mix(Hex(0x04030E), Hex(0x1A1030), Fbm(u * 1.5 + 9, v * 1.5, 5, s + 5));  // faint dust
    col = Add(col, Scale(Mix(Hex(0xC02868), Hex(0x3850E0), n2), body * 1.4));
    // The cube leaves thin parts nearly untouched, so the warm light gathers in the densest part:
    // a body of 0.5 counts as 0.125.
    col = Add(col, Scale(Hex(0xFFD8A0), std::pow(body, 3) * 1.2));
    return col;
  });
  Stars(c, rnd, 400, 1.0);
  // Four bright stars with a glow and a thin cross of light, added after the ordinary stars.
  for (int i = 0; i < 4; ++i) {
    const double u = rnd.unit() * c.aspect(), v = rnd.unit();
    c.Glow(u, v, 0.01, Hex(0xFFFFFF), 1.2);
    c.Line(u - 0.03, v, u + 0.03, v, 0.002, Hex(0xFFFFFF), 0.6);
    c.Line(u, v - 0.03, u, v + 0.03, 0.002, Hex(0xFFFFFF), 0.6);
  }
}

void CherryBlossom(Canvas& c, Random& rnd, std::uint32_t s) {
  Sky(c, {{0, Hex(0x80B8F0)}, {1, Hex(0xF0F4FF)}});
  Clouds(c, s, 0.55, 0.95, Hex(0xFFFFFF), 0.45, 2);
  // A branch from the top left, with twigs.
  std::vector<std::pair<double, double>> tips;
  // The lambda receives itself as self so that it can recurse. Every call draws one piece of wood
  // and then splits in two, shorter and thinner each time. Starting at depth 5 yields 32 end
  // points, which are collected in tips.
  auto branch = [&](auto&& self, double u, double v, double a, double len, double width, int depth) -> void {
    const double u2 = u + std::cos(a) * len, v2 = v + std::sin(a) * len;
    c.Line(u, v, u2, v2, width, Hex(0x3A2418));
    if (depth == 0) {
      tips.emplace_back(u2, v2);
      return;
    }
    self(self, u2, v2, a - 0.35 - 0.2 * rnd.unit(), len * 0.72, width * 0.65, depth - 1);
    self(self, u2, v2, a + 0.3 + 0.2 * rnd.unit(), len * 0.65, width * 0.6, depth - 1);
  };
  branch(branch, -0.02, 0.12, 0.35, 0.35, 0.035, 5);
  // Blossoms wait until the whole branch is drawn, so no later twig crosses over a flower. Three
  // to each tip makes 96.
  for (auto [u, v] : tips)
    for (int k = 0; k < 3; ++k)
      Flower(c, u + (rnd.unit() - 0.5) * 0.08, v + (rnd.unit() - 0.5) * 0.08, 0.028, 5, Mix(Hex(0xF8C0D0), Hex(0xFFFFFF), rnd.unit() * 0.6),
             Hex(0xD04070), rnd.unit() * 6);
  for (int i = 0; i < 25; ++i)
    c.Ellipse(rnd.unit() * c.aspect(), 0.3 + rnd.unit() * 0.7, 0.01, 0.005, rnd.unit() * 3, Hex(0xF8C8D8), 0.8);
}

void PalmBeach(Canvas& c, Random& rnd, std::uint32_t s) {
  Sky(c, {{0, Hex(0x1878D8)}, {0.5, Hex(0xB8E0F8)}});
  Clouds(c, s, 0.1, 0.35, Hex(0xFFFFFF), 0.35);
  c.Shade([=](double u, double v, Col under) {
    if (v < 0.5) return under;
    // Three zones from top to bottom: sky left alone, sea down to a shoreline that sways by 0.02
    // around 0.72, and sand for the rest.
    if (v < 0.72 + 0.02 * std::sin(u * 12)) {
      const double t = (v - 0.5) / 0.22;
      return Mix(Mix(Hex(0x0A5AA0), Hex(0x20C0C8), t), Hex(0xFFFFFF), 0.2 * Smooth(0.7, 0.9, Noise(u * 50, v * 150, s)));
    }
    return Scale(Hex(0xF0D8A0), 0.85 + 0.2 * Fbm(u * 80, v * 80, 3, s + 1));
  });
  const double pu = c.aspect() * 0.25;
  // The trunk is a chain of thirty overlapping discs that bends right with the square of t and
  // tapers from 0.022 to 0.014. Light and dark discs alternate and look like rings.
  for (int i = 0; i < 30; ++i) {  // a curving trunk
    const double t = i / 29.0;
    c.Disc(pu + 0.12 * t * t, 0.9 - 0.62 * t, 0.022 - 0.008 * t, Scale(Hex(0x8A6038), 0.8 + 0.3 * (i % 2)));
  }
  // This is where the trunk ends: at t = 1 it has moved 0.12 to the right and up to 0.9 - 0.62 =
  // 0.28. Changing the trunk's curve means changing this point too.
  const double tu = pu + 0.12, tv = 0.28;
  for (int f = 0; f < 8; ++f) {
    const double a = f * 2 * kPi / 8 + 0.3;
    for (int k = 0; k < 20; ++k) {
      const double t = k / 19.0, r = 0.22 * t;
      // Each frond is twenty small ellipses set across its direction. The squared term makes it
      // droop more towards the tip, and the factor 0.6 flattens the crown.
      const double u = tu + std::cos(a) * r, v = tv + std::sin(a) * r * 0.6 + 0.12 * t * t;
      c.Ellipse(u, v, 0.02, 0.006, a + kPi / 2, Hex(0x2A7A20));
    }
  }
  c.Disc(tu, tv + 0.02, 0.02, Hex(0x5A3A18));
  (void)rnd;
}

void Circles(Canvas& c, Random& rnd, std::uint32_t s) {
  // Circles in circles, floating over a warm ground.
  c.Shade([=](double u, double v, Col) { return Scale(Mix(Hex(0xE8D8B0), Hex(0xC8A878), v), 0.92 + 0.12 * Fbm(u * 30, v * 30, 3, s)); });
  const Col inks[] = {Hex(0x1838A0), Hex(0xD02818), Hex(0xF0B818), Hex(0x208050), Hex(0x201818), Hex(0x8030A0)};
  for (int i = 0; i < 11; ++i) {
    const double u = rnd.unit() * c.aspect(), v = rnd.unit(), r = 0.05 + 0.15 * rnd.unit();
    // The largest disc comes first, then 0.78, 0.56 and 0.34 of its radius, so the inner rings
    // remain visible. Colours are drawn freely and two neighbouring rings may match.
    for (int ring = 0; ring < 4; ++ring) c.Disc(u, v, r * (1 - ring * 0.22), inks[static_cast<std::size_t>(rnd.below(6))], 0.9);
  }
  for (int i = 0; i < 6; ++i) c.Line(rnd.unit() * c.aspect(), rnd.unit(), rnd.unit() * c.aspect(), rnd.unit(), 0.008, Hex(0x201818));
}

void Lavender(Canvas& c, Random&, std::uint32_t s) {
  Sky(c, {{0, Hex(0x4060B0)}, {0.35, Hex(0xF0B8A0)}, {0.45, Hex(0xF8D8B0)}});
  Sun(c, c.aspect() * 0.65, 0.42, 0.05, Hex(0xFFF0D0), Hex(0xFFC080), 0.5);
  Range(c, s, 0.46, 0.03, 2, 3, Hex(0x8070A0), Hex(0x605080));
  c.Shade([&](double u, double v, Col under) {
    if (v < 0.47) return under;
    // Perspective as in TulipField, with the rows meeting at 0.4 of the width. The smaller divisor
    // of 0.02 at the horizon draws them together more tightly.
    const double depth = (v - 0.47) / 0.53, x = (u - c.aspect() * 0.4) / (0.02 + depth);
    const double row = std::abs(std::fmod(x * 3 + 100, 1.0) - 0.5) * 2;
    // Row is 0 in the middle of a strip and 1 at its borders, so the flowers fill the middle and
    // the green shows between strips.
    const double bloom = Smooth(0.25, 0.6, 1 - row);
    const Col lav = Scale(Mix(Hex(0x6A3A9A), Hex(0xA070D0), Noise(u * 200, v * 200, s)), 0.8 + 0.4 * depth);
    return Mix(Mix(Hex(0x4A6A30), Hex(0x6A8A40), depth), lav, bloom);
  });
  const double tu = c.aspect() * 0.25;  // a lone tree on the ridge
  c.Line(tu, 0.47, tu, 0.4, 0.008, Hex(0x302830));
  c.Disc(tu, 0.39, 0.035, Hex(0x383048));
  c.Disc(tu - 0.025, 0.41, 0.025, Hex(0x383048));
  c.Disc(tu + 0.025, 0.41, 0.025, Hex(0x383048));
}

// Uses the same iteration as Mandelbrot with the roles exchanged: the pixel gives the starting z
// and the constant is the same everywhere.
void Julia(Canvas& c, Random&, std::uint32_t) {
  const double kr = -0.8, ki = 0.156;
  c.Shade([&](double u, double v, Col) {
    double zr = (u - c.aspect() / 2) * 2.6, zi = (v - 0.5) * 2.6;
    int n = 0;
    for (; n < 200 && zr * zr + zi * zi < 16; ++n) {
      const double t = zr * zr - zi * zi + kr;
      zi = 2 * zr * zi + ki;
      zr = t;
    }
    if (n >= 200) return Hex(0x200818);
    // The square root spreads out the low counts, where much of the change lies: a smooth count of
    // 50 out of 200 lands at 0.5 on the gradient rather than 0.25.
    const double t = std::sqrt((n + 1 - std::log2(std::log2(zr * zr + zi * zi) / 2)) / 200.0);
    return Along({{0, Hex(0x04040C)}, {0.25, Hex(0x0A3A5A)}, {0.5, Hex(0x40B0A0)}, {0.7, Hex(0xF0E8A0)}, {0.85, Hex(0xE05030)}, {1, Hex(0x400818)}}, t);
  });
}

// The sun is centred at 0.5, the base of the first field, so the fields painted after it cover its
// lower part. Each field has its own wave and furrow spacing through f, and covers the foot of the
// one behind.
void SunriseFields(Canvas& c, Random&, std::uint32_t s) {
  Sky(c, {{0, Hex(0x3050A0)}, {0.3, Hex(0xE08080)}, {0.5, Hex(0xFFD8A0)}});
  Sun(c, c.aspect() * 0.4, 0.5, 0.06, Hex(0xFFF0C0), Hex(0xFFB060), 0.6);
  for (int f = 0; f < 6; ++f) {
    const double base = 0.5 + f * 0.1;
    const Col fields[] = {Hex(0x809040), Hex(0xC0A040), Hex(0x507030), Hex(0xD8B850), Hex(0x406828), Hex(0xA09038)};
    c.Below([=](double u) { return base + 0.04 * std::sin(u * (2 + f) + f) - 0.02 * Fbm(u * 3, f, 3, s); },
            [=](double u, double v) { return Scale(fields[f], 0.85 + 0.15 * std::sin(u * 200 * (0.5 + f) + v * 50)); });
  }
}

void Storm(Canvas& c, Random& rnd, std::uint32_t s) {
  c.Shade([=](double u, double v, Col) {
    const double n = Fbm(u * 2, v * 4, 6, s);
    return Mix(Hex(0x1A2028), Hex(0x6A7480), n * (1.2 - v));
  });
  double u = c.aspect() * 0.6, v = 0.05;  // the bolt
  // A random walk from the clouds to the horizon. Each step goes down by 0.03 to 0.07, so the bolt
  // has between 9 and 19 pieces, and about one in five sprouts a thin fork. The new end becomes
  // the next start, which keeps the line unbroken.
  while (v < 0.62) {
    const double u2 = u + (rnd.unit() - 0.5) * 0.08, v2 = v + 0.03 + 0.04 * rnd.unit();
    c.Glow(u, v, 0.03, Hex(0x6080C0), 0.25);
    c.Line(u, v, u2, v2, 0.006, Hex(0xF0F4FF));
    if (rnd.unit() < 0.2) c.Line(u2, v2, u2 + (rnd.unit() - 0.3) * 0.1, v2 + 0.06, 0.003, Hex(0xC8D8FF));
    u = u2;
    v = v2;
  }
  c.Shade([=](double uu, double vv, Col under) {
    if (vv < 0.62) return under;
    // Rows of waves, closer together toward the horizon, their crests torn into foam.
    const double depth = (vv - 0.62) / 0.38;
    // The reciprocal packs the waves near the horizon: it falls from 41.7 at depth 0 to 15.6 at
    // depth 0.1 but then just to 2.4 at depth 1, so two thirds of the phase pass in the top tenth.
    // The noise bends the rows.
    const double phase = 2.5 / (depth + 0.06) + 2.5 * Fbm(uu * 4 / (depth + 0.2), vv * 6, 4, s);
    const double crest = 0.5 + 0.5 * std::sin(phase);
    const Col sea = Mix(Hex(0x34464E), Hex(0x0A1418), depth);
    // Foam needs both a high crest and a high noise value, which breaks the white into patches
    // along the wave tops.
    const double foam = Smooth(0.8, 0.97, crest) * Smooth(0.35, 0.7, Fbm(uu * 25, vv * 40, 3, s + 1));
    return Mix(Scale(sea, 0.8 + 0.4 * crest), Hex(0xC8D8E0), foam);
  });
}

void MoonSea(Canvas& c, Random& rnd, std::uint32_t s) {
  Sky(c, {{0, Hex(0x020410)}, {0.6, Hex(0x142448)}});
  Stars(c, rnd, 250, 0.6);
  Sun(c, c.aspect() * 0.35, 0.3, 0.1, Hex(0xF8F4E0), Hex(0x304878), 0.7);
  for (int i = 0; i < 6; ++i)  // the moon's seas
    c.Disc(c.aspect() * 0.35 + (rnd.unit() - 0.5) * 0.12, 0.3 + (rnd.unit() - 0.5) * 0.12, 0.015 + 0.02 * rnd.unit(), Hex(0xC8C4B0), 0.6);
  c.Box(0, 0.62, c.aspect(), 1, Hex(0x081020));
  c.Shade([=](double u, double v, Col under) {
    if (v < 0.62) return under;
    // The glitter lies straight below the moon, sharing its 0.35 of the width, and widens from
    // 0.04 to 0.23 by the bottom edge. Move the moon and this has to move with it.
    const double d = std::abs(u - c.aspect() * 0.35) / (0.04 + (v - 0.62) * 0.5);
    const double glint = Smooth(0.5, 0.85, Noise(u * 80, v * 300, s)) * std::exp(-d * d);
    return Add(Mix(Hex(0x0A1830), Hex(0x040810), (v - 0.62) * 2.6), Scale(Hex(0xE8E8D0), glint));
  });
}

void Pagoda(Canvas& c, Random&, std::uint32_t s) {
  Sky(c, {{0, Hex(0x402060)}, {0.5, Hex(0xF06040)}, {0.75, Hex(0xFFC060)}});
  Sun(c, c.aspect() * 0.62, 0.58, 0.1, Hex(0xFF9040), Hex(0xFF6020), 0.4);
  Range(c, s, 0.78, 0.1, 1.5, 4, Hex(0x502038), Hex(0x301828));
  const double pu = c.aspect() * 0.35;
  const Col ink = Hex(0x180810);
  for (int tier = 0; tier < 5; ++tier) {
    // Each storey is 0.1 higher and narrower than the last, from 0.14 at the bottom to 0.068 at
    // the fifth. Wall, sloping roof and the two upturned eaves are all worked out from v and w.
    const double v = 0.75 - tier * 0.1, w = 0.14 - tier * 0.018;
    c.Box(pu - w * 0.6, v - 0.06, pu + w * 0.6, v, ink);
    c.Polygon({pu - w - 0.03, v - 0.05, pu + w + 0.03, v - 0.05, pu + w * 0.6, v - 0.085, pu - w * 0.6, v - 0.085}, ink);
    c.Polygon({pu - w - 0.03, v - 0.05, pu - w - 0.04, v - 0.065, pu - w, v - 0.06}, ink);
    c.Polygon({pu + w + 0.03, v - 0.05, pu + w + 0.04, v - 0.065, pu + w, v - 0.06}, ink);
  }
  // The spire starts at 0.27, just inside the top roof, whose upper edge is at 0.35 - 0.085 =
  // 0.265.
  c.Line(pu, 0.27, pu, 0.17, 0.006, ink);
  c.Box(0, 0.84, c.aspect(), 1, Hex(0x200818));
  Reflect(c, 0.84, Hex(0x301028), 0.3, s, 0.008);
}

void Sunflowers(Canvas& c, Random& rnd, std::uint32_t s) {
  Sky(c, {{0, Hex(0x2068C8)}, {0.5, Hex(0xA0D0F8)}});
  Clouds(c, s, 0.05, 0.3, Hex(0xFFFFFF), 0.45);
  c.Below([](double) { return 0.45; }, [=](double u, double v) { return Scale(Hex(0x3A6A20), 0.8 + 0.3 * Fbm(u * 40, v * 40, 3, s)); });
  struct Head {
    double u, v, r;
  };
  std::vector<Head> heads;
  // Heads are made in order of depth, lower and larger as i grows, so drawing them in list order
  // puts near flowers over far ones without a sort.
  for (int i = 0; i < 28; ++i) {
    const double depth = i / 27.0;
    heads.push_back({rnd.unit() * c.aspect(), 0.45 + depth * 0.5, 0.03 + 0.09 * depth});
  }
  for (const Head& h : heads) {
    c.Line(h.u, h.v, h.u, h.v + h.r * 4, h.r * 0.2, Hex(0x3A7020));
    c.Ellipse(h.u + h.r * 0.8, h.v + h.r * 1.8, h.r * 0.6, h.r * 0.25, 0.5, Hex(0x4A8A28));
    Flower(c, h.u, h.v, h.r * 1.2, 16, Hex(0xF8C010), Hex(0x5A3010), rnd.unit());
    // Flower leaves a brown centre of 0.28 * 1.2 = 0.336 of r; this darker disc of 0.3 sits inside
    // it and leaves a thin lighter ring.
    c.Disc(h.u, h.v, h.r * 0.3, Hex(0x3A2008));
  }
}

void InkMountains(Canvas& c, Random&, std::uint32_t s) {
  // Layers of mist and rock in the manner of ink painting.
  c.Shade([=](double u, double v, Col) { return Scale(Hex(0xF0E8D8), 0.95 + 0.08 * Fbm(u * 50, v * 50, 3, s)); });
  for (int layer = 0; layer < 5; ++layer) {
    const double base = 0.35 + layer * 0.13;
    const std::uint32_t seed = s + static_cast<std::uint32_t>(layer);
    // Squaring the noise holds low ground down and lets the high values stand out as peaks: 0.5
    // lifts the crest by 0.125, but 0.8 lifts it by 0.32.
    auto top = [=](double u) { return base - 0.25 * std::pow(Fbm(u * (1.2 + 0.5 * layer), layer, 5, seed), 2) * 2; };
    c.Below(top, [=](double u, double v) {
      const double fade = Smooth(0, 0.12, v - top(u));
      // Ink is strongest at the crest and dissolves into the paper tone 0.12 below it, like mist
      // in the valley. The ink factor falls from 0.88 for the farthest layer to 0.4 for the
      // nearest, so near rock is darker.
      return Mix(Scale(Hex(0x303438), 0.4 + 0.12 * (4 - layer)), Hex(0xEAE4D8), 0.2 + 0.75 * fade);
    });
  }
  c.Disc(c.aspect() * 0.78, 0.18, 0.05, Hex(0xC03020));
  for (int i = 0; i < 5; ++i) {  // birds
    const double u = 0.5 + i * 0.06, v = 0.22 + 0.02 * std::sin(i * 2.0);
    c.Line(u - 0.012, v - 0.006, u, v, 0.003, Hex(0x303030));
    c.Line(u, v, u + 0.012, v - 0.006, 0.003, Hex(0x303030));
  }
}

void Balloons(Canvas& c, Random& rnd, std::uint32_t s) {
  Sky(c, {{0, Hex(0x3878D8)}, {0.7, Hex(0xD8E8F8)}});
  Range(c, s, 0.9, 0.12, 1.5, 4, Hex(0x6A9A50), Hex(0x3A6A30));
  const Col colours[][2] = {{Hex(0xE02020), Hex(0xF8E020)}, {Hex(0x2040C0), Hex(0xF0F0F0)}, {Hex(0x20A040), Hex(0xF0A020)}, {Hex(0xC020A0), Hex(0x20C0E0)}};
  for (int i = 0; i < 7; ++i) {
    const double u = 0.1 + rnd.unit() * (c.aspect() - 0.2), v = 0.15 + rnd.unit() * 0.55, r = 0.04 + 0.07 * rnd.unit();
    const auto& pair = colours[rnd.below(4)];
    // Shape is given a bounding box, a distance function that is negative inside the outline, and
    // a function for the fill.
    c.Shape(
        u - r, v - r, u + r, v + r * 1.2,
        [=](double uu, double vv) {
          // The upper half is a plain circle. Below the centre the height is stretched by 1.25 and
          // the width drawn in further down, which gives the tapering balloon.
          const double dy = vv < v ? (vv - v) : (vv - v) / 1.25;
          return std::hypot((uu - u) * (1 + std::max(0.0, vv - v) / r * 0.4), dy) - r;
        },
        [=](double uu, double) {
          // Across the balloon the value runs from 7 to 13, which makes six stripes, and the added
          // 10 keeps it positive so that % gives 0 or 1. The fill below shades from 1.1 at the
          // left to 0.8 at the right.
          const int stripe = static_cast<int>(std::floor((uu - u) / r * 3 + 10)) % 2;
          return Scale(stripe ? pair[0] : pair[1], 0.8 + 0.3 * (1 - (uu - u + r) / (2 * r)));
        });
    c.Line(u - r * 0.3, v + r * 1.15, u - r * 0.15, v + r * 1.5, 0.002, Hex(0x302010));
    c.Line(u + r * 0.3, v + r * 1.15, u + r * 0.15, v + r * 1.5, 0.002, Hex(0x302010));
    c.Box(u - r * 0.15, v + r * 1.5, u + r * 0.15, v + r * 1.7, Hex(0x8A5A28));
  }
}

void Marble(Canvas& c, Random&, std::uint32_t s) {
  c.Shade([=](double u, double v, Col) {
    // One noise field bends both the broad veins and the fine lines, by different amounts, so they
    // seem to flow through the same stone.
    const double warp = Fbm(u * 2, v * 2, 6, s) * 6;
    const double vein = 0.5 + 0.5 * std::sin((u + v) * 10 + warp * 2);
    const double fine = 0.5 + 0.5 * std::sin((u - v) * 40 + warp * 5);
    const Col base = Along({{0, Hex(0x0A2A3A)}, {0.4, Hex(0x208A8A)}, {0.7, Hex(0xE8E0C8)}, {1, Hex(0xC89840)}}, vein);
    // Only the very top of the fine wave passes the threshold, which leaves thin pale threads.
    return Mix(base, Hex(0xF8F0E0), Smooth(0.93, 1, fine) * 0.8);
  });
}

void StainedGlass(Canvas& c, Random& rnd, std::uint32_t) {
  struct Seed {
    double u, v;
    Col col;
  };
  std::vector<Seed> seeds;
  const Col glass[] = {Hex(0xC01818), Hex(0x1830B0), Hex(0xE8B010), Hex(0x18883A), Hex(0x7020A0), Hex(0x20A0C0)};
  for (int i = 0; i < 60; ++i) seeds.push_back({rnd.unit() * c.aspect(), rnd.unit(), glass[rnd.below(6)]});
  // Each pixel takes the colour of its nearest seed, and where the nearest two are almost equally
  // far away it lies on a border. It reads seeds[0] as a start, so the list must not be empty.
  c.Shade([&](double u, double v, Col) {
    double d1 = 1e9, d2 = 1e9;
    const Seed* best = &seeds[0];
    for (const Seed& s : seeds) {
      const double d = std::hypot(u - s.u, v - s.v);
      if (d < d1) {
        // The former nearest becomes the second nearest before it is replaced; without this step
        // d2 would be too large and parts of the lead would vanish.
        d2 = d1;
        d1 = d;
        best = &s;
      } else if (d < d2) {
        d2 = d;
      }
    }
    if (d2 - d1 < 0.008) return Hex(0x141414);  // the lead between panes
    const double light = 1.1 - 0.5 * std::hypot(u - c.aspect() / 2, v - 0.4);
    // The glass is darkest beside the lead and brightens inwards as the gap between the two
    // distances grows, on top of a light centred high in the window.
    return Scale(best->col, light * (0.85 + 0.3 * (d2 - d1) / 0.1));
  });
}

void VolcanoIsland(Canvas& c, Random&, std::uint32_t s) {
  Sky(c, {{0, Hex(0x201830)}, {0.4, Hex(0x803040)}, {0.6, Hex(0xF08040)}});
  const double mu = c.aspect() * 0.5;
  c.Shade([=](double u, double v, Col under) {  // the plume
    // The plume is 0.04 wide to a side at the crater, v = 0.3, and 0.22 at the top of the canvas.
    // It also drifts right as it rises.
    const double spread = 0.04 + (0.3 - v) * 0.6;
    if (v > 0.3 || spread <= 0) return under;
    const double k = Smooth(spread, spread * 0.3, std::abs(u - mu - (0.3 - v) * 0.4)) * Fbm(u * 6, v * 6, 5, s);
    return Mix(under, Hex(0x302828), k * 1.5);
  });
  // The summit at 0.3 is where the plume starts and the glow is set, so these heights belong
  // together. At 0.2 to the side the slope has dropped by 0.44 to the power 1.6, times 0.5, or
  // 0.13.
  c.Below([=](double u) { return 0.3 + std::pow(std::abs(u - mu) * 2.2, 1.6) * 0.5; },
          [=](double u, double v) {
            // Lava shows in streaks where the noise is high, longer down the slope than across it,
            // and fades out between 0.3 and 0.6.
            const double lava = Smooth(0.8, 0.95, Noise(u * 30, v * 8, s)) * (1 - Smooth(0.3, 0.6, v));
            return Mix(Scale(Hex(0x2A2024), 0.8 + 0.3 * Fbm(u * 40, v * 40, 3, s)), Hex(0xFF6010), lava);
          });
  c.Glow(mu, 0.3, 0.04, Hex(0xFF8020), 0.8);
  c.Box(0, 0.65, c.aspect(), 1, Hex(0x101828));
  Reflect(c, 0.65, Hex(0x181828), 0.35, s, 0.006);
}

void Rose(Canvas& c, Random& rnd, std::uint32_t s) {
  c.Shade([=](double u, double v, Col) { return Mix(Hex(0x0A2010), Hex(0x2A5A28), Fbm(u * 3, v * 3, 4, s)); });
  const double cu = c.aspect() * 0.5, cv = 0.5;
  for (int i = 0; i < 3; ++i) {  // leaves behind the bloom
    const double a = 0.6 + i * 2.1;
    c.Ellipse(cu + std::cos(a) * 0.33, cv + std::sin(a) * 0.3, 0.16, 0.06, a, Hex(0x2A6A28));
    c.Line(cu + std::cos(a) * 0.2, cv + std::sin(a) * 0.18, cu + std::cos(a) * 0.45, cv + std::sin(a) * 0.42, 0.004, Hex(0x4A8A38));
  }
  // Petals on a golden-angle spiral, the outer ones first so the inner ones lie on top;
  // each darker at its base and lit at its rim.
  constexpr int kPetals = 34;
  for (int i = kPetals - 1; i >= 0; --i) {
    // The square root spaces the petals evenly over the area instead of crowding them in the
    // middle: r runs from about 0.05 for the innermost to 0.3. The small random turn breaks the
    // regularity.
    const double a = i * 2.39996 + rnd.unit() * 0.1, r = 0.3 * std::sqrt((i + 1.0) / kPetals);
    const double pu = cu + std::cos(a) * r * 0.55, pv = cv + std::sin(a) * r * 0.5;
    const double len = 0.05 + 0.17 * r / 0.3, wid = len * 0.75;
    const double ca = std::cos(a), sa = std::sin(a);
    c.Shape(
        pu - len, pv - len, pu + len, pv + len,
        [=](double u, double v) {
          // Rotates the point into the petal's own axes, with x pointing away from the heart of
          // the rose. The same x then lights the rim in the fill. The box of len to each side is
          // big enough at any angle, because wid is smaller than len.
          const double x = (u - pu) * ca + (v - pv) * sa, y = -(u - pu) * sa + (v - pv) * ca;
          return (std::hypot(x / wid, y / len) - 1) * std::min(len, wid);
        },
        [=](double u, double v) {
          const double x = (u - pu) * ca + (v - pv) * sa;
          const double rim = Smooth(-0.3, 1.0, x / wid);
          return Mix(Hex(0x5A0414), Mix(Hex(0xC81830), Hex(0xFF6070), rim * rim), 0.35 + 0.65 * rim);
        });
  }
  c.Glow(cu - 0.08, cv - 0.1, 0.1, Hex(0xFF90A0), 0.2);
}

void RingedPlanet(Canvas& c, Random& rnd, std::uint32_t s) {
  Sky(c, {{0, Hex(0x000008)}, {1, Hex(0x0A0A20)}});
  Stars(c, rnd, 300, 1.0);
  const double pu = c.aspect() * 0.6, pv = 0.35, r = 0.2;
  // Tests for one half of a flat ring seen at a slant: y is stretched by 3.5 to flatten the circle
  // and sheared by x to tilt it. Half of the ring is painted before the globe and half after it,
  // so that it passes behind and in front.
  auto ring = [=](double u, double v, bool front) {
    const double x = (u - pu), y = (v - pv) * 3.5 + x * 0.6;
    const double d = std::hypot(x, y);
    return (d > r * 1.3 && d < r * 2.0) && ((y > 0) == front);
  };
  c.Shade([=](double u, double v, Col under) { return ring(u, v, false) ? Mix(under, Hex(0xC8B088), 0.8) : under; });
  c.Shape(
      pu - r, pv - r, pu + r, pv + r, [=](double u, double v) { return std::hypot(u - pu, v - pv) - r; },
      [=](double u, double v) {
        const double band = 0.5 + 0.5 * std::sin((v - pv) * 60 + 3 * Noise(u * 10, v * 20, s));
        // Brightness falls with distance from a point up and to the left of the centre. The floor
        // of 0.15 keeps the dark side from going fully black.
        const double lit = std::clamp(1.2 - std::hypot(u - pu + r * 0.5, v - pv + r * 0.4) / r, 0.15, 1.0);
        return Scale(Mix(Hex(0xC08848), Hex(0xF0D8A0), band), lit);
      });
  c.Shade([=](double u, double v, Col under) { return ring(u, v, true) ? Mix(under, Hex(0xE0C898), 0.85) : under; });
  c.Below([=](double u) { return 0.78 + 0.05 * Fbm(u * 3, 0, 4, s); },
          [=](double u, double v) { return Scale(Hex(0x888478), 0.5 + 0.5 * Fbm(u * 20, v * 20, 4, s + 3)); });
  for (int i = 0; i < 12; ++i) {  // craters
    const double u = rnd.unit() * c.aspect(), v = 0.84 + rnd.unit() * 0.14, cr = 0.01 + 0.03 * rnd.unit();
    c.Ellipse(u, v, cr * 2, cr * 0.6, 0, Hex(0x383430), 0.7);
  }
}

void NightHarbour(Canvas& c, Random& rnd, std::uint32_t s) {
  Sky(c, {{0, Hex(0x060A20)}, {0.5, Hex(0x1A2450)}});
  Stars(c, rnd, 120, 0.45);
  Sun(c, c.aspect() * 0.15, 0.15, 0.05, Hex(0xFFF8D0), Hex(0x405080), 0.6);
  double u = 0.1;
  // Houses of random width and height up to the right edge, all standing on the quay at 0.62. The
  // roof juts out by 0.005, and each of three window places is lit in about six cases out of ten.
  while (u < c.aspect()) {  // houses on the quay, lit windows
    const double w = 0.06 + 0.04 * rnd.unit(), top = 0.45 + 0.1 * rnd.unit();
    c.Box(u, top, u + w, 0.62, Hex(0x141830));
    c.Polygon({u - 0.005, top, u + w + 0.005, top, u + w / 2, top - 0.04}, Hex(0x201828));
    for (int k = 0; k < 3; ++k)
      if (rnd.unit() < 0.6) c.Box(u + w * 0.2 + k * w * 0.22, top + 0.03, u + w * 0.32 + k * w * 0.22, top + 0.06, Hex(0xFFC050));
    u += w + 0.01;
  }
  c.Box(0, 0.62, c.aspect(), 0.64, Hex(0x302820));
  // Follows the houses, quay and moon so that their lights appear in the water; the boats are
  // added afterwards on top of it.
  Reflect(c, 0.64, Hex(0x040818), 0.35, s, 0.01);
  for (int b = 0; b < 3; ++b) {  // boats at anchor
    const double bu = 0.3 + b * 0.4, bv = 0.75 + b * 0.06;
    c.Polygon({bu - 0.08, bv, bu + 0.08, bv, bu + 0.06, bv + 0.025, bu - 0.06, bv + 0.025}, Hex(0x1A1010));
    c.Line(bu, bv, bu, bv - 0.14, 0.004, Hex(0x1A1010));
    c.Glow(bu, bv - 0.14, 0.006, Hex(0xFF6040), 1);
  }
}

void Bamboo(Canvas& c, Random& rnd, std::uint32_t s) {
  c.Shade([=](double u, double v, Col) { return Mix(Hex(0xD8E8B0), Hex(0x6A9A4A), Fbm(u * 2, v * 2, 4, s) + v * 0.3); });
  for (int i = 0; i < 22; ++i) {
    // Stems go from thin and pale to thick and dark as i grows, so the near ones cover the far
    // ones.
    const double depth = i / 21.0;
    const double u = rnd.unit() * c.aspect(), w = 0.01 + 0.03 * depth;
    const Col stem = Mix(Hex(0xA8C880), Hex(0x3A6A20), depth);
    c.Box(u - w / 2, 0, u + w / 2, 1, stem);
    c.Box(u - w / 2, 0, u - w / 4, 1, Scale(stem, 1.15));
    for (double v = rnd.unit() * 0.2; v < 1; v += 0.18 + 0.05 * rnd.unit()) {
      c.Box(u - w * 0.6, v, u + w * 0.6, v + 0.006, Scale(stem, 0.7));
      if (rnd.unit() < 0.4) {
        // The sign of the angle also decides the side on which the leaf sits. Since v grows
        // downwards, leaves on both sides hang down away from the stem.
        const double a = (rnd.unit() < 0.5 ? -1 : 1) * (0.3 + 0.4 * rnd.unit());
        c.Ellipse(u + std::cos(a) * 0.06 * (a > 0 ? 1 : -1), v + 0.03, 0.07, 0.012, a, Scale(Hex(0x4A8A2A), 0.8 + 0.4 * depth));
      }
    }
  }
}

void Bubbles(Canvas& c, Random& rnd, std::uint32_t s) {
  c.Shade([=](double u, double v, Col) { return Mix(Hex(0x102040), Hex(0x402060), Fbm(u * 1.5, v * 1.5, 4, s)); });
  for (int i = 0; i < 22; ++i) {
    const double u = rnd.unit() * c.aspect(), v = rnd.unit(), r = 0.03 + 0.12 * rnd.unit();
    const double phase = rnd.unit() * 6;
    c.Shape(
        u - r, v - r, u + r, v + r, [=](double uu, double vv) { return std::hypot(uu - u, vv - v) - r; },
        [=](double uu, double vv) {
          const double d = std::hypot(uu - u, vv - v) / r;
          const double film = d * 8 + phase + 3 * (uu - u) / r;
          // Three sines about a third of a turn apart give shifting rainbow colours, with each
          // channel between 1 and 255. The film value grows with distance from the centre and with
          // u, so the bands are off centre.
          const Col rainbow{float(128 + 127 * std::sin(film)), float(128 + 127 * std::sin(film + 2.1)), float(128 + 127 * std::sin(film + 4.2))};
          // The fourth power keeps the middle clear and the colour at the edge: the weight is 0.25
          // in the centre, 0.29 halfway out and 0.85 at the rim.
          return Mix(Hex(0x203050), rainbow, 0.25 + 0.6 * std::pow(d, 4));
        },
        0.8);
    c.Ellipse(u - r * 0.35, v - r * 0.4, r * 0.22, r * 0.1, -0.6, Hex(0xFFFFFF), 0.8);
  }
}

void GreatWave(Canvas& c, Random&, std::uint32_t s) {
  Sky(c, {{0, Hex(0xE8D8B8)}, {1, Hex(0xD8C8A0)}});
  Clouds(c, s + 2, 0.05, 0.35, Hex(0xC8B890), 0.3, 2);
  const double mu = c.aspect() * 0.75;  // the mountain far behind
  c.Below([=](double u) { return 0.7 - 0.16 * std::max(0.0, 1 - std::abs(u - mu) * 5); },
          [=](double, double v) { return v < 0.6 ? Hex(0xF8F8F0) : Hex(0x4A5A7A); });
  // A wave: a body rising to a crest that curls over, banded in blue, its rim clawed with
  // foam. (cx, cy) is the curl's centre, r its radius.
  auto wave = [&](double cx, double cy, double r, double baseV, std::uint32_t seed) {
    c.Shade([=](double u, double v, Col under) {
      const double a = std::atan2(v - cy, u - cx), d = std::hypot(u - cx, v - cy);
      // The lip runs from the top over the left side and thins as it falls; the tube is
      // open toward the lower left.
      double t = 0;
      // Here t follows the lip from 0 at the top to 1 at the far left, and the next case carries
      // it on to 2 at the lower left. The inner radius thus grows from 0.5 r through 0.72 r to
      // 0.94 r.
      if (a < -kPi / 2) t = (-kPi / 2 - a) / (kPi / 2);
      else if (a > 2.4) t = 1 + (kPi - a) / (kPi - 2.4);
      const bool open = a > 0.9 && a < 2.4;
      const bool curl = !open && d < r && d > r * (0.5 + 0.22 * t);
      // The body of the wave is a bell-shaped hump to the right of the curl. It peaks 0.3 r below
      // the curl's centre and sinks to baseV on both sides.
      const double slope = baseV - (baseV - cy - r * 0.3) * std::exp(-std::pow((u - cx - r * 0.9) / (r * 1.4), 2));
      const bool body = v > slope || curl;
      if (!body) return under;
      // Inside the curl the bands follow the distance from its centre, and elsewhere the depth
      // under the surface. Dividing by r gives large and small waves the same number of bands.
      const double band = 0.5 + 0.5 * std::sin((curl ? d : v - slope) * 160 / r * 0.12 + 2 * Noise(u * 20, v * 20, seed));
      Col water = Mix(Hex(0x0A2458), Hex(0x2E64A8), band);
      water = Mix(water, Hex(0x0A1838), Smooth(0, 0.3, v - slope));
      const double rim = curl ? Smooth(r * 0.88, r, d) : Smooth(0.02, 0, v - slope);
      const double claws = Smooth(0.2, 0.6, std::sin(a * 60 + 4 * Noise(u * 30, v * 30, seed)));
      return Mix(water, Hex(0xF8F8F0), rim * (0.4 + 0.6 * claws));
    });
  };
  wave(0.45, 0.38, 0.26, 0.7, s);
  wave(c.aspect() * 0.85, 0.76, 0.1, 0.86, s + 5);
  // Spray sits just outside the big wave's lip. Centre and radius repeat the 0.45, 0.38 and 0.26
  // of the first wave call and must change with them.
  for (int i = 0; i < 40; ++i) {  // spray from the crest
    const double a = -2.0 + i * 0.05, r = 0.27 + 0.03 * Noise(i, 0, s);
    c.Disc(0.45 + std::cos(a) * r, 0.38 + std::sin(a) * r, 0.006, Hex(0xF8F8F0));
  }
}

void AlpineValley(Canvas& c, Random& rnd, std::uint32_t s) {
  Sky(c, {{0, Hex(0x2058B0)}, {0.45, Hex(0xB8D8F8)}});
  Clouds(c, s, 0.02, 0.25, Hex(0xFFFFFF), 0.4, 2.5);
  Range(c, s + 1, 0.45, 0.35, 1.2, 6, Hex(0xE8ECF8), Hex(0x607090), 0.45, 0.7);
  Range(c, s + 2, 0.6, 0.2, 1.8, 5, Hex(0x506840), Hex(0x304828), 0, 0.3);
  c.Below([](double u) { return 0.72 + 0.05 * std::sin(u * 2.5); },
          [=](double u, double v) { return Scale(Mix(Hex(0x78A840), Hex(0x4A7A28), (v - 0.7) * 3), 0.85 + 0.25 * Fbm(u * 40, v * 40, 3, s)); });
  for (int i = 0; i < 5; ++i) {  // a village
    // Houses step right and slightly down. Each roof overhangs by 0.008 and peaks at 0.0225, the
    // middle of a house 0.045 wide.
    const double u = 0.6 + i * 0.07, v = 0.74 + 0.01 * i;
    c.Box(u, v, u + 0.045, v + 0.035, Hex(0xF0E8D8));
    c.Polygon({u - 0.008, v, u + 0.053, v, u + 0.0225, v - 0.025}, Hex(0x8A3A20));
  }
  c.Box(0.85, 0.66, 0.87, 0.75, Hex(0xF8F4EC));
  c.Polygon({0.845, 0.66, 0.875, 0.66, 0.86, 0.61}, Hex(0x5A3A28));
  for (int i = 0; i < 12; ++i) Conifer(c, rnd.unit() * c.aspect(), 0.8 + 0.18 * rnd.unit(), 0.1 + 0.08 * rnd.unit(), Hex(0x1A3A1A));
}

void VaseOfFlowers(Canvas& c, Random& rnd, std::uint32_t s) {
  c.Shade([=](double u, double v, Col) {
    if (v > 0.78) return Scale(Hex(0x8A5A30), 0.8 + 0.25 * Noise(u * 2, v * 60, s));
    return Scale(Mix(Hex(0x2A3A48), Hex(0x5A6A70), Fbm(u * 3, v * 3, 4, s)), 0.9);
  });
  const double vu = c.aspect() * 0.5;
  const Col blooms[] = {Hex(0xF0F0E8), Hex(0xF8C020), Hex(0xE83040), Hex(0x8040C0), Hex(0xF08030)};
  for (int i = 0; i < 14; ++i) {
    // Stems lean up to 0.9 radians to either side of upright and share a foot at v = 0.52. The
    // vase is painted later and hides the place where they meet.
    const double a = -kPi / 2 + (rnd.unit() - 0.5) * 1.8, len = 0.25 + 0.2 * rnd.unit();
    const double fu = vu + std::cos(a) * len, fv = 0.5 + std::sin(a) * len;
    c.Line(vu, 0.52, fu, fv, 0.006, Hex(0x3A6A28));
    Flower(c, fu, fv, 0.04 + 0.03 * rnd.unit(), 6 + rnd.below(4), blooms[rnd.below(5)], Hex(0x503010), rnd.unit() * 3);
  }
  c.Shape(
      vu - 0.12, 0.5, vu + 0.12, 0.8,
      [=](double u, double v) {
        // The half-width follows part of a sine: 0.06 at the mouth, 0.12 at its widest near v =
        // 0.67 and about 0.08 at the foot. The bounding box of 0.12 to each side fits that widest
        // point exactly.
        const double half = 0.06 + 0.06 * std::sin((v - 0.5) / 0.3 * kPi * 0.9);
        // The larger of the two distances is negative only where both are, so the outline is cut
        // off flat at top and bottom.
        return std::max(std::abs(u - vu) - half, std::max(0.5 - v, v - 0.8));
      },
      [=](double u, double) { return Scale(Hex(0x2A6AA0), 1.3 - 4 * std::abs(u - vu + 0.03)); });
  c.Ellipse(vu, 0.8, 0.12, 0.012, 0, Hex(0x201008), 0.5);
}

void KoiPond(Canvas& c, Random& rnd, std::uint32_t s) {
  c.Shade([=](double u, double v, Col) {
    const double n = Fbm(u * 4, v * 4, 5, s);
    return Mix(Hex(0x0A3A30), Hex(0x2A6A50), n);
  });
  for (int i = 0; i < 6; ++i) {
    const double u = rnd.unit() * c.aspect(), v = rnd.unit(), r = 0.06 + 0.06 * rnd.unit();
    c.Disc(u, v, r, Hex(0x3A8A30));
    // The notch is painted in a water colour rather than cut out, so a pad lying under it is
    // covered there too.
    c.Polygon({u, v, u + r * 1.1, v - r * 0.3, u + r * 1.1, v + r * 0.3}, Hex(0x1A5040));  // the notch of the pad
  }
  for (int i = 0; i < 5; ++i) {
    const double u = 0.1 + rnd.unit() * (c.aspect() - 0.2), v = 0.15 + rnd.unit() * 0.7, a = rnd.unit() * 2 * kPi;
    const double du = std::cos(a), dv = std::sin(a);
    const Col body = rnd.unit() < 0.5 ? Hex(0xF06010) : Hex(0xF8F0E8);
    c.Ellipse(u, v, 0.09, 0.035, a, body);
    // The tail starts 0.08 behind the centre, inside the body, and forks to 0.14 behind and 0.04
    // to each side, using (-dv, du) as the sideways direction. For a = 0 the points are (u - 0.08,
    // v) and (u - 0.14, v + 0.04 and v - 0.04).
    c.Polygon({u - du * 0.08, v - dv * 0.08, u - du * 0.14 - dv * 0.04, v - dv * 0.14 + du * 0.04,
               u - du * 0.14 + dv * 0.04, v - dv * 0.14 - du * 0.04},
              body);
    c.Disc(u + du * 0.02, v + dv * 0.02, 0.02, Hex(0xE02010));
  }
  // Glints are added over pads and fish alike, so all of them appear to lie beneath one surface.
  c.Shade([=](double u, double v, Col under) { return Add(under, Scale(Hex(0x406050), 0.4 * Smooth(0.75, 0.95, Noise(u * 25, v * 25, s + 4)))); });
}

}  // namespace

// Entry point. Whatever the canvas held is painted over, because each scene begins with a full
// background that ignores it. The switch has no default, so a value without a case leaves the
// canvas as it was; a new scene needs its function and a case here.
void Paint(Scene scene, Canvas& c, std::uint32_t seed) {
  // A fresh generator for each call, started from the same seed that the noise functions get, so
  // one picture's draws do not affect the next.
  Random rnd(seed);
  switch (scene) {
    case Scene::MountainLake: MountainLake(c, rnd, seed); break;
    case Scene::SailingBoat: SailingBoat(c, rnd, seed); break;
    case Scene::SeaSunset: SeaSunset(c, rnd, seed); break;
    case Scene::MoonlitHills: MoonlitHills(c, rnd, seed); break;
    case Scene::Dunes: Dunes(c, rnd, seed); break;
    case Scene::Aurora: Aurora(c, rnd, seed); break;
    case Scene::TulipField: TulipField(c, rnd, seed); break;
    case Scene::Mandelbrot: Mandelbrot(c, rnd, seed); break;
    case Scene::AutumnWood: AutumnWood(c, rnd, seed); break;
    case Scene::Lighthouse: Lighthouse(c, rnd, seed); break;
    case Scene::DuskCity: DuskCity(c, rnd, seed); break;
    case Scene::Composition: Composition(c, rnd, seed); break;
    case Scene::FujiTerraces: FujiTerraces(c, rnd, seed); break;
    case Scene::CoralReef: CoralReef(c, rnd, seed); break;
    case Scene::SnowPeak: SnowPeak(c, rnd, seed); break;
    case Scene::FruitBowl: FruitBowl(c, rnd, seed); break;
    // Both title cards share Title and differ in subtitle and background colours.
    case Scene::TitleQx: Title(c, rnd, seed, "QX COLLECTION", Hex(0x203070), Hex(0x8040A0)); break;
    case Scene::Canyon: Canyon(c, rnd, seed); break;
    case Scene::Nebula: Nebula(c, rnd, seed); break;
    case Scene::CherryBlossom: CherryBlossom(c, rnd, seed); break;
    case Scene::PalmBeach: PalmBeach(c, rnd, seed); break;
    case Scene::Circles: Circles(c, rnd, seed); break;
    case Scene::Lavender: Lavender(c, rnd, seed); break;
    case Scene::Julia: Julia(c, rnd, seed); break;
    case Scene::SunriseFields: SunriseFields(c, rnd, seed); break;
    case Scene::Storm: Storm(c, rnd, seed); break;
    case Scene::MoonSea: MoonSea(c, rnd, seed); break;
    case Scene::Pagoda: Pagoda(c, rnd, seed); break;
    case Scene::Sunflowers: Sunflowers(c, rnd, seed); break;
    case Scene::InkMountains: InkMountains(c, rnd, seed); break;
    case Scene::Balloons: Balloons(c, rnd, seed); break;
    case Scene::Marble: Marble(c, rnd, seed); break;
    case Scene::StainedGlass: StainedGlass(c, rnd, seed); break;
    case Scene::VolcanoIsland: VolcanoIsland(c, rnd, seed); break;
    case Scene::Rose: Rose(c, rnd, seed); break;
    case Scene::RingedPlanet: RingedPlanet(c, rnd, seed); break;
    case Scene::NightHarbour: NightHarbour(c, rnd, seed); break;
    case Scene::Bamboo: Bamboo(c, rnd, seed); break;
    case Scene::Bubbles: Bubbles(c, rnd, seed); break;
    case Scene::GreatWave: GreatWave(c, rnd, seed); break;
    case Scene::AlpineValley: AlpineValley(c, rnd, seed); break;
    case Scene::VaseOfFlowers: VaseOfFlowers(c, rnd, seed); break;
    case Scene::KoiPond: KoiPond(c, rnd, seed); break;
    case Scene::TitleTz: Title(c, rnd, seed, "TZ COLLECTION", Hex(0x603018), Hex(0x208070)); break;
  }
}

}  // namespace pictures
