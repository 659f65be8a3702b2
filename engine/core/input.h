#pragma once
// Pointer and key input of the frame. The window (or a test) queues raw events; the frame's input
// phase turns them into per-frame state that the event system and components read.
// Screen points are in pixels with the origin at the bottom left.

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace engine {

// The screen the game draws to, in pixels.
struct Screen : Subsystem {
  int width = 720;
  int height = 1280;
  float dpi = 160;
  float aspect() const { return height > 0 ? float(width) / float(height) : 1.0f; }
};

// Facts about the device the game runs on. Desktop values stand in where a phone would report its own.
struct DeviceInfo : Subsystem {
  int graphicsMemoryMB = 1024;
  int systemMemoryMB = 4096;
  std::string model;
};

enum class PointerPhase { Down, Move, Up };

struct PointerEvent {
  PointerPhase phase;
  int id = 0;  // finger; the mouse is finger 0
  Vec2 position;
};

enum class Key { Back, Count };

class Input : public Subsystem {
 public:
  // Queued by the window or a test; applied at the start of the next frame.
  void Push(const PointerEvent& e) { queued_.push_back(e); }
  void PushKey(Key key) { queuedKeys_.push_back(key); }

  // Called by the frame loop's input phase.
  void BeginFrame();

  // This frame's pointer events, in order (the event system consumes them).
  const std::vector<PointerEvent>& events() const { return events_; }
  bool pointerDown(int id = 0) const;      // went down this frame
  bool pointerUp(int id = 0) const;        // went up this frame
  bool pointerHeld(int id = 0) const;      // is down now
  Vec2 pointerPosition(int id = 0) const;  // last known position
  bool keyDown(Key key) const { return keys_[size_t(key)]; }  // pressed this frame

  // When off, only finger 0 is reported.
  bool multiTouch = true;

 private:
  struct Finger {
    int id;
    bool held = false;
    Vec2 position{0, 0};
  };
  Finger* FindFinger(int id);
  const Finger* FindFinger(int id) const;

  std::vector<PointerEvent> queued_, events_;
  std::vector<Key> queuedKeys_;
  std::vector<Finger> fingers_;
  bool keys_[size_t(Key::Count)] = {};
};

}  // namespace engine
