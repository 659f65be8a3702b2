#include "game/minigames/bus/ji_che_manager.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/content/registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/tween/tween.h"
#include "game/minigames/bus/qiu_che.h"
#include "game/minigames/bus/ui_ji_che.h"
#include "game/screens/listeners.h"
#include "game/screens/ui_main.h"
#include "game/screens/ui_manager.h"
#include "game/services/audio_manager.h"

namespace lockup {

namespace {

bool IsFanRen(const engine::SceneObject& o) { return o.tag() == "FanRen"; }

engine::Rigidbody* BodyOf(engine::SceneObject& prisoner) { return prisoner.GetComponent<engine::Rigidbody>(); }

// The visible model: the prisoner's first child.
engine::Transform* ModelOf(engine::SceneObject& prisoner) {
  // A prisoner without children has no model; callers then skip animation and turning.
  engine::Transform& t = prisoner.transform();
  return t.childCount() ? t.GetChild(0) : nullptr;
}

// A push along the ground that lets the body fall but never lifts it: a crowd pressed together
// piles up otherwise.
void Push(engine::Rigidbody& rb, const engine::Vec3& velocity) {
  engine::Vec3 v = velocity;
  // Only the body's own downward speed survives: falling at -3 stays -3, rising at 2 becomes 0.
  // The y of the given velocity is ignored.
  v.y = std::min(rb.velocity().y, 0.0f);
  rb.SetVelocity(v);
}

// The model's run cycle follows the body's ground speed.
void Animate(engine::SceneObject& prisoner, float groundSpeed) {
  engine::Transform* model = ModelOf(prisoner);
  if (engine::Animator* a = model ? model->object().GetComponent<engine::Animator>() : nullptr)
    a->SetFloat("Speed", groundSpeed);
}

float GroundSpeed(const engine::Rigidbody& rb) {
  engine::Vec3 v = rb.velocity();
  v.y = 0;
  return glm::length(v);
}

void TurnTowards(engine::SceneObject& prisoner, const engine::Vec3& facing, float fraction) {
  engine::Transform* model = ModelOf(prisoner);
  // A zero vector has no direction to look in.
  if (!model || glm::length(facing) < 1e-6f) return;
  model->SetRotation(engine::math::Slerp(model->rotation(), engine::math::LookRotation(facing), fraction));
}

}  // namespace

UIJiChe* JiCheManager::Page() const { return ScreenAs<UIJiChe>(); }

// Null when the index is outside the list or the bus is gone, so callers must check.
QiuChe* JiCheManager::CurrentBus() const {
  return qiuCheIndex >= 0 && size_t(qiuCheIndex) < qiuChes.size() ? qiuChes[size_t(qiuCheIndex)].get() : nullptr;
}

// Being a tagged child of player is what puts a prisoner in the yard. The result is a snapshot, so
// callers may change parents while they walk through it.
std::vector<engine::SceneObject*> JiCheManager::YardPrisoners() const {
  std::vector<engine::SceneObject*> out;
  if (!player) return out;
  for (engine::Transform* child : player->transform().children())
    if (IsFanRen(child->object())) out.push_back(&child->object());
  return out;
}

int JiCheManager::YardCount() const { return int(YardPrisoners().size()); }

engine::Vec3 JiCheManager::BoardingPoint() const {
  return trigger ? trigger->transform().position() : transform().position();
}

// Readies the level before play: the crowd stands frozen until Play releases it, and the buses
// stay hidden until their turn. A second chance continues at the kept bus and starts the game by
// itself.
void JiCheManager::Prepare() {
  for (engine::SceneObject* p : YardPrisoners()) QiuChe::SetFrozen(*p, true);
  if (auto* world = engine().Find<engine::PhysicsWorld>()) {
    // Gravity belongs to the whole physics world, so the old value is kept for OnDestroyed to put
    // back.
    previousGravity_ = world->gravity();
    gravitySet_ = true;
    world->SetGravity(kGravity);
  }
  for (auto& bus : qiuChes)
    if (bus) bus->object().SetActive(false);
  if (trigger) {
    trigger->onEnter = [this](engine::Collider& c) { OnEnterPoint(c); };
    trigger->onStay = [this](engine::Collider& c) { OnStayPoint(c); };
  }

  Global* g = Global::Instance();
  if (g && g->IsSecondChance) {
    // Taken once, so that the next level created starts from the beginning.
    g->IsSecondChance = false;
    // With no buses the upper bound would be -1; the max keeps the range valid and gives index 0.
    qiuCheIndex = std::clamp(g->JiCheData.index, 0, std::max(int(qiuChes.size()) - 1, 0));
    std::vector<engine::SceneObject*> yard = YardPrisoners();
    // Removes as many as had already left, but keeps at least kFewestLeft where the yard has that
    // many. With 100 standing and 30 kept, 70 go, or fewer if kFewestLeft is above 30. A result of
    // zero or less removes nobody.
    int n = std::min(int(yard.size()) - g->JiCheData.people, int(yard.size()) - kFewestLeft);
    for (; n > 0; --n) {
      const int pick = engine().random().Range(0, int(yard.size()));
      engine::SceneObject* gone = yard[size_t(pick)];
      yard.erase(yard.begin() + pick);
      // Hiding alone is not enough: YardPrisoners also counts inactive children, so the prisoner
      // has to leave player.
      gone->transform().SetParent(&transform(), true);
      gone->SetActive(false);
    }
    StartGame();
    if (UIJiChe* page = Page()) page->ShowPoint(qiuCheIndex, int(qiuChes.size()));
  } else if (g) {
    // A fresh start notes the first bus and the full yard, so a burst on that bus already has an
    // index to return to.
    g->JiCheData.index = 0;
    g->JiCheData.people = YardCount();
  }
  // After the thinning above, so the carrier is someone still in the yard.
  PlaceKey();
}

void JiCheManager::PlaceKey() {
  if (!key) return;
  Global* g = Global::Instance();
  std::vector<engine::SceneObject*> yard = YardPrisoners();
  if (!g || yard.empty()) {
    key->SetActive(false);
    return;
  }
  isShowKey = g->IsShowKey();
  // A carrier is drawn even when the key stays hidden; isShowKey decides whether boarding counts
  // as a pickup.
  keyPlayer = yard[size_t(engine().random().Range(0, int(yard.size())))];
  engine::Transform& k = key->transform();
  // As a child of the carrier the key moves along; the local values below place it relative to
  // him.
  k.SetParent(&keyPlayer->transform(), false);
  k.SetLocalPosition(kKeyPosition);
  k.SetLocalRotation(engine::math::Euler(kKeyRotation));
  k.SetLocalScale(engine::Vec3(kKeyScale));
  key->SetActive(isShowKey);
}

void JiCheManager::OnDestroyed() {
  // Gravity that was never changed has no saved value to restore.
  if (!gravitySet_) return;
  if (auto* world = engine().Find<engine::PhysicsWorld>()) world->SetGravity(previousGravity_);
}

void JiCheManager::Play() {
  for (engine::SceneObject* p : YardPrisoners()) {
    QiuChe::SetFrozen(*p, false);
    // Each at its own point of the cycle, so the crowd does not march in step.
    if (engine::Transform* model = ModelOf(*p))
      if (auto* a = model->object().GetComponent<engine::Animator>()) a->Play("Idle", 0, engine().random().Value());
  }
  ShowCount();
  Arrive();
  // Until this delay ends FixedUpdate moves nobody and a lift has no effect. The bus is looked up
  // when the call fires, not when it is scheduled.
  Invoke(
      [this] {
        canMove = true;
        if (QiuChe* bus = CurrentBus()) bus->StopMove();
      },
      kStopAfter);
}

// The current bus drives in and opens its door; the brakes squeal on the way.
void JiCheManager::Arrive() {
  Invoke([] { AudioManager::PlayAudio("18_SaChe"); }, kBrakeSound);
  QiuChe* bus = CurrentBus();
  if (!bus) return;
  bus->object().SetActive(true);
  bus->Init();
  engine::Transform& t = bus->transform();
  engine::Vec3 p = t.localPosition();
  t.SetLocalPosition({kArriveFromX, p.y, p.z});
  // The tween can outlast the bus, so its callback tests a reference, not a bare pointer.
  engine::Ref<QiuChe> ref(bus);
  engine::Tweens::LocalMoveX(t, kStopX, kArriveTime)
      .SetEase(engine::Ease::OutBack, 0.5f)
      .SetDelay(kArriveDelay)
      .OnComplete([ref] {
        if (ref) ref->OpenDoor();
      });
}

// Accepted at any time: a finger already down when the bus becomes ready sets the crowd running
// without a new press.
void JiCheManager::PressDown() { isPressed = true; }

// Ends loading for the current bus, either by a lifted finger or from OnEnterPoint when the yard
// is empty. Clearing canPress makes it happen once per bus; Next sets it again for the following
// one.
void JiCheManager::PressUp() {
  isPressed = false;
  if (!canMove || !canPress) return;
  canPress = false;
  QiuChe* bus = CurrentBus();
  if (bus) bus->CloseDoor();
  Invoke([] { AudioManager::PlayAudio("9_LaBa"); }, kHornSound);
  if (UIJiChe* page = Page()) page->ShowHint(bus ? bus->Count() : 0);
  // The final count waits, so prisoners still moving near the door can end up on one side of it.
  Invoke([this] { TryUpload(); }, kCountAfter);
}

void JiCheManager::FixedUpdate() {
  if (!canMove) return;
  if (isPressed && canPress)
    Drive();
  else
    Damp();
}

void JiCheManager::Drive() {
  const engine::Vec3 point = BoardingPoint();
  for (engine::SceneObject* p : YardPrisoners()) {
    engine::Vec3 to = point - p->transform().position();
    // Height is left out, so the crowd runs along the ground and distance is measured flat.
    to.y = 0;
    // Too close to the point to give a direction; normalizing a zero vector would yield invalid
    // numbers.
    if (glm::length(to) < 1e-4f) continue;
    dir = glm::normalize(to);
    if (engine::Rigidbody* rb = BodyOf(*p)) Push(*rb, dir * speed);
    TurnTowards(*p, dir, kTurn);
    Animate(*p, speed);
  }
  // Passengers are not pushed here, only turned to face forward.
  if (QiuChe* bus = CurrentBus())
    for (auto& p : bus->FanRens)
      if (p) TurnTowards(*p, engine::math::kForward, kTurn);
}

void JiCheManager::Damp() {
  auto damp = [](engine::SceneObject& p) {
    engine::Rigidbody* rb = BodyOf(p);
    if (!rb) return;
    // Applied at every physics step, so speed fades by a constant factor and does not stop dead. A
    // kinematic body is skipped and shown standing still.
    if (!rb->isKinematic) rb->SetVelocity(rb->velocity() * kDamping);
    Animate(p, rb->isKinematic ? 0 : GroundSpeed(*rb));
  };
  for (engine::SceneObject* p : YardPrisoners()) damp(*p);
  if (QiuChe* bus = CurrentBus())
    for (auto& p : bus->FanRens)
      if (p) damp(*p);
}

// Keeps those at the boarding point moving along sDir. canPress is not asked, so the push goes on
// after a lift for as long as the bus stands there.
void JiCheManager::OnStayPoint(engine::Collider& c) {
  // Only into a bus standing there: with none the push would send prisoners across its lane.
  QiuChe* bus = CurrentBus();
  if (!IsFanRen(c.object()) || !canMove || !bus || !bus->IsStop) return;
  if (engine::Rigidbody* rb = c.attachedRigidbody()) Push(*rb, sDir * speed);
}

void JiCheManager::OnEnterPoint(engine::Collider& c) {
  engine::SceneObject& o = c.object();
  QiuChe* bus = CurrentBus();
  // A closed door takes nobody: a prisoner drifting in now would ride off uncounted.
  if (!IsFanRen(o) || !bus || !canPress || bus->Count() > kCapacity) return;
  if (player && o.transform().parent() == &player->transform()) {
    if (isShowKey && keyPlayer.get() == &o && key) {
      key->SetActive(false);
      isShowKey = false;
      UIManager* ui = UIManager::Instance();
      if (auto* game = ui ? dynamic_cast<UIGame*>(ui->uiGame.get()) : nullptr) {
        engine::Vec3 at = cam ? cam->WorldToScreenPoint(key->transform().position()) : engine::Vec3(0);
        game->GetKey({at.x, at.y});
      }
    }
    bus->AddFanRen(o);
  }
  const int count = bus->Count();
  if (count == kGrowAt) {
    bus->StartGrow();
  } else if (count == kBurstAt && canPress) {
    ShowCount();  // the counters show who burst it
    Explore();
    return;
  }
  ShowCount();
  if (YardCount() == 0) PressUp();
  if (engine::Rigidbody* rb = c.attachedRigidbody()) Push(*rb, sDir * speed);
}

// Settles who rides by position and not by trigger contact, then sends the bus off. With the door
// at z 4, a yard prisoner at 4.5 is taken aboard and a passenger at 3.5 goes back to the yard.
void JiCheManager::TryUpload() {
  QiuChe* bus = CurrentBus();
  if (!bus || !bus->door) return;
  const float doorZ = bus->door->transform().position().z;
  for (engine::SceneObject* p : YardPrisoners())
    if (p->transform().position().z > doorZ) bus->AddFanRen(*p);
  // Walks a copy, because RemoveFanRen changes the bus's own list.
  for (auto passengers = bus->FanRens; auto& p : passengers)
    if (p && p->transform().position().z < doorZ) {
      // Back under player, so that the yard count includes him again.
      if (player) p->transform().SetParent(&player->transform(), true);
      bus->RemoveFanRen(*p);
    }
  bus->ReadyForMove();
  engine::Ref<QiuChe> ref(bus);
  engine::Tweens::LocalMoveX(bus->transform(), kLeaveToX, kLeaveTime)
      .SetEase(engine::Ease::Linear)
      .OnComplete([this, ref] {
        // Next runs once the bus has driven off, even if the bus object is gone by then.
        if (ref) ref->object().SetActive(false);
        Next();
      });
  if (UIJiChe* page = Page()) page->ShowPoint(qiuCheIndex + 1, int(qiuChes.size()));
  ShowCount();
}

// Decides the round after a departure: another bus while both buses and prisoners remain, a win
// with an empty yard, otherwise a loss. With three buses, index 1 gives 2 < 3 and goes on, while
// index 2 gives 3 < 3 and ends.
void JiCheManager::Next() {
  const int yard = YardCount();
  Global* g = Global::Instance();
  if (size_t(qiuCheIndex + 1) < qiuChes.size() && yard > 0) {
    if (g) {
      // Stored before the bus arrives, so a second chance resumes with this bus and this many
      // prisoners.
      g->JiCheData.index = qiuCheIndex + 1;
      g->JiCheData.people = yard;
    }
    ++qiuCheIndex;
    Arrive();
    ShowCount();
    Invoke(
        [this] {
          // Holding works again only when the new bus should be standing; a finger kept down takes
          // effect from here.
          canPress = true;
          if (QiuChe* bus = CurrentBus()) bus->StopMove();
        },
        kStopAfter);
  } else if (yard == 0) {
    if (UIManager* ui = UIManager::Instance()) ui->ShowSuccessPS();
    Invoke([this] { Win(); }, kWinAfter);
  } else {
    // The index stays as stored, so the second chance replays the last bus with those left over.
    if (g) g->JiCheData.people = yard;
    Invoke([this] { LoseWithSecondChance(); }, kLastBusLossAfter);
  }
}

void JiCheManager::Explore() {
  // Stops the driving and also makes a later lift do nothing, so no departure follows a burst.
  canMove = false;
  // The walls go first, or they would hold back the prisoners flung below.
  for (auto& wall : qiangs)
    if (wall) wall->SetActive(false);
  // OnEnterPoint does not check canMove; switching the trigger off keeps flying bodies from
  // boarding.
  if (trigger) trigger->object().SetActive(false);
  QiuChe* bus = CurrentBus();
  const engine::Vec3 center = bus && bus->explorePoint ? bus->explorePoint->transform().position() : BoardingPoint();
  if (bus) bus->Explore();
  // Stand-by strength and radius for when no bus is there to give its own.
  const float power = bus ? bus->ExplorePower : 50;
  const float radius = bus ? bus->ExploreRadius : 30;
  for (engine::SceneObject* p : YardPrisoners()) QiuChe::Fling(*p, center, power, radius);
  // Only the head count is updated; the stored index still names the burst bus, which the second
  // chance brings back.
  if (Global* g = Global::Instance()) g->JiCheData.people = YardCount();
  Invoke([this] { LoseWithSecondChance(); }, kBurstLossAfter);
}

// Without a current bus the page shows nobody aboard.
void JiCheManager::ShowCount() {
  QiuChe* bus = CurrentBus();
  if (UIJiChe* page = Page()) page->ShowCount(bus ? bus->Count() : 0, kCapacity, YardCount());
}

void JiCheManager::Register(engine::TypeRegistry& registry) {
  registry.Register<JiCheManager>()
      .Field("cam", &JiCheManager::cam)
      .Field("qiuChes", &JiCheManager::qiuChes)
      .Field("player", &JiCheManager::player)
      .Field("trigger", &JiCheManager::trigger)
      .Field("qiangs", &JiCheManager::qiangs)
      .Field("speed", &JiCheManager::speed)
      .Positive()
      .Field("isPressed", &JiCheManager::isPressed)
      .Field("canMove", &JiCheManager::canMove)
      .Field("canPress", &JiCheManager::canPress)
      .Field("qiuCheIndex", &JiCheManager::qiuCheIndex)
      .Field("sDir", &JiCheManager::sDir)
      .Field("key", &JiCheManager::key)
      .Field("keyPlayer", &JiCheManager::keyPlayer)
      .Field("isShowKey", &JiCheManager::isShowKey)
      .Field("dir", &JiCheManager::dir)
      .Method("PressDown", &JiCheManager::PressDown)
      .Method("PressUp", &JiCheManager::PressUp);
}

}  // namespace lockup
