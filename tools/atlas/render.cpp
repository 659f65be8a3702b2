/*
 * Rasterises a sprite recipe by sampling each shape's signed distance at the pixel centres.
 * renderSprite() runs drawOp() for the ops in list order over one float canvas with premultiplied
 * alpha, so a later op paints on, or erases from, what earlier ones left. The canvas is then
 * converted to straight 8-bit RGBA, and bleed() fills in colour around the visible pixels last,
 * since it works on those bytes.
 */
#include "tools/atlas/render.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace atlas {
namespace {

// Colour already multiplied by its alpha. All zeros means transparent, so a new canvas starts
// empty.
struct Premul {
  float r = 0, g = 0, b = 0, a = 0;
};

Premul premultiply(Rgba c, float coverage) {
  float a = c.a * coverage;
  return {c.r * a, c.g * a, c.b * a, a};
}

Rgba mix(Rgba a, Rgba b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Colour at position t in 0..1 along evenly spaced stops.
Rgba gradientAt(const std::vector<Rgba>& stops, float t) {
  // With a single stop, size() - 2 below would wrap around to a huge index. The list must not be
  // empty.
  if (stops.size() == 1) return stops[0];
  float x = std::clamp(t, 0.f, 1.f) * static_cast<float>(stops.size() - 1);
  // At t = 1 with three stops x is 2; holding i at 1 blends fully into the last stop instead of
  // reading past it.
  size_t i = std::min(static_cast<size_t>(x), stops.size() - 2);
  return mix(stops[i], stops[i + 1], x - static_cast<float>(i));
}

// Coverage of a pixel whose centre lies at signed distance d from the edge.
float coverage(float d, float feather) {
  // Distances are negative inside. With feather 1, d = -0.5 gives 1, 0 gives 0.5 and 0.5 gives 0.
  // Wider feathers get a smooth S-curve.
  float t = std::clamp(0.5f - d / feather, 0.f, 1.f);
  return feather > 1 ? t * t * (3 - 2 * t) : t;
}

// Erase uses only the source's alpha. Atop leaves the destination's alpha as it is, so empty
// pixels stay empty.
void composite(Premul& dst, Premul src, Blend blend) {
  switch (blend) {
    case Blend::Over:
      dst = {src.r + dst.r * (1 - src.a), src.g + dst.g * (1 - src.a), src.b + dst.b * (1 - src.a),
             src.a + dst.a * (1 - src.a)};
      break;
    case Blend::Atop:
      dst = {src.r * dst.a + dst.r * (1 - src.a), src.g * dst.a + dst.g * (1 - src.a),
             src.b * dst.a + dst.b * (1 - src.a), dst.a};
      break;
    case Blend::Erase:
      dst = {dst.r * (1 - src.a), dst.g * (1 - src.a), dst.b * (1 - src.a), dst.a * (1 - src.a)};
      break;
  }
}

Vec2 pixelCentre(int x, int y) { return {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}; }

void drawOp(const SpriteRecipe& sprite, size_t index, std::vector<Premul>& canvas) {
  const Op& op = sprite.ops[index];
  const Paint& paint = op.paint;
  const int w = sprite.width, h = sprite.height;

  std::vector<float> dist(static_cast<size_t>(w) * h);
  int top = h, bottom = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float d = distance(op.shape, pixelCentre(x, y));
      dist[static_cast<size_t>(y) * w + x] = d;
      // The same limit at which coverage() reaches zero, so top and bottom span exactly the rows
      // the shape touches.
      if (d < 0.5f * paint.feather) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  // Tests the shape alone: an op whose shadow would show still fails if its shape lies outside the
  // sprite.
  if (bottom < 0)
    throw RecipeError("sprite '" + sprite.name + "': op " + std::to_string(index + 1) +
                      " covers no pixel of the " + std::to_string(w) + "x" + std::to_string(h) + " sprite");

  if (paint.shadow) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        Vec2 p = pixelCentre(x, y);
        // Sampling at the point minus the offset moves the shadow by plus the offset.
        float d = distance(op.shape, {p.x - paint.shadowOffset.x, p.y - paint.shadowOffset.y});
        float c = coverage(d - paint.shadowSpread, std::max(1.f, paint.shadowBlur)) * paint.opacity;
        if (c > 0) composite(canvas[static_cast<size_t>(y) * w + x], premultiply(paint.shadowColor, c), Blend::Over);
      }
  }

