// A true-colour canvas and the few drawing tools the sample scenes are painted with.
// Coordinates are fractions of the picture's height (u runs to width / height), so a
// scene looks the same at any size; every edge is anti-aliased over one pixel.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace pictures {

struct Col {
  float r = 0, g = 0, b = 0;
};

constexpr Col Hex(std::uint32_t rgb) {
  return Col{float((rgb >> 16) & 255), float((rgb >> 8) & 255), float(rgb & 255)};
}
inline Col Mix(Col a, Col b, double t) {
  const float f = static_cast<float>(std::clamp(t, 0.0, 1.0));
  return Col{a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
}
inline Col Scale(Col a, double k) {
  const float f = static_cast<float>(k);
  return Col{a.r * f, a.g * f, a.b * f};
}
inline Col Add(Col a, Col b) { return Col{a.r + b.r, a.g + b.g, a.b + b.b}; }
double Smooth(double e0, double e1, double x);

// Deterministic noise of our own: value noise and its fractal sum, in [0, 1].
double Noise(double x, double y, std::uint32_t seed);
double Fbm(double x, double y, int octaves, std::uint32_t seed);

// xorshift, so the pictures do not depend on the library's generators.
struct Random {
  std::uint32_t state;
  explicit Random(std::uint32_t seed) : state(seed * 2654435761u + 12345u) { next(); }
  std::uint32_t next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  double unit() { return (next() & 0xFFFFFF) / double(0x1000000); }
  double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
};

class Canvas {
 public:
  Canvas(int width, int height);
  int width() const { return w_; }
  int height() const { return h_; }
  double aspect() const { return double(w_) / h_; }
  Col& at(int x, int y) { return px_[static_cast<std::size_t>(y) * w_ + x]; }
  const Col& at(int x, int y) const { return px_[static_cast<std::size_t>(y) * w_ + x]; }

  // Every pixel from a shader of (u, v, current colour).
  void Shade(const std::function<Col(double u, double v, Col under)>& f);
  // A shape given by its signed distance (negative inside), blended with its colour,
  // inside the bounding box [u0, u1] x [v0, v1].
  void Shape(double u0, double v0, double u1, double v1, const std::function<double(double u, double v)>& dist,
             const std::function<Col(double u, double v)>& colour, double opacity = 1.0);
  // Everything below the line v = top(u), coloured by fill.
  void Below(const std::function<double(double u)>& top, const std::function<Col(double u, double v)>& fill);

  void Disc(double cu, double cv, double r, Col c, double opacity = 1.0);
  void Ellipse(double cu, double cv, double ru, double rv, double angle, Col c, double opacity = 1.0);
  void Box(double u0, double v0, double u1, double v1, Col c, double opacity = 1.0);
  void Line(double u0, double v0, double u1, double v1, double width, Col c, double opacity = 1.0);
  // A convex or concave polygon (even-odd), points as u, v pairs.
  void Polygon(const std::vector<double>& uv, Col c, double opacity = 1.0);
  // A soft glow: colour added with falloff exp(-(d/r)^2).
  void Glow(double cu, double cv, double r, Col c, double strength);

 private:
  int w_, h_;
  std::vector<Col> px_;
};

}  // namespace pictures
