#pragma once
// The shape every mini-game manager shares. When its level starts the manager prepares its game,
// starts at once if the level flow says so, and registers with the flow. Starting shows the kind's
// screen as the current game page. Each game ends with exactly one of Win, Lose or
// LoseWithSecondChance; later calls (a second tap, a late timer) change nothing.
//
//   class DaErGuangManager : public MiniGame<DaErGuangManager> { ... };

#include "engine/core/ref.h"
#include "engine/tween/tween.h"
#include "game/base/base_behaviour.h"
#include "game/flow/mini_game_kind.h"
#include "game/flow/global.h"
#include "game/screens/ui_base.h"

namespace engine {
class Animator;
struct Bounds;
class Camera;
class RectTransform;
}  // namespace engine

namespace lockup {

namespace minigame {
// The screen of the kind whose manager is `manager` (found by its type name), or none.
UIBase* ScreenOf(const engine::Component& manager);
// Makes the screen the current game page and shows it.
void ShowScreen(UIBase* screen);
void SetShadowDistance(float distance);
// Adds where `actor`'s meshes are drawn through `camera` (the scene's main camera when none),
// named after the object, when it is in view.
void AddActor(const engine::SceneObject* actor, std::vector<ActorOnScreen>& out, const engine::Camera* camera = nullptr);
// The same for what has no mesh of its own: a box in the world (a hand of a skinned model).
void AddActor(const std::string& name, const engine::Bounds& world, std::vector<ActorOnScreen>& out,
              const engine::Camera* camera = nullptr);
// The hands of a model on our humanoid rig (its animator's "Bip001 L Hand" and "Bip001 R Hand"),
// each a box of half size `reach`, named after its bone.
void AddHands(engine::Animator* rig, float reach, std::vector<ActorOnScreen>& out,
              const engine::Camera* camera = nullptr);
// The same for a graphic of a canvas: a world-space one is seen through `camera` (or the main
// one), a screen one through its canvas's camera.
void AddActor(const engine::RectTransform* graphic, std::vector<ActorOnScreen>& out, const engine::Camera* camera = nullptr);

// A grade banner of a mini-game screen: shown popping in from half size (OutBack, 0.4 s), it and
// its lettering fade out over 0.4 s after fadeDelay (InQuad); a celebrated one also plays
// "complete" and its particles. A new showing cuts the last one short.
void PopBanner(engine::SceneObject& banner, float fadeDelay, bool celebrate);

// A screen's hint set pulsing (scale 1 to 1.1 in 0.8 s, InOutQuad, back and forth), and put away
// again at its rest scale.
void PulseHint(engine::SceneObject& hint, engine::Tween& pulse);
void PutAwayHint(engine::SceneObject* hint, engine::Tween& pulse);

// The hint a mini-game screen shows until the first touch: pulsing (scale 1 to 1.1 in 0.8 s,
// InOutQuad, back and forth), hidden half a second after the first Hide of a showing.
class PulsingHint {
 public:
  void Show(engine::SceneObject* hint);
  // Once per showing; the owner's timer hides it.
  void Hide(BaseBehaviour& owner, engine::SceneObject* hint);
  bool hidden() const { return hidden_; }

 private:
  bool hidden_ = false;
  engine::Tween pulse_;
};
}  // namespace minigame

template <typename T>
class MiniGame : public Singleton<T>, public IManager {
 public:
  void StartGame() final {
    result_ = Result::kNone;
    screen_ = minigame::ScreenOf(*this);
    minigame::ShowScreen(screen_.get());
    Play();
  }
  bool Restart() override { return false; }
  bool SecondChance() final {
    result_ = Result::kNone;
    if (!screen_) screen_ = minigame::ScreenOf(*this);
    minigame::ShowScreen(screen_.get());
    return Resume();
  }

  // True once this game has ended (until a second chance resumes it).
  bool GameOver() const { return result_ != Result::kNone; }

 protected:
  void Start() override {
    minigame::SetShadowDistance(ShadowDistance());
    Prepare();
    if (Global::StartRightNow) StartGame();
    if (Global* g = Global::Instance()) g->SetManager(this);
  }

  // The level's game before play: actors in place, nothing moving yet.
  virtual void Prepare() {}
  // Play starts; the screen is showing.
  virtual void Play() {}
  // The second chance: resume in place from where the game was lost; the screen is showing.
  virtual bool Resume() { return false; }
  // The engine's shadow distance while this kind is played.
  virtual float ShadowDistance() const { return 20; }

  UIBase* Screen() const { return screen_.get(); }
  template <typename S>
  S* ScreenAs() const {
    return dynamic_cast<S*>(screen_.get());
  }

  // The ends of a game; each returns false (and does nothing) once the game has ended.
  bool Win() { return End(Result::kWon, &Global::NextLevel); }
  bool Lose() { return End(Result::kLost, &Global::Restart); }
  bool LoseWithSecondChance() { return End(Result::kLost, &Global::SecondChance); }

 private:
  enum class Result { kNone, kWon, kLost };
  bool End(Result result, void (*call)()) {
    if (result_ != Result::kNone) return false;
    result_ = result;
    call();
    return true;
  }
  Result result_ = Result::kNone;
  engine::Ref<UIBase> screen_;
};

}  // namespace lockup
