/*
 * Prints the prisoner's animation state one second into variant 1: the current state, two bones,
 * the child objects and the animator's unbound paths. The test body compares nothing itself; its
 * output is meant for reading.
 */
#include "escape_fixture.h"
using namespace lockup;
using namespace lockup::testing;
TEST(EscapeDebug, States) {
  Escape e(EscapeLevel(1));
  e.StartPlaying();
  e.h.Advance(1);
  auto info = e.prisoner().anim->GetCurrentAnimatorStateInfo(0);
  auto* bip = e.prisoner().anim->GetBoneTransform("Bip001");
  auto* th = e.prisoner().anim->GetBoneTransform("Bip001 L Thigh");
  // A bone that isn't found prints as -1.
  std::cout << "state " << info.name << " bip " << (bip ? bip->localPosition().y : -1) << " thigh " << (th ? th->localEulerAngles().x : -1) << " anim obj " << e.prisoner().anim->object().name() << " model " << e.prisoner().Model()->object().name() << "\n";
  for (auto* c : e.prisoner().transform().children()) std::cout << " child " << c->object().name() << "\n";
  for (auto p : e.prisoner().anim->UnboundPaths()) std::cout << " unbound " << p << "\n";
}
