#pragma once
// A string-keyed message bus: handlers take one value of any type.

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lockup {

class MsgCenter {
 public:
  using Handler = std::function<void(const std::any&)>;
  // Handlers are compared by identity: keep the returned id to remove one.
  using HandlerId = std::shared_ptr<Handler>;

  static HandlerId AddListener(const std::string& key, Handler handler);
  static void AddListener(const std::string& key, const HandlerId& handler);
  // Removes the last occurrence of the handler under key; the entry itself stays.
  static void RemoveListener(const std::string& key, const HandlerId& handler);
  static void SendMsg(const std::string& key) { SendMsg(key, std::any(1)); }
  static void SendMsg(const std::string& key, const std::any& value);
  static void Clear();

 private:
  static std::map<std::string, std::vector<HandlerId>>& table();
};

}  // namespace lockup
