#pragma once
// Analytics events as JSON lines: one object per line, appended to a file across runs.
//
//   {"time":"2026-01-05T10:11:12.345Z","session":"…","frame":120,"call":"logEvent","event":"Ads","value":"Show"}
//
// The call's arguments are named by the host configuration's "analytics" table; arguments
// beyond the names go to "args". Each line is flushed as it is written.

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

 private:
  std::filesystem::path file_;
  std::ofstream out_;
  std::string session_;
  bool opened_ = false, failed_ = false;
  size_t written_ = 0;
};

}  // namespace engine
