/*
 * Renders sounds to samples and writes those as WAV or Ogg Vorbis. render() gives every layer a
 * buffer of the clip's full length, has renderNote() add the notes of each repeat, then runs
 * filterLayer(), drive and volume before adding the layer to the mix; the finished mix is scaled
 * to the wanted peak. The writers build the whole file in memory and pass it to replaceFile().
 * State such as phase, noise and filter history lives inside one call, so rendering the same sound
 * again on one machine gives the same samples.
 */
#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>

#include <vorbis/vorbisenc.h>

#include "tools/sfx/sfx.h"

namespace sfx {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Smooths the jump of a saw or square edge (PolyBLEP) so high notes do not alias harshly.
double blep(double t, double dt) {
  // t / dt runs from 0 to 1 over the first sample after the jump, and the result climbs from -1 to
  // 0. A saw at phase 0 thus gives -1 + 1 = 0, the middle of its jump. With dt = 0 neither branch
  // is taken, so nothing divides by zero.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

double oscillator(Wave wave, double phase, double dt, double duty) {
  switch (wave) {
    case Wave::Sine: return std::sin(kTwoPi * phase);
    case Wave::Saw: return 2 * phase - 1 - blep(phase, dt);
    case Wave::Square: {
      double v = phase < duty ? 1 : -1;
      // The second term shifts the phase so that the falling edge at duty lands on 0: with duty
      // 0.25, phase 0.25 becomes 0.25 + 1 - 0.25 = 1, wrapped to 0.
      return v + blep(phase, dt) - blep(std::fmod(phase + 1 - duty, 1.0), dt);
    }
    case Wave::Triangle: return 1 - 4 * std::abs(std::fmod(phase + 0.25, 1.0) - 0.5);
    case Wave::Noise: return 0;
  }
  return 0;
}

// Envelope level t seconds after a note starts when it is held for `hold` seconds.
double envelope(const Envelope& e, double t, double hold) {
  auto held = [&](double u) {
    if (u < e.attack) return u / e.attack;
    if (u < e.attack + e.decay) {
      const double k = 1 - (u - e.attack) / e.decay;
      // Falls fast, then eases in: with sustain 0.5, halfway through the decay k is 0.5 and the
      // level 0.5 + 0.5 * 0.25 = 0.625.
      return e.sustain + (1 - e.sustain) * k * k;
    }
    return e.sustain;
  };
  if (t < hold) return held(t);
  if (e.release <= 0 || t >= hold + e.release) return 0;
  const double k = 1 - (t - hold) / e.release;
  // Starts from the level reached at release, so a note let go during its attack does not jump:
  // attack 0.1 and hold 0.05 fall from 0.5.
  return held(hold) * k * k;
}

// Small, fast and the same on every machine.
struct Noise {
  // Must not be 0, since shifts and XORs of 0 stay 0 for good; renderNote() sets the lowest bit
  // for that.
  std::uint32_t state;
  double next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 2147483647.5 - 1;
  }
};

// RBJ biquad.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;

  void set(Filter type, double cutoff, double q) {
    // The cap is 19845 Hz, which keeps the filter below half the sample rate. A recipe's 20000 Hz
    // is therefore lowered a little.
    const double w = kTwoPi * std::clamp(cutoff, 10.0, kSampleRate * 0.45) / kSampleRate;
    const double alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
    switch (type) {
      case Filter::Lowpass: b0 = (1 - c) / 2; b1 = 1 - c; b2 = (1 - c) / 2; break;
      case Filter::Highpass: b0 = (1 + c) / 2; b1 = -(1 + c); b2 = (1 + c) / 2; break;
      case Filter::Bandpass: b0 = alpha; b1 = 0; b2 = -alpha; break;
      case Filter::None: b0 = a0; b1 = 0; b2 = 0; break;
    }
    // Dividing by a0 here lets run() leave it out. The history in x1 to y2 is left alone, so the
    // cutoff can change in mid-signal.
    b0 /= a0; b1 /= a0; b2 /= a0;
    a1 = -2 * c / a0;
    a2 = (1 - alpha) / a0;
  }
  double run(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1; x1 = x; y2 = y1; y1 = y;
    return y;
  }
};

