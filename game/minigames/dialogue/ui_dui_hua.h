#pragma once
// The interrogation's screen: the interrogator's line typed out in its panel, the two answer
// buttons (their backgrounds say lie, truth or neither), which shake before the answer counts,
// and the pulsing hint until the first answer.

#include <string>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/tween/tween.h"
#include "game/screens/ui_base.h"

namespace engine {
class Image;
class Text;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class DuiHua;

class UIDuiHua : public UIBase {
  LOCKUP_COMPONENT(UIDuiHua)

 public:
  static constexpr float kSecondsPerCharacter = 0.03f;
  static constexpr const char* kLieBg = "trial_prisoner_01";
  static constexpr const char* kTruthBg = "trial_prisoner_02";
  static constexpr const char* kOtherBg = "trial_prisoner_03";
  static inline const engine::Color kWhite{1, 1, 1, 1};
  static inline const engine::Color kGreen{0.45f, 0.93f, 0.38f, 1};
  static inline const engine::Color kRed{1, 0.38f, 0.36f, 1};

  engine::Ref<engine::Text> question, answer1, answer2;
  engine::Ref<engine::Image> btn_a1, btn_a2;
  engine::Ref<engine::SceneObject> hint;
  bool isPlayTween = false;  // a button animation runs; clicks are ignored
  engine::Ref<DuiHua> huiDa1, huiDa2;
  bool hasHide = false;

  void Init() override;
  void OnAnswer1Click();
  void OnAnswer2Click();
  void InitQA(DuiHua* q, DuiHua* a1, DuiHua* a2);
  void InitQ(DuiHua* q);
  void ShowHint();
  void HideHint();

  // The characters of a line of `length` shown at fraction f of its typing.
  static int TypedCount(int length, float f);

  static void Register(engine::TypeRegistry& registry);

 private:
  void ChangeBg(engine::Image* bg, DuiHua* d);
  void TypeLine(const std::string& line);
  void OnAnswerClick(engine::Image* button, bool first);

  engine::Tween typing_;
  engine::Tween hintPulse_;
};

}  // namespace lockup
