/*
 * Carries messages both ways between the game and its host. Calls go straight to the derived
 * class's Answer, while callbacks wait in a queue guarded by mutex_ until the input phase, when
 * Tick runs first and Deliver then sends them to the receiver. CreateHost picks the kind of host
 * by name.
 */
#include "engine/host/host.h"

#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/setup.h"
#include "engine/host/desktop_host.h"
#include "engine/host/web_host.h"
#include "engine/host/test_host.h"

namespace engine {

Host::Host(Engine& engine) : engine_(&engine) {
  // Host messages come before the frame's other input.
  input_ = engine.scheduler().On(Phase::Input, [this] {
    // Comes first so that a callback posted by Tick still goes out in this phase.
    Tick();
    Deliver();
  }, -500);
}

Host::~Host() { input_.Dispose(); }

// The handler holds a bare pointer to this host, so the subscription must not outlive it.
// Callbacks still queued are not delivered after this.
void Host::Shutdown() { input_.Dispose(); }

HostValue Host::CallWith(std::string_view name, const std::vector<HostValue>& args) { return Answer(name, args); }

void Host::Post(std::string method, std::string argument) {
  std::lock_guard lock(mutex_);
  queue_.push_back({std::move(method), std::move(argument)});
}

size_t Host::pendingCallbacks() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

void Host::Deliver() {
  std::vector<HostCallback> batch;
  {
    std::lock_guard lock(mutex_);
    // Taking the whole queue under the lock lets handlers run without it; otherwise a handler that
    // calls Post would lock the same mutex twice.
    batch.swap(queue_);
  }
  if (batch.empty()) return;
  // Callbacks that handlers post now go out next frame.
  TypeRegistry* registry = engine_->Find<TypeRegistry>();
  for (HostCallback& cb : batch) {
    delivered_.push_back(cb);
    // Looked up anew for each callback, since the handler before may have changed the scene.
    SceneObject* receiver = engine_->scene().Find(kReceiver);
    if (!receiver || !registry) {
      log::Warn("Host callback ", cb.method, "(\"", cb.argument, "\") dropped: no active scene object named ",
                kReceiver);
      continue;
    }
    if (registry->SendMessage(*receiver, cb.method, MethodArg(cb.argument)) == 0)
      log::Warn("Host callback ", cb.method, "(\"", cb.argument, "\") dropped: nothing on ", kReceiver,
                " has that method");
  }
}

std::unique_ptr<Host> CreateHost(Engine& engine, const EngineSetup& setup) {
  if (setup.host == "desktop") return std::make_unique<DesktopHost>(engine, setup);
  if (setup.host == "web") return std::make_unique<WebHost>(engine, setup);
  if (setup.host == "test") return std::make_unique<TestHost>(engine, setup);
  if (setup.host != "none" && !setup.host.empty())
    log::Warn("Unknown host '", setup.host, "' (none, desktop, web or test); running without a host");
  return std::make_unique<NoHost>(engine);
}

}  // namespace engine