// Adds one note to `out` starting at sample `at`; a loop wraps what runs past the end.
void renderNote(const Layer& layer, const Note& note, size_t noteIndex, long at, bool loop, std::vector<double>& out) {
  const long n = static_cast<long>(out.size());
  const long total = static_cast<long>(std::ceil((note.hold + layer.env.release) * kSampleRate));
  for (size_t f = 0; f < note.freqs.size(); ++f) {
    const double base = note.freqs[f];
    // Depends on the seed, the note and the chord tone but not on the repeat, so repeats of a
    // layer use the same noise.
    Noise noise{static_cast<std::uint32_t>(layer.seed * 2654435761u + noteIndex * 40503u + f * 977u) | 1u};
    double phase = 0, held = 0;
    for (long s = 0; s < total; ++s) {
      long i = at + s;
      // The double remainder keeps i in 0..n-1 even from a negative start, and a note longer than
      // the clip wraps round more than once.
      if (loop) i = ((i % n) + n) % n;
      else if (i >= n) break;
      if (i < 0) continue;
      const double t = static_cast<double>(s) / kSampleRate;
      const double progress = note.hold > 0 ? std::min(t / note.hold, 1.0) : 1.0;
      // With a sweep of 2 from 440 Hz, halfway through the hold the linear form is at 660 Hz and
      // the other at about 622 Hz.
      double freq = layer.linearSweep ? base * (1 + (note.sweep - 1) * progress) : base * std::pow(note.sweep, progress);
      double semis = 0;
      if (layer.pitchSemitones != 0) semis += layer.pitchSemitones * std::exp(-t / layer.pitchTime);
      if (layer.vibratoDepth != 0) semis += layer.vibratoDepth * std::sin(kTwoPi * layer.vibratoRate * t);
      if (semis != 0) freq *= std::exp2(semis / 12);
      const double dt = freq / kSampleRate;

      double v;
      if (layer.wave == Wave::Noise) {
        // Plain white noise, or noise held for one cycle of `freq` for a coarser, pitched grit.
        if (base <= 0) {
          v = noise.next();
        } else {
          phase += dt;
          if (s == 0 || phase >= 1) {
            phase -= std::floor(phase);
            held = noise.next();
          }
          v = held;
        }
      } else {
        v = oscillator(layer.wave, phase, std::min(dt, 0.5), layer.duty);
        phase += dt;
        phase -= std::floor(phase);
      }
      out[static_cast<size_t>(i)] += v * envelope(layer.env, t, note.hold);
    }
  }
}

void filterLayer(const Layer& layer, long from, long span, bool loop, std::vector<double>& buf) {
  if (layer.filter == Filter::None) return;
  Biquad bq;
  const long n = static_cast<long>(buf.size());
  const bool sweeping = layer.cutoffFrom != layer.cutoffTo;
  auto cutoffAt = [&](long i) {
    // Negative before the layer starts, so the clamp holds the first cutoff until then and the
    // last one after the span.
    const double u = std::clamp(static_cast<double>(i - from) / static_cast<double>(std::max(span, 1L)), 0.0, 1.0);
    // Equal times give equal ratios: 200 to 3200 Hz passes 800 halfway.
    return layer.cutoffFrom * std::pow(layer.cutoffTo / layer.cutoffFrom, u);
  };
  bq.set(layer.filter, cutoffAt(0), layer.q);
  // A loop is filtered twice round so the filter enters the clip in the state it leaves it.
  for (int pass = loop ? 0 : 1; pass < 2; ++pass)
    for (long i = 0; i < n; ++i) {
      if (sweeping && i % 32 == 0) bq.set(layer.filter, cutoffAt(i), layer.q);
      // The warm-up pass of a loop only feeds the filter's history; buf must stay unfiltered until
      // pass 1.
      const double y = bq.run(buf[static_cast<size_t>(i)]);
      if (pass == 1) buf[static_cast<size_t>(i)] = y;
    }
}

}  // namespace

std::vector<float> render(const Sound& sound) {
  const size_t n = static_cast<size_t>(std::llround(sound.length * kSampleRate));
  if (n == 0) throw RecipeError("sound '" + sound.name + "': length is under one sample");
  std::vector<double> mix(n, 0.0);

  for (const Layer& layer : sound.layers) {
    std::vector<double> buf(n, 0.0);
    const long start = std::lround(layer.start * kSampleRate);
    double gain = 1;
    for (int r = 0; r < layer.repeat; ++r, gain *= layer.repeatGain) {
      std::vector<double> pass(n, 0.0);
      const long at = start + std::lround(r * layer.every * kSampleRate);
      for (size_t k = 0; k < layer.notes.size(); ++k)
        renderNote(layer, layer.notes[k], k, at + std::lround(layer.notes[k].start * kSampleRate), sound.loop, pass);
      for (size_t i = 0; i < n; ++i) buf[i] += pass[i] * gain;
    }
    filterLayer(layer, start, std::lround(layer.repeat * layer.every * kSampleRate), sound.loop, buf);
    const double drive = layer.drive > 0 ? std::tanh(layer.drive) : 1;
    for (size_t i = 0; i < n; ++i) {
      // Dividing by tanh(drive) keeps an input of 1 at 1, whatever the drive.
      const double v = layer.drive > 0 ? std::tanh(layer.drive * buf[i]) / drive : buf[i];
      mix[i] += v * layer.volume;
    }
  }

  double peak = 0;
  for (double v : mix) peak = std::max(peak, std::abs(v));
  if (peak < 1e-6) throw RecipeError("sound '" + sound.name + "': renders silence");
  const double scale = std::pow(10.0, sound.peakDb / 20) / peak;

  std::vector<float> out(n);
  // A one-shot fades out over its last few milliseconds so it always ends at rest.
  const size_t fade = sound.loop ? 0 : std::min(n, static_cast<size_t>(0.004 * kSampleRate));
  for (size_t i = 0; i < n; ++i) {
    double v = mix[i] * scale;
    // fade is 176 samples, or n in a shorter clip. At 176 the factor runs from 175/176 down to
    // exactly 0 on the last sample.
    if (i + fade >= n && fade > 0) v *= static_cast<double>(n - 1 - i) / static_cast<double>(fade);
    out[i] = static_cast<float>(v);
  }
  return out;
}

