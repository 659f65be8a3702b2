/*
 * Runs a dodgeball match from the bottle to the result. Prepare places the prisoners and measures
 * the course, Play spins the bottle, and StartRun, called after a delay, sends everyone to their
 * places and sets the AI thrower's deadlines. Drags, throws and Update wait for isStart, which
 * ShootStart sets and the endings clear. Both modes aim by the same path: SetXY limits the angles,
 * CalcAngle turns them into dir, and Shoot launches a ball along dir after a delay. dir must
 * therefore stay unchanged between a throw and its launch.
 */
#include "game/minigames/dodgeball/za_ren_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "engine/core/input.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "game/minigames/dodgeball/ai_runner.h"
#include "game/minigames/dodgeball/runner.h"
#include "game/minigames/dodgeball/spin_bottle.h"
#include "game/minigames/dodgeball/ui_za_lan_qiu.h"
#include "game/minigames/dodgeball/za_ren_aim_line.h"
#include "game/minigames/dodgeball/za_ren_cam_ctrl.h"
#include "game/screens/ui_manager.h"
#include "game/services/audio_manager.h"
#include "game/services/phone.h"

namespace lockup {

namespace {
constexpr float kRadToDeg = 57.29578f;
constexpr float kDegToRad = 3.14159265f / 180;
constexpr float kMusicVolume = 0.4f;
}  // namespace

double ZaRenManager::Now() const { return engine().clock().time(); }

// Takes only x and z from the bottle spot; the height is fixed at Runner::kHeight. A place outside
// spinPoses, or an empty entry there, leaves the transform where it was.
void ZaRenManager::Place(engine::Transform& t, int place) {
  if (place < 0 || size_t(place) >= spinPoses.size() || !spinPoses[size_t(place)]) return;
  const engine::Transform& spot = spinPoses[size_t(place)]->transform();
  engine::Vec3 p = spot.position();
  p.y = Runner::kHeight;
  t.SetPositionAndRotation(p, spot.rotation());
}

void ZaRenManager::Prepare() {
  engine().Get<engine::PhysicsWorld>().SetGravity({0, -9.81f, 0});
  Phone::Init();
  if (startPoint && endPoint) {
    // Turning the start point towards the far line makes its local z axis run down the course,
    // which AIAim relies on when it predicts the runner's position in that space.
    startPoint->transform().LookAt(endPoint->transform().position());
    runDst = glm::length(endPoint->transform().position() - startPoint->transform().position());
  }
  // The aim line's placed yaw becomes the rest aim. SetXY limits yaw to kYawRange either side of
  // it, and a throw returns to it, so this must be read before anything turns the aim line.
  originX = x = aimLine ? aimLine->transform().eulerAngles().y : 0;
  originY = y;

  if (runner) {
    runner->onRun = [this] {
      if (runner) runner->StartMove();
    };
    runner->onDead = [this] { OnPlayerDead(); };
    runner->onWin = [this] { OnPlayerWin(); };
  }
  playerPlace_ = engine().random().Range(0, 5);
  if (runner) {
    Place(runner->transform(), playerPlace_);
    runner->runnerIndex = kPlayerIndex;
  }
  aiRunners.clear();
  for (size_t i = 0; i < runners.size(); ++i) {
    Runner* r = runners[i] ? runners[i]->runner.get() : nullptr;
    if (!r && runners[i]) r = runners[i]->object().GetComponent<Runner>();
    // An empty entry is kept so that indices still match runners: the same index serves as lane,
    // screen icon and selectIndex. Later loops must therefore check for null.
    aiRunners.emplace_back(r);
    if (!r) continue;
    r->runnerIndex = int(i);
    // The AI runners fill the places in order and skip the player's. With the player at place 2,
    // runners 0 and 1 take places 0 and 1, and runners 2 and 3 take 3 and 4.
    Place(r->transform(), int(i) < playerPlace_ ? int(i) : int(i) + 1);
  }
  if (spinBottle) spinBottle->SetPlayerInfo({1, 1, 1, 1, 1}, playerPlace_);
  if (runner) runner->ShowArrow();
}

void ZaRenManager::Play() {
  if (spinBottle) {
    const int picked = spinBottle->Spin(isShooting);
    // The pick is kept only in running mode, where it names the AI thrower. In throwing mode the
    // player throws and selectIndex is left alone.
    if (!isShooting) selectIndex = picked;
  }
  uiZaLanQiu = ScreenAs<UIZaLanQiu>();
  // The screen was set up before the bottle chose the thrower.
  if (uiZaLanQiu) uiZaLanQiu->SetUpIcons();
  Invoke([this] { StartRun(); }, kStartRunDelay);
}

void ZaRenManager::StartRun() {
  placesTaken_ = true;
  AudioManager::PlayAudio("BGM loop", kMusicVolume, 0, true);
  if (runner) runner->HideArrow();
  if (uiZaLanQiu) uiZaLanQiu->ShowHint(isShooting);
  if (!startPoint || !runner) return;
  engine::SceneObject& start = *startPoint;
  if (!isShooting) {
    if (uiZaLanQiu) uiZaLanQiu->ShowRun();
    const int lane = engine().random().Range(0, 4);
    // The returned value is used below as the camera's glide time in seconds, so the view arrives
    // along with the runner. RunToIndex comes first because IndexPos is read afterwards for the
    // same glide.
    const float d = runner->RunToIndex(lane, start, runDst);
    for (size_t i = 0; i < aiRunners.size(); ++i)
      if (int(i) != selectIndex && aiRunners[i]) aiRunners[i]->RunToIndex(int(i), start, runDst);
    if (size_t(selectIndex) < aiRunners.size() && aiRunners[size_t(selectIndex)])
      aiRunners[size_t(selectIndex)]->RunToStartPoint(start);
    if (uiZaLanQiu) uiZaLanQiu->SetShooter(selectIndex);
    // Started at time 10, the thrower first aims at 14.5 and throws at 15, and the ball leaves at
    // 15.4. Later rounds follow every 2 seconds. The deadlines are acted on only while isStart is
    // set.
    aimTime = Now() + 4.5;
    shootTime = aimTime + kAIShootAfter;
    ShowAimLine(false);
    if (camCtrl && runCam) camCtrl->SwitchToFollow(*runCam, runner->IndexPos, d);
  } else {
    if (camCtrl && runCam) camCtrl->SwitchToCam(*runCam);
    runner->RunToStartPoint(start);
    if (uiZaLanQiu) uiZaLanQiu->SetShooter(kPlayerIndex);
    for (size_t i = 0; i < aiRunners.size(); ++i)
      if (aiRunners[i]) aiRunners[i]->RunToIndex(int(i), start, runDst);
  }
}

void ZaRenManager::ShootStart() {
  // Opens the gate for Update, drags and Shoot; until then OnEndDrag can do no more than zero the
  // player's sideways speed.
  isStart = true;
  if (guangQuan) guangQuan->SetActive(false);
}

void ZaRenManager::Update() {
  if (!isStart) return;
  if (!isShooting) AIThrower(Now());
  if (!uiZaLanQiu) return;
  for (size_t i = 0; i < aiRunners.size(); ++i) {
    Runner* r = aiRunners[i].get();
    // The AI thrower is not running, so its icon is shown as out, just like a dead or missing
    // runner's. The player's icon gets the same treatment below when the player throws.
    if (!r || r->IsDead || (!isShooting && int(i) == selectIndex))
      uiZaLanQiu->RunnerDead(int(i));
    else
      uiZaLanQiu->SetPointProgress(int(i), r->CurProgress());
  }
  if (isShooting)
    uiZaLanQiu->RunnerDead(kPlayerIndex);
  else if (runner)
    uiZaLanQiu->SetPointProgress(kPlayerIndex, runner->CurProgress());
}

bool AimAt(const engine::Vec3& from, const engine::Vec3& to, float speed, float gravity, float& yaw, float& pitch,
           float& flightTime) {
  // Solves the projectile equation for the launch angle; the minus before the square root picks
  // the lower of the two arcs. At speed 15 and gravity 9.81, a target 10 away at equal height
  // gives a pitch of about 12.9 degrees and a flight of about 0.68 seconds. The outputs are
  // written only on success, so a caller's starting values survive a false return.
  const engine::Vec3 d = to - from;
  const float flat = std::sqrt(d.x * d.x + d.z * d.z);
  if (flat < 1e-3f || speed <= 0 || gravity <= 0) return false;
  const float v2 = speed * speed;
  const float root = v2 * v2 - gravity * (gravity * flat * flat + 2 * d.y * v2);
  // A negative root means that no angle reaches the target at this speed.
  if (root < 0) return false;
  const float theta = std::atan((v2 - std::sqrt(root)) / (gravity * flat));
  yaw = std::atan2(d.x, d.z) * kRadToDeg;
  pitch = theta * kRadToDeg;
  flightTime = flat / (speed * std::cos(theta));
  return true;
}

void ZaRenManager::AIThrower(double now) {
  // The aim has to come before the throw check: AIAim reads shootTime as the coming throw, before
  // it is moved on. All deadlines step by the same period, which keeps the rounds in phase.
  if (now > aimTime) {
    aimTime += kAIPeriod;
    AIAim(now);
    drawTime = now;
  }
  if (now > shootTime) {
    shootTime += kAIPeriod;
    Shoot();
  }
  // Since the comparison is strict, a drawTime just set to now fires on the next later update,
  // when dir is already computed. Adding the period then parks it until the next aim sets it
  // again.
  if (now > drawTime) {
    drawTime += kAIPeriod;
    hideTime = now + kMarkerTime;
    ShowAimLine(true);
    if (aimLine) aimLine->DrawLine(dir);
  }
  if (now > hideTime) {
    hideTime += kAIPeriod;
    ShowAimLine(false);
  }
}

// The AI thrower aims at where the runner will be when the ball gets there, if he runs straight
// on, with a sideways scatter that narrows as he gets down the course.
void ZaRenManager::AIAim(double now) {
  engine::Random& random = engine().random();
  if (!runner || !startPoint || !aimLine) return;
  const engine::Transform& course = startPoint->transform();
  const engine::Vec3 b = runner->BasePos();
  // One degree less scatter for every 3 units down the course. At z = 15 and aimScatter 11 the
  // limit is 11 - 5 = 6 degrees to either side; from z = 30 on it is 1.
  const float c = std::clamp(b.z / 3, 0.0f, 10.0f);
  const float scatter = std::max(aimScatter - c, 1.0f) * random.Range(-1.0f, 1.0f);
  const engine::Vec3 from = aimLine->transform().position();
  const float g = -engine().Get<engine::PhysicsWorld>().gravity().y;
  // The ball leaves kThrowDelay after the throw, so the runner's advance during that time counts
  // as well as the wait until shootTime.
  const float leave = float(shootTime - now) + kThrowDelay;
  float yaw = originX, pitch = originY, flight = 0;
  // Flight time depends on the target and the target on flight time, so each pass feeds the last
  // flight into the next prediction. The first pass assumes no flight at all.
  for (int i = 0; i < 3; ++i) {
    engine::Vec3 to = course.TransformPoint({b.x, 0, b.z + runner->fSpeed * (leave + flight)});
    to.y = course.position().y + kAIAimHeight;
    if (!AimAt(from, to, speed, g, yaw, pitch, flight)) {
      // Out of reach: throw as steeply as allowed, with the yaw of the last pass that worked, or
      // the rest yaw if none did.
      pitch = kMaxPitch;
      break;
    }
  }
  SetXY(yaw + scatter, pitch);
  CalcAngle();
}

// Limits the angles but does not touch dir; CalcAngle has to follow before a new aim takes effect.
void ZaRenManager::SetXY(float a, float b) {
  x = std::clamp(a, originX - kYawRange, originX + kYawRange);
  y = std::clamp(b, kMinPitch, kMaxPitch);
}

// Builds a unit vector with yaw measured from +z towards +x and positive pitch upwards. Yaw 0 and
// pitch 30 give (0, 0.5, 0.866), so speed * dir keeps the launch speed whatever the angle.
void ZaRenManager::CalcAngle() {
  const float xr = x * kDegToRad, yr = y * kDegToRad;
  cosy = std::cos(yr);
  dir = {cosy * std::sin(xr), std::sin(yr), cosy * std::cos(xr)};
}

bool ZaRenManager::AimLineShown() const { return aimLine && aimLine->object().activeSelf(); }

void ZaRenManager::ShowAimLine(bool shown) {
  if (aimLine) aimLine->object().SetActive(shown);
}

void ZaRenManager::OnDrag(engine::Vec2 delta) {
  // Dragging is blocked from a throw until canShoot returns, which keeps dir as it was released
  // until the ball has left.
  if (!isStart || !isShooting || !canShoot) return;
  SetXY(x + delta.x * sx * Phone::XScale, y + delta.y * sy * Phone::YScale);
  UpdateAimLine();
}

void ZaRenManager::UpdateAimLine() {
  CalcAngle();
  ShowAimLine(true);
  if (!aimLine) return;
  // The arc starts at the ball in the player's hand. CreateLanQiu later launches from this same
  // transform, so moving one without the other would part the ball from its arc.
  if (runner && runner->lanQiu) aimLine->transform().SetPosition(runner->lanQiu->transform().position());
  aimLine->SetAimLine(speed * dir, kAimPoints);
}

// Full speed is reached a third of the screen away from the middle. On a width of 1080, x = 720
// gives half of leftRightSpeed and x = 900 or more gives all of it; left of the middle is
// negative.
float ZaRenManager::SteerSpeed(float px, int width) const {
  if (width <= 0) return 0;
  return leftRightSpeed * std::clamp((px - float(width / 2)) / float(width) * 3, -1.0f, 1.0f);
}

void ZaRenManager::OnDragging(PointerEventData& eventData) {
  if (!isStart || isShooting || !runner) return;
  runner->SetSSpeed(SteerSpeed(eventData.position.x, engine().Get<engine::Screen>().width));
}

void ZaRenManager::OnEndDrag(PointerEventData&) {
  if (!(isStart && isShooting)) {
    if (runner) runner->SetSSpeed(0);
    return;
  }
  // The shown line proves that a drag has aimed since the last throw, as Shoot hides it; a plain
  // tap throws nothing.
  if (canShoot && AimLineShown()) {
    Shoot();
    // Resets the angles for the next drag only. dir is deliberately not recomputed here, because
    // the ball just thrown has yet to launch along it.
    SetXY(originX, originY);
  }
}

void ZaRenManager::Shoot() {
  if (!isStart) return;
  if (isShooting) {
    ShowAimLine(false);
    if (runner) runner->Reng();
  } else if (size_t(selectIndex) < aiRunners.size() && aiRunners[size_t(selectIndex)]) {
    // The AI thrower's arm goes with its throw too.
    aiRunners[size_t(selectIndex)]->Reng();
  }
  canShoot = false;
  // The held ball is hidden and the flying one created in the same call, so they change over
  // without a gap. kThrowDelay is shorter than kThrowReset and than the AI's gap from throw to
  // next aim, so dir is still the one aimed.
  Invoke(
      [this] {
        if (isShooting) {
          if (runner) runner->HideLanQiu();
        } else if (size_t(selectIndex) < aiRunners.size() && aiRunners[size_t(selectIndex)]) {
          aiRunners[size_t(selectIndex)]->HideLanQiu();
        }
        CreateLanQiu();
        ShootLanQiu();
      },
      kThrowDelay);
  Invoke([this] { canShoot = true; }, kThrowReset);
}

void ZaRenManager::CreateLanQiu() {
  if (!ball) return;
  engine::Vec3 at{0, 0, 0};
  engine::Quat rot = engine::math::Identity();
  if (isShooting) {
    if (runner && runner->lanQiu) {
      at = runner->lanQiu->transform().position();
      rot = runner->lanQiu->transform().rotation();
    }
    // From where the aim arc starts, so the ball comes down in the ring the arc showed.
    if (aimLine) at = aimLine->transform().position();
  } else if (aimLine) {
    at = aimLine->transform().position();
    engine::Vec3 axis = engine().random().InsideUnitSphere();
    // A vector close to zero is left as it is, since normalizing it would divide by nearly zero.
    if (glm::length(axis) > 1e-4f) axis = glm::normalize(axis);
    rot = engine::math::Euler(axis * 180.0f);
  }
  engine::SceneObject* o = engine::Instantiate(scene(), *ball, at, rot, Trans);
  if (!o) return;
  lanQiu = o->GetComponent<engine::Rigidbody>();
  if (!lanQiu) lanQiu = o->GetComponentInChildren<engine::Rigidbody>();
  // Held out of the simulation until ShootLanQiu gives it its velocity.
  if (lanQiu) lanQiu->isKinematic = true;
}

void ZaRenManager::ShootLanQiu() {
  engine::Rigidbody* body = lanQiu.get();
  if (!body) return;
  body->isKinematic = false;
  // The same speed * dir that UpdateAimLine hands to the aim line, so the drawn arc and the throw
  // start with equal velocity.
  body->SetVelocity(speed * dir);
  engine::Vec3 spin = engine().random().InsideUnitSphere();
  if (glm::length(spin) > 1e-4f) spin = glm::normalize(spin);
  body->SetAngularVelocity(10.0f * spin);
  // Drops the reference only; the ball flies on, and a later call cannot launch it a second time.
  lanQiu = nullptr;
}

void ZaRenManager::StopMusic() {
  if (AudioManager* audio = AudioManager::Instance()) audio->StopSound("BGM loop");
}

void ZaRenManager::OnPlayerWin() {
  StopMusic();
  if (isShooting) return;
  isStart = false;
  if (uiZaLanQiu) uiZaLanQiu->ShowSurvive();
  if (UIManager* ui = UIManager::Instance()) ui->ShowSuccessPS();
  Invoke([this] { Win(); }, kResultDelay);
}

void ZaRenManager::OnPlayerDead() {
  StopMusic();
  if (isShooting) return;
  // Clearing isStart stops the AI thrower and the steering at once, while the result waits for
  // kResultDelay.
  isStart = false;
  Invoke([this] { Lose(); }, kResultDelay);
}

void ZaRenManager::CheckAIDead() {
  if (!isShooting) return;
  // A single living runner keeps the match going; an empty entry counts as out.
  for (auto& r : aiRunners)
    if (r && !r->IsDead) return;
  StopMusic();
  isStart = false;
  if (UIManager* ui = UIManager::Instance()) ui->ShowSuccessPS();
  if (runner) runner->PlayShootFinish(true);
  Invoke([this] { Win(); }, kResultDelay);
}

void ZaRenManager::AIWin() {
  StopMusic();
  // The first crossing clears isStart, so further runners over the line cannot queue a second
  // loss.
  if (!isShooting || !isStart) return;
  isStart = false;
  if (runner) runner->PlayShootFinish(false);
  ShowAimLine(false);
  Invoke([this] { LoseWithSecondChance(); }, kResultDelay);
}

// Restarts without the bottle: everyone is put straight into place and the camera jumps instead of
// gliding. The layout is that of throwing mode, whose loss in AIWin is the one that offers a
// second chance.
bool ZaRenManager::Resume() {
  AudioManager::PlayAudio("BGM loop", kMusicVolume, 0, true);
  uiZaLanQiu = ScreenAs<UIZaLanQiu>();
  if (runner) runner->HideArrow();
  if (uiZaLanQiu) uiZaLanQiu->ShowHint(isShooting);
  if (camCtrl && runCam) camCtrl->SetToCam(*runCam);
  if (!startPoint) return false;
  if (runner) runner->SetToStartPoint(*startPoint);
  if (uiZaLanQiu) uiZaLanQiu->SetShooter(kPlayerIndex);
  for (size_t i = 0; i < aiRunners.size(); ++i)
    if (aiRunners[i]) aiRunners[i]->SetToIndex(int(i), *startPoint, runDst);
  return false;
}

// Covers a match left before any ending has stopped the looping track.
void ZaRenManager::OnDestroyed() { StopMusic(); }

void ZaRenManager::Register(engine::TypeRegistry& registry) {
  // The rest aim, dir, aiRunners and the AI deadlines are not registered, as Prepare, CalcAngle
  // and StartRun fill them during play. The registered y matters at set-up: Prepare takes it as
  // the rest pitch.
  registry.Register<ZaRenManager>()
      .Field("spinBottle", &ZaRenManager::spinBottle)
      .Field("startPoint", &ZaRenManager::startPoint)
      .Field("endPoint", &ZaRenManager::endPoint)
      .Field("camCtrl", &ZaRenManager::camCtrl)
      .Field("runCam", &ZaRenManager::runCam)
      .Field("aimLine", &ZaRenManager::aimLine)
      .Field("ball", &ZaRenManager::ball)
      .Field("runner", &ZaRenManager::runner)
      .Field("runners", &ZaRenManager::runners)
      .Field("guangQuan", &ZaRenManager::guangQuan)
      .Field("lanQiuShengCheng", &ZaRenManager::lanQiuShengCheng)
      .Field("lanQiuMingZhong", &ZaRenManager::lanQiuMingZhong)
      .Field("spinPoses", &ZaRenManager::spinPoses)
      .Field("isShooting", &ZaRenManager::isShooting)
      .Field("sx", &ZaRenManager::sx)
      .Field("sy", &ZaRenManager::sy)
      .Field("leftRightSpeed", &ZaRenManager::leftRightSpeed)
      .Field("aimScatter", &ZaRenManager::aimScatter)
      .Field("speed", &ZaRenManager::speed)
      .Field("x", &ZaRenManager::x)
      .Field("y", &ZaRenManager::y)
      .Field("canShoot", &ZaRenManager::canShoot)
      .Field("isStart", &ZaRenManager::isStart)
      .Field("selectIndex", &ZaRenManager::selectIndex)
      .Field("runDst", &ZaRenManager::runDst);
}

}  // namespace lockup
