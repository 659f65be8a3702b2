/*
 * Animates coins flying between two points and the attention effect on a button. Play launches the
 * coins one after another through timed Launch calls, each adding a flight record to dataList;
 * Update moves every record along a curve, and Land shows a burst where the coin arrives. The
 * completion callback runs when the last record is gone. ButtonBlink loops a light sweep and a
 * scale pulse until it is stopped, finding its parts on first use.
 */
#include "game/screens/coin_anim.h"

#include "engine/content/registry.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/tweens.h"
#include "game/services/phone.h"

namespace lockup {

engine::Color VideoButtonTint(bool ready) { return ready ? engine::Color::White() : engine::Color(0.5f, 0.5f, 0.5f, 1); }

void ColourByReadiness(engine::SceneObject& button, bool ready) {
  const engine::Color tint = VideoButtonTint(ready);
  for (engine::Graphic* g : button.GetComponentsInChildren<engine::Graphic>(true)) g->color = tint;
}

using engine::Vec3;

namespace {
// Puts a widget at a world point with local z 0. The layout pass writes a widget's local x and y
// from its anchored position, so the anchored position is set to the one that lands there.
void PlaceAt(engine::Transform& t, const Vec3& world) {
  t.SetPosition(world);
  const Vec3 local = t.localPosition();
  t.SetLocalPosition({local.x, local.y, 0});
  engine::RectTransform* rect = t.object().GetComponent<engine::RectTransform>();
  if (!rect) return;
  const engine::RectTransform* parent = rect->parentRectTransform();
  const engine::Rect& area = parent ? parent->rect() : rect->parentRect();
  // The anchored position is measured from the pivot's point between the two anchors. In a parent
  // area starting at (-360, -640), a widget with both anchors at (0, 0) has that corner as its
  // reference, so local (100, 50) becomes anchored (460, 690). With centred anchors and a parent
  // area centred on zero the two are equal.
  const engine::Vec2 low = area.min() + area.size() * rect->anchorMin;
  const engine::Vec2 high = area.min() + area.size() * rect->anchorMax;
  rect->anchoredPosition = engine::Vec2(local.x, local.y) - (low + (high - low) * rect->pivot);
}
}  // namespace

void CoinAnim::Start() {
  flyImages.clear();
  endImages.clear();
  if (!fly) return;
  const auto& flying = fly->transform().children();
  for (size_t i = 0; i < flying.size(); ++i) {
    flyImages.emplace_back(flying[i]->object().GetComponent<engine::Image>());
    engine::Transform* landing = end ? end->transform().GetChild(i) : nullptr;
    // A missing burst is stored as null to keep both lists in step, since a flight finds its coin
    // and its burst by the same index.
    endImages.emplace_back(landing ? landing->object().GetComponent<engine::Image>() : nullptr);
  }
}

void CoinAnim::Play(const Vec3& from, const Vec3& to, std::function<void()> done) {
  StopInvoke(launch_);  // coins already in flight keep flying
  // The callback of a flight still under way is replaced here, so only the latest one runs, once
  // all coins in the air have landed.
  onComplete = std::move(done);
  startPos = from;
  endPos = to;
  isStart = true;
  Launch(0);
}

void CoinAnim::Launch(size_t i) {
  if (i >= flyImages.size()) return;
  engine::Random& random = engine().random();
  const double now = engine().clock().time();
  DiamondAnimaData d;
  if (engine::Image* img = flyImages[i].get()) {
    engine::Transform& t = img->transform();
    img->object().SetActive(true);
    t.SetLocalScale(Vec3(0));
    PlaceAt(t, startPos);
  }
  Vec3 dir = endPos - startPos;
  float distance = glm::length(dir);
  // Identical end points have no direction; a fixed one avoids dividing by zero.
  dir = distance > 0 ? dir / distance : Vec3(1, 0, 0);
  Vec3 minus = engine::math::AngleAxis(-90, engine::math::kForward) * dir;
  Vec3 plus = engine::math::AngleAxis(90, engine::math::kForward) * dir;
  d.startTime = now;
  d.index = int(i);
  d.startPos = startPos;
  d.endPos = endPos;
  d.rotateSpeed = random.Range(260.0f, 400.0f);
  // A faster spin means a shorter flight: 320 / 400 = 0.8 s up to 320 / 260 = about 1.23 s. Both
  // are far above the launch gap of at most 0.05 s, so dataList normally stays filled until the
  // last coin is out.
  d.endTime = now + 320.0 / d.rotateSpeed;
  float r = random.Range(0.1f, 0.2f);
  Vec3 side = i % 2 == 1 ? plus : minus;
  // The middle point bends the path to one side, odd coins one way and even coins the other. On
  // the curve only half the offset shows: r = 0.2 moves the coin 0.1 off the straight line at q =
  // 0.5.
  d.middlePos = startPos + dir * (distance * 0.5f) + side * r;
  d.startPos.z = d.endPos.z = d.middlePos.z = -1;
  d.rotateSign = random.Range(-1, 2);
  dataList.push_back(d);
  launch_ = Invoke([this, i] { Launch(i + 1); }, random.Range(0.03f, 0.05f));
}

void CoinAnim::Update() {
  if (!isStart) return;
  const double now = engine().clock().time();
  // Walking backwards lets a landed record be erased without skipping the ones still to visit.
  for (size_t k = dataList.size(); k-- > 0;) {
    DiamondAnimaData& d = dataList[k];
    float t = float((now - d.startTime) / (d.endTime - d.startTime));
    float q = flySpeedCurve.Evaluate(t);
    engine::Image* img = size_t(d.index) < flyImages.size() ? flyImages[size_t(d.index)].get() : nullptr;
    if (img) {
      engine::Transform& tr = img->transform();
      PlaceAt(tr, engine::math::Lerp(engine::math::Lerp(d.startPos, d.middlePos, q),
                                     engine::math::Lerp(d.middlePos, d.endPos, q), q));
      d.realRotateSpeed = flySpeedCurve.Evaluate(q) * d.rotateSpeed;
      tr.Rotate({0, 0, engine().clock().deltaTime() * float(d.rotateSign) * d.realRotateSpeed});
      tr.SetLocalScale(Vec3(flyScaleCurve.Evaluate(q)));
    }
    if (q >= 1) {
      // d refers to the slot about to be erased, so Land needs a copy.
      DiamondAnimaData landed = d;
      dataList.erase(dataList.begin() + std::ptrdiff_t(k));
      if (img) img->object().SetActive(false);
      Land(landed);
      if (dataList.empty()) {
        isStart = false;
        if (onComplete) onComplete();
      }
    }
  }
}

void CoinAnim::Land(const DiamondAnimaData& d) {
  engine::Image* burst = size_t(d.index) < endImages.size() ? endImages[size_t(d.index)].get() : nullptr;
  if (!burst) return;
  engine::Transform& t = burst->transform();
  burst->object().SetActive(true);
  PlaceAt(t, endPos);
  // The burst image is reused, and its last showing left it at scale 2 and alpha 0; both are reset
  // before the tweens start.
  t.SetLocalScale(Vec3(1));
  engine::Ref<engine::SceneObject> go(&burst->object());
  engine::Tweens::Scale(t, 2, 0.2f).SetEase(engine::Ease::OutSine).OnComplete([go] {
    if (go) go->SetActive(false);
  });
  engine::Color c = burst->color;
  c.a = 1;
  burst->color = c;
  engine::UiTweens::Fade(*burst, 0, 0.2f).SetEase(engine::Ease::OutSine);
}

void ButtonBlink::SetUp() {
  // Stands before the isInit check, so it applies on every start and stop and not just the first.
  if (!Phone::IsSupprotStencil) object().SetActive(false);
  if (isInit) return;
  isInit = true;
  if (!mTrans) mTrans = object().GetComponent<engine::RectTransform>();
  if (!lightItem)
    if (engine::Transform* first = transform().GetChild(0)) lightItem = first->object().GetComponent<engine::RectTransform>();
  if (!adBtn)
    if (engine::Transform* parent = transform().parent()) adBtn = parent->object().GetComponent<engine::RectTransform>();
  if (lightItem && mTrans) {
    // Half of each width added together puts the light just outside the edge when both are
    // centred: widths of 60 and 200 give x = 130, a sweep from -130 to 130.
    float x = lightItem->sizeDelta.x / 2 + mTrans->sizeDelta.x / 2;
    const Vec3 at(lightItem->anchoredPosition, lightItem->transform().localPosition().z);
    startPos = {-x, at.y, at.z};
    endPos = {x, at.y, at.z};
  }
}

void ButtonBlink::StartBlink() {
  SetUp();
  // Endless loops would pile up on repeated starts, so the old ones are stopped and both parts
  // return to their starting state.
  moveTween.Kill();
  scaleTween.Kill();
  if (engine::RectTransform* light = lightItem.get()) {
    light->object().SetActive(true);
    light->anchoredPosition = {startPos.x, startPos.y};
    moveTween = engine::UiTweens::AnchorPos(*light, {endPos.x, endPos.y}, duration)
                    .SetLoops(-1, engine::LoopType::Restart)
                    .SetEase(curve);
  }
  if (engine::RectTransform* button = adBtn.get()) {
    button->transform().SetLocalScale(Vec3(1));
    scaleTween = engine::Tweens::Scale(button->transform(), 1.05f, duration)
                     .SetLoops(-1, engine::LoopType::Restart)
                     .SetEase(curve1);
  }
}

void ButtonBlink::StopBlink_Scale() {
  // A stop may come before any start, and the parts must be found for the light to be hidden.
  SetUp();
  moveTween.Kill();
  scaleTween.Kill();
  if (lightItem) lightItem->object().SetActive(false);
  if (adBtn) adBtn->transform().SetLocalScale(Vec3(1));
}

void CoinAnim::Register(engine::TypeRegistry& registry) {
  registry.Register<CoinAnim>()
      .Field("flySpeedCurve", &CoinAnim::flySpeedCurve)
      .Field("flyScaleCurve", &CoinAnim::flyScaleCurve)
      .Field("fly", &CoinAnim::fly)
      .Field("end", &CoinAnim::end);
}

void ButtonBlink::Register(engine::TypeRegistry& registry) {
  registry.Register<ButtonBlink>()
      .Field("mTrans", &ButtonBlink::mTrans)
      .Field("lightItem", &ButtonBlink::lightItem)
      .Field("adBtn", &ButtonBlink::adBtn)
      .Field("curve", &ButtonBlink::curve)
      .Field("curve1", &ButtonBlink::curve1)
      .Field("duration", &ButtonBlink::duration)
      .Method("StartBlink", &ButtonBlink::StartBlink)
      .Method("StopBlink_Scale", &ButtonBlink::StopBlink_Scale);
}

}  // namespace lockup