namespace {

void replaceFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
  const std::filesystem::path tmp = path.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error(tmp.string() + ": cannot write");
  }
  std::error_code ec;
  // The inner block has closed the stream by now. The temporary file sits in the same directory as
  // its target, so the rename need not move data between drives.
  std::filesystem::rename(tmp, path, ec);
  if (ec) throw std::runtime_error(path.string() + ": cannot replace: " + ec.message());
}

}  // namespace

std::vector<std::int16_t> toPcm16(const std::vector<float>& samples) {
  std::vector<std::int16_t> pcm(samples.size());
  for (size_t i = 0; i < samples.size(); ++i)
    pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(samples[i], -1.f, 1.f) * 32767.f));
  return pcm;
}

void writeWav(const std::filesystem::path& path, const std::vector<float>& samples) {
  const std::vector<std::int16_t> pcm = toPcm16(samples);
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
  std::vector<unsigned char> bytes;
  auto u32 = [&](std::uint32_t v) { for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<unsigned char>(v >> (8 * k))); };
  auto u16 = [&](std::uint16_t v) { for (int k = 0; k < 2; ++k) bytes.push_back(static_cast<unsigned char>(v >> (8 * k))); };
  auto tag = [&](const char* t) { bytes.insert(bytes.end(), t, t + 4); };
  // 36 is what follows the size field before the samples: 4 for WAVE, 24 for the fmt chunk, 8 for
  // the data header.
  tag("RIFF"); u32(36 + dataBytes); tag("WAVE");
  tag("fmt "); u32(16); u16(1); u16(1); u32(kSampleRate); u32(kSampleRate * 2); u16(2); u16(16);
  tag("data"); u32(dataBytes);
  for (std::int16_t s : pcm) u16(static_cast<std::uint16_t>(s));
  replaceFile(path, bytes);
}

std::vector<unsigned char> encodeOgg(const std::vector<float>& samples, float quality) {
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, 1, kSampleRate, quality) != 0) {
    vorbis_info_clear(&info);
    throw std::runtime_error("the Vorbis encoder refused mono " + std::to_string(kSampleRate) + " Hz");
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_comment_add_tag(&comment, "ENCODER", "lockup_sfx");
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1);  // one stream per file: any serial number does

  std::vector<unsigned char> bytes;
  ogg_page page;
  auto put = [&](const ogg_page& pg) {
    bytes.insert(bytes.end(), pg.header, pg.header + pg.header_len);
    bytes.insert(bytes.end(), pg.body, pg.body + pg.body_len);
  };
  ogg_packet header, commentPacket, codebooks;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebooks);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentPacket);
  ogg_stream_packetin(&stream, &codebooks);
  while (ogg_stream_flush(&stream, &page) != 0) put(page);  // audio starts on a page of its own

  const size_t chunk = 4096;
  for (size_t at = 0;; at += chunk) {
    // n is 0 once the samples run out, and that extra round is needed to end the stream: 10000
    // samples go in as 4096, 4096, 1808 and 0.
    const size_t n = at < samples.size() ? std::min(chunk, samples.size() - at) : 0;
    if (n == 0) {
      vorbis_analysis_wrote(&dsp, 0);  // the end of the stream
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i) buffer[0][i] = std::clamp(samples[at + i], -1.f, 1.f);
      vorbis_analysis_wrote(&dsp, static_cast<int>(n));
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) put(page);
      }
    }
    if (n == 0) break;
  }
  while (ogg_stream_flush(&stream, &page) != 0) put(page);
  // Released in reverse order of setup, with info last because the encoder state was built on it.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return bytes;
}

void writeOgg(const std::filesystem::path& path, const std::vector<float>& samples, float quality) {
  // Encoding finishes before any file is touched, so a failure there leaves the old clip in place.
  replaceFile(path, encodeOgg(samples, quality));
}

}  // namespace sfx
