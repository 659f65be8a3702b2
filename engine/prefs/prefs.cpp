/*
 * Keeps typed key/value settings in a memory cache and mirrors them to a table in an SQLite file.
 * Reads are answered from the cache; a change goes into the cache first, is noted as pending, and
 * is written at once or when the outermost group ends. Opening validates the file before its rows
 * are accepted, renames a damaged one out of the way, and falls back to reading when it cannot be
 * written. A failed write leaves the pending changes in place, so the next one retries them or
 * rewrites the whole store from the cache. The end of the code locks a folder and picks the data
 * directory.
 */
#include "engine/prefs/prefs.h"

#include <sqlite3.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/prefs/store_sync.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// Bump with a migration in Validate() when the table changes.
constexpr int kSchemaVersion = 1;
// How long a write waits for another connection's lock before it counts as failed.
constexpr int kBusyTimeoutMs = 200;

// Table and version are committed together, so an interrupted creation leaves a file that
// Validate() still reports as Empty. The value column has no declared type, which stops SQLite
// from converting what is bound to it. Column names, types and order must agree with the list in
// Validate(), and the version with kSchemaVersion.
constexpr const char* kCreateSchema =
    "BEGIN;"
    "CREATE TABLE prefs ("
    " key TEXT NOT NULL PRIMARY KEY,"
    " type TEXT NOT NULL CHECK (type IN ('int', 'float', 'string')),"
    " value"
    ") WITHOUT ROWID;"
    "PRAGMA user_version = 1;"
    "COMMIT;";

// Suffixes SQLite appends to the database's full name for its side files.
constexpr std::array<const char*, 3> kCompanions = {"-wal", "-shm", "-journal"};

// What to do with a file that failed to open or validate.
enum class Verdict {
  Ok,
  Empty,        // a valid database with nothing in it (new or zero-length file): create the table
  Bad,          // damaged, not a database, or not ours: move it aside
  Unavailable,  // cannot be opened or written now (full disk, read-only folder, a lock): leave it alone
};

// Builds the text for logs from the connection's last error, so call it before another statement
// or a close replaces that. Without a connection it falls back to the general text for the code.
std::string Reason(sqlite3* db, int rc) {
  std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  if (db) {
    // Extended codes keep the primary code in the low byte: SQLITE_IOERR_READ is 266, and 266 &
    // 0xff is 10, SQLITE_IOERR. The system's errno is added just for the three codes that stem
    // from a file operation.
    int primary = rc & 0xff;
    bool fromOs = primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR || primary == SQLITE_FULL;
    if (int err = sqlite3_system_errno(db); fromOs && err != 0) {
      reason += " (";
      reason += std::strerror(err);
      reason += ")";
    }
  }
  return reason;
}

// Only SQLite's own answer that the file is damaged or is not a database condemns it.
Verdict Classify(int rc) {
  switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return Verdict::Bad;
    default:
      return Verdict::Unavailable;
  }
}

