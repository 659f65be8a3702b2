#include "tools/atlas/atlas.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>
#include <stb_image_write.h>

#include "engine/core/qoi.h"

namespace atlas {
namespace {

void blit(Image& dst, const Image& src, int ox, int oy, int extrude) {
  // Copies src, repeating its edge pixels `extrude` pixels outwards so filtering at the border stays clean.
  for (int y = -extrude; y < src.height + extrude; ++y)
    for (int x = -extrude; x < src.width + extrude; ++x) {
      const int sx = std::clamp(x, 0, src.width - 1), sy = std::clamp(y, 0, src.height - 1);
      std::memcpy(&dst.rgba[(static_cast<size_t>(oy + y) * dst.width + ox + x) * 4],
                  &src.rgba[(static_cast<size_t>(sy) * src.width + sx) * 4], 4);
    }
}

void writeFile(const std::filesystem::path& path, const void* data, size_t size) {
  const std::filesystem::path tmp = path.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) throw std::runtime_error(tmp.string() + ": cannot write");
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) throw std::runtime_error(path.string() + ": cannot replace: " + ec.message());
}

}  // namespace

Atlas buildAtlas(const AtlasRecipe& recipe) {
  std::vector<Image> images;
  std::vector<Size> sizes;
  for (const SpriteRecipe& s : recipe.sprites) {
    try {
      images.push_back(renderSprite(s));
    } catch (const RecipeError& e) {
      throw RecipeError(recipe.file + ": " + e.what());
    }
    sizes.push_back({s.width, s.height});
  }
  auto packing = pack(sizes, recipe.padding, recipe.maxSize);
  if (!packing)
    throw RecipeError(recipe.file + ": the sprites do not fit in a " + std::to_string(recipe.maxSize) + "x" +
                      std::to_string(recipe.maxSize) + " atlas");

  Atlas atlas;
  atlas.image = {packing->width, packing->height,
                 std::vector<std::uint8_t>(static_cast<size_t>(packing->width) * packing->height * 4)};
  const int extrude = recipe.padding >= 2 ? 1 : 0;
  for (size_t i = 0; i < recipe.sprites.size(); ++i) {
    const Rect& r = packing->rects[i];
    blit(atlas.image, images[i], r.x, r.y, extrude);
    bool opaque = true;
    for (size_t p = 3; p < images[i].rgba.size() && opaque; p += 4) opaque = images[i].rgba[p] == 255;
    atlas.entries.push_back({recipe.sprites[i].name, r, recipe.sprites[i].slice, opaque});
  }
  return atlas;
}

std::string indexJson(const Atlas& atlas, const std::string& imageName) {
  std::ostringstream out;
  out << "{\n  \"image\": " << nlohmann::json(imageName).dump() << ",\n  \"width\": " << atlas.image.width
      << ",\n  \"height\": " << atlas.image.height << ",\n  \"alpha\": \"straight\",\n  \"origin\": \"top-left\",\n"
      << "  \"sprites\": {";
  for (size_t i = 0; i < atlas.entries.size(); ++i) {
    const AtlasEntry& e = atlas.entries[i];
    out << (i ? ",\n" : "\n") << "    " << nlohmann::json(e.name).dump() << ": {\"rect\": [" << e.rect.x << ", "
        << e.rect.y << ", " << e.rect.w << ", " << e.rect.h << "], \"size\": [" << e.rect.w << ", " << e.rect.h
        << "], \"slice\": [" << e.slice[0] << ", " << e.slice[1] << ", " << e.slice[2] << ", " << e.slice[3] << "]" << (e.opaque ? ", \"opaque\": true" : "") << "}";
  }
  out << "\n  }\n}\n";
  return out.str();
}

void writeAtlas(const Atlas& atlas, const std::filesystem::path& dir, const std::string& stem,
                const std::filesystem::path& preview) {
  for (const std::filesystem::path& d : {dir, preview}) {
    if (d.empty()) continue;
    std::error_code ec;
    std::filesystem::create_directories(d, ec);
    if (ec) throw std::runtime_error(d.string() + ": cannot create: " + ec.message());
  }
  // The game reads the quick format (decoded many times faster); the PNG is for looking at.
  const std::vector<uint8_t> quick = engine::qoi::Encode(atlas.image.rgba.data(), atlas.image.width, atlas.image.height);
  writeFile(dir / (stem + ".qoi"), quick.data(), quick.size());
  const std::string index = indexJson(atlas, stem + ".qoi");
  writeFile(dir / (stem + ".json"), index.data(), index.size());
  if (preview != dir) {
    std::error_code gone;
    std::filesystem::remove(dir / (stem + ".png"), gone);
  }
  if (preview.empty()) return;
  std::vector<unsigned char> png;
  auto append = [](void* context, void* data, int size) {
    auto* bytes = static_cast<unsigned char*>(data);
    static_cast<std::vector<unsigned char>*>(context)->insert(static_cast<std::vector<unsigned char>*>(context)->end(),
                                                              bytes, bytes + size);
  };
  if (!stbi_write_png_to_func(append, &png, atlas.image.width, atlas.image.height, 4, atlas.image.rgba.data(),
                              atlas.image.width * 4))
    throw std::runtime_error((preview / (stem + ".png")).string() + ": PNG encoding failed");
  writeFile(preview / (stem + ".png"), png.data(), png.size());
}

}  // namespace atlas
