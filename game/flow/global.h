#pragma once
// The level flow: loads the tables, creates the level of the stored level number, keeps the
// level's mini-game manager, and turns a win, a loss and a second chance into the result screen
// and the stored level counter. Also the first-run play-time counter, the interstitial pacing and
// the analytics of video advertisements.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "game/base/base_behaviour.h"
#include "game/base/better_list.h"
#include "game/base/data_tables.h"

namespace engine {
class TypeRegistry;
}

namespace lockup {

class PrefsManager;
class LevelScreens;

// What every mini-game manager offers the level flow.
class IManager {
 public:
  virtual ~IManager() = default;
  virtual void StartGame() = 0;
  // True: reset in place; false: the level is created again from its asset.
  virtual bool Restart() = 0;
  // Resume in place from where the game was lost; the result is ignored.
  virtual bool SecondChance() = 0;
  // True for a kind whose second chance re-creates its level, which then continues from what
  // the level flow kept (bus loading, from `JiCheData`).
  virtual bool ReloadsOnSecondChance() const { return false; }
  // What its level asset lacks for a game to be played (one line per problem, naming the field),
  // asked before the level comes alive; a level with problems is not played.
  virtual void CheckLevel(std::vector<std::string>& problems) const { (void)problems; }
};

// The bus-loading state kept across the re-creation of its level for a second chance.
struct JiCheData {
  int index = 0;   // the bus to continue with
  int people = 0;  // prisoners still in the yard
};

class Global : public GlobalSingleton<Global> {
  LOCKUP_COMPONENT(Global)

 public:
  float lastADTime = 0;
  PrefsManager* mPrefs = nullptr;
  LevelScreens* mUI = nullptr;  // the screen registry
  std::optional<RewardConfig> rewardConfig;
  BetterList<Level> levelList;
  BetterList<Skin> skinList;
  std::map<int, Skin> skinDic;
  std::vector<int> classicIDList;
  BetterList<Reward_KeyBox> reward_KeyBoxList;
  BetterList<Reward_LuckyBox> reward_LuckyBoxList;
  BetterList<Reward_Progress> reward_ProgressList;
  bool IsAlwaysShowLuckyBoxUI = true;
  bool IsAlwaysShowKeyBoxUI = true;
  bool IsShowRate = false;
  int firstLianXian = -1, firstPaiZhao = -1, firstZhaoYuYou = -1;
  bool isFirst = false;
  int firstTime = 0;
  bool IsSecondChance = false;
  lockup::JiCheData JiCheData;
  engine::Ref<engine::SceneObject> curLevel;
  std::string CurLevelName;
  Level CurLevel;

  static inline bool StartRightNow = true;
  static inline int loseCount = 0;
  static inline bool lockFailed = false;
  static inline double lastClickTime = -1;
  // Counts the games that ended (won, lost, skipped or left); a reward asked for during one game
  // knows from it whether that game is still on when the reward arrives.
  static inline int gameEnds = 0;
  // A level asset (type, typeid) played in place of the table's row for the stored level number,
  // retries included, until the game moves to another level (`lockup --level`).
  static inline std::optional<std::pair<int, int>> levelAsset;
  // Level assets passed by because they are missing or cannot be played (each logged with why).
  static inline int levelsPassedBy = 0;

  // The manager of the level now in the scene; none once its level is gone.
  IManager* curManager() const;
  void SetManager(IManager* manager);

  // Raised with a skin id when the player's skin changes.
  using SkinHandler = std::function<void(int)>;
  int AddChangePlayerSkin(SkinHandler handler);
  void RemoveChangePlayerSkin(int id);
  void OnChangePlayerSkin(int skinId);

  static void NextLevel();
  static void Restart();
  static void SecondChance();

  void PlayGame();
  void StartCurLevel();
  void Continue();
  void StartNextLevel();
  void ForceNextLevel();
  void ForcePreLevel();
  bool ShowADPage();
  void ShowADVideo();
  bool IsShowKey() const;
  // The key rule itself: a level shows a key when none was picked up in it and fewer than three are held.
  static constexpr int kKeysToOpenChest = 3;
  static bool IsShowKey(int lastGetKeyLevel, int curLevel, int keyCount) {
    return lastGetKeyLevel < curLevel && keyCount < kKeysToOpenChest;
  }
  void StopVibrate(float delay);
  // True when the level just won is due a lucky chest (or the always-show switch is on).
  bool IsShowLuckyBox(int level) const;

  static void LogClick(const std::string& val);
  // The rewarded-video protocol of every video button: the reward and skip steps are set, the
  // click is logged, and only when a video is ready the request is logged and the video shown.
  // onReward runs (after the finish is logged) when the host reports the video watched.
  static void RequestRewardedVideo(const std::string& placement, std::function<void()> onReward);
  static void LogReady(const std::string& val);
  static void LogFinish(const std::string& val);
  static void LogSkip(const std::string& val);
  static void LogAppear(const std::string& val);

  // The resource path of a level asset.
  static std::string LevelAssetPath(int type, int typeId);
  // The level table of the player's A/B group: "LevelB" for group 2, else "Level".
  static std::string LevelTableName();

  // The analytics range of a level number: "Level1-50", "Level51-100", or empty above 100.
  static std::string LevelRange(int level);

  static void Register(engine::TypeRegistry& registry);
  // The statics back to their first values (a new run in the same process).
  static void ResetStatics();

 protected:
  void Start() override;
  void Update() override;

 private:
  void InitData();
  void LoadLevel(int levelID);
  void CountFirstTime();
  // No level flow (a level scene opened alone): reload the first scene instead.
  static bool ReloadWithoutFlow();

  engine::Ref<engine::Component> manager_;
  std::vector<std::pair<int, SkinHandler>> skinHandlers_;
  int nextSkinHandler_ = 1;
};

}  // namespace lockup
