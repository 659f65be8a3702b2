/*
 * Turns WAV and Ogg Vorbis bytes into interleaved float samples. Load reads a file whole and hands
 * the bytes to a parser, which either fills the clip or returns false with a reason, and then no
 * clip is returned. WAV samples are converted at once. An Ogg file opened through LoadClip only
 * has its header and last page read, and the clip keeps a copy of the bytes. AudioClip::Decode
 * later runs DecodeOgg on that copy, so damage inside the stream first shows there rather than at
 * load time.
 */
#include "engine/audio/clip.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include "engine/content/resources.h"
#include "engine/core/log.h"

namespace engine {

namespace {

// Built byte by byte, so neither the host's byte order nor the alignment of p matters: 34 12 00 00
// reads as 0x1234. Callers check that the bytes exist.
uint32_t U32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

// Walks the chunks up to the data chunk, then checks the format as a whole. Nothing is written to
// out until every check has passed, so a refused file leaves it as it was.
bool ParseWav(std::string_view bytes, AudioClip& out, std::string& error) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t size = bytes.size();
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0) {
    error = "not a RIFF file";
    return false;
  }
  if (std::memcmp(data + 8, "WAVE", 4) != 0) {
    error = "a RIFF file but not WAVE";
    return false;
  }

  bool haveFormat = false;
  uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
  uint32_t rate = 0;
  const unsigned char* pcm = nullptr;
  size_t pcmBytes = 0;

  size_t at = 12;
  while (at + 8 <= size) {
    const unsigned char* chunk = data + at;
    // The length comes from the file, so each branch compares it with the bytes that really follow
    // before using it.
    uint32_t length = U32(chunk + 4);
    size_t body = at + 8;
    size_t available = size - body;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (length < 16 || available < 16) {
        error = "fmt chunk is too short";
        return false;
      }
      format = U16(data + body);
      channels = U16(data + body + 2);
      rate = U32(data + body + 4);
      blockAlign = U16(data + body + 12);
      bits = U16(data + body + 14);
      if (format == kFormatExtensible) {
        if (length < 40 || available < 40) {
          error = "extensible fmt chunk is too short";
          return false;
        }
        format = U16(data + body + 24);  // first two bytes of the sub-format GUID
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (length > available) {
        error = "data chunk holds " + std::to_string(length) + " bytes but only " + std::to_string(available) +
                " follow (the file is cut short)";
        return false;
      }
      pcm = data + body;
      pcmBytes = length;
      // Chunks after the samples are not read, so a fmt chunk has to come before the data.
      break;
    }
    if (length > available) {
      error = "chunk '" + std::string(reinterpret_cast<const char*>(chunk), 4) + "' runs past the end of the file";
      return false;
    }
    // A 5-byte chunk whose body starts at 20 ends at 25, and the next header is read at 26.
    at = body + length + (length & 1);  // chunks are padded to even sizes
  }

  // The loop stops when fewer than 8 bytes are left. A remainder of 1 to 7 bytes without a data
  // chunk means a cut header, which is a clearer reason than a missing chunk.
  if (!pcm && at < size && size - at < 8) {
    error = "the file ends inside a chunk header (it is cut short)";
    return false;
  }
  if (!haveFormat) {
    error = pcm ? "data chunk before any fmt chunk" : "no fmt chunk";
    return false;
  }
  if (!pcm) {
    error = "no data chunk";
    return false;
  }
  if (format != kFormatPcm && format != kFormatFloat) {
    error = "unsupported sample format " + std::to_string(format) + " (PCM or float only)";
    return false;
  }
  if (channels != 1 && channels != 2) {
    error = std::to_string(channels) + " channels (mono or stereo only)";
    return false;
  }
  if (rate < 1000 || rate > 384000) {
    error = "sample rate " + std::to_string(rate) + " Hz is out of range";
    return false;
  }
  const bool floats = format == kFormatFloat;
  if (floats ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
    error = std::to_string(bits) + "-bit " + (floats ? "float" : "PCM") + " samples are not supported";
    return false;
  }
  // One sample for each channel: 24-bit stereo gives 6 bytes. The conversion below steps by this
  // packed size, so a file with padded frames is refused.
  const size_t frameBytes = size_t(bits / 8) * channels;
  if (blockAlign != frameBytes) {
    error = "block size " + std::to_string(blockAlign) + " does not match " + std::to_string(channels) + " x " +
            std::to_string(bits) + "-bit samples";
    return false;
  }
  if (pcmBytes % frameBytes != 0) {
    error = "data chunk ends inside a sample frame (the file is cut short)";
    return false;
  }

  const size_t count = pcmBytes / (bits / 8);
  out.sampleRate = int(rate);
  out.channels = channels;
  out.samples.resize(count);
  float* dst = out.samples.data();
  // Floats take case 0, because 32-bit integers and 32-bit floats share the same bit count.
  switch (floats ? 0 : bits) {
    case 8:  // unsigned, centred on 128
      for (size_t i = 0; i < count; ++i) dst[i] = (float(pcm[i]) - 128.0f) / 128.0f;
      break;
    case 16:
      for (size_t i = 0; i < count; ++i) dst[i] = float(int16_t(U16(pcm + 2 * i))) / 32768.0f;
      break;
    case 24:
      for (size_t i = 0; i < count; ++i) {
        const unsigned char* p = pcm + 3 * i;
        // The three bytes go into the top of the word and are shifted back down, which copies the
        // sign bit: FF FF FF becomes 0xFFFFFF00, then -1.
        int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
        dst[i] = float(v) / 8388608.0f;
      }
      break;
    case 32:
      for (size_t i = 0; i < count; ++i) dst[i] = float(double(int32_t(U32(pcm + 4 * i))) / 2147483648.0);
      break;
    default:  // 32-bit float
      for (size_t i = 0; i < count; ++i) {
        uint32_t u = U32(pcm + 4 * i);
        float f;
        std::memcpy(&f, &u, 4);
        // Only NaN differs from itself; it becomes silence, since one NaN would spread through the
        // sum of all voices. Infinities clamp to -1 or 1.
        dst[i] = f != f ? 0.0f : f < -1.0f ? -1.0f : f > 1.0f ? 1.0f : f;
      }
      break;
  }
  return true;
}

