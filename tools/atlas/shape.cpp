/*
 * Measures how far a point lies from the edge of a shape, working through a tree of shapes.
 * distance() takes the point into the shape's own frame, unmodified() picks the formula for the
 * kind, and distance() then applies round and outline to what comes back. The combining kinds call
 * distance() again on their children, so a child's modifiers are settled before its parent
 * combines it. No state is kept between calls.
 */
#include "tools/atlas/shape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace atlas {
namespace {

Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
float length(Vec2 a) { return std::sqrt(dot(a, a)); }

Vec2 rotate(Vec2 p, float c, float s) { return {p.x * c - p.y * s, p.x * s + p.y * c}; }

float roundedBox(Vec2 p, const Shape& s) {
  Vec2 q = p - s.center;
  // Pick the radius of the quadrant p lies in (y grows downwards).
  float r = q.y < 0 ? (q.x < 0 ? s.corners[0] : s.corners[1]) : (q.x < 0 ? s.corners[3] : s.corners[2]);
  // Capped at the shorter half side, or opposite corner arcs would overlap: half 10 by 4 with
  // radius 6 uses 4.
  r = std::min({r, s.half.x, s.half.y});
  Vec2 d{std::abs(q.x) - s.half.x + r, std::abs(q.y) - s.half.y + r};
  Vec2 outside{std::max(d.x, 0.f), std::max(d.y, 0.f)};
  return std::min(std::max(d.x, d.y), 0.f) + length(outside) - r;
}

float ellipse(Vec2 p, const Shape& s) {
  // Close to exact near the edge, which is all anti-aliasing needs.
  Vec2 q = p - s.center;
  Vec2 a{q.x / s.half.x, q.y / s.half.y};
  Vec2 b{q.x / (s.half.x * s.half.x), q.y / (s.half.y * s.half.y)};
  float k0 = length(a), k1 = length(b);
  // At the centre k0 and k1 are both 0, and the formula below would give 0/0.
  if (k1 == 0) return -std::min(s.half.x, s.half.y);
  return k0 * (k0 - 1) / k1;
}

float segment(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 pa = p - a, ba = b - a;
  float bb = dot(ba, ba);
  float h = bb > 0 ? std::clamp(dot(pa, ba) / bb, 0.f, 1.f) : 0.f;
  return length(pa - ba * h);
}

float polygon(Vec2 p, const std::vector<Vec2>& v) {
  float d = dot(p - v[0], p - v[0]);
  float sign = 1;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    Vec2 e = v[j] - v[i], w = p - v[i];
    Vec2 b = w - e * std::clamp(dot(w, e) / dot(e, e), 0.f, 1.f);
    d = std::min(d, dot(b, b));
    bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    // An edge counts as crossed for a half-open range of y, so a ray through a shared corner keeps
    // the right parity. Each crossing flips the sign, which makes the result independent of the
    // winding direction.
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
  }
  return sign * std::sqrt(d);
}

float polyline(Vec2 p, const Shape& s) {
  float d = segment(p, s.points[0], s.points.size() > 1 ? s.points[1] : s.points[0]);
  for (size_t i = 2; i < s.points.size(); ++i) d = std::min(d, segment(p, s.points[i - 1], s.points[i]));
  return d - s.width / 2;
}

float arc(Vec2 p, const Shape& s) {
  Vec2 q = p - s.center;
  constexpr float twoPi = 2 * std::numbers::pi_v<float>;
  float span = s.arcTo - s.arcFrom;
  float a = std::fmod(std::atan2(q.y, q.x) - s.arcFrom, twoPi);
  // fmod keeps the sign of its input: an angle of -3 with arcFrom 3 gives -6, which becomes about
  // 0.28.
  if (a < 0) a += twoPi;
  if (a <= span) return std::abs(length(q) - s.radius) - s.width / 2;
  Vec2 e0 = s.center + Vec2{std::cos(s.arcFrom), std::sin(s.arcFrom)} * s.radius;
  Vec2 e1 = s.center + Vec2{std::cos(s.arcTo), std::sin(s.arcTo)} * s.radius;
  return std::min(length(p - e0), length(p - e1)) - s.width / 2;
}

float smoothMin(float a, float b, float k) {
  // h stops at 0 or 1 once a and b differ by k or more, leaving the plain minimum. At a = b = 2
  // with k = 4 the result is 1, a quarter of k lower.
  float h = std::clamp(0.5f + 0.5f * (b - a) / k, 0.f, 1.f);
  return b + (a - b) * h - k * h * (1 - h);
}

float unmodified(const Shape& s, Vec2 p) {
  switch (s.kind) {
    case ShapeKind::Rect: return roundedBox(p, s);
    case ShapeKind::Circle: return length(p - s.center) - s.radius;
    case ShapeKind::Ellipse: return ellipse(p, s);
    case ShapeKind::Polygon: return polygon(p, s.points);
    case ShapeKind::Polyline: return polyline(p, s);
    case ShapeKind::Arc: return arc(p, s);
    case ShapeKind::Union: {
      float d = distance(s.children[0], p);
      for (size_t i = 1; i < s.children.size(); ++i) {
        float c = distance(s.children[i], p);
        d = s.smooth > 0 ? smoothMin(d, c, s.smooth) : std::min(d, c);
      }
      return d;
    }
    case ShapeKind::Subtract: {
      float d = distance(s.children[0], p);
      for (size_t i = 1; i < s.children.size(); ++i) d = std::max(d, -distance(s.children[i], p));
      return d;
    }
    case ShapeKind::Intersect: {
      float d = distance(s.children[0], p);
      for (size_t i = 1; i < s.children.size(); ++i) d = std::max(d, distance(s.children[i], p));
      return d;
    }
    case ShapeKind::Repeat: {
      float d = 1e9f;
      const float step = 2 * std::numbers::pi_v<float> / static_cast<float>(s.count);
      for (int k = 0; k < s.count; ++k) {
        // Turns the point back instead of turning the children forward, so copy k is measured with
        // unchanged shapes.
        Vec2 q = s.center + rotate(p - s.center, std::cos(-step * k), std::sin(-step * k));
        for (const Shape& c : s.children) d = std::min(d, distance(c, q));
      }
      return d;
    }
  }
  return 1e9f;
}

}  // namespace

float distance(const Shape& s, Vec2 p) {
  float d;
  if (s.transformed) {
    // Map p back into the shape's own frame: undo offset, then rotation and scale about the pivot.
    Vec2 q = rotate(p - s.offset - s.pivot, s.rotateCos, -s.rotateSin) * (1 / s.scale) + s.pivot;
    // Scales back to sprite pixels: at scale 2, a point 10 px from the edge is 5 away in the
    // shape's frame.
    d = unmodified(s, q) * s.scale;
  } else {
    d = unmodified(s, p);
  }
  d -= s.round;
  if (s.outline > 0) d = std::abs(d) - s.outline / 2;
  return d;
}

}  // namespace atlas
