/*
 * Exercises Prefs, FolderLock and DefaultDataDir against real files in a temporary folder made
 * afresh for each test. The usual path is to write through a store, close it, open the file again
 * and compare. Raw bytes or an independent SQLite connection show what really reached the disk,
 * and captured log lines show what was reported. Disk failures come from a faulty SQLite file
 * system, and killed processes from forked children. Scopes and reset() calls matter throughout:
 * they decide whether a store is still open when its file is read, replaced or opened again.
 */
#include "engine/prefs/prefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/tests/faulty_vfs.h"

namespace engine {
namespace {
namespace fs = std::filesystem;
using testing::FaultyVfs;

// Reads in binary so the bytes come back exactly as stored. A file that cannot be opened gives an
// empty string, not an error.
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Truncates first, so a shorter content leaves no tail of what the file held before.
void WriteBytes(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

// A linear congruential generator: the same seed always gives the same bytes, so a failure can be
// repeated, and different seeds tell two damaged files apart. Unsigned arithmetic wraps by
// definition.
std::string Garbage(size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (auto& c : s) {
    seed = seed * 1103515245u + 12345u;
    // Takes bits 16 to 23, because the low bits of such a generator repeat after very few steps.
    c = char(seed >> 16);
  }
  return s;
}

// An independent connection on the same file, as another process would see it.
class RawDb {
 public:
  explicit RawDb(const fs::path& file) {
    // Without SQLITE_OPEN_CREATE a missing file is an error here, instead of being quietly created
    // empty and hiding that the store wrote nothing.
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // Waits up to a second for a lock held by the store before giving up with a busy error.
    sqlite3_busy_timeout(db_, 1000);
  }
  // sqlite3_close refuses to close while a statement is alive, which is why Get and Keys finalize
  // theirs before returning.
  ~RawDb() { sqlite3_close(db_); }
  sqlite3* get() { return db_; }

  struct Row {
    std::string type, storage, value;  // storage is SQLite's typeof(value)
  };
  // The row for a key, looked up by exact bytes.
  std::optional<Row> Get(std::string_view key) {
    sqlite3_stmt* st = nullptr;
    // The cast to BLOB returns the value's bytes whole, including embedded nuls, and turns a
    // number into its text: the integer 250 reads as "250". The storage class has to be asked of
    // the uncast value, since the cast one would be a blob.
    EXPECT_EQ(sqlite3_prepare_v2(db_, "SELECT type, typeof(value), CAST(value AS BLOB) FROM prefs WHERE key = ?1", -1,
                                 &st, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db_);
    // The explicit length binds keys that contain a nul byte in full; a length of -1 would stop at
    // the first nul.
    sqlite3_bind_text64(st, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    std::optional<Row> row;
    // The row is copied into strings here because SQLite's column pointers die with the statement.
    if (sqlite3_step(st) == SQLITE_ROW) row = Row{Text(st, 0), Text(st, 1), Blob(st, 2)};
    sqlite3_finalize(st);
    return row;
  }
  std::vector<std::string> Keys() {
    sqlite3_stmt* st = nullptr;
    // Under SQLite's default collation, text sorts by its bytes, as std::string does, so the
    // result can be compared directly with a sorted vector.
    EXPECT_EQ(sqlite3_prepare_v2(db_, "SELECT CAST(key AS BLOB) FROM prefs ORDER BY key", -1, &st, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db_);
    std::vector<std::string> keys;
    while (sqlite3_step(st) == SQLITE_ROW) keys.push_back(Blob(st, 0));
    sqlite3_finalize(st);
    return keys;
  }
  int Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

 private:
  // The text is fetched before its size: sqlite3_column_text may convert the value, and
  // sqlite3_column_bytes then reports the converted length. A NULL column gives an empty string.
  static std::string Text(sqlite3_stmt* st, int col) {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return p ? std::string(p, size_t(sqlite3_column_bytes(st, col))) : std::string();
  }
  // SQLite returns a null pointer for a blob of length zero, so an empty value and a NULL both
  // come back as an empty string.
  static std::string Blob(sqlite3_stmt* st, int col) {
    auto* p = static_cast<const char*>(sqlite3_column_blob(st, col));
    return p ? std::string(p, size_t(sqlite3_column_bytes(st, col))) : std::string();
  }
  sqlite3* db_ = nullptr;
};

// Gives each test its own folder and its own record of log lines. Tests clear logged_ when they
// want to count only the messages from that point on.
class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and the real
    // folder name is known only after the call.
    std::string tmpl = (fs::temp_directory_path() / "prefs_test-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    file_ = dir_ / "prefs.db";
    log::SetStderrEnabled(false);
    // The message arrives as a view, so it is copied into a string that can outlive the call. The
    // sink captures this fixture and has to be removed before the fixture is destroyed.
    sink_ = log::AddSink([this](LogLevel level, std::string_view msg) { logged_.push_back({level, std::string(msg)}); });
  }
  void TearDown() override {
    log::RemoveSink(sink_);
    log::SetStderrEnabled(true);
    // Many tests provoke errors on purpose, so the captured lines are printed only when the test
    // failed.
    if (HasFailure()) {
      for (auto& [level, msg] : logged_) std::fprintf(stderr, "  logged %s: %s\n", ToString(level).data(), msg.c_str());
    }
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of the teardown.
    fs::remove_all(dir_, ec);
  }

  std::vector<std::string> Logged(LogLevel level) const {
    std::vector<std::string> out;
    for (auto& [l, msg] : logged_)
      if (l == level) out.push_back(msg);
    return out;
  }
  // Files in the temp dir whose names start with the moved-aside prefix, excluding companions.
  std::set<fs::path> MovedAside() const {
    std::set<fs::path> out;
    for (auto& e : fs::directory_iterator(dir_)) {
      std::string name = e.path().filename().string();
      // A moved WAL is named like the moved file plus "-wal", so it carries the same prefix.
      // Leaving companions out makes the size of the set the number of stores moved aside.
      bool companion = name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
      if (name.starts_with("prefs.db.corrupt-") && !companion) out.insert(e.path());
    }
    return out;
  }

  fs::path dir_, file_;
  int sink_ = 0;
  std::vector<std::pair<LogLevel, std::string>> logged_;
};

TEST_F(PrefsTest, ValuesOfEachTypeSurviveReopen) {
  // The extremes show that neither end of the int range is clipped or wrapped on its way through
  // SQLite's 64-bit integers.
  const std::vector<int> ints = {0, 1, -1, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
  // Each value is easy to lose in storage: 0.1f has no exact decimal form, -0.0f equals 0.0f, the
  // smallest denormal can be flushed to zero, and SQLite turns a bound NaN into NULL.
  const std::vector<float> floats = {0.1f,
                                     -0.0f,
                                     std::numeric_limits<float>::denorm_min(),
                                     std::numeric_limits<float>::max(),
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::quiet_NaN()};
  // Covers the empty string, a nul in the middle (the length 3 keeps it), multi-byte UTF-8, and
  // 100003 bytes, more than the largest page SQLite allows. The "end" tail would show a cut.
  const std::vector<std::string> strings = {"", "hello", std::string("a\0b", 3), "snow \xE2\x9D\x84 \xF0\x9F\x94\x91",
                                            std::string(100000, 'x') + "end"};
  {
    auto prefs = Prefs::Open(file_);
    ASSERT_TRUE(prefs);
    EXPECT_EQ(prefs->path(), file_);
    for (size_t i = 0; i < ints.size(); ++i) prefs->SetInt("int" + std::to_string(i), ints[i]);
    for (size_t i = 0; i < floats.size(); ++i) prefs->SetFloat("float" + std::to_string(i), floats[i]);
    for (size_t i = 0; i < strings.size(); ++i) prefs->SetString("string" + std::to_string(i), strings[i]);
    // Overwrites keep only the last value.
    prefs->SetInt("overwritten", 1);
    prefs->SetInt("overwritten", 2);
    prefs->SetFloat("zero", 0.0f);
    prefs->SetFloat("zero", -0.0f);  // equal as floats, but a different value
  }
  // The first store was closed at the end of the block above, so every value read from here on
  // comes from the file and not from its cache.
  auto prefs = Prefs::Open(file_);
  ASSERT_TRUE(prefs);
  // The fallback 7 is none of the expected numbers, so a key that went missing cannot pass for a
  // stored value. The "?" below does the same for strings.
  for (size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(prefs->GetInt("int" + std::to_string(i), 7), ints[i]) << i;
  for (size_t i = 0; i < floats.size(); ++i) {
    float got = prefs->GetFloat("float" + std::to_string(i), 7);
    // NaN is unequal even to itself, so it is only tested for being NaN. The others are compared
    // bit by bit, because == would accept 0.0f for -0.0f.
    if (std::isnan(floats[i])) {
      EXPECT_TRUE(std::isnan(got)) << i;
    } else {
      EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(floats[i])) << i << ": " << got;
    }
  }
  for (size_t i = 0; i < strings.size(); ++i) EXPECT_EQ(prefs->GetString("string" + std::to_string(i), "?"), strings[i]) << i;
  EXPECT_EQ(prefs->GetInt("overwritten"), 2);
  // The fallback 1 has no sign bit, so this holds only if the overwrite of 0.0f by -0.0f was
  // really saved.
  EXPECT_TRUE(std::signbit(prefs->GetFloat("zero", 1)));
  EXPECT_TRUE(Logged(LogLevel::Error).empty());
  EXPECT_TRUE(Logged(LogLevel::Warning).empty());
}

TEST_F(PrefsTest, ReadingAnotherTypeGivesTheDefault) {
  {
    auto prefs = Prefs::Open(file_);
    ASSERT_TRUE(prefs);
    prefs->SetInt("i", 5);
    prefs->SetFloat("f", 2.5f);
    // A string that looks like a number: a store that let SQLite or a parser convert it would
    // answer 12 to GetInt, where 42, the default, is expected.
    prefs->SetString("s", "12");
    prefs->SetInt("retyped", 9);
    prefs->SetString("retyped", "now a string");
  }
  // Both the live store and a reopened one must keep the types apart.
  auto reopened = Prefs::Open(file_);
  ASSERT_TRUE(reopened);
  auto live = Prefs::OpenInMemory();
  live->SetInt("i", 5);
  live->SetFloat("f", 2.5f);
  live->SetString("s", "12");
  live->SetInt("retyped", 9);
  live->SetString("retyped", "now a string");
  // The reopened store got its types from the file's rows and the in-memory one from the Set
  // calls, so running the same checks on both covers both ways a type enters the cache.
  for (Prefs* prefs : {reopened.get(), live.get()}) {
    EXPECT_EQ(prefs->GetFloat("i", -1.5f), -1.5f);
    EXPECT_EQ(prefs->GetString("i", "dflt"), "dflt");
    EXPECT_EQ(prefs->GetInt("f", 42), 42);
    EXPECT_EQ(prefs->GetString("f", "dflt"), "dflt");
    EXPECT_EQ(prefs->GetInt("s", 42), 42);
    EXPECT_EQ(prefs->GetFloat("s", -1.5f), -1.5f);
    EXPECT_EQ(prefs->GetInt("retyped", 42), 42);
    EXPECT_EQ(prefs->GetString("retyped"), "now a string");
    EXPECT_EQ(prefs->GetInt("missing", 42), 42);
    EXPECT_EQ(prefs->GetString("missing", "dflt"), "dflt");
    // The right type still reads back.
    EXPECT_EQ(prefs->GetInt("i", 42), 5);
    EXPECT_EQ(prefs->GetFloat("f", -1.5f), 2.5f);
    EXPECT_EQ(prefs->GetString("s", "dflt"), "12");
  }
}

TEST_F(PrefsTest, HasKeyDeleteKeyDeleteAll) {
  auto file = Prefs::Open(file_);
  ASSERT_TRUE(file);
  auto memory = Prefs::OpenInMemory();
  EXPECT_TRUE(memory->path().empty());
  for (Prefs* prefs : {file.get(), memory.get()}) {
    prefs->SetInt("a", 1);
    prefs->SetFloat("b", 2);
    prefs->SetString("c", "3");
    prefs->SetString("d", "4");
    EXPECT_TRUE(prefs->HasKey("a") && prefs->HasKey("b") && prefs->HasKey("c") && prefs->HasKey("d"));
    EXPECT_FALSE(prefs->HasKey("e"));
    prefs->DeleteKey("b");
    // Deleting a key that was never set must be harmless; the empty error log at the end of the
    // test confirms it.
    prefs->DeleteKey("never-set");
    EXPECT_FALSE(prefs->HasKey("b"));
    EXPECT_EQ(prefs->GetFloat("b", 9), 9);
    EXPECT_TRUE(prefs->HasKey("a"));
  }
  // The old store is closed first. Assigning the result of Open alone would open the new store
  // while the old one still held the file, because the right-hand side runs before the old object
  // is destroyed.
  file.reset();
  file = Prefs::Open(file_);
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->HasKey("a"));
  EXPECT_FALSE(file->HasKey("b"));
  EXPECT_EQ(file->GetString("c"), "3");

  for (Prefs* prefs : {file.get(), memory.get()}) {
    prefs->DeleteAll();
    for (const char* k : {"a", "b", "c", "d"}) EXPECT_FALSE(prefs->HasKey(k)) << k;
    // Still usable after clearing.
    prefs->SetInt("after", 3);
    EXPECT_EQ(prefs->GetInt("after"), 3);
  }
  file.reset();
  file = Prefs::Open(file_);
  ASSERT_TRUE(file);
  for (const char* k : {"a", "b", "c", "d"}) EXPECT_FALSE(file->HasKey(k)) << k;
  EXPECT_EQ(file->GetInt("after"), 3);
  EXPECT_TRUE(Logged(LogLevel::Error).empty());
}

TEST_F(PrefsTest, KeysAndValuesAreStoredLiterally) {
  // Keys that would go wrong if they were pasted into SQL, matched as patterns, trimmed, compared
  // without case or cut at a nul. The last kind comes as a pair with the same bytes up to the nul,
  // so cutting would merge the two into one row.
  const std::vector<std::string> keys = {
      "it's",
      "\"quoted\"",
      "'); DROP TABLE prefs; --",
      "a' OR '1'='1",
      "100%_done\\",
      "?1 :name @x $y",
      "",
      " spaced ",
      "Key",
      "key",
      std::string("nul\0inside", 10),
      std::string("nul\0other", 9),
      "\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87 \xF0\x9F\x94\x91",
  };
  {
    auto prefs = Prefs::Open(file_);
    ASSERT_TRUE(prefs);
    for (size_t i = 0; i < keys.size(); ++i) prefs->SetString(keys[i], keys[i] + "=" + std::to_string(i));
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(prefs->GetString(keys[i]), keys[i] + "=" + std::to_string(i));
    // Opened while the store is still open, so the rows must already be committed and not just
    // cached.
    RawDb raw(file_);
    std::vector<std::string> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(raw.Keys(), sorted);  // one row per key, bytes unchanged; the table is still there
    for (size_t i = 0; i < keys.size(); ++i) {
      auto row = raw.Get(keys[i]);
      ASSERT_TRUE(row) << i;
      EXPECT_EQ(row->value, keys[i] + "=" + std::to_string(i));
    }
  }
  auto prefs = Prefs::Open(file_);
  ASSERT_TRUE(prefs);
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(prefs->GetString(keys[i]), keys[i] + "=" + std::to_string(i)) << i;
  EXPECT_TRUE(Logged(LogLevel::Error).empty());
}

// A real store file with enough rows to span many pages, and free pages left by deletions.
std::string MakeRealStore(const fs::path& file) {
  {
    // The inner block closes the store before its bytes are read; until then recent commits may be
    // only in the WAL.
    auto prefs = Prefs::Open(file);
    EXPECT_TRUE(prefs);
    for (int i = 0; i < 2000; ++i) prefs->SetString("level." + std::to_string(i), std::string(60, char('a' + i % 26)));
    // Keys 0 to 999 stay. The corruption test relies on "level.500" still being stored and on
    // "level.0" being a key that a rescued file would contain.
    for (int i = 1000; i < 2000; ++i) prefs->DeleteKey("level." + std::to_string(i));
  }
  EXPECT_FALSE(fs::exists(file.string() + "-wal"));  // closing folds the WAL into the file
  return ReadBytes(file);
}

// Each case puts damaged or foreign bytes where the store belongs and opens it. The bytes must
// turn up unchanged under exactly one new name, with one error naming both paths, and the
// replacement must work and survive a reopen.
TEST_F(PrefsTest, CorruptFileIsMovedAsideAndReplacedByAnEmptyStore) {
  const std::string real = MakeRealStore(dir_ / "real.db");
  // More than four pages of 4096 bytes, so the cut to half and the cut by one page below are
  // different kinds of damage.
  ASSERT_GT(real.size(), 16384u);
  // Point the free-page list at a page in use: reading every row still works, but the next
  // page allocation would overwrite live rows.
  // A bit flipped in the first letter of a stored key: every page still reads, but the key is out
  // of order, which only the full check sees.
  std::string flippedKey = real;
  {
    const size_t at = flippedKey.find("level.500");
    ASSERT_NE(at, std::string::npos);
    // Flipping the lowest bit turns "level.500" into "mevel.500", which sorts after every other
    // key while it still sits among its old neighbours.
    flippedKey[at] ^= 0x01;
  }
  std::string badFreelist = real;
  ASSERT_NE(badFreelist.substr(36, 4), std::string(4, '\0'));  // the file has free pages
  // Bytes 32 to 35 of the header hold the number of the first free page, high byte first, so this
  // makes it page 2. The length 4 is needed because the literal starts with nul bytes.
  badFreelist.replace(32, 4, std::string("\0\0\0\x02", 4));
  // Builds a healthy database with plain SQLite and returns its bytes. The old file is removed
  // first so each call starts empty, and the connection is closed before reading so the file is
  // complete.
  auto foreign = [&](const char* sql) {
    fs::path p = dir_ / "foreign.db";
    fs::remove(p);
    sqlite3* db = nullptr;
    sqlite3_open(p.c_str(), &db);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    return ReadBytes(p);
  };
  struct Case {
    const char* name;
    std::string bytes;
    std::string wal;  // companion to move with it, if any
  };
  // Three sorts of file: bytes that are no database, real stores that were cut or altered, and
  // sound databases with another table, a key without a uniqueness constraint or a higher version
  // number. The 100-byte case keeps only SQLite's file header.
  const std::vector<Case> cases = {
      {"garbage", Garbage(5000, 1), ""},
      {"garbage with a wal", Garbage(8192, 2), Garbage(3000, 3)},
      {"text file", "volume=3\nmusic=on\n", ""},
      {"header only", real.substr(0, 100), ""},
      {"truncated to half", real.substr(0, real.size() / 2), ""},
      {"truncated by a page", real.substr(0, real.size() - 4096), ""},
      {"foreign database", foreign("CREATE TABLE scores(name TEXT, points INT); INSERT INTO scores VALUES('x', 1);"), ""},
      {"bad free-page list", badFreelist, ""},
      {"flipped bit in a key", flippedKey, ""},
      {"key not unique", foreign("CREATE TABLE prefs(key TEXT, type TEXT, value); PRAGMA user_version = 1;"), ""},
      {"newer version", foreign("CREATE TABLE prefs(key TEXT NOT NULL PRIMARY KEY, type TEXT NOT NULL, value);"
                                "PRAGMA user_version = 2;"),
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case moved aside, so the count of one below belongs to this case
    // alone.
    for (auto& p : MovedAside()) fs::remove(p);
    // A WAL left from an earlier case would otherwise be paired with this case's bytes.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file_.string() + suffix);
    WriteBytes(file_, c.bytes);
    if (!c.wal.empty()) WriteBytes(file_.string() + "-wal", c.wal);
    logged_.clear();

    auto prefs = Prefs::Open(file_);
    ASSERT_TRUE(prefs);
    auto moved = MovedAside();
    ASSERT_EQ(moved.size(), 1u);
    const fs::path& aside = *moved.begin();
    EXPECT_EQ(ReadBytes(aside), c.bytes);
    if (!c.wal.empty()) {
      // The WAL must carry the moved file's full name plus "-wal", the name under which SQLite
      // looks for it, so the pair still belongs together.
      EXPECT_EQ(ReadBytes(aside.string() + "-wal"), c.wal);
    }
    auto errors = Logged(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(file_.string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(aside.string()), std::string::npos) << errors[0];

    // This key is present in the undamaged store, so finding it would mean that rows of a rejected
    // file had been carried over.
    EXPECT_FALSE(prefs->HasKey("level.0"));
    prefs->SetInt("fresh", 11);
    prefs.reset();
    logged_.clear();
    // The replacement must pass the same checks at open: no new error, and still only one file
    // moved aside.
    prefs = Prefs::Open(file_);
    ASSERT_TRUE(prefs);
    EXPECT_EQ(prefs->GetInt("fresh"), 11);
    EXPECT_TRUE(Logged(LogLevel::Error).empty());
    EXPECT_EQ(MovedAside().size(), 1u);
  }
}

// What the disk refuses, and how: none of it says the file is damaged.
struct Refusal {
  const char* name;
  // Filled in the order write, shared memory, read.
  FaultyVfs::Faults faults;
};
// Reads succeed in all three cases, while writes and the mapping of the WAL index fail, so the
// saved rows can still be reached without writing.
const Refusal kRefusals[] = {
    {"full disk", {SQLITE_FULL, SQLITE_IOERR_SHMSIZE, SQLITE_OK}},
    {"read-only folder", {SQLITE_READONLY, SQLITE_CANTOPEN, SQLITE_OK}},
    {"failing writes", {SQLITE_IOERR_WRITE, SQLITE_IOERR_SHMOPEN, SQLITE_OK}},
};

TEST_F(PrefsTest, ASaveThatCannotBeWrittenStaysWhereItIsIsReadAndGetsTheChangesLater) {
  for (const Refusal& r : kRefusals) {
    SCOPED_TRACE(r.name);
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file_.string() + suffix);
    {
      auto prefs = Prefs::Open(file_);
      ASSERT_TRUE(prefs);
      prefs->SetInt("CurLevel", 57);
      prefs->SetString("ChaUnlock", "1,4,9");
    }
    // Taken after the store has closed, so these bytes hold both saved values and serve as the
    // reference for an untouched file.
    const std::string saved = ReadBytes(file_);
    logged_.clear();

    // Must exist before Open, since a connection picks up SQLite's default file system when it is
    // opened. Being declared before the store, it is also destroyed after it, as the store's file
    // handles go through it.
    FaultyVfs disk(r.faults);
    auto prefs = Prefs::Open(file_);
    ASSERT_TRUE(prefs) << "the game plays on";
    EXPECT_EQ(prefs->GetInt("CurLevel"), 57) << "not back at level 1";
    EXPECT_EQ(prefs->GetString("ChaUnlock"), "1,4,9");
    EXPECT_TRUE(MovedAside().empty()) << "a save that is only unwritable is not set aside";
    auto errors = Logged(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(file_.string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("left it as it is"), std::string::npos) << errors[0];

    prefs->SetInt("CurLevel", 58);
    prefs->SetInt("CoinNum", 120);
    EXPECT_EQ(prefs->GetInt("CurLevel"), 58);
    // ReadBytes does not go through SQLite, so it sees the real file despite the faults. Comparing
    // inside EXPECT_TRUE keeps a failure from printing the whole binary file.
    EXPECT_TRUE(ReadBytes(file_) == saved) << "the file is untouched while it cannot be written";
    EXPECT_EQ(Logged(LogLevel::Error).size(), 1u) << "the retries are quiet";

    // Empty faults are all SQLITE_OK, so the same open store finds the disk working again.
    disk.Set({});
    prefs->SetInt("KeyCount", 2);  // the first write that gets through carries the others
    prefs.reset();
    prefs = Prefs::Open(file_);
    ASSERT_TRUE(prefs);
    EXPECT_EQ(prefs->GetInt("CurLevel"), 58);
    EXPECT_EQ(prefs->GetInt("CoinNum"), 120);
    EXPECT_EQ(prefs->GetInt("KeyCount"), 2);
    EXPECT_EQ(prefs->GetString("ChaUnlock"), "1,4,9");
    EXPECT_TRUE(MovedAside().empty());
  }
}

TEST_F(PrefsTest, ASaveWhoseLastCommitsWaitInItsWalIsNotReadStale) {
  {
    auto prefs = Prefs::Open(file_);
    ASSERT_TRUE(prefs);
    prefs->SetInt("CurLevel", 3);
  }
  // A game killed after more play: its last commits are in the WAL, not yet in the file.
  pid_t child = fork();
  if (child == 0) {
    // The first store was closed before the fork: an SQLite connection must not be carried into a
    // child process. The child opens its own.
    auto prefs = Prefs::Open(file_);
    prefs->SetInt("CurLevel", 57);
    _exit(0);  // no close, no checkpoint
  }
  waitpid(child, nullptr, 0);
  // Proves the setup: level 57 is in the WAL while the main file still says 3. Without this, the
  // checks below could pass with nothing at stake.
  ASSERT_GT(fs::file_size(file_.string() + "-wal"), 0u);
  const std::string wal = ReadBytes(file_.string() + "-wal");
  {
    FaultyVfs disk({SQLITE_FULL, SQLITE_IOERR_SHMSIZE, SQLITE_OK});
    auto prefs = Prefs::Open(file_);
    // Two outcomes are acceptable: no store at all, or one that took the WAL into account. Reading
    // the main file alone would give 3 and silently undo progress.
    EXPECT_TRUE(!prefs || prefs->GetInt("CurLevel") == 57) << "never level 3 again";
  }
  EXPECT_TRUE(ReadBytes(file_.string() + "-wal") == wal) << "the WAL is untouched";
  EXPECT_TRUE(MovedAside().empty());
  // With the normal file system back, SQLite replays the WAL and the killed game's last commit
  // appears.
  EXPECT_EQ(Prefs::Open(file_)->GetInt("CurLevel"), 57);
}

TEST_F(PrefsTest, ASaveThatCannotBeReadIsLeftAsItIs) {
  {
    auto prefs = Prefs::Open(file_);
    ASSERT_TRUE(prefs);
    prefs->SetInt("CurLevel", 57);
  }
  const std::string saved = ReadBytes(file_);
  {
    // Only reads fail here. Nothing can then be learned about the file, so Open must neither call
    // it damaged nor offer an empty store in its place.
    FaultyVfs disk({SQLITE_OK, SQLITE_OK, SQLITE_IOERR_READ});
    EXPECT_EQ(Prefs::Open(file_), nullptr);
  }
  EXPECT_TRUE(MovedAside().empty());
  EXPECT_TRUE(ReadBytes(file_) == saved) << "the file is untouched";
  auto errors = Logged(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("left it as it is"), std::string::npos) << errors[0];
  EXPECT_EQ(Prefs::Open(file_)->GetInt("CurLevel"), 57);
}

TEST_F(PrefsTest, CorruptFilesInTheSameSecondKeepTheirOwnNames) {
  // Take the plain names for the next few seconds so every move must pick a numbered one.
  std::set<fs::path> decoys;
  // Covers the current second and the four after it, so both opens below find the plain name taken
  // as long as they run within that time.
  for (int s = 0; s < 5; ++s) {
    std::time_t t = std::time(nullptr) + s;
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    fs::path decoy = file_.string() + ".corrupt-" + stamp;
    WriteBytes(decoy, "decoy");
    decoys.insert(decoy);
  }
  const std::string first = Garbage(4000, 10), second = Garbage(4000, 20);
  WriteBytes(file_, first);
  // The returned store is closed at the end of the statement, so the next garbage replaces a file
  // that nobody has open.
  ASSERT_TRUE(Prefs::Open(file_));
  WriteBytes(file_, second);
  ASSERT_TRUE(Prefs::Open(file_));

  std::multiset<std::string> contents;
  for (auto& p : MovedAside()) {
    // A decoy with other contents would mean that a move had overwritten an existing file.
    if (decoys.count(p)) {
      EXPECT_EQ(ReadBytes(p), "decoy") << p;
    } else {
      contents.insert(ReadBytes(p));
    }
  }
  // Both damaged files must survive separately; a second move onto the first one's name would
  // leave one entry here instead of two.
  EXPECT_EQ(contents, (std::multiset<std::string>{first, second}));
  EXPECT_EQ(Logged(LogLevel::Error).size(), 2u);
}

TEST_F(PrefsTest, ReturnedWritesAreVisibleToAnotherConnection) {
  auto prefs = Prefs::Open(file_);
  ASSERT_TRUE(prefs);
  RawDb raw(file_);  // opened before the writes and kept open, like a second process

  prefs->SetInt("coins", 250);
  auto row = raw.Get("coins");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->type, "int");
  EXPECT_EQ(row->storage, "integer");
  EXPECT_EQ(row->value, "250");

  prefs->SetFloat("volume", 0.75f);
  row = raw.Get("volume");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->type, "float");
  EXPECT_EQ(row->storage, "real");
  // 0.75 is exact in binary, so its text is short. A value such as 0.1f would read back as
  // 0.100000001490116 once widened to SQLite's 8-byte real.
  EXPECT_EQ(row->value, "0.75");

  prefs->SetString("name", "Kit");
  row = raw.Get("name");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->type, "string");
  EXPECT_EQ(row->storage, "text");
  EXPECT_EQ(row->value, "Kit");

  prefs->SetInt("coins", 300);
  EXPECT_EQ(raw.Get("coins")->value, "300");
  prefs->SetString("coins", "lots");
  // The new type replaces the old one in the same row; the key list below shows "coins" once.
  EXPECT_EQ(raw.Get("coins")->type, "string");

  prefs->DeleteKey("volume");
  EXPECT_FALSE(raw.Get("volume"));
  EXPECT_EQ(raw.Keys(), (std::vector<std::string>{"coins", "name"}));

  prefs->DeleteAll();
  EXPECT_TRUE(raw.Keys().empty());
  EXPECT_TRUE(Logged(LogLevel::Error).empty());
}

TEST_F(PrefsTest, AGroupOfWritesIsOneTransactionThatOthersSeeWholeOrNotAtAll) {
  auto prefs = Prefs::Open(file_);
  ASSERT_TRUE(prefs);
  prefs->SetInt("coins", 500);
  prefs->SetInt("skins", 1);
  RawDb raw(file_);
  // Compared as a difference, so the commits made while opening and filling the store do not
  // matter.
  const size_t before = prefs->commits();
  {
    Prefs::Group purchase(*prefs);
    prefs->SetInt("coins", 250);
    {
      // Its end brings the nesting depth from 2 back to 1 and must not commit; the checks right
      // after it look at the file at that moment.
      Prefs::Group inner(*prefs);  // a grouped call inside a grouped action
      prefs->SetInt("unlocks", 1);
      prefs->SetString("skins", "1|7");
    }
    EXPECT_EQ(raw.Get("coins")->value, "500") << "nothing reaches the file before the outermost group ends";
    EXPECT_FALSE(raw.Get("unlocks"));
    EXPECT_EQ(prefs->GetInt("coins"), 250) << "reads see the group's writes at once";
    // A delete followed by a set of the same key in one group has to leave the last state, the row
    // "1|7", and not the deletion.
    prefs->DeleteKey("skins");
    prefs->SetString("skins", "1|7");
  }
  EXPECT_EQ(prefs->commits(), before + 1);
  EXPECT_EQ(raw.Get("coins")->value, "250");
  EXPECT_EQ(raw.Get("unlocks")->value, "1");
  EXPECT_EQ(raw.Get("skins")->value, "1|7");
  { Prefs::Group nothing(*prefs); }
  EXPECT_EQ(prefs->commits(), before + 1) << "an empty group writes nothing";
  prefs->SetInt("coins", 100);
  EXPECT_EQ(prefs->commits(), before + 2) << "outside a group every write commits at once";
  EXPECT_EQ(raw.Get("coins")->value, "100");
  EXPECT_TRUE(Logged(LogLevel::Error).empty());
}

TEST_F(PrefsTest, AGroupThatCannotBeWrittenIsLoggedKeptAndRetried) {
  auto prefs = Prefs::Open(file_);
  ASSERT_TRUE(prefs);
  RawDb locker(file_);
  // BEGIN IMMEDIATE takes the write lock at once, so the store can still read but its commit is
  // refused until the ROLLBACK below.
  ASSERT_EQ(locker.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
  {
    Prefs::Group g(*prefs);
    prefs->SetInt("a", 1);
    prefs->SetInt("b", 2);
  }
  auto errors = Logged(LogLevel::Error);
  // Two keys failed but they were one transaction, so one message covers them.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("cannot save 2 keys together"), std::string::npos) << errors[0];
  ASSERT_EQ(locker.Exec("ROLLBACK"), SQLITE_OK);
  // This write is outside any group, yet it has to take the waiting "a" and "b" along.
  prefs->SetInt("c", 3);
  EXPECT_EQ(locker.Keys(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(PrefsTest, FailedWriteIsLoggedKeptAndRetried) {
  auto prefs = Prefs::Open(file_);
  ASSERT_TRUE(prefs);
  prefs->SetInt("kept", 1);
  prefs->SetInt("steady", 5);
  RawDb locker(file_);
  ASSERT_EQ(locker.Exec("BEGIN IMMEDIATE"), SQLITE_OK);  // holds the write lock

  prefs->SetInt("blocked", 2);
  auto errors = Logged(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(file_.string()), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("blocked"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("locked"), std::string::npos) << errors[0];
  EXPECT_EQ(prefs->GetInt("blocked"), 2);
  // A deletion that fails has to be remembered like a value. If it were dropped, "kept" would
  // still be listed in the file at the end of the test.
  prefs->DeleteKey("kept");
  EXPECT_FALSE(prefs->HasKey("kept"));
  EXPECT_EQ(Logged(LogLevel::Error).size(), 2u);
  // A saved, unchanged value needs no write, so it cannot fail.
  prefs->SetInt("steady", 5);
  EXPECT_EQ(Logged(LogLevel::Error).size(), 2u);

  ASSERT_EQ(locker.Exec("ROLLBACK"), SQLITE_OK);
  prefs->SetInt("later", 3);
  EXPECT_EQ(Logged(LogLevel::Error).size(), 2u);
  // The later write carried the failed ones with it.
  EXPECT_EQ(locker.Keys(), (std::vector<std::string>{"blocked", "later", "steady"}));
  EXPECT_EQ(locker.Get("blocked")->value, "2");
}

TEST_F(PrefsTest, FileDeletedWhileOpenIsRecreatedFromMemory) {
  auto prefs = Prefs::Open(file_);
  ASSERT_TRUE(prefs);
  prefs->SetInt("a", 1);
  prefs->SetString("b", "two");
  // Removing an open file only takes away its name: the store's handles keep working on the
  // nameless file. A write could therefore succeed and still be lost, unless the store notices
  // that its path is gone.
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file_.string() + suffix);

  prefs->SetInt("c", 3);
  auto errors = Logged(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(file_.string()), std::string::npos) << errors[0];
  ASSERT_TRUE(fs::exists(file_));
  {
    RawDb raw(file_);
    // "a" and "b" were in the deleted file only, so their return shows that the whole cache was
    // written back and not just the new key.
    EXPECT_EQ(raw.Keys(), (std::vector<std::string>{"a", "b", "c"}));
  }
  // The recreated file is now an ordinary one: another write adds no error.
  prefs->SetInt("d", 4);
  EXPECT_EQ(Logged(LogLevel::Error).size(), 1u);
  prefs.reset();
  prefs = Prefs::Open(file_);
  ASSERT_TRUE(prefs);
  EXPECT_EQ(prefs->GetString("b"), "two");
  EXPECT_EQ(prefs->GetInt("d"), 4);
}

TEST_F(PrefsTest, OpenReturnsNullWhenNoFileCanBeCreated) {
  // A plain file where a folder is needed defeats creation for every user, whereas removed
  // permissions would not stop root.
  WriteBytes(dir_ / "plain-file", "not a folder");
  const fs::path file = dir_ / "plain-file" / "prefs.db";
  EXPECT_EQ(Prefs::Open(file), nullptr);
  auto errors = Logged(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
  EXPECT_EQ(ReadBytes(dir_ / "plain-file"), "not a folder");
}

TEST_F(PrefsTest, AFolderIsHeldByOneHolderAndFreedWhenItsHolderIsKilled) {
  {
    FolderLock first(dir_);
    ASSERT_EQ(first.status(), FolderLock::Status::Taken) << first.error();
    // The refusal inside one process shows that the lock belongs to its holder and not to the
    // process; classic fcntl record locks would grant the second request.
    FolderLock second(dir_);
    EXPECT_EQ(second.status(), FolderLock::Status::InUse);
  }
  // The pipe lets the child report that it holds the folder, so the parent does not test the lock
  // too early.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  if (child == 0) {
    FolderLock held(dir_);
    char ok = held.status() == FolderLock::Status::Taken ? 'y' : 'n';
    (void)!write(ready[1], &ok, 1);
    // Keeps the lock held until the parent's signal ends the process.
    pause();
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  EXPECT_EQ(FolderLock(dir_).status(), FolderLock::Status::InUse);
  // SIGKILL cannot be caught, so no destructor runs in the child and only the system can release
  // the lock.
  kill(child, SIGKILL);
  // Waits until the child is really gone; checking right after the signal could still find the
  // folder in use.
  waitpid(child, nullptr, 0);
  EXPECT_EQ(FolderLock(dir_).status(), FolderLock::Status::Taken) << "a killed holder blocks nothing";
  // Neither "new" nor "folder" exists yet, so the lock must create nested folders before it can be
  // taken.
  EXPECT_EQ(FolderLock(dir_ / "new" / "folder").status(), FolderLock::Status::Taken);
}

// Environment variables belong to the whole process, so this fixture records both before the test
// and puts them back afterwards for the tests that follow.
class DefaultDataDirTest : public PrefsTest {
 protected:
  void SetUp() override {
    PrefsTest::SetUp();
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
      const char* v = std::getenv(name);
      // Keeps an unset variable (nullopt) apart from one set to an empty string, so the teardown
      // can restore either exactly.
      saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  void TearDown() override {
    for (auto& [name, v] : saved_) {
      if (v) {
        setenv(name.c_str(), v->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    PrefsTest::TearDown();
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(DefaultDataDirTest, HonoursXdgDataHomeThenHome) {
  const fs::path xdg = dir_ / "xdg", home = dir_ / "home";
  struct Case {
    const char* name;
    std::optional<std::string> xdg;
    std::string app;
    fs::path expected;
  };
  // An unset, empty or relative XDG_DATA_HOME must each fall back to HOME; only an absolute path
  // is used. In the Case, nullopt means unset.
  const std::vector<Case> cases = {
      {"xdg set", xdg.string(), "lockup", xdg / "lockup"},
      {"other app", xdg.string(), "other", xdg / "other"},
      {"xdg unset", std::nullopt, "lockup", home / ".local" / "share" / "lockup"},
      {"xdg empty", "", "lockup", home / ".local" / "share" / "lockup"},
      {"xdg relative", "relative/data", "lockup", home / ".local" / "share" / "lockup"},
  };
  setenv("HOME", home.c_str(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both trees are removed so that the folder found afterwards was created by this call and not
    // by an earlier case.
    fs::remove_all(xdg);
    fs::remove_all(home);
    if (c.xdg) {
      setenv("XDG_DATA_HOME", c.xdg->c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    // The "lockup" cases leave the argument out, which also tests the default application name.
    fs::path got = c.app == "lockup" ? DefaultDataDir() : DefaultDataDir(c.app);
    EXPECT_EQ(got, c.expected);
    EXPECT_TRUE(fs::is_directory(c.expected));
  }
  // The relative value must have been ignored entirely, not created below the working directory.
  EXPECT_FALSE(fs::exists("relative"));
}

}  // namespace
}  // namespace engine
