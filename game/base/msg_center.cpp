/*
 * Keeps one process-wide map from string keys to handler lists. Adding appends to a list and
 * sending walks a copy of it in order, so a handler added twice runs twice.
 */
#include "game/base/msg_center.h"

#include <algorithm>

namespace lockup {

std::map<std::string, std::vector<MsgCenter::HandlerId>>& MsgCenter::table() {
  static std::map<std::string, std::vector<HandlerId>> t;
  return t;
}

MsgCenter::HandlerId MsgCenter::AddListener(const std::string& key, Handler handler) {
  auto id = std::make_shared<Handler>(std::move(handler));
  AddListener(key, id);
  return id;
}

void MsgCenter::AddListener(const std::string& key, const HandlerId& handler) { table()[key].push_back(handler); }

void MsgCenter::RemoveListener(const std::string& key, const HandlerId& handler) {
  auto it = table().find(key);
  if (it == table().end()) return;
  auto& list = it->second;
  auto last = std::find(list.rbegin(), list.rend(), handler);
  // base() of a reverse iterator points one past its element, so stepping on by one first makes it
  // point at the match.
  if (last != list.rend()) list.erase(std::next(last).base());
}

void MsgCenter::SendMsg(const std::string& key, const std::any& value) {
  auto it = table().find(key);
  if (it == table().end() || it->second.empty()) return;
  auto handlers = it->second;  // a handler may add or remove handlers
  for (auto& h : handlers) (*h)(value);
}

void MsgCenter::Clear() { table().clear(); }

}  // namespace lockup
