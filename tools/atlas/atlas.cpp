/*
 * Turns sprite recipes into finished atlas files in two stages. Building renders the sprites,
 * packs and draws them page by page in memory, and records where each one landed; nothing touches
 * the disk. Writing then prepares the folders, clears out page images that no longer belong, saves
 * every page compressed and, if asked, as a PNG, and saves the JSON index last. Failures surface
 * as exceptions, with recipe problems kept apart from file errors by type.
 */
#include "tools/atlas/atlas.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>
#include <stb_image_write.h>
#include <zlib.h>

#include "engine/core/qoi.h"

namespace atlas {
namespace {

// The caller must leave at least `extrude` free pixels around the target spot, as nothing here
// checks the bounds of dst.
void blit(Image& dst, const Image& src, int ox, int oy, int extrude) {
  // Copies src, repeating its edge pixels `extrude` pixels outwards so filtering at the border stays clean.
  for (int y = -extrude; y < src.height + extrude; ++y)
    for (int x = -extrude; x < src.width + extrude; ++x) {
      // Clamping maps positions outside src to its nearest edge pixel: with extrude 1, x = -1
      // reads column 0 and x = width reads column width - 1, so corners are repeated too.
      const int sx = std::clamp(x, 0, src.width - 1), sy = std::clamp(y, 0, src.height - 1);
      std::memcpy(&dst.rgba[(static_cast<size_t>(oy + y) * dst.width + ox + x) * 4],
                  &src.rgba[(static_cast<size_t>(sy) * src.width + sx) * 4], 4);
    }
}

// A zlib stream at the best compression: the quick format's runs and literals still repeat.
std::vector<uint8_t> deflate(const std::vector<uint8_t>& bytes) {
  // compressBound gives the worst-case length. compress2 takes size as the room available and sets
  // it to the length really used, hence the resize afterwards.
  uLongf size = compressBound(uLong(bytes.size()));
  std::vector<uint8_t> packed(size);
  if (compress2(packed.data(), &size, bytes.data(), uLong(bytes.size()), Z_BEST_COMPRESSION) != Z_OK)
    throw std::runtime_error("deflating an atlas page failed");
  packed.resize(size);
  return packed;
}

// Writes beside the target under a temporary name and then renames, so an existing file stays as
// it was until the swap.
void writeFile(const std::filesystem::path& path, const void* data, size_t size) {
  const std::filesystem::path tmp = path.string() + ".tmp";
  {
    // The inner scope closes the stream before the rename, which flushes what is still buffered.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) throw std::runtime_error(tmp.string() + ": cannot write");
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) throw std::runtime_error(path.string() + ": cannot replace: " + ec.message());
}

}  // namespace

// Renders everything first, so images[i] belongs to recipe.sprites[i] whatever its page, and a
// sprite that cannot be drawn ends the build before any packing.
Atlas buildAtlas(const AtlasRecipe& recipe) {
  std::vector<Image> images;
  for (const SpriteRecipe& s : recipe.sprites) {
    try {
      images.push_back(renderSprite(s));
    } catch (const RecipeError& e) {
      throw RecipeError(recipe.file + ": " + e.what());
    }
  }
  Atlas atlas;
  // A recipe that lists no pages still gets one, called "main" below, where sprites with the
  // default page 0 go.
  const int pageCount = std::max<int>(1, int(recipe.pages.size()));
  // Two neighbours each grow a ring one pixel wide, which exactly fills a gap of 2. With a padding
  // of 1 both rings would fall on the same pixel.
  const int extrude = recipe.padding >= 2 ? 1 : 0;
  for (int page = 0; page < pageCount; ++page) {
    // members[k], sizes[k] and the packed rects[k] all describe the same sprite, since packing
    // keeps the input order.
    std::vector<size_t> members;
    std::vector<Size> sizes;
    for (size_t i = 0; i < recipe.sprites.size(); ++i)
      if (recipe.sprites[i].page == page) {
        members.push_back(i);
        sizes.push_back({recipe.sprites[i].width, recipe.sprites[i].height});
      }
    const std::string name = page < int(recipe.pages.size()) ? recipe.pages[size_t(page)] : "main";
    if (page > 0 && members.empty()) continue;  // a page named only by files without sprites
    auto packing = pack(sizes, recipe.padding, recipe.maxSize);
    if (!packing)
      throw RecipeError(recipe.file + ": the sprites of page '" + name + "' do not fit in a " +
                        std::to_string(recipe.maxSize) + "x" + std::to_string(recipe.maxSize) + " atlas");
    // The pixels start at zero, so whatever no sprite or ring covers stays fully transparent.
    Image image{packing->width, packing->height,
                std::vector<std::uint8_t>(static_cast<size_t>(packing->width) * packing->height * 4)};
    // Counts the pages kept so far, not the recipe's numbering, so a skipped page leaves no hole:
    // if page 1 has no sprites, recipe page 2 gets index 1 and is stored as pages[0].
    const int index = page == 0 ? 0 : int(atlas.pages.size()) + 1;
    for (size_t k = 0; k < members.size(); ++k) {
      const Rect& r = packing->rects[k];
      const Image& own = images[members[k]];
      blit(image, own, r.x, r.y, extrude);
      bool opaque = true;
      // Looks at the alpha bytes only, every fourth from offset 3, and stops at the first that is
      // not 255.
      for (size_t p = 3; p < own.rgba.size() && opaque; p += 4) opaque = own.rgba[p] == 255;
      atlas.entries.push_back({recipe.sprites[members[k]].name, index, r, recipe.sprites[members[k]].slice, opaque});
    }
    if (page == 0) {
      atlas.image = std::move(image);
      atlas.firstPage = name;
    } else {
      atlas.pages.push_back({name, std::move(image)});
    }
  }
  // Sorting across pages is fine because each entry carries its own page index.
  std::sort(atlas.entries.begin(), atlas.entries.end(), [](const AtlasEntry& a, const AtlasEntry& b) { return a.name < b.name; });
  return atlas;
}

// Works with or without an extension: "Atlas.qoiz" and page "shop" give "Atlas-shop.qoiz", while
// plain "Atlas" gives "Atlas-shop". The index uses the first form and the writer the second.
std::string pageFileName(const std::string& imageName, const std::string& page) {
  const std::filesystem::path p(imageName);
  return p.stem().string() + "-" + page + p.extension().string();
}

// The layout is put together by hand, which fixes the key order; names go through the JSON library
// for quoting and escaping.
std::string indexJson(const Atlas& atlas, const std::string& imageName) {
  std::ostringstream out;
  out << "{\n  \"image\": " << nlohmann::json(imageName).dump() << ",\n  \"width\": " << atlas.image.width
      << ",\n  \"height\": " << atlas.image.height << ",\n  \"alpha\": \"straight\",\n  \"origin\": \"top-left\",\n";
  // Page 0 is described by the top-level keys, so this list starts at page 1 and is left out when
  // there is only one page.
  if (!atlas.pages.empty()) {
    out << "  \"pages\": [";
    for (size_t i = 0; i < atlas.pages.size(); ++i)
      out << (i ? ",\n" : "\n") << "    {\"name\": " << nlohmann::json(atlas.pages[i].name).dump()
          << ", \"image\": " << nlohmann::json(pageFileName(imageName, atlas.pages[i].name)).dump()
          << ", \"width\": " << atlas.pages[i].image.width << ", \"height\": " << atlas.pages[i].image.height << "}";
    out << "\n  ],\n";
  }
  out << "  \"sprites\": {";
  for (size_t i = 0; i < atlas.entries.size(); ++i) {
    const AtlasEntry& e = atlas.entries[i];
    out << (i ? ",\n" : "\n") << "    " << nlohmann::json(e.name).dump() << ": {";
    // A sprite without a page key lies on page 0.
    if (e.page > 0) out << "\"page\": " << e.page << ", ";
    out << "\"rect\": [" << e.rect.x << ", "
        << e.rect.y << ", " << e.rect.w << ", " << e.rect.h << "], \"size\": [" << e.rect.w << ", " << e.rect.h
        << "], \"slice\": [" << e.slice[0] << ", " << e.slice[1] << ", " << e.slice[2] << ", " << e.slice[3] << "]" << (e.opaque ? ", \"opaque\": true" : "") << "}";
  }
  out << "\n  }\n}\n";
  return out.str();
}

void writeAtlas(const Atlas& atlas, const std::filesystem::path& dir, const std::string& stem,
                const std::filesystem::path& preview) {
  // An empty preview path means no preview was asked for. A folder that already exists is not an
  // error.
  for (const std::filesystem::path& d : {dir, preview}) {
    if (d.empty()) continue;
    std::error_code ec;
    std::filesystem::create_directories(d, ec);
    if (ec) throw std::runtime_error(d.string() + ": cannot create: " + ec.message());
  }
  // Names carry no extension here, as each image may be saved under two. The pointers refer into
  // atlas, so the pixels are not copied.
  std::vector<std::pair<std::string, const Image*>> images{{stem, &atlas.image}};
  for (const AtlasPage& page : atlas.pages) images.push_back({pageFileName(stem, page.name), &page.image});
  // Pages an earlier build made and this one does not.
  std::error_code listing;
  for (const auto& f : std::filesystem::directory_iterator(dir, listing)) {
    const std::string name = f.path().filename().string();
    // Pages no longer made, and the undeflated pages of older builds.
    const bool page = name.starts_with(stem + "-") || name.starts_with(stem + ".");
    // The extension test spares the index, whose name also starts with the stem and a dot.
    if (!page || (f.path().extension() != kImageExtension && f.path().extension() != ".qoi")) continue;
    // The comparison includes the current extension, so "Atlas-shop.qoi" goes even while page
    // "shop" is still made. A file that cannot be deleted does not stop the build.
    if (std::none_of(images.begin(), images.end(), [&](const auto& i) { return i.first + kImageExtension == name; })) {
      std::error_code gone;
      std::filesystem::remove(f.path(), gone);
    }
  }
  for (const auto& [name, image] : images) {
    // The game reads the quick format (decoded many times faster), deflated; the PNG is for looking at.
    const std::vector<uint8_t> packed = deflate(engine::qoi::Encode(image->rgba.data(), image->width, image->height));
    writeFile(dir / (name + kImageExtension), packed.data(), packed.size());
    // This must come before the PNG is written: if both paths lead to the same folder but are
    // spelled differently, the new preview would be deleted instead of the old one.
    if (preview != dir) {
      std::error_code gone;
      std::filesystem::remove(dir / (name + ".png"), gone);
    }
    if (preview.empty()) continue;
    std::vector<unsigned char> png;
    // stb takes a plain function pointer, so the lambda captures nothing and reaches the vector
    // through the context argument. Gathering the bytes in memory lets the PNG go through
    // writeFile too.
    auto append = [](void* context, void* data, int size) {
      auto* bytes = static_cast<unsigned char*>(data);
      static_cast<std::vector<unsigned char>*>(context)->insert(static_cast<std::vector<unsigned char>*>(context)->end(),
                                                                bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(append, &png, image->width, image->height, 4, image->rgba.data(), image->width * 4))
      throw std::runtime_error((preview / (name + ".png")).string() + ": PNG encoding failed");
    writeFile(preview / (name + ".png"), png.data(), png.size());
  }
  // Written after the images, so that a new index never names a page image still to be saved.
  const std::string index = indexJson(atlas, stem + kImageExtension);
  writeFile(dir / (stem + ".json"), index.data(), index.size());
}

}  // namespace atlas
