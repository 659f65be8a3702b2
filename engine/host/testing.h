#pragma once
// Test helpers for the host binding: reach the engine's test or desktop host, and read the
// analytics log. Include in tests only (it brings in nlohmann/json).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/host/desktop_host.h"
#include "engine/host/test_host.h"

namespace engine::testing {

inline TestHost* FindTestHost(Engine& engine) { return dynamic_cast<TestHost*>(engine.Find<Host>()); }
inline DesktopHost* FindDesktopHost(Engine& engine) { return dynamic_cast<DesktopHost*>(engine.Find<Host>()); }

// The engine's scripted host; a fatal test failure (and an abort) when it runs another host.
inline TestHost& GetTestHost(Engine& engine) {
  TestHost* host = FindTestHost(engine);
  if (!host) {
    Host* any = engine.Find<Host>();
    ADD_FAILURE() << "the engine runs the \"" << (any ? std::string(any->kind()) : std::string("no"))
                  << "\" host, not the test host (EngineSetup::host = \"test\")";
    std::abort();
  }
  return *host;
}

// Every line of a JSON-lines file, parsed. Lines that are not JSON objects are reported in errors
// ("line 3: …") and skipped; a missing file gives no lines.
inline std::vector<nlohmann::json> ReadJsonLines(const std::filesystem::path& file,
                                                 std::vector<std::string>* errors = nullptr) {
  std::vector<nlohmann::json> out;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    try {
      nlohmann::json j = nlohmann::json::parse(line);
      if (!j.is_object()) throw std::runtime_error("not an object");
      out.push_back(std::move(j));
    } catch (const std::exception& e) {
      if (errors) errors->push_back("line " + std::to_string(n) + ": " + e.what());
    }
  }
  return out;
}

// The analytics events of a save folder (analytics.jsonl).
inline std::vector<nlohmann::json> ReadAnalytics(const std::filesystem::path& dataDir,
                                                 std::vector<std::string>* errors = nullptr) {
  return ReadJsonLines(dataDir / "analytics.jsonl", errors);
}

}  // namespace engine::testing
