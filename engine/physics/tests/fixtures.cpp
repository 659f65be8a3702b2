/*
 * Sets up an engine with content and physics for tests, fills its scene and advances it by fixed
 * steps. Box and Ball build on Object(), and Floor on Box; Steps() then runs the frames in which
 * the simulation moves. ScratchDir and LogLines hold a temporary directory and a log sink for as
 * long as they live, and Recorder's helpers sum up the log of callbacks a test has gathered.
 */
#include "fixtures.h"

#include <fstream>
#include <random>

#include "engine/core/scene.h"

namespace engine::testing {

ScratchDir::ScratchDir() {
  std::random_device rd;
  // Random numbers in the name keep test processes running side by side out of each other's files.
  path_ = std::filesystem::temp_directory_path() / ("lockup-physics-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  // With an error code remove_all reports failure without throwing, which must not happen in a
  // destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void ScratchDir::Write(const std::string& rel, const std::string& text) const {
  auto file = path_ / rel;
  std::filesystem::create_directories(file.parent_path());
  // The temporary stream closes at the end of the statement, so the file is complete on return.
  std::ofstream(file, std::ios::binary) << text;
}

LogLines::LogLines() {
  // The sink holds this, so it must be removed before the object goes.
  id_ = log::AddSink([this](LogLevel level, std::string_view m) {
    if (level != LogLevel::Info) lines.emplace_back(m);
  });
}

LogLines::~LogLines() { log::RemoveSink(id_); }

bool LogLines::Contains(std::string_view needle) const {
  for (auto& l : lines)
    if (l.find(needle) != std::string::npos) return true;
  return false;
}

int Recorder::Count(std::string_view entry) const {
  int n = 0;
  for (auto& l : log) n += l == entry;
  return n;
}

std::vector<std::string> Recorder::Folded() const {
  std::vector<std::string> out;
  // Each pass takes one run of equal entries: A, B, B, B becomes A, Bx3.
  for (size_t i = 0; i < log.size();) {
    size_t j = i;
    while (j < log.size() && log[j] == log[i]) ++j;
    out.push_back(j - i == 1 ? log[i] : log[i] + "x" + std::to_string(j - i));
    i = j;
  }
  return out;
}

PhysicsEngine::PhysicsEngine(const std::filesystem::path& root) : engine(5) {
  std::vector<std::filesystem::path> roots;
  if (!root.empty()) roots.push_back(root);
  InstallContent(engine, roots);
  InstallPhysics(engine, EngineSetup{});
}

void PhysicsEngine::Steps(int n) {
  // Each frame is given exactly one fixed step of time, so that n frames mean n physics steps.
  for (int i = 0; i < n; ++i) engine.Frame(Clock::kFixedStep);
}

SceneObject& PhysicsEngine::Object(const std::string& name, const Vec3& position, Transform* parent) {
  SceneObject& o = scene().CreateObject(name, parent);
  o.transform().SetPosition(position);
  return o;
}

BoxCollider& PhysicsEngine::Box(const std::string& name, const Vec3& position, const Vec3& size, bool body) {
  SceneObject& o = Object(name, position);
  auto* box = o.AddComponent<BoxCollider>();
  box->size = size;
  if (body) o.AddComponent<Rigidbody>();
  return *box;
}

SphereCollider& PhysicsEngine::Ball(const std::string& name, const Vec3& position, float radius, bool body) {
  SceneObject& o = Object(name, position);
  auto* ball = o.AddComponent<SphereCollider>();
  ball->radius = radius;
  if (body) o.AddComponent<Rigidbody>();
  return *ball;
}

BoxCollider& PhysicsEngine::Floor(float halfWidth) {
  // One unit thick and centred at -0.5, which puts the upper face at y = 0.
  return Box("Floor", Vec3(0, -0.5f, 0), Vec3(2 * halfWidth, 1, 2 * halfWidth));
}

}  // namespace engine::testing
