/*
 * Paints on a grid of float colours by evaluating functions of position at the pixel centres.
 * Disc, Ellipse, Box, Line and Polygon each build a bounding box and a signed distance and pass
 * them to Shape, which turns distance into coverage and blends; Shade, Below and Glow walk the
 * pixels themselves. Each call works on what is already there, so the order of calls is the order
 * of the layers. The noise functions keep no state: the same arguments give the same value.
 */
#include "tools/pictures/canvas.h"

namespace pictures {

// Rises from 0 at e0 to 1 at e1 with a level start and end; a quarter of the way gives about 0.16.
// With e0 above e1 it falls instead. The two must differ, since their difference is the divisor.
double Smooth(double e0, double e1, double x) {
  const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

namespace {
// A fixed pseudo-random value in [0, 1] for a grid point. The arithmetic is unsigned, so it wraps
// by definition, and negative coordinates work too.
double Lattice(int x, int y, std::uint32_t seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    seed * 2246822519u;
  // The shifts bring high bits down into the low 24, the ones kept for the result.
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xFFFFFF) / double(0xFFFFFF);
}
}  // namespace

double Noise(double x, double y, std::uint32_t seed) {
  // Floor, not a cast, so that negative positions work: -0.25 lies in cell -1 at 0.75.
  const double fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const double tx = x - fx, ty = y - fy;
  // These weights flatten the slope at the grid lines, which would otherwise show as creases.
  const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const double a = Lattice(ix, iy, seed), b = Lattice(ix + 1, iy, seed);
  const double c = Lattice(ix, iy + 1, seed), d = Lattice(ix + 1, iy + 1, seed);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Needs at least one octave, as the sum is divided by the total weight. That division keeps the
// result in [0, 1]: three octaves weigh 0.875 together.
double Fbm(double x, double y, int octaves, std::uint32_t seed) {
  double sum = 0, amp = 0.5, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * Noise(x, y, seed + static_cast<std::uint32_t>(i) * 101u);
    norm += amp;
    // A factor slightly off 2 and an offset keep the grids of successive octaves from lining up.
    x = x * 2.03 + 17.1;
    y = y * 2.03 + 5.7;
    amp *= 0.5;
  }
  return sum / norm;
}

Canvas::Canvas(int width, int height) : w_(width), h_(height), px_(static_cast<std::size_t>(width) * height) {}

void Canvas::Shade(const std::function<Col(double, double, Col)>& f) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) at(x, y) = f((x + 0.5) / h_, (y + 0.5) / h_, at(x, y));
}

void Canvas::Shape(double u0, double v0, double u1, double v1, const std::function<double(double, double)>& dist,
                   const std::function<Col(double, double)>& colour, double opacity) {
  // One pixel wider than the box, so the soft edge is not cut off, and clipped to the canvas.
  const int x0 = std::max(0, static_cast<int>(std::floor(u0 * h_)) - 1);
  const int x1 = std::min(w_ - 1, static_cast<int>(std::ceil(u1 * h_)) + 1);
  const int y0 = std::max(0, static_cast<int>(std::floor(v0 * h_)) - 1);
  const int y1 = std::min(h_ - 1, static_cast<int>(std::ceil(v1 * h_)) + 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const double u = (x + 0.5) / h_, v = (y + 0.5) / h_;
      // The distance is in picture heights; times h_ it is in pixels. Coverage is 1 from half a
      // pixel inside, 0.5 on the outline and 0 from half a pixel outside.
      const double cover = std::clamp(0.5 - dist(u, v) * h_, 0.0, 1.0) * opacity;
      if (cover > 0) at(x, y) = Mix(at(x, y), colour(u, v), cover);
    }
}

void Canvas::Below(const std::function<double(double)>& top, const std::function<Col(double, double)>& fill) {
  for (int x = 0; x < w_; ++x) {
    const double u = (x + 0.5) / h_;
    const double edge = top(u) * h_;
    // Starts just above the line to catch the partly covered pixel. With the edge at 100.25, row
    // 99 gets 0, row 100 gets 0.75 and row 101 gets 1.
    for (int y = std::max(0, static_cast<int>(edge) - 1); y < h_; ++y) {
      const double cover = std::clamp(y + 0.5 - edge + 0.5, 0.0, 1.0);
      if (cover > 0) at(x, y) = Mix(at(x, y), fill(u, (y + 0.5) / h_), cover);
    }
  }
}

void Canvas::Disc(double cu, double cv, double r, Col c, double opacity) {
  Shape(
      cu - r, cv - r, cu + r, cv + r, [=](double u, double v) { return std::hypot(u - cu, v - cv) - r; },
      [=](double, double) { return c; }, opacity);
}

