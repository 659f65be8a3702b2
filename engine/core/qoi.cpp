/*
 * Turns RGBA pixels into QOI image bytes and back. Both directions walk the pixels in order and
 * keep the previous pixel and a table of 64 colours seen, and the shorter chunks describe the next
 * pixels relative to these. Encode tries the forms in turn: run, table slot, small difference,
 * full colour. The two must start from the same state and share Slot, or a slot number would name
 * different colours.
 */
#include "engine/core/qoi.h"

#include <algorithm>
#include <cstring>

namespace engine::qoi {

namespace {

struct Px {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Px&) const = default;
};

int Slot(const Px& p) { return (p.r * 3 + p.g * 5 + p.b * 7 + p.a * 11) % 64; }

constexpr uint8_t kIndex = 0x00, kDiff = 0x40, kLuma = 0x80, kRun = 0xc0, kRgb = 0xfe, kRgba = 0xff;
constexpr uint8_t kEnd[8] = {0, 0, 0, 0, 0, 0, 0, 1};
constexpr size_t kHeader = 14;

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

}  // namespace

std::vector<uint8_t> Encode(const uint8_t* rgba, int width, int height) {
  std::vector<uint8_t> out;
  out.reserve(kHeader + size_t(width) * size_t(height) / 2);
  out.insert(out.end(), {'q', 'o', 'i', 'f'});
  Put32(out, uint32_t(width));
  Put32(out, uint32_t(height));
  out.push_back(4);  // channels
  out.push_back(0);  // sRGB with linear alpha
  Px seen[64] = {};
  // Px starts opaque, but the table has to start as all zeros, alpha included, while the previous
  // pixel starts as opaque black.
  for (Px& p : seen) p.a = 0;
  Px prev;
  int run = 0;
  const size_t count = size_t(width) * size_t(height);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* s = rgba + i * 4;
    const Px px{s[0], s[1], s[2], s[3]};
    if (px == prev) {
      // A run stops at 62 because lengths 63 and 64 would come out as 0xfe and 0xff, the tags of
      // the full-colour chunks.
      if (++run == 62 || i + 1 == count) {
        out.push_back(uint8_t(kRun | (run - 1)));
        run = 0;
      }
      continue;
    }
    if (run > 0) {
      out.push_back(uint8_t(kRun | (run - 1)));
      run = 0;
    }
    const int slot = Slot(px);
    if (seen[slot] == px) {
      out.push_back(uint8_t(kIndex | slot));
    } else {
      seen[slot] = px;
      if (px.a == prev.a) {
        // The casts wrap differences round the byte: from 255 to 1 is +2, and Decode's byte
        // arithmetic wraps the same way.
        const int dr = int8_t(px.r - prev.r), dg = int8_t(px.g - prev.g), db = int8_t(px.b - prev.b);
        const int rg = dr - dg, bg = db - dg;
        if (dr >= -2 && dr <= 1 && dg >= -2 && dg <= 1 && db >= -2 && db <= 1) {
          // Steps of (1, 0, -1) are stored with 2 added, as 3, 2, 1: the byte 0x79.
          out.push_back(uint8_t(kDiff | (dr + 2) << 4 | (dg + 2) << 2 | (db + 2)));
        } else if (rg >= -8 && rg <= 7 && dg >= -32 && dg <= 31 && bg >= -8 && bg <= 7) {
          // Red and blue are stored relative to green's change: for steps of (10, 12, 9) they are
          // -2 and -3, giving the bytes 0xac and 0x65.
          out.push_back(uint8_t(kLuma | (dg + 32)));
          out.push_back(uint8_t((rg + 8) << 4 | (bg + 8)));
        } else {
          out.insert(out.end(), {kRgb, px.r, px.g, px.b});
        }
      } else {
        out.insert(out.end(), {kRgba, px.r, px.g, px.b, px.a});
      }
    }
    prev = px;
  }
  out.insert(out.end(), kEnd, kEnd + 8);
  return out;
}

