/*
 * Gives each object a rising creation number and a liveness flag that handles share.
 */
#include "engine/core/ref.h"

namespace engine {

namespace {
uint64_t NextInstanceId() {
  static uint64_t next = 0;
  return ++next;
}
}  // namespace

Object::Object() : life_(std::make_shared<Liveness>()), id_(NextInstanceId()) {}

Object::~Object() { life_->alive = false; }

}  // namespace engine
