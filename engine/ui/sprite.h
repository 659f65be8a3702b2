#pragma once
// Sprites: named rectangles of an atlas image. An atlas is its index file, a resource of kind
// SpriteAtlas ("UI/Atlas" reads UI/Atlas.json and the image it names beside it):
//
//   {"image": "Atlas.png", "width": 1024, "height": 1024, "origin": "top-left",
//    "sprites": {"coin": {"rect": [x, y, w, h], "slice": [left, bottom, right, top]}, …}}
//
// Rectangles are in pixels from the image's top-left; slice borders (9-slice) in pixels.
// In content a sprite is "coin" (the default atlas UI/Atlas) or "UI/Atlas:coin".

#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Resources;
class Texture;

class SpriteAtlas {
 public:
  static constexpr std::string_view kAssetName = "SpriteAtlas";
  static constexpr std::string_view kDefaultPath = "UI/Atlas";

  struct Entry {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;  // pixels from the top-left
    Vec4 border{0, 0, 0, 0};                  // left, bottom, right, top
    bool opaque = false;                      // every pixel fully opaque
  };

  // Parses an index; the image is checked to exist but decoded only when first drawn.
  // Null with a reason for a malformed index or a rectangle outside the image.
  static std::shared_ptr<SpriteAtlas> Parse(const std::string& jsonText, const std::string& file, std::string& error);

  const std::string& file() const { return file_; }
  const std::string& imageFile() const { return imageFile_; }
  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<Entry>& sprites() const { return sprites_; }  // sorted by name
  // -1 when the atlas has no such sprite.
  int IndexOf(std::string_view name) const;
  // The atlas image (decoded at the first call unless a prefetch has it ready; a 1x1 magenta
  // stand-in, logged, if unreadable). Its pixels are dropped once they are on the GPU.
  const std::shared_ptr<Texture>& texture() const;
  // Starts decoding the image on another thread, so start-up goes on meanwhile (once).
  void Prefetch() const;
  ~SpriteAtlas();

 private:
  std::string file_, imageFile_;
  int width_ = 0, height_ = 0;
  std::vector<Entry> sprites_;
  mutable std::shared_ptr<Texture> texture_;
  struct Decoded {
    std::shared_ptr<Texture> texture;
    std::string error;
  };
  mutable std::future<Decoded> pending_;
};

// A handle to one sprite of an atlas; empty when unset or not found.
class Sprite {
 public:
  Sprite() = default;
  Sprite(std::shared_ptr<SpriteAtlas> atlas, int index);
  // "coin" or "UI/Atlas:coin" through the resources; empty (logged) when missing.
  static Sprite Find(Resources& resources, std::string_view name);
  // Splits "UI/Atlas:coin" into atlas path and sprite name (the default atlas when no colon).
  static void SplitName(std::string_view text, std::string& atlasPath, std::string& spriteName);

  explicit operator bool() const { return atlas_ && index_ >= 0; }
  bool operator==(const Sprite& o) const { return atlas_ == o.atlas_ && index_ == o.index_; }
  const std::string& name() const;
  // How it was named in content ("coin", "UI/Atlas:coin"); kept for saving.
  const std::string& text() const { return text_; }
  void SetText(std::string t) { text_ = std::move(t); }

  const SpriteAtlas* atlas() const { return atlas_.get(); }
  // Size in pixels (= reference units at one pixel per unit) and 9-slice borders.
  Vec2 size() const;
  Vec4 border() const;
  // Every pixel fully opaque (the atlas index says so).
  bool opaque() const;
  bool hasBorder() const;
  // Texture coordinates, bottom-left (x, y) and top-right (z, w).
  Vec4 uv() const;
  const Texture* texture() const;

 private:
  std::shared_ptr<SpriteAtlas> atlas_;
  int index_ = -1;
  std::string text_;
};

}  // namespace engine
