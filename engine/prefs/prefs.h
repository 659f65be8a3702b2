#pragma once
// Persistent key-value store for player settings and progress, kept in one SQLite file.
//
// Values are typed (int, float, string); reading a key as another type gives the default.
// Reads come from a cache loaded at open. Every Set/Delete writes through at once: when it
// returns, the row is committed and visible to any other connection on the file.
//
// Durability: WAL journal with synchronous=NORMAL. A commit then costs an append to the WAL and
// no fsync, so thousands of writes stay cheap (a slider dragged every frame, a level loop). A
// committed write survives the app being killed or crashing, which is how a phone app usually
// ends. Only a power cut or OS crash can drop the last few commits, and WAL never leaves the
// file corrupt. synchronous=FULL would fsync every single Set, costing milliseconds each on
// phone flash.
//
// Failures never throw or crash. The whole file is checked at open; one that SQLite finds damaged,
// or that is not a database or not ours, is moved aside (bytes intact) and replaced by an empty
// store. A file that only cannot be written now (a full disk, a read-only folder, a lock) stays
// where it is: its rows are read without writing and changes wait in memory. A failed write is
// logged, the cache keeps the new value, and the key is retried with the next write. If the file
// vanishes or turns corrupt while open, it is recreated and the whole cache written back.
//
// Not thread-safe: use one Prefs from one thread.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "engine/core/engine.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class Prefs : public Subsystem {
 public:
  // Opens (or creates) the file, creating missing parent folders. A damaged file is logged, moved
  // aside as <file>.corrupt-YYYYMMDD-HHMMSS (plus -2, -3... if taken; -wal, -shm and -journal
  // companions move with it) and replaced by an empty store. A file that can be read but not
  // written is kept as it is and read; writes are retried until they get through. Returns
  // nullptr, after logging why, only if no usable store can be had: a fresh file cannot be
  // created, the file can be neither written nor read, or a damaged one cannot be moved.
  static std::unique_ptr<Prefs> Open(const std::filesystem::path& file);
  // A store that lives only in memory; path() is empty.
  static std::unique_ptr<Prefs> OpenInMemory();

  ~Prefs() override;
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
  // Setting a key to the value (and type) it already holds writes nothing.
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();
  // Every key held, in no particular order.
  std::vector<std::string> Keys() const;
  const std::filesystem::path& path() const { return path_; }

  // The type a key is stored under, for reading a value stored under another type.
  enum class Type { None, Int, Float, String };
  Type TypeOf(std::string_view key) const;

  // Writes that belong together: while a group is open, Set/Delete change the cache only; the
  // outermost group's end commits them all in one transaction, so a kill in between leaves
  // either all of them or none. Groups nest.
  class Group {
   public:
    explicit Group(Prefs& prefs) : prefs_(&prefs) { prefs_->BeginGroup(); }
    ~Group() { prefs_->EndGroup(); }
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

   private:
    Prefs* prefs_;
  };
  void BeginGroup() { ++groupDepth_; }
  void EndGroup();
  // Transactions committed to the file since it was opened (tests, benchmarks).
  size_t commits() const { return commits_; }
  // Changes to the values since the store was opened: what is worked out from them (a checksum)
  // holds until this moves.
  uint64_t changes() const { return changes_; }

 private:
  using Value = std::variant<int, float, std::string>;
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Cache = std::unordered_map<std::string, Value, Hash, std::equal_to<>>;

  explicit Prefs(std::filesystem::path path);
  void Set(std::string_view key, Value value);
  const Value* Find(std::string_view key) const;

  // Opens and validates path_ (moving a bad file aside), loading its rows into `into`. A file that
  // cannot be written is read instead and leaves db_ unset (only on a first open; a retry fails
  // quietly).
  bool Connect(Cache& into, bool retrying);
  bool Prepare();
  void Disconnect();
  bool Exec(const char* sql);
  // Records that the key (nullptr: every key, after DeleteAll) changed and writes it through.
  void Persist(const std::string_view* key);
  // Writes what is pending; `what` names it in a failure message.
  void WritePending(const std::string& what);
  // Writes every pending key in one transaction.
  bool FlushPending();
  // Writes the key's cached state (a row, or no row) with the prepared statements.
  bool WriteKey(std::string_view key);
  // Replaces the file's rows with the whole cache.
  bool WriteAll();
  // Reopens the file after it vanished or went bad, and writes the whole cache back.
  bool Rebuild(bool moveAsideFirst);

  std::filesystem::path path_;
  Cache cache_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  // Keys whose cached state has not reached the file yet (a write failed).
  std::unordered_set<std::string, Hash, std::equal_to<>> pending_;
  bool pendingClearAll_ = false;
  // The file could not be written at the last try; the next write retries without a new log line.
  bool waiting_ = false;
  int groupDepth_ = 0;
  size_t commits_ = 0;
  uint64_t changes_ = 0;
  std::string lastError_;
  int lastErrorCode_ = 0;
};

// Keeps a data folder to one process: a second one asking while the first runs is told it is in
// use. The system drops the lock when its holder exits or is killed, so a crash blocks nothing.
class FolderLock {
 public:
  enum class Status {
    Taken,   // this process holds the folder
    InUse,   // another process holds it
    Failed,  // the folder cannot be locked (error() says why); nothing is held
  };
  // Creates the folder if it is missing, then takes the lock without waiting.
  explicit FolderLock(const std::filesystem::path& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  Status status() const { return status_; }
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  Status status_ = Status::Failed;
  std::string error_;
};

// The player's data folder: $XDG_DATA_HOME/<appName>, else $HOME/.local/share/<appName>.
// Created if missing (a failure is logged; the path is still returned).
std::filesystem::path DefaultDataDir(std::string_view appName = "lockup");

}  // namespace engine
