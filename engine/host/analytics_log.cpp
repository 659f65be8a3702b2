/*
 * Writes analytics events to a file that is opened on the first write, not at construction. Write
 * counts the event, checks disk space, rotates a full file, then appends and flushes one line. A
 * failed open or write sets failed_, after which the rest of the run only counts events.
 */
#include "engine/host/analytics_log.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <random>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/host/host_config.h"

namespace engine {

namespace {
std::string UtcNow() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  // Taken from the same instant as the seconds, so the two can't disagree around a second's turn.
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, int(ms));
  return buf;
}
}  // namespace

AnalyticsLog::AnalyticsLog(std::filesystem::path file) : file_(std::move(file)) {
  // Sixteen random hex digits tell the runs apart, since they share one file.
  std::random_device rd;
  char id[20];
  std::snprintf(id, sizeof id, "%08x%08x", rd(), rd());
  session_ = id;
}

bool AnalyticsLog::Open() {
  opened_ = true;
  std::error_code ec;
  // The error is ignored here because a missing folder makes the open below fail, and that is
  // reported.
  std::filesystem::create_directories(file_.parent_path(), ec);
  out_.open(file_, std::ios::app | std::ios::binary);
  if (!out_) {
    failed_ = true;
    log::Error("Analytics log ", file_.string(), " cannot be opened: ", std::strerror(errno),
               "; events are not kept this run");
    return false;
  }
  // Appending continues an earlier run's file, so its bytes count towards rotation.
  size_ = std::filesystem::file_size(file_, ec);
  if (ec) size_ = 0;
  return true;
}

bool AnalyticsLog::DiskNearlyFull() {
  std::error_code ec;
  auto folder = file_.parent_path().empty() ? std::filesystem::path(".") : file_.parent_path();
  auto space = std::filesystem::space(folder, ec);
  // If the free space can't be read, writing goes on. The warnings below appear only when the
  // state changes, not per event.
  bool low = !ec && space.available < reserveBytes_;
  if (low != lowSpace_)
    log::Warn("Analytics log ", file_.string(), low ? ": the disk is nearly full; events are not kept until space frees"
                                                    : ": space again; events are kept");
  lowSpace_ = low;
  return low;
}

void AnalyticsLog::Write(std::string_view call, const std::vector<std::string>& names,
                         const std::vector<HostValue>& args, uint64_t frame) {
  ++written_;
  if (file_.empty() || failed_) return;
  if (DiskNearlyFull()) {
    ++dropped_;
    return;
  }
  // Needs a known size, so a file already over the limit from an earlier run gets one more line
  // before it rotates.
  if (opened_ && size_ >= rotateBytes_) {
    out_.close();
    std::filesystem::path older = file_;
    older += ".1";
    std::error_code ec;
    std::filesystem::rename(file_, older, ec);
    // If the rename fails, the file is deleted, so it still can't grow past the limit.
    if (ec) std::filesystem::remove(file_, ec);
    opened_ = false;
  }
  if (!opened_ && !Open()) return;
  nlohmann::json line = {{"time", UtcNow()}, {"session", session_}, {"frame", frame}, {"call", std::string(call)}};
  for (size_t i = 0; i < args.size(); ++i) {
    // With one name, "event", and the arguments "Ads" and "Show", the first goes under "event" and
    // the second into "args".
    if (i < names.size()) line[names[i]] = ToJson(args[i]);
    else line["args"].push_back(ToJson(args[i]));
  }
  // Invalid UTF-8 in a game string must not break the line.
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  out_ << text << '\n';
  out_.flush();
  // The extra byte is the newline.
  size_ += text.size() + 1;
  if (!out_) {
    failed_ = true;
    log::Error("Analytics log ", file_.string(), ": write failed; events are not kept this run");
  }
}

}  // namespace engine
