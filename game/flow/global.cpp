/*
 * Drives play from the stored level number: Start loads the tables, then has LoadLevel turn the
 * number into a table row, an asset and a living level. The static calls for a win or a loss count
 * the ended game and show the result, but build nothing; the next level, the retry or the
 * continuation is made by a later call to StartNextLevel, StartCurLevel or Continue. The stored
 * number moves on at the win itself, before that later call. mPrefs and mUI can be null, so they
 * are tested before use, and without mPrefs level 1 is loaded.
 */
#include "game/flow/global.h"

#include <algorithm>
#include <tuple>

#include "engine/content/registry.h"
#include "engine/content/scene_manager.h"
#include "engine/content/template.h"
#include "game/services/prefs_manager.h"
#include "game/base/res_center.h"
#include "game/flow/content_rules.h"
#include "game/flow/level_screens.h"
#include "game/services/flurry.h"
#include "game/services/phone.h"
#include "game/services/platform.h"

namespace lockup {

// Both bounds are inclusive: 50 is in the first range and 51 in the second. There is no lower
// bound, so 0 also falls in the first. Callers treat the empty string as "log nothing".
std::string Global::LevelRange(int level) {
  if (level <= 50) return "Level1-50";
  if (level <= 100) return "Level51-100";
  return {};
}

// IManager is not itself a component, so the cast goes sideways through the object that is both. A
// null result is normal before the first level and after a level is gone.
IManager* Global::curManager() const {
  engine::Component* c = manager_.get();
  return c ? dynamic_cast<IManager*>(c) : nullptr;
}

void Global::SetManager(IManager* manager) {
  manager_ = manager ? dynamic_cast<engine::Component*>(manager) : nullptr;
}

void Global::Start() {
  // The tables must be in place before StartCurLevel below, since LoadLevel picks its row from
  // levelList.
  InitData();
  StartRightNow = false;
  mPrefs = PrefsManager::Instance();
  mUI = LevelScreens::Current();
  Phone::Init();
  if (mUI) mUI->ShowLoading();
  if (!mPrefs) {
    // Played on, every level would be "level 0" and nothing would be kept.
    engine::log::Error("The scene holds no PrefsManager: the player's progress cannot be kept; no level is started");
    return;
  }
  StartCurLevel();
  // Runs half a second later, and the progress step later still, so both ask for the current
  // screens again instead of relying on a pointer taken now.
  Invoke(
      [this] {
        if (LevelScreens* ui = LevelScreens::Current())
          ui->StartLoadingProgress([] {
            if (LevelScreens* screens = LevelScreens::Current()) screens->ShowMainPage();
            Platform::ForceShowAdsBannner();
          });
        Platform::HideFakeLoading();
      },
      0.5f);
  isFirst = mPrefs && mPrefs->IsFirst();
}

namespace {
// Rows the game cannot use as written are left out (a share below zero counts as none), each with a
// log line.
template <typename Row, typename... Args>
void Refuse(BetterList<Row>& rows, const char* table, const Args&... args) {
  BetterList<Row> kept;
  for (Row& row : rows) {
    std::string problem = RowProblem(row, args...);
    if (problem.empty()) {
      kept.Add(row);
      continue;
    }
    // A progress row with any problem stays in the list with a share of 0, whereas a bad row of
    // another table is dropped.
    if constexpr (std::is_same_v<Row, Reward_Progress>) {
      engine::log::Error("Data/", table, " row ", row.index, ": ", problem, "; its share counts as none");
      row.addProgress = 0;  // the row still names its skin, so it stays in place
      kept.Add(row);
    } else {
      engine::log::Error("Data/", table, " row ", row.index, ": ", problem, "; the row is not used");
    }
  }
  rows = std::move(kept);
}
}  // namespace

void Global::InitData() {
  engine::Resources& resources = engine().Get<engine::Resources>();
  // A value the content check refuses is not played on either: it keeps its default.
  rewardConfig = RewardConfig::Load(resources);
  if (rewardConfig)
    for (const std::string& problem : rewardConfig->KeepUsable())
      engine::log::Error("Data/Reward/Reward Config: ", problem, "; the default is used");
  // The row type is taken from the list being filled. When a table does not load, the list is left
  // as it was, which at start means empty.
  auto load = [&](auto& into, const char* name) {
    if (auto table = DataReader::LoadCSV<typename std::decay_t<decltype(into)>::value_type>(resources, name))
      into = std::move(*table);
  };
  load(levelList, LevelTableName().c_str());
  load(skinList, "Skin");
  for (const Skin& s : skinList) {
    // With a repeated id the later row replaces the earlier one here, while the id can still enter
    // classicIDList twice. A ShowOrder of 99 is included and 100 is not; the list is then sorted
    // by id, not by ShowOrder.
    skinDic[s.id] = s;
    if (s.ShowOrder <= 99) classicIDList.push_back(s.id);
  }
  std::sort(classicIDList.begin(), classicIDList.end());
  load(reward_KeyBoxList, "Reward/Reward_KeyBox");
  load(reward_LuckyBoxList, "Reward/Reward_LuckyBox");
  load(reward_ProgressList, "Reward/Reward_Progress");
  std::vector<int> skinIds;
  for (const Skin& s : skinList) skinIds.push_back(s.id);
  Refuse(reward_KeyBoxList, "Reward/Reward_KeyBox", skinIds);
  Refuse(reward_LuckyBoxList, "Reward/Reward_LuckyBox");
  Refuse(reward_ProgressList, "Reward/Reward_Progress");
  // Keeps the id of the first row of types 6, 7 and 12. A type the table lacks stays at -1, and
  // the loop ends early once all three are found.
  for (const Level& l : levelList) {
    if (l.type == 6 && firstLianXian < 0) firstLianXian = l.id;
    if (l.type == 7 && firstPaiZhao < 0) firstPaiZhao = l.id;
    if (l.type == 12 && firstZhaoYuYou < 0) firstZhaoYuYou = l.id;
    if (firstLianXian >= 0 && firstPaiZhao >= 0 && firstZhaoYuYou >= 0) break;
  }
}

void Global::LoadLevel(int levelID) {
  if (levelList.size == 0) {
    // Content error; without rows there is no level to make, and no reason to crash.
    engine::log::Error("The level table is empty: no level can be loaded");
    return;
  }
  // The old level goes before a new one is tried, so if no candidate can be played the scene is
  // left without a level.
  Tools::Destroy(curLevel.get());
  curLevel.reset();
  // A level asset that cannot be played is passed by for the next row's, the stored level kept
  // (an asset asked for by name is tried alone).
  const int candidates = levelAsset ? 1 : levelList.size;
  for (int tried = 0; tried < candidates && !curLevel; ++tried) {
    // Level numbers count from 1 and wrap round the table. With 10 rows, level 1 gives index 0 and
    // level 12 gives index 1. The second addition and remainder handle negatives, since % keeps
    // the sign: level 0 gives -1, then 9.
    int index = ((levelID - 1 + tried) % levelList.size + levelList.size) % levelList.size;
    CurLevel = levelList[index];
    // Replaces just the type and typeid_; the other values in CurLevel still come from the table
    // row.
    if (levelAsset) std::tie(CurLevel.type, CurLevel.typeid_) = *levelAsset;
    std::string name = Tools::Join("Level_", CurLevel.type, "_", CurLevel.typeid_);
    CurLevelName = name;
    ++levelsPassedBy;  // taken back below when the level is played
    auto tpl = ResCenter::LoadTemplate("Levels/" + name);
    if (!tpl) {
      engine::log::Error("Missing level asset Levels/", name);
      continue;
    }
    // The kind's rules name their file; the manager's problems are said of this one.
    auto problems = KindRuleProblems(engine(), *tpl, CurLevel.type);
    if (!problems.empty()) {
      for (const std::string& p : problems) engine::log::Error(p, "; the level is not played");
      continue;
    }
    engine::SceneObject* level = engine::BuildInstance(scene(), *tpl);
    if (!level) continue;
    problems = LevelProblems(*level, CurLevel.type);
    if (problems.empty()) {
      // Called after the checks, so a refused level never comes alive. curLevel is assigned after
      // it returns, so code that runs inside it finds curLevel empty while CurLevel and
      // CurLevelName already describe this level.
      scene().FinishConstruction(*level);
      curLevel = level;
      --levelsPassedBy;
      break;
    }
    for (const std::string& p : problems) engine::log::Error(tpl->file, ": ", p, "; the level is not played");
    scene().DestroyNow(level);
  }
}

bool Global::ReloadWithoutFlow() {
  // The callers dereference Instance() right after this returns false. True means that they must
  // stop, even when there was no scene manager to reload with.
  if (Instance()) return false;
  auto& e = engine::Engine::Current();
  if (auto* scenes = e.Find<engine::SceneManager>()) scenes->LoadScene(0);
  return true;
}

void Global::NextLevel() {
  if (ReloadWithoutFlow()) return;
  Global& g = *Instance();
  ++gameEnds;
  loseCount = 0;
  // The result is shown before the stored level number advances, so the screen still sees the
  // level that was won.
  if (g.mUI) g.mUI->ShowResult(true, false);
  if (g.mPrefs) {
    auto won = g.mPrefs->Group();  // the once-only marker goes with the level it marks
    // Read before NextLevel below, so the event carries the number of the level just completed.
    int n = g.mPrefs->CurLevel();
    if (std::string range = LevelRange(n); !range.empty()) Flurry::LogOnceEvent(range, "level_complete", n);
    g.mPrefs->NextLevel();
  }
}

// Records a loss and shows the result; the level itself is reset later by StartCurLevel. The try
// is logged on each loss, unlike the completion, which is logged as a once-only event.
void Global::Restart() {
  if (ReloadWithoutFlow()) return;
  Global& g = *Instance();
  if (g.mPrefs) {
    int n = g.mPrefs->CurLevel();
    if (std::string range = LevelRange(n); !range.empty()) Flurry::LogEvent(range, "level_try", n);
  }
  ++gameEnds;
  ++loseCount;
  if (g.mUI) g.mUI->ShowResult(false, false);
}

// Counts a loss as Restart does but logs no try. The second flag to ShowResult is what tells the
// two losses apart.
void Global::SecondChance() {
  if (ReloadWithoutFlow()) return;
  Global& g = *Instance();
  ++gameEnds;
  ++loseCount;
  if (g.mUI) g.mUI->ShowResult(false, true);
}

void Global::PlayGame() {
  StartRightNow = false;
  if (IManager* m = curManager()) m->StartGame();
}

void Global::StartCurLevel() {
  lockFailed = false;
  IManager* m = curManager();
  // With no manager, or one that cannot reset in place, the level is built from its asset.
  // levelAsset is left set, so a retry plays the same asset.
  if (!m || !m->Restart()) LoadLevel(mPrefs ? mPrefs->CurLevel() : 1);
}

void Global::Continue() {
  lockFailed = false;
  IManager* m = curManager();
  if (m && m->ReloadsOnSecondChance()) {
    // Set before LoadLevel so that the level being created can already read it. LoadLevel destroys
    // the level that `m` belongs to, so `m` must not be used afterwards.
    IsSecondChance = true;
    LoadLevel(mPrefs ? mPrefs->CurLevel() : 1);
  } else if (m) {
    m->SecondChance();
  }
}

std::string Global::LevelTableName() { return Platform::GetABType() == 2 ? "LevelB" : "Level"; }

std::string Global::LevelAssetPath(int type, int typeId) {
  return Tools::Join("Levels/Level_", type, "_", typeId);
}

void Global::StartNextLevel() {
  lockFailed = false;
  // Cleared before loading, otherwise the asset asked for by name would be played again in place
  // of the table row. The counter is not advanced here because NextLevel did that at the win.
  levelAsset.reset();
  LoadLevel(mPrefs ? mPrefs->CurLevel() : 1);
  if (mUI) mUI->ShowMainPage();
}

// Counts and advances by itself, as no win was reported. The skip is logged before PrefsManager
// moves on, so it names the level being left.
void Global::ForceNextLevel() {
  ++gameEnds;
  loseCount = 0;
  if (mPrefs) {
    int n = mPrefs->CurLevel();
    if (std::string range = LevelRange(n); !range.empty()) Flurry::LogOnceEvent(range, "level_skip", n);
  }
  lockFailed = false;
  levelAsset.reset();
  if (mPrefs) mPrefs->NextLevel();
  LoadLevel(mPrefs ? mPrefs->CurLevel() : 1);
  if (mUI) mUI->ShowMainPage();
}

// Steps the stored number back and reloads. loseCount is kept, unlike in ForceNextLevel.
void Global::ForcePreLevel() {
  ++gameEnds;
  lockFailed = false;
  levelAsset.reset();
  if (mPrefs) mPrefs->PreLevel();
  LoadLevel(mPrefs ? mPrefs->CurLevel() : 1);
  if (mUI) mUI->ShowMainPage();
}

void Global::Update() {
  if (isFirst) CountFirstTime();
}

void Global::CountFirstTime() {
  double t = engine().clock().time();
  // The counter is stored every 15 seconds up to 600, every 30 up to 1200, then every 60. From 0
  // it moves to 15 once the clock is past 15, and from 600 it moves to 630 once past 630. It grows
  // by whole steps, so after a long pause it catches up one step per update.
  int step = firstTime < 600 ? 15 : firstTime < 1200 ? 30 : 60;
  if (t - firstTime <= step) return;
  firstTime += step;
  if (mPrefs) mPrefs->SetFirstTime(firstTime);
}

bool Global::ShowADPage() {
  Flurry::LogEvent("Ads", "Ads_Interstitial", "Appear");
  double now = engine().clock().time();
  // Exactly 20 seconds is still too soon. The time is recorded just when an advertisement is
  // shown, so a request that finds none ready does not restart the wait.
  if (!(now - lastADTime > 20)) return false;
  Flurry::LogEvent("Ads", "Ads_Interstitial", "Should_Show");
  if (!Platform::HasInterstitialAdsReady()) return false;
  Flurry::LogEvent("Ads", "Ads_Interstitial", "Show");
  Platform::interstitialAdClosed = [] { Flurry::LogEvent("Ads", "Ads_Interstitial", "Success"); };
  lastADTime = float(now);
  Platform::ShowAdsInterstitial();
  return true;
}

void Global::ShowADVideo() { Platform::ShowVideoAds(); }

bool Global::IsShowKey() const {
  return mPrefs && IsShowKey(mPrefs->LastGetKeyLevel(), mPrefs->CurLevel(), mPrefs->KeyCount());
}

void Global::StopVibrate(float delay) {
  Invoke([] { Platform::StopVibrate(); }, delay);
}

// Without the switch this holds for levels 3, 7, 11 and so on.
bool Global::IsShowLuckyBox(int level) const { return IsAlwaysShowLuckyBoxUI || level % 4 == 3; }

namespace {
void LogPair(const char* name, const std::string& val) {
  Flurry::LogEvent("Ads", name, "Ads_Sum");
  Flurry::LogEvent("Ads", name, val);
}
}  // namespace

void Global::LogClick(const std::string& val) {
  double now = engine::Engine::Current().clock().time();
  // After a click logged at 10.0, one at 10.4 is dropped and one at 10.6 is logged. A dropped
  // click does not move the time. The initial -1 lets a click at time 0 through.
  if (!(now - lastClickTime > 0.5)) return;
  lastClickTime = now;
  LogPair("Video_Click", val);
}
void Global::RequestRewardedVideo(const std::string& placement, std::function<void()> onReward) {
  // Both steps are set before the video is shown, so they are in place whenever the host reports
  // back. They hold copies because they run after this call has returned. A click too soon to be
  // logged still goes on to show the video.
  Platform::videoAdsClosed = [placement, onReward = std::move(onReward)] {
    LogFinish(placement);
    if (onReward) onReward();
  };
  Platform::videoAdsSkipped = [placement] { LogSkip(placement); };
  LogClick(placement);
  if (Platform::IsVideoAdsReady()) {
    LogReady(placement);
    if (Global* g = Instance()) g->ShowADVideo();
  }
}

void Global::LogReady(const std::string& val) { LogPair("Ads_VideoPlay", val); }
void Global::LogFinish(const std::string& val) { LogPair("Ads_VideoPlaySuccess", val); }
void Global::LogSkip(const std::string& val) { LogPair("Video_Skip", val); }
void Global::LogAppear(const std::string& val) { Flurry::LogEvent("Ads", "Ads_VideoAppeart", val); }

int Global::AddChangePlayerSkin(SkinHandler handler) {
  int id = nextSkinHandler_++;
  skinHandlers_.emplace_back(id, std::move(handler));
  return id;
}

void Global::RemoveChangePlayerSkin(int id) {
  std::erase_if(skinHandlers_, [id](auto& h) { return h.first == id; });
}

void Global::OnChangePlayerSkin(int skinId) {
  // Since the copy is walked, a handler removed during the round is still called in it, and one
  // added during it waits for the next change.
  auto handlers = skinHandlers_;  // a handler may remove itself
  for (auto& [id, fn] : handlers) fn(skinId);
}

// Statics outlive the Global object, so these values must match the initialisers in the class; a
// new static needs a line here too.
void Global::ResetStatics() {
  StartRightNow = true;
  loseCount = 0;
  lockFailed = false;
  lastClickTime = -1;
  gameEnds = 0;
  levelAsset.reset();
  levelsPassedBy = 0;
}

void Global::Register(engine::TypeRegistry& registry) {
  registry.Register<Global>()
      .Field("IsAlwaysShowLuckyBoxUI", &Global::IsAlwaysShowLuckyBoxUI)
      .Field("IsAlwaysShowKeyBoxUI", &Global::IsAlwaysShowKeyBoxUI);
}

}  // namespace lockup