  const float span = static_cast<float>(bottom - top + 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      const float d = dist[i];
      const float c = coverage(d, paint.feather) * paint.opacity;
      if (c <= 0) continue;
      // Opaque white stands in when an erasing op has no fill.
      Rgba colour{1, 1, 1, 1};
      if (!paint.colors.empty()) {
        float t;
        if (paint.radial) {
          Vec2 p = pixelCentre(x, y);
          t = std::hypot(p.x - paint.radialCenter.x, p.y - paint.radialCenter.y) / paint.radialRadius;
        } else {
          // Uses row centres within the shape's own rows: over four rows t runs 0.125, 0.375,
          // 0.625, 0.875.
          t = (static_cast<float>(y - top) + 0.5f) / span;
        }
        colour = gradientAt(paint.colors, t);
      }
      // Fades to the border colour over one pixel around its inner edge. With width 2 there is
      // none at d = -2.5, half at -2 and full from -1.5 outwards.
      if (paint.borderWidth > 0) colour = mix(colour, paint.border, std::clamp(d + paint.borderWidth + 0.5f, 0.f, 1.f));
      composite(canvas[i], premultiply(colour, c), paint.blend);
    }
}

std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

// Gives fully transparent pixels the average colour of their coloured neighbours, a few pixels deep.
void bleed(Image& image) {
  const int w = image.width, h = image.height;
  std::vector<bool> known(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < known.size(); ++i) known[i] = image.rgba[i * 4 + 3] > 0;
  for (int pass = 0; pass < 4; ++pass) {
    // Pixels filled in this pass count as known only in the next, so each pass grows the colour by
    // one pixel in every direction, regardless of scan order.
    std::vector<bool> next = known;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t i = static_cast<size_t>(y) * w + x;
        if (known[i]) continue;
        int sum[3] = {0, 0, 0}, n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            const size_t j = static_cast<size_t>(ny) * w + nx;
            if (!known[j]) continue;
            for (int k = 0; k < 3; ++k) sum[k] += image.rgba[j * 4 + k];
            ++n;
          }
        if (n == 0) continue;
        // Writes colour only; alpha stays 0, so the pixel remains invisible.
        for (int k = 0; k < 3; ++k) image.rgba[i * 4 + k] = static_cast<std::uint8_t>(sum[k] / n);
        next[i] = true;
      }
    known = std::move(next);
  }
}

}  // namespace

Image renderSprite(const SpriteRecipe& sprite) {
  std::vector<Premul> canvas(static_cast<size_t>(sprite.width) * sprite.height);
  for (size_t i = 0; i < sprite.ops.size(); ++i) drawOp(sprite, i, canvas);

  Image image{sprite.width, sprite.height, std::vector<std::uint8_t>(canvas.size() * 4)};
  for (size_t i = 0; i < canvas.size(); ++i) {
    const Premul& p = canvas[i];
    // Undoes the premultiplication. Pixels with no alpha become black rather than dividing by
    // zero, and bleed() recolours those near visible ones.
    const float inv = p.a > 0 ? 1 / p.a : 0;
    image.rgba[i * 4 + 0] = toByte(p.r * inv);
    image.rgba[i * 4 + 1] = toByte(p.g * inv);
    image.rgba[i * 4 + 2] = toByte(p.b * inv);
    image.rgba[i * 4 + 3] = toByte(p.a);
  }
  bleed(image);
  return image;
}

}  // namespace atlas