namespace {
// Decodes a whole stream into out.samples; false with the reason.
bool DecodeOgg(std::string_view bytes, AudioClip& out, std::string& error) {
  int channels = 0, rate = 0;
  short* pcm = nullptr;
  // The result counts frames, not single samples, hence the multiplication by channels below. The
  // 16-bit buffer is allocated by the library and has to be freed here on both paths.
  const int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()),
                                              &channels, &rate, &pcm);
  if (frames < 0 || !pcm) {
    std::free(pcm);
    error = "not an Ogg Vorbis stream (or a damaged one)";
    return false;
  }
  out.samples.resize(size_t(frames) * size_t(channels));
  for (size_t i = 0; i < out.samples.size(); ++i) out.samples[i] = float(pcm[i]) / 32768.0f;
  std::free(pcm);
  return true;
}
}  // namespace

namespace {
// The stream's format from its identification header and its length from the last page's
// granule position, without setting up a decoder. False when the bytes do not look like a
// Vorbis stream.
bool ReadOggHeader(std::string_view b, int& channels, int& rate, uint64_t& frames) {
  const auto* d = reinterpret_cast<const unsigned char*>(b.data());
  if (b.size() < 28 || std::memcmp(d, "OggS", 4) != 0) return false;
  // Byte 26 holds the number of segment table entries, one byte each. With one entry the packet
  // starts at 28, and the 16 bytes required after that reach to the end of the rate field.
  const size_t packet = 27 + size_t(d[26]);  // after the segment table
  if (b.size() < packet + 16 || d[packet] != 1 || std::memcmp(d + packet + 1, "vorbis", 6) != 0) return false;
  channels = d[packet + 11];
  rate = int(U32(d + packet + 12));
  // Searches backwards, so the first match is the last page. A match too close to the end to hold
  // its 8-byte granule position is passed over and the search goes on to an earlier one.
  for (size_t at = b.size() - 4; at-- > 0;)
    if (std::memcmp(d + at, "OggS", 4) == 0 && at + 14 <= b.size()) {
      frames = uint64_t(U32(d + at + 6)) | uint64_t(U32(d + at + 10)) << 32;
      return true;
    }
  return false;
}
}  // namespace

bool ParseOgg(std::string_view bytes, AudioClip& out, std::string& error, bool later) {
  int channels = 0, rate = 0;
  uint64_t frames = 0;
  if (!ReadOggHeader(bytes, channels, rate, frames)) {
    error = "not an Ogg Vorbis stream (or a damaged one)";
    return false;
  }
  if (channels < 1 || channels > 2 || rate < 1000 || rate > 384000) {
    error = "unsupported stream: " + std::to_string(channels) + " channels at " + std::to_string(rate) + " Hz";
    return false;
  }
  // At most one hour, or 158760000 frames at 44100 Hz. This also refuses a granule position of all
  // ones, which marks a page where no packet ends.
  if (frames == 0 || frames > uint64_t(rate) * 3600) {
    error = "the stream's last page gives no usable length";
    return false;
  }
  out.sampleRate = rate;
  out.channels = channels;
  if (later) {
    out.SetEncoded(std::string(bytes), size_t(frames));
    return true;
  }
  return DecodeOgg(bytes, out, error);
}

bool AudioClip::Decode() const {
  if (encoded_.empty()) return true;
  std::string error;
  // The bytes are taken out before decoding, so the compressed copy is freed on return and a
  // damaged stream is tried only once. Later calls then return true with no samples, which is why
  // callers also need to look at frames().
  std::string bytes = std::move(encoded_);
  encoded_.clear();
  encodedFrames_ = 0;
  // The cast is sound because DecodeOgg writes only to samples, which is mutable.
  if (DecodeOgg(bytes, const_cast<AudioClip&>(*this), error)) return true;
  samples.clear();
  log::Error("Audio clip ", name, ": ", error);
  return false;
}

namespace {
// The name is set after parsing, so a parser's error text cannot contain it; Decode uses it in its
// log line later.
std::shared_ptr<AudioClip> Load(const std::filesystem::path& file, std::string& error,
                                bool (*parse)(std::string_view, AudioClip&, std::string&)) {
  std::string bytes;
  if (!ReadFile(file, bytes, error)) return nullptr;
  auto clip = std::make_shared<AudioClip>();
  if (!parse(bytes, *clip, error)) return nullptr;
  clip->name = file.stem().string();
  return clip;
}
}  // namespace

std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& file, std::string& error) {
  return Load(file, error, ParseWav);
}

std::shared_ptr<AudioClip> LoadClip(const std::filesystem::path& file, std::string& error) {
  // Ogg clips stay compressed until they first play with sound.
  auto later = [](std::string_view bytes, AudioClip& out, std::string& err) { return ParseOgg(bytes, out, err, true); };
  // The unary + turns the lambda into a plain function pointer, the type that Load takes and
  // ParseWav converts to.
  return Load(file, error, file.extension() == ".ogg" ? +later : ParseWav);
}

}  // namespace engine
