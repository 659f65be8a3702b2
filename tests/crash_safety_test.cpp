// The game killed at random moments while it plays: after every kill the store opens as it is
// (nothing set aside), the game starts on it, and the level and the coins never go back except
// by a purchase. LOCKUP_CRASH_KILLS=230 makes a long run of it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/prefs/prefs.h"
#include "engine/testing/support.h"
#include "game/base/data_tables.h"

namespace {

namespace fs = std::filesystem;

// Starts the game with the arguments, its output thrown away; the child's pid.
pid_t Launch(const std::vector<std::string>& args) {
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv{const_cast<char*>(LOCKUP_BINARY)};
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
    execv(LOCKUP_BINARY, argv.data());
    _exit(127);
  }
  return pid;
}

// Runs the game to its end; its exit code, with what it printed to the error stream.
int RunToEnd(const std::vector<std::string>& args, std::string& errors) {
  std::string command = LOCKUP_BINARY;
  for (auto& a : args) command += " '" + a + "'";
  command += " 2>&1 >/dev/null";
  FILE* out = popen(command.c_str(), "r");
  if (!out) return -1;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, out)) > 0;) errors.append(buf, n);
  int status = pclose(out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct Progress {
  int level = 1, coins = 0, purchases = 0;
  std::string skins;
};

bool SetAsideFiles(const fs::path& dir) {
  for (auto& f : fs::directory_iterator(dir))
    if (f.path().filename().string().find(".corrupt-") != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(CrashSafety, KilledAtRandomMomentsTheGameLosesNothing) {
  const char* env = std::getenv("LOCKUP_CRASH_KILLS");
  const int kills = env ? std::max(1, std::atoi(env)) : 12;
  engine::testing::TempDir dir;
  const std::string data = dir.path().string();
  lockup::RewardConfig prices;  // the store's price steps (the content keeps the defaults)
  std::mt19937 rng(std::random_device{}());
  std::uniform_int_distribution<int> delayMs(150, 1500);
  Progress last;
  int advanced = 0;
  for (int k = 0; k < kills; ++k) {
    pid_t pid = Launch({"--autoplay", "1000", "--data-dir", data, "--seed", std::to_string(k)});
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
    kill(pid, SIGKILL);
    Wait(pid);
    SCOPED_TRACE("after kill " + std::to_string(k + 1));

    auto store = engine::Prefs::Open(dir.path() / "prefs.db");
    ASSERT_TRUE(store) << "the store opens";
    ASSERT_FALSE(SetAsideFiles(dir.path())) << "nothing had to be set aside";
    Progress now{store->GetInt("CurLevel", 1), store->GetInt("CoinNum", 0), store->GetInt("ChaUnlockCount", 0),
                 store->GetString("ChaUnlock", "")};
    store.reset();
    EXPECT_GE(now.level, last.level) << "the level never goes back";
    EXPECT_GE(now.purchases, last.purchases);
    EXPECT_EQ(now.skins.rfind(last.skins, 0), 0u) << "owned skins stay owned: " << last.skins << " -> " << now.skins;
    int spent = 0;
    for (int p = last.purchases; p < now.purchases; ++p) spent += prices.StorePrice(p);
    EXPECT_GE(now.coins, last.coins - spent) << "coins go down only by what purchases cost";
    if (now.purchases > last.purchases) {
      EXPECT_NE(now.skins, last.skins) << "a purchase that took coins gave its skin";
    }
    advanced += now.level > last.level;
    last = now;
  }
  // The game starts on what the kills left and plays on.
  EXPECT_EQ(Wait(Launch({"--autoplay", "2", "--data-dir", data, "--seed", "99"})), 0);
  EXPECT_FALSE(SetAsideFiles(dir.path()));
  auto store = engine::Prefs::Open(dir.path() / "prefs.db");
  ASSERT_TRUE(store);
  EXPECT_GE(store->GetInt("CurLevel", 1), last.level);
  RecordProperty("kills_after_a_level_was_won", advanced);
}

TEST(CrashSafety, ASecondGameOnOneSaveIsRefusedAndAKilledOneBlocksNothing) {
  engine::testing::TempDir dir;
  const std::string data = dir.path().string();
  pid_t first = Launch({"--autoplay", "1000", "--data-dir", data, "--seed", "1"});
  // Wait until the first game holds the save.
  for (int i = 0; i < 500 && engine::FolderLock(dir.path()).status() != engine::FolderLock::Status::InUse; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(engine::FolderLock(dir.path()).status(), engine::FolderLock::Status::InUse);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // a level or two in

  std::string errors;
  EXPECT_EQ(RunToEnd({"--autoplay", "3", "--data-dir", data, "--seed", "2"}, errors), 1);
  EXPECT_NE(errors.find("is in use by another game"), std::string::npos) << errors;

  kill(first, SIGKILL);
  Wait(first);
  int level = engine::Prefs::Open(dir.path() / "prefs.db")->GetInt("CurLevel", 1);
  errors.clear();
  EXPECT_EQ(RunToEnd({"--autoplay", "2", "--data-dir", data, "--seed", "3"}, errors), 0) << errors;
  EXPECT_FALSE(SetAsideFiles(dir.path()));
  EXPECT_GE(engine::Prefs::Open(dir.path() / "prefs.db")->GetInt("CurLevel", 1), level);
}
