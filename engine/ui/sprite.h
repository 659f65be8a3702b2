#pragma once
// Sprites: named rectangles of an atlas image. An atlas is its index file, a resource of kind
// SpriteAtlas ("UI/Atlas" reads UI/Atlas.json and the images it names beside it):
//
//   {"image": "Atlas.qoiz", "width": 1024, "height": 1024, "origin": "top-left",
//    "pages": [{"name": "store", "image": "Atlas-store.qoiz", "width": 512, "height": 512}, …],
//    "sprites": {"coin": {"rect": [x, y, w, h], "slice": [left, bottom, right, top]},
//                "skin_1": {"page": 1, "rect": […]}, …}}
//
// Rectangles are in pixels from their image's top-left; slice borders (9-slice) in pixels.
// "image" is page 0, the one every screen draws from; "pages" (optional) are 1, 2, … Each page
// is its own texture, decoded when a sprite of it is first drawn, so a screen holds only the
// pages it shows. In content a sprite is "coin" (the default atlas UI/Atlas) or "UI/Atlas:coin".

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/beside.h"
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
    int page = 0;
    int x = 0, y = 0, width = 0, height = 0;  // pixels from its page's top-left
    Vec4 border{0, 0, 0, 0};                  // left, bottom, right, top
    bool opaque = false;                      // every pixel fully opaque
  };

  // Parses an index; the image is checked to exist but decoded only when first drawn.
  // Null with a reason for a malformed index or a rectangle outside the image.
  static std::shared_ptr<SpriteAtlas> Parse(const std::string& jsonText, const std::string& file, std::string& error);

  const std::string& file() const { return file_; }
  // Page 0's image and size.
  const std::string& imageFile() const { return pages_[0].imageFile; }
  int width() const { return pages_[0].width; }
  int height() const { return pages_[0].height; }
  int pageCount() const { return int(pages_.size()); }
  const std::string& imageFile(int page) const { return pages_[size_t(page)].imageFile; }
  Vec2 pageSize(int page) const { return {float(pages_[size_t(page)].width), float(pages_[size_t(page)].height)}; }
  const std::vector<Entry>& sprites() const { return sprites_; }  // sorted by name
  // -1 when the atlas has no such sprite.
  int IndexOf(std::string_view name) const;
  // A page's image (decoded at the first call unless a prefetch has it ready; a 1x1 magenta
  // stand-in, logged, if unreadable). Its pixels are dropped once they are on the GPU.
  const std::shared_ptr<Texture>& texture(int page = 0) const;
  // Whether a page's image has been asked for (its texture exists).
  bool loaded(int page) const { return pages_[size_t(page)].texture != nullptr; }
  // Starts decoding page 0 beside the frames (engine/core/beside.h), so start-up goes on meanwhile (once). The other
  // pages wait until a sprite of theirs is drawn.
  void Prefetch() const;
  ~SpriteAtlas();

 private:
  struct Decoded {
    std::shared_ptr<Texture> texture;
    std::string error;
  };
  struct Page {
    std::string imageFile;
    int width = 0, height = 0;
    mutable std::shared_ptr<Texture> texture;
    mutable Beside<Decoded> pending;
  };
  std::string file_;
  std::vector<Page> pages_;
  std::vector<Entry> sprites_;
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
  // Texture coordinates, bottom-left (x, y) and top-right (z, w), on its page.
  Vec4 uv() const;
  // Its page's size in pixels, and its texture (decoded on the first call for that page).
  Vec2 pageSize() const;
  const Texture* texture() const;

 private:
  std::shared_ptr<SpriteAtlas> atlas_;
  int index_ = -1;
  std::string text_;
};

}  // namespace engine
