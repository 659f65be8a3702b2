#pragma once
// A quick image format for pixels made at build time (the interface atlas): the "quite OK"
// format's byte stream (qoif header, index, diff, luma, run and literal chunks), RGBA, rows
// top first. It decodes many times faster than PNG at a similar size.

#include <cstdint>
#include <string>
#include <vector>

namespace engine::qoi {

// width x height RGBA pixels, rows top first.
std::vector<uint8_t> Encode(const uint8_t* rgba, int width, int height);
// Pixels as RGBA rows, top first unless bottomFirst. False with the reason for a stream that is
// not one, is cut short or holds more than maxPixels.
bool Decode(const uint8_t* bytes, size_t size, std::vector<uint8_t>& rgba, int& width, int& height,
            std::string& error, bool bottomFirst = false, size_t maxPixels = size_t(1) << 26);

}  // namespace engine::qoi