void Canvas::Ellipse(double cu, double cv, double ru, double rv, double angle, Col c, double opacity) {
  // The larger radius bounds the ellipse at any angle, which is in radians.
  const double ca = std::cos(angle), sa = std::sin(angle), rmax = std::max(ru, rv);
  Shape(
      cu - rmax, cv - rmax, cu + rmax, cv + rmax,
      [=](double u, double v) {
        const double x = (u - cu) * ca + (v - cv) * sa, y = -(u - cu) * sa + (v - cv) * ca;
        const double k = std::hypot(x / ru, y / rv);
        // An approximation: k is 1 on the outline, and the smaller radius scales it to a length.
        // It is exact at the ends of the short axis; at the ends of the long one the edge is
        // softer. Both radii must be above zero.
        return (k - 1) * std::min(ru, rv);
      },
      [=](double, double) { return c; }, opacity);
}

void Canvas::Box(double u0, double v0, double u1, double v1, Col c, double opacity) {
  Shape(
      u0, v0, u1, v1,
      [=](double u, double v) { return std::max(std::max(u0 - u, u - u1), std::max(v0 - v, v - v1)); },
      [=](double, double) { return c; }, opacity);
}

void Canvas::Line(double u0, double v0, double u1, double v1, double width, Col c, double opacity) {
  const double r = width / 2;
  Shape(
      std::min(u0, u1) - r, std::min(v0, v1) - r, std::max(u0, u1) + r, std::max(v0, v1) + r,
      [=](double u, double v) {
        const double du = u1 - u0, dv = v1 - v0, len2 = du * du + dv * dv;
        // The nearest point of the segment, held between its ends, which makes the ends round.
        // With both ends equal the line becomes a disc.
        const double t = len2 > 0 ? std::clamp(((u - u0) * du + (v - v0) * dv) / len2, 0.0, 1.0) : 0;
        return std::hypot(u - (u0 + t * du), v - (v0 + t * dv)) - r;
      },
      [=](double, double) { return c; }, opacity);
}

void Canvas::Polygon(const std::vector<double>& uv, Col c, double opacity) {
  double u0 = 1e9, v0 = 1e9, u1 = -1e9, v1 = -1e9;
  for (std::size_t i = 0; i + 1 < uv.size(); i += 2) {
    u0 = std::min(u0, uv[i]);
    u1 = std::max(u1, uv[i]);
    v0 = std::min(v0, uv[i + 1]);
    v1 = std::max(v1, uv[i + 1]);
  }
  const std::size_t n = uv.size() / 2;
  Shape(
      u0, v0, u1, v1,
      [&uv, n](double u, double v) {
        double d = 1e9;
        bool inside = false;
        // j trails i and starts at the last point, so the outline closes itself.
        for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
          const double ui = uv[2 * i], vi = uv[2 * i + 1], uj = uv[2 * j], vj = uv[2 * j + 1];
          const double eu = uj - ui, ev = vj - vi, len2 = eu * eu + ev * ev;
          const double t = len2 > 0 ? std::clamp(((u - ui) * eu + (v - vi) * ev) / len2, 0.0, 1.0) : 0;
          d = std::min(d, std::hypot(u - (ui + t * eu), v - (vi + t * ev)));
          // Counts edges crossed to the right of the point; an odd number means inside. The uneven
          // comparison counts a shared corner once and leaves out level edges, whose division
          // would be by zero.
          if ((vi > v) != (vj > v) && u < (uj - ui) * (v - vi) / (vj - vi) + ui) inside = !inside;
        }
        return inside ? -d : d;
      },
      [=](double, double) { return c; }, opacity);
}

void Canvas::Glow(double cu, double cv, double r, Col c, double strength) {
  // At three radii the falloff is exp(-9), about 0.0001, too faint to show.
  const double reach = r * 3;
  const int x0 = std::max(0, static_cast<int>((cu - reach) * h_)), x1 = std::min(w_ - 1, static_cast<int>((cu + reach) * h_));
  const int y0 = std::max(0, static_cast<int>((cv - reach) * h_)), y1 = std::min(h_ - 1, static_cast<int>((cv + reach) * h_));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const double d = std::hypot((x + 0.5) / h_ - cu, (y + 0.5) / h_ - cv) / r;
      const double k = strength * std::exp(-d * d);
      Col& p = at(x, y);
      // Added without a limit, so overlapping glows can pass 255; the excess stays in the canvas
      // until the colours are turned into bytes.
      p = Add(p, Scale(c, k));
    }
}

}  // namespace pictures
