/*
 * Plays the dialogue by reading the two answers on screen and tapping the one that leads to a win
 * in fewer answers. Update finds the line in the scene whose texts match the page, AnswersToWin
 * searches the dialogue from each answer, and the tap is queued after a reaction delay. The
 * answered_ flag limits this to one pending tap per offer and is cleared when a new offer pops in
 * or a tap goes astray.
 */
#include "game/minigames/dialogue/dialogue_bot.h"

#include <cmath>
#include <map>
#include <queue>

#include "engine/core/scene.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_queue.h"
#include "engine/ui/text.h"
#include "game/base/tools.h"
#include "game/minigames/dialogue/dui_hua.h"
#include "game/minigames/dialogue/dui_hua_manager.h"
#include "game/minigames/dialogue/ui_dui_hua.h"
#include "game/screens/ui_manager.h"

namespace lockup {

// Counts the answers needed to win, this one included: 1 if its reply already wins, -1 if no win
// can be reached or the answer is null.
int AnswersToWin(const DuiHua* answer) {
  // Breadth first over answers: an answer's reply either ends the dialogue or offers two more.
  std::map<const DuiHua*, int> seen;
  std::queue<const DuiHua*> open;
  if (answer) open.push(answer), seen[answer] = 1;
  while (!open.empty()) {
    const DuiHua* a = open.front();
    open.pop();
    const std::vector<DuiHua*> next = a->GetNext();
    if (next.empty()) continue;
    const DuiHua* reply = next[0];
    if (!reply->HasNext()) {
      // Shorter paths are searched first, so the first win found is the nearest.
      if (reply->isWin) return seen[a];
      continue;
    }
    const std::vector<DuiHua*> answers = reply->GetNext();
    for (size_t i = 0; i < answers.size() && i < 2; ++i)
      if (!seen.count(answers[i])) {
        // Marked when queued, so a dialogue that loops back still ends the search.
        seen[answers[i]] = seen[a] + 1;
        open.push(answers[i]);
      }
  }
  return -1;
}

namespace {

// The line of the level's dialogue the screen shows, with the two answers on its buttons.
const DuiHua* LineShown(engine::Scene& scene, const std::string& line, const std::string& a1, const std::string& a2) {
  for (DuiHua* d : scene.FindObjectsOfType<DuiHua>()) {
    // Text still being typed does not equal the full content, so no line matches until it is
    // complete.
    if (d->content != line || !d->HasNext()) continue;
    std::vector<DuiHua*> next = d->GetNext();
    if (next.size() >= 2 && next[0]->content == a1 && next[1]->content == a2) return d;
  }
  return nullptr;
}

}  // namespace

void DialogueBot::Update(engine::Engine& engine) {
  reaction_.Update(engine);
  UIManager* ui = UIManager::Instance();
  UIDuiHua* page = ui ? dynamic_cast<UIDuiHua*>(ui->uiDuiHua.get()) : nullptr;
  if (!page || !page->isOpen() || !page->question || !page->answer1 || !page->answer2 || !page->btn_a1 || !page->btn_a2)
    return;
  engine::Image& b1 = *page->btn_a1;
  engine::Image& b2 = *page->btn_a2;
  if (!b1.object().activeInHierarchy() || !b2.object().activeInHierarchy()) return;
  if (b1.transform().localScale().x < 0.5f) answered_ = false;  // a new offer pops in from nothing
  if (answered_ || reaction_.Waiting()) return;
  // Both buttons must have grown to full size before the bot reacts.
  if (b1.transform().localScale().x < 0.999f || b2.transform().localScale().x < 0.999f) return;
  const DuiHua* line = LineShown(engine.scene(), page->question->text, page->answer1->text, page->answer2->text);
  if (!line) return;  // still typing
  const std::vector<DuiHua*> answers = line->GetNext();
  const int first = AnswersToWin(answers[0]), second = AnswersToWin(answers[1]);
  // A tie goes to the first answer; if neither can win, the second is taken.
  const bool pickFirst = first >= 0 && (second < 0 || first <= second);
  // Set before the delay, or the following frames would queue more taps.
  answered_ = true;
  const std::string button = (pickFirst ? b1 : b2).transform().Path();
  const engine::Vec2 aim = reaction_.AimError(engine);
  reaction_.Later(engine, [this, &engine, button, aim] {
    auto at = engine::TapPointOf(engine, button);
    if (!at) {
      answered_ = false;  // look again
      return;
    }
    // A person's finger lands near the middle; one beside the button taps again.
    engine::QueueTap(engine, engine::ScreenPointOf(engine, button, aim).value_or(*at));
    // An aim error beyond 1 either way is a miss: it is not counted, and the bot tries again.
    if (std::abs(aim.x) > 1 || std::abs(aim.y) > 1) answered_ = false;
    else ++answers_;
  });
}

std::string DialogueBot::Summary() const { return Tools::Join(answers_, answers_ == 1 ? " answer" : " answers"); }

}  // namespace lockup
