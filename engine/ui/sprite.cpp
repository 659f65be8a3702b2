/*
 * Reads atlas indexes and answers what a sprite looks like and where it lies in its texture. Parse
 * checks the whole index up front and returns either a complete atlas or null with an error, so
 * the later lookups can index pages and sprites without checking again. A Sprite is an atlas
 * pointer with an entry index, and its getters fall back to neutral values when it is empty. Page
 * images are not read by Parse: they are decoded on first use, or ahead of it through Prefetch.
 */
#include "engine/ui/sprite.h"

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/render/texture.h"

namespace engine {

namespace {
// Lives as long as the program, so that name() can return a reference even for an empty sprite.
const std::string kEmpty;

// Takes exactly n whole numbers; 4.0 is refused. On failure part of the output may already be
// written, so callers must not use it.
bool ReadInts(const nlohmann::json& j, int* out, size_t n) {
  if (!j.is_array() || j.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!j[i].is_number_integer()) return false;
    out[i] = j[i].get<int>();
  }
  return true;
}
}  // namespace

std::shared_ptr<SpriteAtlas> SpriteAtlas::Parse(const std::string& text, const std::string& file, std::string& error) {
  // The last argument turns exceptions off; a syntax error gives a discarded value instead.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    error = "not valid JSON";
    return nullptr;
  }
  if (!j.is_object() || !j.contains("image") || !j["image"].is_string() || !j.contains("sprites") ||
      !j["sprites"].is_object()) {
    error = "an atlas index needs \"image\" (a file name) and \"sprites\" (an object)";
    return nullptr;
  }
  if (!j.value("width", nlohmann::json()).is_number_integer() || !j.value("height", nlohmann::json()).is_number_integer()) {
    error = "an atlas index needs integer \"width\" and \"height\"";
    return nullptr;
  }
  // uv() flips y on the assumption that rows count from the top, so another origin is refused
  // rather than drawn upside down.
  if (j.contains("origin") && j["origin"] != "top-left") {
    error = "only \"origin\": \"top-left\" is supported";
    return nullptr;
  }
  auto atlas = std::make_shared<SpriteAtlas>();
  atlas->file_ = file;
  // Page 0 is described at the top level, the others in "pages".
  auto addPage = [&](const nlohmann::json& p, const std::string& what) {
    // The callers have already checked that the three keys exist with the right types; the lambda
    // checks their values.
    Page page;
    page.width = p["width"].get<int>();
    page.height = p["height"].get<int>();
    if (page.width <= 0 || page.height <= 0) {
      error = what + "size must be positive";
      return false;
    }
    std::string image = p["image"].get<std::string>();
    // With separators refused, the image is looked for in the index's own folder.
    if (image.empty() || image.find('/') != std::string::npos || image.find('\\') != std::string::npos) {
      error = what + "\"image\" must be a file name beside the index, got \"" + image + "\"";
      return false;
    }
    page.imageFile = (std::filesystem::path(file).parent_path() / image).string();
    // The error code overload reports a failing file system as a missing image instead of
    // throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(page.imageFile, ec)) {
      error = what + "image " + page.imageFile + " is missing";
      return false;
    }
    atlas->pages_.push_back(std::move(page));
    return true;
  };
  // Pages are added before the sprites are read, because each sprite is checked against the size
  // and number of the pages. This also guarantees at least one page.
  if (!addPage(j, "the atlas ")) return nullptr;
  if (j.contains("pages")) {
    if (!j["pages"].is_array()) {
      error = "\"pages\" must be an array of {\"image\", \"width\", \"height\"}";
      return nullptr;
    }
    for (size_t i = 0; i < j["pages"].size(); ++i) {
      const auto& p = j["pages"][i];
      const std::string what = "page " + std::to_string(i + 1) + ": ";
      if (!p.is_object() || !p.value("image", nlohmann::json()).is_string() ||
          !p.value("width", nlohmann::json()).is_number_integer() ||
          !p.value("height", nlohmann::json()).is_number_integer()) {
        error = what + "needs \"image\" (a file name) and integer \"width\" and \"height\"";
        return nullptr;
      }
      if (!addPage(p, what)) return nullptr;
    }
  }
  for (auto it = j["sprites"].begin(); it != j["sprites"].end(); ++it) {
    Entry e;
    e.name = it.key();
    const auto& s = it.value();
    // Without a "slice" the borders stay zero, which hasBorder reports as none.
    int rect[4], slice[4] = {0, 0, 0, 0};
    if (!s.is_object() || !s.contains("rect") || !ReadInts(s["rect"], rect, 4)) {
      error = "sprite \"" + e.name + "\" needs \"rect\": [x, y, w, h] in whole pixels";
      return nullptr;
    }
    if (s.contains("slice") && !ReadInts(s["slice"], slice, 4)) {
      error = "sprite \"" + e.name + "\": \"slice\" must be [left, bottom, right, top] in whole pixels";
      return nullptr;
    }
    if (s.contains("page")) {
      if (!s["page"].is_number_integer() || s["page"].get<int>() < 0 || s["page"].get<int>() >= atlas->pageCount()) {
        error = "sprite \"" + e.name + "\": \"page\" must be a page of the atlas, 0 to " +
                std::to_string(atlas->pageCount() - 1);
        return nullptr;
      }
      e.page = s["page"].get<int>();
    }
    const Page& page = atlas->pages_[size_t(e.page)];
    e.x = rect[0];
    e.y = rect[1];
    e.width = rect[2];
    e.height = rect[3];
    // On a page 1024 wide, x 1000 with width 32 ends at 1032 and is refused; x 992 ends exactly at
    // the edge and passes.
    if (e.x < 0 || e.y < 0 || e.width <= 0 || e.height <= 0 || e.x + e.width > page.width ||
        e.y + e.height > page.height) {
      error = "sprite \"" + e.name + "\" lies outside the " + std::to_string(page.width) + "x" +
              std::to_string(page.height) + " image" + (e.page ? " of page " + std::to_string(e.page) : "");
      return nullptr;
    }
    // Opposite borders may add up to the full size, which leaves a middle part of zero width or
    // height.
    if (slice[0] < 0 || slice[1] < 0 || slice[2] < 0 || slice[3] < 0 || slice[0] + slice[2] > e.width ||
        slice[1] + slice[3] > e.height) {
      error = "sprite \"" + e.name + "\": its slice borders do not fit inside it";
      return nullptr;
    }
    e.border = {float(slice[0]), float(slice[1]), float(slice[2]), float(slice[3])};
    if (s.contains("opaque")) {
      if (!s["opaque"].is_boolean()) {
        error = "sprite \"" + e.name + "\": \"opaque\" must be true or false";
        return nullptr;
      }
      e.opaque = s["opaque"].get<bool>();
    }
    atlas->sprites_.push_back(std::move(e));
  }
  // IndexOf searches by halves and relies on this order. Sprite indexes are positions in the
  // sorted list, not in the file.
  std::sort(atlas->sprites_.begin(), atlas->sprites_.end(), [](auto& a, auto& b) { return a.name < b.name; });
  return atlas;
}

