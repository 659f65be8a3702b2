/*
 * Turns a sprite or texture into quads or a triangle fan inside the widget's rectangle.
 * Image::PopulateMesh gets the area from DrawingRect and picks the simple, sliced or filled
 * builder. The fill code and the hit test share DrawingRect, RadialStart and Wrap2Pi, so a change
 * to the fill's shape or direction must be made in both for clicks to match what is drawn.
 * RawImage draws one quad over its full rectangle.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

#include "engine/content/resources.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

// Maps p's relative position in r onto the uv box; a flat axis gives 0 instead of dividing by
// zero.
Vec2 MapUv(const Rect& r, const Vec4& uv, Vec2 p) {
  Vec2 n{r.width != 0 ? (p.x - r.x) / r.width : 0, r.height != 0 ? (p.y - r.y) / r.height : 0};
  return {uv.x + (uv.z - uv.x) * n.x, uv.y + (uv.w - uv.y) * n.y};
}

// The start direction of a radial fill, as an angle in the rectangle's normalised square.
float RadialStart(int origin) {
  // The mask keeps any integer in 0 to 3, so 5 acts as 1.
  switch (origin & 3) {
    case 0: return -math::kPi / 2;  // bottom
    case 1: return 0;               // right
    case 2: return math::kPi / 2;   // top
    default: return math::kPi;      // left
  }
}

// The point of the square [-1, 1]² boundary in direction `angle`.
Vec2 SquareEdge(float angle) {
  // Scaling by the larger component pushes the unit vector out to the square: 45° gives (0.707,
  // 0.707), which becomes (1, 1).
  Vec2 d{std::cos(angle), std::sin(angle)};
  float m = std::max(std::abs(d.x), std::abs(d.y));
  return d / m;
}

// fmod keeps the sign of its input, so a negative result needs one more turn: -π/2 becomes 3π/2.
float Wrap2Pi(float a) {
  a = std::fmod(a, 2 * math::kPi);
  return a < 0 ? a + 2 * math::kPi : a;
}

}  // namespace

void AddFilledGeometry(VertexHelper& vh, const Rect& r, const Vec4& uv, const Color& c, FillMethod method, int origin,
                       float amount, bool clockwise) {
  amount = std::clamp(amount, 0.0f, 1.0f);
  if (amount <= 0 || r.width == 0 || r.height == 0) return;
  if (method == FillMethod::Horizontal || method == FillMethod::Vertical) {
    Vec2 min = r.min(), max = r.max();
    int axis = method == FillMethod::Horizontal ? 0 : 1;
    float extent = r.size()[axis] * amount;
    // The edge at the origin stays fixed and the other moves. With x from 0 to 200, amount 0.25
    // and origin 1, the quad spans 150 to 200 and its uvs cover the last quarter, so the picture
    // is cropped, not squeezed.
    if (origin == 0) max[axis] = min[axis] + extent;
    else min[axis] = max[axis] - extent;
    Vec2 uvMin = MapUv(r, uv, min), uvMax = MapUv(r, uv, max);
    vh.AddQuad(min, max, uvMin, uvMax, c);
    return;
  }
  // Radial: a fan from the centre over the boundary, swept in the normalised square so that each
  // quarter of the amount covers one quarter of the rectangle whatever its shape.
  Vec2 centre = r.center(), half = r.size() * 0.5f;
  auto place = [&](Vec2 n) { return centre + n * half; };
  auto add = [&](Vec2 n) {
    Vec2 p = place(n);
    return vh.AddVert({p.x, p.y, 0}, c, MapUv(r, uv, p));
  };
  float start = RadialStart(origin);
  float sweep = amount * 2 * math::kPi;
  float dir = clockwise ? -1.0f : 1.0f;
  uint32_t centreIndex = add({0, 0});
  std::vector<float> angles{0};
  // Corners lie at 45° + k·90°; put each one crossed into the fan.
  for (int k = 0; k < 4; ++k) {
    // Without a vertex at each crossed corner, a straight edge would cut that corner off. For
    // origin 2, clockwise, amount 0.25, the start is 90° and the sweep 90°: the 45° corner lies
    // 45° along and is kept, while the others lie at 135°, 225° and 315° and are dropped. The fan
    // is then two triangles over the top right quarter.
    float corner = math::kPi / 4 + k * math::kPi / 2;
    float along = Wrap2Pi(dir * (corner - start));
    // The margins drop corners that coincide with either end of the sweep, which would add empty
    // triangles.
    if (along > 1e-6f && along < sweep - 1e-6f) angles.push_back(along);
  }
  angles.push_back(sweep);
  // Corners were found in a fixed order, not in the order the sweep meets them.
  std::sort(angles.begin(), angles.end());
  uint32_t prev = add(SquareEdge(start));
  for (size_t i = 1; i < angles.size(); ++i) {
    uint32_t next = add(SquareEdge(start + dir * angles[i]));
    // Swapping the last two vertices keeps the same winding for both sweep directions.
    if (clockwise) vh.AddTriangle(centreIndex, prev, next);
    else vh.AddTriangle(centreIndex, next, prev);
    prev = next;
  }
}

bool Image::SetSprite(std::string_view name) {
  Resources* resources = engine().Find<Resources>();
  // Without Resources the previous sprite is still replaced, by an empty one.
  sprite = resources ? Sprite::Find(*resources, name) : Sprite();
  return bool(sprite);
}

void Image::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (!rt || !sprite) return;
  // Anchors are brought together first so that the size delta alone decides the size.
  rt->anchorMax = rt->anchorMin;
  rt->SetSizeDelta(sprite.size());
}

// Shrinks the rectangle to the sprite's proportions, sharing the spare room out by the pivot. A
// square sprite in a 100 by 50 rectangle becomes 50 wide, and a pivot x of 0.5 moves it 25 to the
// right. The RectTransform is used unchecked, so callers must test for it first.
Rect Image::DrawingRect() const {
  RectTransform* rt = rectTransform();
  Rect r = rt->rect();
  if (!preserveAspect || !sprite || imageType == ImageType::Sliced) return r;
  Vec2 s = sprite.size();
  if (s.x <= 0 || s.y <= 0 || r.width <= 0 || r.height <= 0) return r;
  float spriteRatio = s.x / s.y, rectRatio = r.width / r.height;
  Vec2 pivot = rt->pivot;
  if (spriteRatio > rectRatio) {
    float h = r.width / spriteRatio;
    r.y += (r.height - h) * pivot.y;
    r.height = h;
  } else {
    float w = r.height * spriteRatio;
    r.x += (r.width - w) * pivot.x;
    r.width = w;
  }
  return r;
}

void Image::PopulateMesh(VertexHelper& vh, const MeshContext&) {
  if (!rectTransform()) return;
  Rect r = DrawingRect();
  switch (imageType) {
    case ImageType::Simple: AddSimple(vh, r, color); break;
    case ImageType::Sliced:
      if (sprite.hasBorder()) AddSliced(vh, r, color);
      else AddSimple(vh, r, color);
      break;
    case ImageType::Filled: AddFilled(vh, r, color); break;
  }
}

void Image::AddSimple(VertexHelper& vh, const Rect& r, const Color& c) const {
  Vec4 uv = sprite.uv();
  vh.AddQuad(r.min(), r.max(), {uv.x, uv.y}, {uv.z, uv.w}, c);
}

void Image::AddSliced(VertexHelper& vh, const Rect& r, const Color& c) const {
  Vec4 uv = sprite.uv();
  Vec4 px = sprite.border();  // left, bottom, right, top in sprite pixels
  Vec2 texel = 1.0f / sprite.pageSize();
  float ppu = pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1;
  // Larger multipliers make thinner borders: 20 sprite pixels at a multiplier of 2 take 10 units.
  Vec4 b = px / ppu;
  // Borders wider than the rectangle shrink together, as far as they must.
  for (int axis = 0; axis < 2; ++axis) {
    float lo = axis == 0 ? b.x : b.y, hi = axis == 0 ? b.z : b.w;
    float size = std::abs(r.size()[axis]);
    if (lo + hi > size && lo + hi > 0) {
      // Each axis shrinks on its own. Borders of 30 and 30 in a width of 40 are scaled by 2/3 to
      // 20 each, which leaves no middle column.
      float k = size / (lo + hi);
      if (axis == 0) b.x *= k, b.z *= k;
      else b.y *= k, b.w *= k;
    }
  }
  float xs[4] = {r.xMin(), r.xMin() + b.x, r.xMax() - b.z, r.xMax()};
  float ys[4] = {r.yMin(), r.yMin() + b.y, r.yMax() - b.w, r.yMax()};
  // The uvs use the unscaled border pixels, so a shrunk border still shows all of its artwork,
  // only smaller.
  float us[4] = {uv.x, uv.x + px.x * texel.x, uv.z - px.z * texel.x, uv.z};
  float vs[4] = {uv.y, uv.y + px.y * texel.y, uv.w - px.w * texel.y, uv.w};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      if (x == 1 && y == 1 && !fillCenter) continue;
      // Skips columns and rows without size, such as the side of a sprite that has no border
      // there.
      if (xs[x + 1] - xs[x] == 0 || ys[y + 1] - ys[y] == 0) continue;
      vh.AddQuad({xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, {us[x], vs[y]}, {us[x + 1], vs[y + 1]}, c);
    }
}

void Image::AddFilled(VertexHelper& vh, const Rect& r, const Color& c) const {
  AddFilledGeometry(vh, r, sprite.uv(), c, fillMethod, fillOrigin, fillAmount, fillClockwise);
}

bool Image::IsRaycastLocationValid(Vec2 local) const {
  if (imageType != ImageType::Filled || !rectTransform()) return true;
  float amount = std::clamp(fillAmount, 0.0f, 1.0f);
  // A full image takes hits over the whole rectangle, even beside a sprite narrowed by
  // preserveAspect; a partial one is tested against the drawn area below.
  if (amount >= 1) return true;
  if (amount <= 0) return false;
  Rect r = DrawingRect();
  if (!r.Contains(local) || r.width == 0 || r.height == 0) return false;
  Vec2 n = (local - r.min()) / r.size();
  switch (fillMethod) {
    case FillMethod::Horizontal: return fillOrigin == 0 ? n.x <= amount : n.x >= 1 - amount;
    case FillMethod::Vertical: return fillOrigin == 0 ? n.y <= amount : n.y >= 1 - amount;
    case FillMethod::Radial360: {
      // Moves the point into the same [-1, 1] square the fan is swept in, so the angles agree for
      // rectangles of any shape.
      Vec2 q = n * 2.0f - Vec2(1, 1);
      // The centre has no direction of its own, yet every radial fill touches it.
      if (q.x == 0 && q.y == 0) return true;
      float along = Wrap2Pi((fillClockwise ? -1.0f : 1.0f) * (std::atan2(q.y, q.x) - RadialStart(fillOrigin)));
      return along <= amount * 2 * math::kPi;
    }
  }
  return true;
}

void RawImage::SetTexture(std::shared_ptr<Texture> t) { override_ = std::move(t); }

const Texture* RawImage::mainTexture() const {
  // A texture set from code wins over the render texture, which wins over the image file; setting
  // null from code brings those two back.
  if (override_) return override_.get();
  if (renderTexture) return renderTexture.get();
  return texture.get();
}

void RawImage::PopulateMesh(VertexHelper& vh, const MeshContext&) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  const Rect& r = rt->rect();
  vh.AddQuad(r.min(), r.max(), uvRect.min(), uvRect.max(), color);
}

}  // namespace engine