// On false, error says why, and width, height and rgba may already have been changed. The output
// has four channels whatever the header's channel byte says.
bool Decode(const uint8_t* bytes, size_t size, std::vector<uint8_t>& rgba, int& width, int& height,
            std::string& error, bool bottomFirst, size_t maxPixels) {
  if (size < kHeader + sizeof kEnd || std::memcmp(bytes, "qoif", 4) != 0) {
    error = "not a qoif image";
    return false;
  }
  auto get32 = [&](size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
  };
  const uint32_t w = get32(4), h = get32(8);
  // Checked before the resize, so that a header alone can't ask for memory for more than maxPixels
  // pixels.
  if (w == 0 || h == 0 || w > 65536 || h > 65536 || size_t(w) * h > maxPixels) {
    error = "an image of " + std::to_string(w) + "x" + std::to_string(h) + " pixels is out of range";
    return false;
  }
  width = int(w);
  height = int(h);
  rgba.resize(size_t(w) * h * 4);
  // Start-up waits on this for the atlas: a run is written as one fill, and a pixel goes into
  // the colour index only when a chunk makes a new one.
  Px seen[64] = {};
  for (Px& p : seen) p.a = 0;
  Px px;
  size_t at = kHeader;
  const size_t end = size - sizeof kEnd;
  uint32_t run = 0;  // pixels of the current run still to write
  for (uint32_t row = 0; row < h; ++row) {
    uint8_t* dst = rgba.data() + size_t(bottomFirst ? h - 1 - row : row) * w * 4;
    uint8_t* const rowEnd = dst + size_t(w) * 4;
    while (dst < rowEnd) {
      if (run > 0) {
        // A run may cross rows: with 10 to write and 4 pixels left in the row, 4 go out here and 6
        // wait for the next row.
        const uint32_t n = std::min<uint32_t>(run, uint32_t(rowEnd - dst) / 4);
        uint32_t word;
        std::memcpy(&word, &px, 4);
        for (uint32_t i = 0; i < n; ++i, dst += 4) std::memcpy(dst, &word, 4);
        run -= n;
        continue;
      }
      if (at >= end) {
        error = "the pixels are cut short";
        return false;
      }
      const uint8_t b = bytes[at++];
      if (b == kRgb || b == kRgba) {
        const size_t need = b == kRgb ? 3 : 4;
        if (at + need > end) {
          error = "the pixels are cut short";
          return false;
        }
        px.r = bytes[at];
        px.g = bytes[at + 1];
        px.b = bytes[at + 2];
        if (b == kRgba) px.a = bytes[at + 3];
        at += need;
        seen[Slot(px)] = px;
      } else if ((b & 0xc0) == kIndex) {
        px = seen[b & 0x3f];  // already in its slot
      } else if ((b & 0xc0) == kDiff) {
        px.r = uint8_t(px.r + ((b >> 4) & 3) - 2);
        px.g = uint8_t(px.g + ((b >> 2) & 3) - 2);
        px.b = uint8_t(px.b + (b & 3) - 2);
        seen[Slot(px)] = px;
      } else if ((b & 0xc0) == kLuma) {
        if (at >= end) {
          error = "the pixels are cut short";
          return false;
        }
        const uint8_t b2 = bytes[at++];
        const int dg = (b & 0x3f) - 32;
        px.r = uint8_t(px.r + dg - 8 + ((b2 >> 4) & 0x0f));
        px.g = uint8_t(px.g + dg);
        px.b = uint8_t(px.b + dg - 8 + (b2 & 0x0f));
        seen[Slot(px)] = px;
      } else {
        // The length is stored less one, so 0xc5 means 6 pixels; the loop starts writing them on
        // its next pass.
        run = uint32_t(b & 0x3f) + 1;
        seen[Slot(px)] = px;  // the first pixel can be a run of the starting colour
        continue;
      }
      std::memcpy(dst, &px, 4);
      dst += 4;
    }
  }
  return true;
}

}  // namespace engine::qoi