// lower_bound gives the first name not less than the one sought, which may be a different name or
// the end, hence the second test. Returns -1 when there is no such sprite.
int SpriteAtlas::IndexOf(std::string_view name) const {
  auto it = std::lower_bound(sprites_.begin(), sprites_.end(), name,
                             [](const Entry& e, std::string_view n) { return e.name < n; });
  return it != sprites_.end() && it->name == name ? int(it - sprites_.begin()) : -1;
}

// Collects a decode that was started but whose texture was never asked for, so that none is left
// pending when the pages go.
SpriteAtlas::~SpriteAtlas() {
  for (const Page& page : pages_)
    if (page.pending.pending()) page.pending.Take();
}

// Starts decoding page 0 only; other pages wait for their first use. Calling it again does nothing
// once the page is loaded or pending.
void SpriteAtlas::Prefetch() const {
  const Page& page = pages_[0];
  if (page.texture || page.pending.pending()) return;
  // Copied so that the work holds its own file name and does not touch the atlas.
  std::string file = page.imageFile;
  page.pending = Beside<Decoded>([file] {
    Decoded d;
    d.texture = Texture::LoadImage(file, d.error, false);
    return d;
  });
}

// Takes a page number, not a sprite index, and clamps it: -1 gives page 0. The first call loads
// the page and later ones return the kept texture. The reference points into the atlas and is good
// only as long as the atlas lives.
const std::shared_ptr<Texture>& SpriteAtlas::texture(int index) const {
  const Page& page = pages_[size_t(std::clamp(index, 0, pageCount() - 1))];
  if (!page.texture) {
    std::string error;
    // Takes over a prefetched result together with its error text, so a failed prefetch is
    // reported below just like a failed direct load.
    if (page.pending.pending()) {
      Decoded d = page.pending.Take();
      page.texture = std::move(d.texture);
      error = std::move(d.error);
    } else {
      page.texture = Texture::LoadImage(page.imageFile, error, false);
    }
    if (!page.texture) {
      log::Error("Atlas ", file_, ": cannot read its image ", page.imageFile, ": ", error);
      // A single magenta texel takes the image's place. It is kept like a real texture, so the
      // failure is logged once and the file is not tried again.
      page.texture = std::make_shared<Texture>(1, 1, Color(1, 0, 1, 1));
    } else if (page.texture->width() != page.width || page.texture->height() != page.height) {
      log::Warn("Atlas ", file_, ": its image ", page.imageFile, " is ", page.texture->width(), "x",
                page.texture->height(), ", the index says ", page.width, "x", page.height);
    }
  }
  return page.texture;
}

