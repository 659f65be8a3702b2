/*
 * Hands each log message to standard error as "[level] message" and then to the sinks, in the
 * order they were added. One process-wide state holds the sinks and the output settings. While
 * standard error is held its lines gather in one string, which the release prints; the mutex
 * guards that string and the hold flag.
 */
#include "engine/core/log.h"
#include "engine/core/log_hold.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <string>

namespace engine {

std::string_view ToString(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

namespace log {
namespace {
struct State {
  std::map<int, LogSink> sinks;
  int nextId = 1;
  bool toStderr = true;
  std::mutex stderrMutex;
  bool held = false;
  std::string pending;
};
State& state() {
  static State s;
  return s;
}
}  // namespace

int AddSink(LogSink sink) {
  int id = state().nextId++;
  state().sinks.emplace(id, std::move(sink));
  return id;
}

void RemoveSink(int id) { state().sinks.erase(id); }

void SetStderrEnabled(bool enabled) { state().toStderr = enabled; }

void HoldStderr(bool hold) {
  State& s = state();
  std::lock_guard lock(s.stderrMutex);
  s.held = hold;
  if (hold || s.pending.empty()) return;
  std::fputs(s.pending.c_str(), stderr);
  s.pending.clear();
}

void Write(LogLevel level, std::string_view message) {
  if (state().toStderr) {
    State& s = state();
    std::lock_guard lock(s.stderrMutex);
    if (s.held) {
      s.pending.append("[").append(ToString(level)).append("] ").append(message).append("\n");
    } else {
      std::fprintf(stderr, "[%.*s] %.*s\n", int(ToString(level).size()), ToString(level).data(),
                   int(message.size()), message.data());
    }
  }
  // Copy so a sink may add or remove sinks while it runs.
  auto sinks = state().sinks;
  // The lock is released by now, so a sink may call HoldStderr without locking up. Held lines
  // still reach the sinks at once.
  for (auto& [id, sink] : sinks) sink(level, message);
}

}  // namespace log
}  // namespace engine
