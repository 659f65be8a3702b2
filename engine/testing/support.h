#pragma once
// Small helpers every test may use, with nothing to link: a scratch folder that removes itself,
// and a capture of the log's warnings and errors.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"

namespace engine::testing {

class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    for (;;) {
      path_ = std::filesystem::temp_directory_path() / ("lockup-" + std::to_string(rd()) + "-" + std::to_string(rd()));
      std::error_code ec;
      if (std::filesystem::create_directory(path_, ec)) break;
    }
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Writes a file below the folder, making its folders.
  void Write(const std::string& rel, const std::string& text) const {
    auto file = path_ / rel;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }

 private:
  std::filesystem::path path_;
};

// Collects warnings and errors while alive.
class LogCapture {
 public:
  LogCapture() {
    id_ = log::AddSink([this](LogLevel level, std::string_view m) {
      if (level != LogLevel::Info) lines.emplace_back(m);
    });
  }
  ~LogCapture() { log::RemoveSink(id_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  bool Contains(std::string_view needle) const {
    for (auto& l : lines)
      if (l.find(needle) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;

 private:
  int id_;
};

}  // namespace engine::testing
