/*
 * Checks a TYPE_TYPEID text and turns it into Global::levelAsset, which Global::LoadLevel uses in
 * place of the table row's type and variant. The component that Start adds then waits for the main
 * page and presses play once. The pair is read only while a level loads, so Start belongs before
 * the flow's first load.
 */
#include "game/dev/level_launch.h"

#include <charconv>

#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "game/flow/global.h"
#include "game/screens/ui_main.h"
#include "game/screens/ui_manager.h"

namespace lockup {

std::optional<std::pair<int, int>> LevelLaunch::Parse(const std::string& text) {
  const size_t sep = text.find('_');
  if (sep == std::string::npos) return std::nullopt;
  auto number = [](std::string_view s) -> std::optional<int> {
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars accepts a minus sign and stops quietly at the first foreign character, so "-1"
    // fails on v <= 0 and "2x" or "2_3" on the end check.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v <= 0) return std::nullopt;
    return v;
  };
  auto type = number(std::string_view(text).substr(0, sep));
  auto typeId = number(std::string_view(text).substr(sep + 1));
  if (!type || !typeId) return std::nullopt;
  return std::make_pair(*type, *typeId);
}

bool LevelLaunch::Start(engine::Engine& engine, const std::string& text, std::string& error) {
  auto level = Parse(text);
  if (!level) {
    error = "--level needs TYPE_TYPEID, two numbers above 0 such as 1_2, not '" + text + "'";
    return false;
  }
  const std::string path = Global::LevelAssetPath(level->first, level->second);
  if (!engine.Get<engine::Resources>().Exists<engine::Template>(path)) {
    error = "--level " + text + ": there is no level asset " + path;
    return false;
  }
  // Set only after both checks, so a refused text leaves the flow on the table's level.
  Global::levelAsset = level;
  engine.scene().CreateObject("LevelLaunch").AddComponent<LevelLaunch>();
  return true;
}

void LevelLaunch::Update() {
  UIManager* ui = UIManager::Instance();
  Global* global = Global::Instance();
  // Without a current manager Global::PlayGame would start nothing, so the press waits for one.
  if (!ui || !global || !ui->uiMain || !ui->uiMain->isOpen() || !global->curManager()) return;
  if (auto* main = dynamic_cast<UIMain*>(ui->uiMain.get())) main->OnBtnPlayClick();
  engine::log::Info("--level: playing ", global->CurLevelName);
  SetEnabled(false);
}

}  // namespace lockup