// Owns one prepared statement. A failed prepare is kept in rc and makes the first Next() return
// false, so callers check for errors in one place. Copying is deleted because two owners would
// finalize the same handle.
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  int rc = SQLITE_OK;
  Statement(sqlite3* db, const char* sql) { rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
  ~Statement() { sqlite3_finalize(stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  // True while rows come; on the end or an error, rc tells which.
  bool Next() {
    // Once the rows have ended or an error came, no further step is made; stepping a finished
    // statement would start it over.
    if (rc != SQLITE_OK && rc != SQLITE_ROW) return false;
    rc = sqlite3_step(stmt);
    return rc == SQLITE_ROW;
  }
  // Tells a loop that ended on an error from one that simply ran out of rows.
  bool Failed() const { return rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE; }
  // The view points into SQLite's own memory and lasts until the next step or the statement's end,
  // so copy what must live longer. NULL comes back as an empty view.
  std::string_view Text(int col) const {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    return p ? std::string_view(p, size_t(sqlite3_column_bytes(stmt, col))) : std::string_view();
  }
};

// Resolves to whole seconds, so two calls within one second give the same stamp; MoveAside() tells
// such names apart with a number.
std::string LocalStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// Looks at the link itself rather than its target, so a dangling symlink counts as existing.
bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// Appends to the file name without a separator: "a.db" and "-wal" give "a.db-wal", not a path
// below "a.db".
fs::path WithSuffix(const fs::path& p, std::string_view suffix) {
  fs::path out = p;
  out += std::string(suffix);
  return out;
}

// Renames the file and its SQLite companions to a free <file>.corrupt-<stamp>[-N] name.
std::optional<fs::path> MoveAside(const fs::path& file, std::string& error) {
  const std::string base = file.string() + ".corrupt-" + LocalStamp();
  fs::path dest;
  // Tries the plain name, then "-2", "-3" and so on. A name also counts as taken when just a
  // companion of it exists, because SQLite would pair that leftover with the moved database.
  for (int n = 1;; ++n) {
    dest = n == 1 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
    bool taken = Exists(dest);
    for (const char* c : kCompanions) taken = taken || Exists(WithSuffix(dest, c));
    if (!taken) break;
  }
  std::error_code ec;
  // The main file goes first, so a failure here leaves the whole set under its old names.
  fs::rename(file, dest, ec);
  if (ec) {
    error = "cannot rename it to " + dest.string() + ": " + ec.message();
    return std::nullopt;
  }
  // A leftover -wal would be replayed into the fresh file, so a companion that cannot move stops us.
  for (const char* c : kCompanions) {
    fs::path from = WithSuffix(file, c);
    if (!Exists(from)) continue;
    fs::rename(from, WithSuffix(dest, c), ec);
    if (ec) {
      error = "moved it to " + dest.string() + " but cannot move " + from.string() + ": " + ec.message();
      return std::nullopt;
    }
  }
  return dest;
}

// Loads one row into the cache; false if the row does not hold what its type says.
template <typename Cache>
bool LoadRow(Statement& q, Cache& cache) {
  if (sqlite3_column_type(q.stmt, 0) != SQLITE_TEXT) return false;
  std::string key(q.Text(0));
  std::string_view type = q.Text(1);
  // The stored type is read before the value, since fetching a column in another form can convert
  // it and change what this reports.
  int valueType = sqlite3_column_type(q.stmt, 2);
  if (type == "int" && valueType == SQLITE_INTEGER) {
    sqlite3_int64 v = sqlite3_column_int64(q.stmt, 2);
    // SQLite integers have 64 bits. A stored 2147483648 is rejected here instead of wrapping to a
    // negative int.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    cache.insert_or_assign(std::move(key), int(v));
  } else if (type == "float" && (valueType == SQLITE_FLOAT || valueType == SQLITE_INTEGER)) {
    // WriteKey() stored a float widened to double, so narrowing it again gives back the same
    // value.
    cache.insert_or_assign(std::move(key), float(sqlite3_column_double(q.stmt, 2)));
  } else if (type == "float" && valueType == SQLITE_NULL) {
    // SQLite stores NaN as NULL.
    cache.insert_or_assign(std::move(key), std::numeric_limits<float>::quiet_NaN());
  } else if (type == "string" && valueType == SQLITE_TEXT) {
    cache.insert_or_assign(std::move(key), std::string(q.Text(2)));
  } else {
    return false;
  }
  return true;
}

// Checks an open database is an intact prefs store and loads its rows. Read-only.
template <typename Cache>
Verdict Validate(sqlite3* db, const fs::path& file, Cache& cache, std::string& reason) {
  // Turns a statement's error into the reason text and the verdict its code calls for.
  auto fail = [&](Statement& s) {
    reason = Reason(db, s.rc);
    return Classify(s.rc);
  };
  {
    // The full check: the quick one misses a damaged key (rows out of order, a broken NOT NULL).
    Statement check(db, "PRAGMA integrity_check(1)");
    // An intact database answers with the single row "ok"; the argument 1 ends the check at the
    // first problem found.
    if (!check.Next()) return fail(check);
    if (check.Text(0) != "ok") {
      reason = "integrity check failed: " + std::string(check.Text(0));
      // Folds line breaks so that the reason stays on one log line.
      for (char& c : reason) c = c == '\n' ? ' ' : c;
      return Verdict::Bad;
    }
  }
  int version = 0;
  {
    Statement v(db, "PRAGMA user_version");
    if (!v.Next()) return fail(v);
    version = sqlite3_column_int(v.stmt, 0);
  }
  int tables = 0;
  {
    Statement t(db, "SELECT count(*) FROM sqlite_schema");
    if (!t.Next()) return fail(t);
    tables = sqlite3_column_int(t.stmt, 0);
  }
  // SQLite reports 0 for a database whose version was never set. With an empty schema that is a
  // new file; with anything in the schema it belongs to something else.
  if (version == 0) {
    if (tables == 0) return Verdict::Empty;
    reason = "not a prefs store (has tables but no schema version)";
    return Verdict::Bad;
  }
  // Older and newer versions are treated alike: a file with version 2 is Bad here, and Connect()
  // then moves it aside.
  if (version != kSchemaVersion) {
    reason = "unknown schema version " + std::to_string(version) + " (this build reads " +
             std::to_string(kSchemaVersion) + ")";
    return Verdict::Bad;
  }
  {
    struct Column {
      std::string_view name, type;
      int notNull, pk;
    };
    constexpr Column expected[] = {{"key", "TEXT", 1, 1}, {"type", "TEXT", 1, 0}, {"value", "", 0, 0}};
    Statement cols(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info('prefs')");
    size_t n = 0;
    bool match = true;
    while (cols.Next()) {
      // Counting goes on past the expected columns while the comparison stops, so a fourth column
      // leaves n at 4 and fails the size test below without reading beyond the array.
      if (n < std::size(expected)) {
        const Column& e = expected[n];
        match = match && cols.Text(0) == e.name && cols.Text(1) == e.type &&
                sqlite3_column_int(cols.stmt, 2) == e.notNull && sqlite3_column_int(cols.stmt, 3) == e.pk;
      }
      ++n;
    }
    // Must come before the test of n: a read that fails at once also leaves n at 0, and a mere
    // lock would then be taken for a missing table and condemn the file.
    if (cols.Failed()) return fail(cols);
    if (!match || n != std::size(expected)) {
      reason = n == 0 ? "wrong schema: no prefs table" : "wrong schema: prefs table has unexpected columns";
      return Verdict::Bad;
    }
  }
  Statement rows(db, "SELECT key, type, value FROM prefs");
  while (rows.Next()) {
    // One bad row does not reject the store. It is left out of the cache, so its key reads as
    // absent, while the other rows still load.
    if (!LoadRow(rows, cache)) {
      log::Warn("prefs: ", file.string(), ": ignoring row '", rows.Text(0), "' whose value does not match its type '",
                rows.Text(1), "'");
    }
  }
  // Rows read before the error are already in the cache, which is why callers hand in a scratch
  // cache or clear it first.
  if (rows.Failed()) return fail(rows);
  return Verdict::Ok;
}

// Comparing floats by their bits makes NaN equal to an identical NaN, so setting it again causes
// no write, while 0.0 and -0.0 differ and the change is saved.
bool SameValue(const std::variant<int, float, std::string>& a, const std::variant<int, float, std::string>& b) {
  if (a.index() != b.index()) return false;
  if (auto* f = std::get_if<float>(&a)) return std::memcmp(f, &std::get<float>(b), sizeof(float)) == 0;  // bit for bit
  return a == b;
}

// The names must match the CHECK in the schema and the comparisons in LoadRow(); the indices
// follow the order of the variant's types.
const char* TypeName(const std::variant<int, float, std::string>& v) {
  switch (v.index()) {
    case 0: return "int";
    case 1: return "float";
    default: return "string";
  }
}

}  // namespace

Prefs::Prefs(fs::path path) : path_(std::move(path)) {}

Prefs::~Prefs() { Disconnect(); }

// A non-null result does not promise a writable file: Connect() also succeeds when it could merely
// read the store, and changes then wait in memory.
std::unique_ptr<Prefs> Prefs::Open(const fs::path& file) {
  std::unique_ptr<Prefs> prefs(new Prefs(file));
  if (!prefs->Connect(prefs->cache_, false)) return nullptr;
  return prefs;
}

// The empty path marks a store without a file. Connect() is not called, and Persist() stops after
// counting the change.
std::unique_ptr<Prefs> Prefs::OpenInMemory() { return std::unique_ptr<Prefs>(new Prefs(fs::path())); }

namespace {
// Reads a store that cannot be opened for writing, touching nothing: first as SQLite reads a
// read-only file, then, when even its companions cannot be made, as an unchanging file.
template <typename Cache>
Verdict ReadOnly(const fs::path& file, Cache& cache, std::string& reason) {
  Verdict verdict = Verdict::Unavailable;
  // Read as an unchanging file, a store whose last commits still wait in its WAL would look older
  // than it is, and writing that back later would lose them.
  std::error_code ec;
  // For a missing WAL, file_size() returns the largest possible number and sets ec, so the size
  // test alone would pass; the check of ec after it turns that into false.
  const bool walPending = fs::file_size(WithSuffix(file, "-wal"), ec) > 0 && !ec;
  // The immutable pass comes second because it makes SQLite skip locking and change detection,
  // which is right just for a file nobody is writing.
  for (bool immutable : {false, true}) {
    if (immutable && walPending) break;
    const std::string uri = "file:" + file.string() + (immutable ? "?immutable=1" : "");
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
      reason = Reason(db, rc);
      verdict = Classify(rc);
    } else {
      sqlite3_busy_timeout(db, kBusyTimeoutMs);
      // An earlier pass may have stopped halfway and left rows behind.
      cache.clear();
      verdict = Validate(db, file, cache, reason);
    }
    sqlite3_close(db);
    if (verdict != Verdict::Unavailable) break;
  }
  return verdict;
}
}  // namespace

// Opens and validates the file and fills `into` with its rows. True with db_ still null means the
// rows were read but the file cannot be written. With `retrying` set, failures to open or create
// stay out of the log and the read fallback is skipped, since the cache already holds newer data.
bool Prefs::Connect(Cache& into, bool retrying) {
  const std::string name = path_.string();
  bool existed = Exists(path_);
  if (!existed && path_.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(path_.parent_path(), ec);
    if (ec) {
      lastError_ = "cannot create its folder: " + ec.message();
      if (!retrying) log::Error("prefs: cannot create ", name, ": ", lastError_);
      return false;
    }
  }

  Verdict verdict = Verdict::Bad;
  std::string reason;
  sqlite3* db = nullptr;
  // The create flag is given just when nothing was at the path, so an existing store that vanishes
  // in between gives an error, not a silent new file.
  int rc = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | (existed ? 0 : SQLITE_OPEN_CREATE), nullptr);
  if (rc != SQLITE_OK) {
    reason = Reason(db, rc);
    verdict = Classify(rc);
  } else {
    // Validation only reads; closing a bad file must not checkpoint a WAL into it either.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    Cache loaded;
    verdict = Validate(db, path_, loaded, reason);
    // Rows reach the caller after the whole validation has passed, never from a half-read file.
    if (verdict == Verdict::Ok) into = std::move(loaded);
  }
  // Asked to open for writing, SQLite may quietly settle for a read-only connection and still
  // report success, so this has to be asked separately.
  if (verdict == Verdict::Ok && sqlite3_db_readonly(db, "main") == 1) {
    reason = "the file is read-only";
    verdict = Verdict::Unavailable;
  }

  if (verdict == Verdict::Bad && !existed) verdict = Verdict::Unavailable;  // nothing of ours to move aside
  if (verdict == Verdict::Unavailable) {
    sqlite3_close(db);
    lastError_ = reason;
    if (retrying) return false;
    if (!existed) {
      log::Error("prefs: cannot create ", name, ": ", reason);
      return false;
    }
    // The save is left where it is. What it holds is read without writing, and changes wait in
    // memory until a write gets through.
    Cache loaded;
    std::string readError;
    Verdict read = ReadOnly(path_, loaded, readError);
    if (read == Verdict::Ok) {
      into = std::move(loaded);
      // With db_ null, the next write goes through Rebuild(), which tries to connect again.
      waiting_ = true;
      log::Error("prefs: cannot write ", name, " (", reason, "); left it as it is and read its ", into.size(),
                 " keys; changes are kept in memory and retried with each write");
      return true;
    }
    if (read != Verdict::Bad) {
      log::Error("prefs: cannot open ", name, " (", reason, "; reading it: ", readError, "); left it as it is");
      return false;
    }
    verdict = Verdict::Bad;
    reason = readError;
  }
  if (verdict == Verdict::Bad) {
    sqlite3_close(db);
    std::string moveError;
    auto dest = MoveAside(path_, moveError);
    if (!dest) {
      lastError_ = reason;
      log::Error("prefs: ", name, " is unusable (", reason, ") and was left in place: ", moveError);
      return false;
    }
    log::Error("prefs: ", name, " is unusable (", reason, "); moved it aside to ", dest->string(),
               " and started a new file");
    into.clear();
    // The second pass finds the path free and creates a file; for a file it creates, Bad is turned
    // into Unavailable above, so it does not move anything aside again.
    return Connect(into, retrying);
  }

  db_ = db;
  // The file is accepted now, so closing may again fold the WAL into it.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  {
    const std::string mode = store_sync::kJournalMode;
    Statement journal(db_, ("PRAGMA journal_mode = " + mode).c_str());
    if (!journal.Next() || journal.Text(0) != mode) {
      log::Warn("prefs: ", name, ": ", mode, " journal unavailable (", Reason(db_, journal.rc), "); writes will be slower");
    }
  }
  // This setting belongs to the connection and is not stored in the file, so each new connection
  // sets it again.
  if (!Exec("PRAGMA synchronous = NORMAL")) {
    log::Warn("prefs: ", name, ": cannot set synchronous mode: ", Reason(db_, sqlite3_errcode(db_)));
  }
  if (verdict == Verdict::Empty && !Exec(kCreateSchema)) {
    // The error text is fetched before Disconnect() closes the connection that holds it. Closing
    // also rolls back a half-done creation.
    lastError_ = Reason(db_, sqlite3_errcode(db_));
    if (!retrying) log::Error("prefs: cannot create ", name, ": ", lastError_);
    Disconnect();
    return false;
  }
  if (!Prepare()) {
    lastError_ = Reason(db_, sqlite3_errcode(db_));
    if (!retrying) log::Error("prefs: cannot use ", name, ": ", lastError_);
    Disconnect();
    return false;
  }
  if (verdict == Verdict::Empty) store_sync::Committed(path_);  // a new file (the old one may have been moved aside)
  return true;
}

