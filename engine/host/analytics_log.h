#pragma once
// Analytics events as JSON lines: one object per line, appended to a file across runs.
//
//   {"time":"2026-01-05T10:11:12.345Z","session":"…","frame":120,"call":"logEvent","event":"Ads","value":"Show"}
//
// The call's arguments are named by the host configuration's "analytics" table; arguments
// beyond the names go to "args". Each line is flushed as it is written.
//
// The file stays small: past rotateBytes it becomes <file>.1 (replacing the one before) and a new
// file starts, so at most about twice that is kept. The save folder's store comes first: while the
// disk has less than reserveBytes free, events are counted but not written.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/host/host_value.h"

namespace engine {

class AnalyticsLog {
 public:
  // An empty path keeps nothing (the events are still counted).
  explicit AnalyticsLog(std::filesystem::path file);

  void Write(std::string_view call, const std::vector<std::string>& names, const std::vector<HostValue>& args,
             uint64_t frame);
  const std::filesystem::path& file() const { return file_; }
  size_t written() const { return written_; }
  // Events counted but not written because the disk was nearly full.
  size_t dropped() const { return dropped_; }

  static constexpr uintmax_t kRotateBytes = 1 << 20;
  static constexpr uintmax_t kReserveBytes = 16 << 20;
  void SetLimits(uintmax_t rotateBytes, uintmax_t reserveBytes) {
    rotateBytes_ = rotateBytes;
    reserveBytes_ = reserveBytes;
  }

 private:
  std::filesystem::path file_;
  std::ofstream out_;
  std::string session_;
  bool Open();
  bool DiskNearlyFull();

  bool opened_ = false, failed_ = false, lowSpace_ = false;
  size_t written_ = 0, dropped_ = 0;
  uintmax_t size_ = 0;  // bytes in the current file
  uintmax_t rotateBytes_ = kRotateBytes, reserveBytes_ = kReserveBytes;
};

}  // namespace engine
