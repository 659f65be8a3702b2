#pragma once
// Images: a sprite of an atlas drawn in the rectangle, whole (Simple), 9-sliced (Sliced) or
// partly (Filled: horizontal, vertical or radial from a chosen origin), and raw images that
// show a whole texture or render texture.
//
//   {"type": "Image", "sprite": "button_green", "imageType": "Sliced", "color": "#ffffff"}
//   {"type": "Image", "sprite": "circle", "imageType": "Filled", "fillMethod": "Radial360",
//    "fillOrigin": 2, "fillAmount": 0.25, "fillClockwise": true}
//   {"type": "RawImage", "renderTexture": "Textures/Preview", "uvRect": [0, 0, 1, 1]}

#include <memory>

#include "engine/content/asset.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"

namespace engine {

class RenderTexture;

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// fillOrigin values: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
// Radial360 0 bottom, 1 right, 2 top, 3 left.
enum class OriginHorizontal { Left, Right };
enum class OriginVertical { Bottom, Top };
enum class Origin360 { Bottom, Right, Top, Left };

class Image : public Graphic {
  LOCKUP_COMPONENT(Image)
 public:
  Sprite sprite;
  ImageType imageType = ImageType::Simple;
  bool preserveAspect = false;  // Simple and Filled: fit the sprite's shape inside the rectangle
  bool fillCenter = true;       // Sliced: draw the middle part
  // Sliced: sprite pixels per reference unit of border; 2 draws the borders half as wide.
  float pixelsPerUnitMultiplier = 1;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  float fillAmount = 1;
  bool fillClockwise = true;

  // Finds the sprite by name ("coin" or "UI/Atlas:coin"); false (logged) when missing.
  bool SetSprite(std::string_view name);
  // Sizes the rectangle to the sprite's pixel size.
  void SetNativeSize();

  const Texture* mainTexture() const override { return sprite.texture(); }
  bool OpaqueTexels() const override { return !sprite || sprite.opaque(); }
  void PopulateMesh(VertexHelper& vh, const MeshContext& ctx) override;
  // A filled image takes hits only on its filled part.
  bool IsRaycastLocationValid(Vec2 local) const override;

 private:
  void AddSimple(VertexHelper& vh, const Rect& r, const Color& c) const;
  void AddSliced(VertexHelper& vh, const Rect& r, const Color& c) const;
  void AddFilled(VertexHelper& vh, const Rect& r, const Color& c) const;
  Rect DrawingRect() const;
};

class RawImage : public Graphic {
  LOCKUP_COMPONENT(RawImage)
 public:
  Asset<Texture> texture;              // an image file
  Asset<RenderTexture> renderTexture;  // or a render texture (drawn when set)
  Rect uvRect{0, 0, 1, 1};

  // From code: shows this texture (or render texture) instead.
  void SetTexture(std::shared_ptr<Texture> t);
  const Texture* mainTexture() const override;
  void PopulateMesh(VertexHelper& vh, const MeshContext& ctx) override;

 private:
  std::shared_ptr<Texture> override_;
};

// Geometry of a filled sprite (exposed for tests): the part of rect r shown at `amount`,
// uvs mapped linearly from r onto uv (bottom-left xy, top-right zw).
void AddFilledGeometry(VertexHelper& vh, const Rect& r, const Vec4& uv, const Color& c, FillMethod method, int origin,
                       float amount, bool clockwise);

}  // namespace engine