// Needs the table to exist, so Connect() calls it after creating the schema. If the second
// statement fails, the first is released by Disconnect().
bool Prefs::Prepare() {
  return sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)", -1,
                            &upsert_, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &erase_, nullptr) == SQLITE_OK;
}

// May be called repeatedly or after a partial Connect(), since finalizing null does nothing.
// Statements go first because sqlite3_close() refuses while one is still open; close_v2 then lets
// SQLite release the connection later.
void Prefs::Disconnect() {
  sqlite3_finalize(upsert_);
  sqlite3_finalize(erase_);
  upsert_ = erase_ = nullptr;
  if (db_ && sqlite3_close(db_) != SQLITE_OK) {
    log::Error("prefs: ", path_.string(), ": close failed: ", sqlite3_errmsg(db_));
    sqlite3_close_v2(db_);
  }
  db_ = nullptr;
}

bool Prefs::Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Writes the key's present state in the cache: a missing key is deleted, a present one replaced.
// Pending changes therefore need no values: setting "a" to 1 and then 2 within a group writes just
// the 2.
bool Prefs::WriteKey(std::string_view key) {
  sqlite3_stmt* st;
  auto it = cache_.find(key);
  if (it == cache_.end()) {
    st = erase_;
    // SQLITE_STATIC means SQLite does not copy the text, so the key and the cached value must stay
    // unchanged until the step is done. Clearing the bindings below drops those pointers.
    sqlite3_bind_text64(st, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
  } else {
    st = upsert_;
    const Value& v = it->second;
    sqlite3_bind_text64(st, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_text(st, 2, TypeName(v), -1, SQLITE_STATIC);
    if (auto* i = std::get_if<int>(&v)) {
      sqlite3_bind_int(st, 3, *i);
    } else if (auto* f = std::get_if<float>(&v)) {
      sqlite3_bind_double(st, 3, double(*f));
    } else {
      const std::string& s = std::get<std::string>(v);
      sqlite3_bind_text64(st, 3, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
  }
  int rc = sqlite3_step(st);  // on failure the connection keeps the error for the caller to report
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  return rc == SQLITE_DONE;
}

bool Prefs::FlushPending() {
  // A lone statement is its own transaction in SQLite. One pending key needs no BEGIN, but a clear
  // plus one key makes 2 and must succeed or fail as a whole.
  const bool single = pending_.size() + (pendingClearAll_ ? 1 : 0) == 1;
  bool ok = single || Exec("BEGIN IMMEDIATE");
  // The clear comes first, because the pending keys were changed after it and would be wiped by
  // the reverse order.
  if (ok && pendingClearAll_) ok = Exec("DELETE FROM prefs");
  for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) ok = WriteKey(*it);
  if (ok && !single) ok = Exec("COMMIT");
  if (!ok) {
    // Text and code are taken before ROLLBACK, which would replace the connection's error.
    std::string reason = Reason(db_, sqlite3_extended_errcode(db_));
    int rc = sqlite3_extended_errcode(db_);
    // After some errors SQLite has rolled back by itself; autocommit is then on again and there is
    // nothing left to undo. The pending set is left as it was for the retry.
    if (!sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
    lastError_ = std::move(reason);
    lastErrorCode_ = rc;
    return false;
  }
  pending_.clear();
  pendingClearAll_ = false;
  ++commits_;
  store_sync::Committed(path_);
  return true;
}

// Replaces the table's whole contents with the cache in one transaction, so a failure leaves the
// old rows. Pending changes, deletions included, are covered by this and can be dropped.
bool Prefs::WriteAll() {
  bool ok = Exec("BEGIN IMMEDIATE") && Exec("DELETE FROM prefs");
  for (auto it = cache_.begin(); ok && it != cache_.end(); ++it) ok = WriteKey(it->first);
  if (ok) ok = Exec("COMMIT");
  if (!ok) {
    lastError_ = Reason(db_, sqlite3_extended_errcode(db_));
    lastErrorCode_ = sqlite3_extended_errcode(db_);
    if (!sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
    return false;
  }
  pending_.clear();
  pendingClearAll_ = false;
  ++commits_;
  store_sync::Committed(path_);
  return true;
}

// Reconnects and writes the store back from memory. Pass true when the present file is damaged and
// must be renamed first, false when it is gone or could not be written before.
bool Prefs::Rebuild(bool moveAsideFirst) {
  Disconnect();
  const std::string name = path_.string();
  if (moveAsideFirst) {
    std::string moveError;
    auto dest = MoveAside(path_, moveError);
    if (!dest) {
      log::Error("prefs: ", name, ": cannot recreate it: ", moveError);
      return false;
    }
    log::Error("prefs: ", name, " went bad while open; moved it aside to ", dest->string());
  }
  // Rows found in the file are discarded because the cache is newer. The test of db_ below catches
  // a connect that managed to read the file but not to open it for writing.
  Cache ignored;
  // After a failed retry the file is as it was; the next write tries again, quietly.
  if (!Connect(ignored, !moveAsideFirst && waiting_) || !db_) {
    waiting_ = true;
    return false;
  }
  if (!WriteAll()) {
    // Logged on the first failure alone; while waiting_ is set, repeated attempts stay quiet.
    if (!waiting_) log::Error("prefs: ", name, ": cannot write the store back: ", lastError_);
    waiting_ = true;
    Disconnect();
    return false;
  }
  if (waiting_) log::Info("prefs: ", name, ": writable again; wrote its ", cache_.size(), " keys from memory");
  else log::Info("prefs: ", name, ": recreated with ", cache_.size(), " keys from memory");
  waiting_ = false;
  return true;
}

// Records a change already made in the cache; a null key stands for deleting everything.
void Prefs::Persist(const std::string_view* key) {
  ++changes_;
  if (path_.empty()) return;  // in-memory store
  if (key) {
    pending_.emplace(*key);
  } else {
    // Earlier pending keys are covered by the clear. Keys set afterwards are added again and
    // written after it.
    pending_.clear();
    pendingClearAll_ = true;
  }
  if (groupDepth_ > 0) return;  // the group's end writes it with the rest
  WritePending(key ? "save key '" + std::string(*key) + "'" : std::string("delete all keys"));
}

void Prefs::EndGroup() {
  // Just the outermost end writes: a depth of 2 drops to 1 and returns, 1 drops to 0 and goes on.
  // An unmatched call returns before the decrement, so the depth does not go negative.
  if (groupDepth_ <= 0 || --groupDepth_ > 0 || path_.empty()) return;
  if (pending_.empty() && !pendingClearAll_) return;
  WritePending(pending_.size() == 1 && !pendingClearAll_ ? "save key '" + *pending_.begin() + "'"
                                                         : "save " + std::to_string(pending_.size()) + " keys together");
}

void Prefs::WritePending(const std::string& what) {
  const std::string name = path_.string();
  if (!db_) {
    // An earlier rebuild failed; try again, since the cache holds everything.
    Rebuild(false);
    return;
  }
  int moved = 0;
  // On POSIX systems an open file can still be written after it is unlinked or replaced, so
  // commits would seem to succeed yet never show up at the path.
  if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved) {
    log::Error("prefs: ", name, " was deleted or replaced while open; recreating it");
    Rebuild(false);
    return;
  }
  if (FlushPending()) return;
  log::Error("prefs: ", name, ": cannot ", what, ": ", lastError_,
             "; keeping it in memory and retrying with the next write");
  // Just damage calls for a new file. After a lock or a full disk the connection stays open and
  // the pending changes wait for the next write.
  int primary = lastErrorCode_ & 0xff;
  if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) Rebuild(true);
}

const Prefs::Value* Prefs::Find(std::string_view key) const {
  auto it = cache_.find(key);
  return it == cache_.end() ? nullptr : &it->second;
}

void Prefs::Set(std::string_view key, Value value) {
  auto it = cache_.find(key);
  if (it != cache_.end()) {
    // An equal value is still written while the key is pending, so setting it again retries a
    // write that failed.
    if (SameValue(it->second, value) && !pending_.contains(key)) return;
    it->second = std::move(value);
  } else {
    cache_.emplace(std::string(key), std::move(value));
  }
  Persist(&key);
}

// The getters do not convert between types: after SetInt("v", 3), GetFloat("v", 1.5f) returns 1.5.
int Prefs::GetInt(std::string_view key, int defaultValue) const {
  const Value* v = Find(key);
  const int* i = v ? std::get_if<int>(v) : nullptr;
  return i ? *i : defaultValue;
}

float Prefs::GetFloat(std::string_view key, float defaultValue) const {
  const Value* v = Find(key);
  const float* f = v ? std::get_if<float>(v) : nullptr;
  return f ? *f : defaultValue;
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) const {
  const Value* v = Find(key);
  const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : std::string(defaultValue);
}

void Prefs::SetInt(std::string_view key, int value) { Set(key, value); }
void Prefs::SetFloat(std::string_view key, float value) { Set(key, value); }
void Prefs::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

bool Prefs::HasKey(std::string_view key) const { return Find(key) != nullptr; }

Prefs::Type Prefs::TypeOf(std::string_view key) const {
  const Value* v = Find(key);
  if (!v) return Type::None;
  return v->index() == 0 ? Type::Int : v->index() == 1 ? Type::Float : Type::String;
}

void Prefs::DeleteKey(std::string_view key) {
  auto it = cache_.find(key);
  // A key gone from the cache but still pending is a deletion not yet written, so deleting it
  // again retries.
  if (it == cache_.end() && !pending_.contains(key)) return;
  if (it != cache_.end()) cache_.erase(it);
  Persist(&key);
}

std::vector<std::string> Prefs::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(cache_.size());
  for (const auto& [key, value] : cache_) keys.push_back(key);
  return keys;
}

// Persists even when the cache is empty, since the file may hold rows that were skipped on
// loading.
void Prefs::DeleteAll() {
  cache_.clear();
  Persist(nullptr);
}

FolderLock::FolderLock(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  // A lock on the folder itself needs no file in it, so a read-only folder can be held too.
  fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = folder.string() + ": " + std::strerror(errno);
    return;
  }
  // Does not wait: if another holder has the lock, the call returns at once with EWOULDBLOCK. The
  // lock lasts as long as the descriptor stays open.
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    status_ = Status::Taken;
    return;
  }
  // Saved first because the calls below may overwrite errno.
  const int err = errno;
  status_ = err == EWOULDBLOCK ? Status::InUse : Status::Failed;
  error_ = folder.string() + ": " + std::strerror(err);
  ::close(fd_);
  fd_ = -1;
}

FolderLock::~FolderLock() {
  // Closing the descriptor releases the lock.
  if (fd_ >= 0) ::close(fd_);
}

fs::path DefaultDataDir(std::string_view appName) {
  fs::path base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // A relative XDG_DATA_HOME is ignored and HOME is tried next. With HOME=/home/u and the name
  // "game" the result is /home/u/.local/share/game.
  if (xdg && *xdg && fs::path(xdg).is_absolute()) {
    base = xdg;
  } else if (home && *home) {
    base = fs::path(home) / ".local" / "share";
  } else {
    std::error_code ec;
    base = fs::temp_directory_path(ec);
    log::Warn("prefs: neither XDG_DATA_HOME nor HOME is set; keeping data under ", base.string());
  }
  fs::path dir = base / fs::path(std::string(appName));
  std::error_code ec;
  fs::create_directories(dir, ec);
  // The path is returned even when the folder could not be made, so callers meet the failure when
  // they use it.
  if (ec) log::Error("prefs: cannot create data folder ", dir.string(), ": ", ec.message());
  return dir;
}

}  // namespace engine