Sprite::Sprite(std::shared_ptr<SpriteAtlas> atlas, int index) : atlas_(std::move(atlas)), index_(index) {
  // The index is used only when the sprite is valid; otherwise the text stays empty.
  if (*this) text_ = atlas_->sprites()[size_t(index_)].name;
}

void Sprite::SplitName(std::string_view text, std::string& atlasPath, std::string& spriteName) {
  // Splits at the last colon, so a path may itself contain one: "a:b:coin" gives "a:b" and "coin".
  size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) {
    atlasPath = SpriteAtlas::kDefaultPath;
    spriteName = text;
  } else {
    atlasPath = text.substr(0, colon);
    spriteName = text.substr(colon + 1);
  }
}

Sprite Sprite::Find(Resources& resources, std::string_view text) {
  std::string path, name;
  SplitName(text, path, name);
  auto atlas = resources.Load<SpriteAtlas>(path);
  if (!atlas) {
    log::Error("No sprite atlas \"", path, "\" for sprite \"", text, "\"");
    return {};
  }
  int index = atlas->IndexOf(name);
  if (index < 0) {
    log::Error("Atlas \"", path, "\" has no sprite \"", name, "\"");
    return {};
  }
  Sprite s(std::move(atlas), index);
  // Replaces the bare name set by the constructor with the text the caller used, atlas path
  // included.
  s.text_ = std::string(text);
  return s;
}

const std::string& Sprite::name() const { return *this ? atlas_->sprites()[size_t(index_)].name : kEmpty; }

Vec2 Sprite::size() const {
  if (!*this) return {0, 0};
  const auto& e = atlas_->sprites()[size_t(index_)];
  return {float(e.width), float(e.height)};
}

bool Sprite::opaque() const { return *this && atlas_->sprites()[size_t(index_)].opaque; }

Vec4 Sprite::border() const { return *this ? atlas_->sprites()[size_t(index_)].border : Vec4(0); }

bool Sprite::hasBorder() const {
  Vec4 b = border();
  return b.x > 0 || b.y > 0 || b.z > 0 || b.w > 0;
}

Vec4 Sprite::uv() const {
  // With no sprite the uvs span the whole texture.
  if (!*this) return {0, 0, 1, 1};
  const auto& e = atlas_->sprites()[size_t(index_)];
  const Vec2 page = atlas_->pageSize(e.page);
  // The sizes are floats, so the divisions below keep their fractions. On a 256 x 256 page, a 64 x
  // 64 sprite at the top left gives (0, 0.75) to (0.25, 1).
  float w = page.x, h = page.y;
  // Texture rows run bottom-up; the index counts from the top.
  return {e.x / w, 1 - (e.y + e.height) / h, (e.x + e.width) / w, 1 - e.y / h};
}

// An empty sprite reports 1 x 1 rather than zero, so that dividing by the page size stays defined.
Vec2 Sprite::pageSize() const { return *this ? atlas_->pageSize(atlas_->sprites()[size_t(index_)].page) : Vec2(1); }

const Texture* Sprite::texture() const {
  // The pointer is borrowed from the atlas. Asking for it can read the page's image on the spot if
  // that has not happened yet.
  return *this ? atlas_->texture(atlas_->sprites()[size_t(index_)].page).get() : nullptr;
}

}  // namespace engine
