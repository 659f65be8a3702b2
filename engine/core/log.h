#pragma once
// Engine log: info, warnings and errors go to standard error and to any extra sinks
// (the test harness adds one to assert messages).

#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

std::string_view ToString(LogLevel level);

using LogSink = std::function<void(LogLevel, std::string_view)>;

namespace log {

// Adds a sink and returns its id; RemoveSink takes it back.
int AddSink(LogSink sink);
void RemoveSink(int id);
// Standard error output can be switched off (the harness keeps test output quiet).
void SetStderrEnabled(bool enabled);

void Write(LogLevel level, std::string_view message);

template <typename... Args>
std::string Concat(const Args&... args) {
  std::ostringstream out;
  (out << ... << args);
  return out.str();
}

template <typename... Args>
void Info(const Args&... args) { Write(LogLevel::Info, Concat(args...)); }
template <typename... Args>
void Warn(const Args&... args) { Write(LogLevel::Warning, Concat(args...)); }
template <typename... Args>
void Error(const Args&... args) { Write(LogLevel::Error, Concat(args...)); }

}  // namespace log
}  // namespace engine
