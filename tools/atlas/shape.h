#pragma once
// Signed-distance shapes for the sprite generator. Coordinates are sprite pixels, x right, y down;
// a distance is negative inside the shape and measured in pixels.
#include <array>
#include <vector>

namespace atlas {

struct Vec2 {
  float x = 0, y = 0;
};

enum class ShapeKind { Rect, Circle, Ellipse, Polygon, Polyline, Arc, Union, Subtract, Intersect, Repeat };

struct Shape {
  ShapeKind kind = ShapeKind::Circle;
  Vec2 center;                         // rect, circle, ellipse, arc, repeat
  Vec2 half;                           // rect half size, ellipse radii
  std::array<float, 4> corners{};      // rect corner radii: top-left, top-right, bottom-right, bottom-left
  float radius = 0;                    // circle, arc
  float width = 0;                     // polyline and arc stroke width
  float arcFrom = 0, arcTo = 0;        // arc angles in radians, clockwise on screen from 3 o'clock
  std::vector<Vec2> points;            // polygon corners or polyline points
  std::vector<Shape> children;         // union, subtract (first minus the rest), intersect, repeat
  int count = 0;                       // repeat: copies spread evenly around center
  float smooth = 0;                    // union: blend radius for a soft join

  // Modifiers. The shape is scaled and rotated about pivot, then moved by offset; then
  // round grows it (rounding its corners) and outline keeps a band that wide around its edge.
  bool transformed = false;
  Vec2 pivot, offset;
  float rotateCos = 1, rotateSin = 0, scale = 1;
  float round = 0;
  float outline = 0;
};

float distance(const Shape& shape, Vec2 p);

}  // namespace atlas
