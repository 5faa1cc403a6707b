// There is no registry outside Windows: this one lives in the process's memory
// and starts empty, so that code that keeps values in the registry runs, and is
// tested, as it would on Windows. Key and value names ignore ASCII case.
#include <map>
#include <mutex>
#include <variant>

#include "platform/registry.h"

namespace platform {
namespace {

using TValue = std::variant<String, uint32_t, std::vector<String>>;

String Folded(const String& AName) {
  String r = AName;
  for (char16_t& c : r)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return r;
}

// Every key by its folded path, each with its values; guarded by gStoreLock.
std::map<String, std::map<String, TValue>>& Store() {
  static auto* store = new std::map<String, std::map<String, TValue>>();  // never freed: used until process end
  return *store;
}
std::mutex gStoreLock;

bool IsBelow(const String& AKey, const String& AParent) {
  return AKey.size() > AParent.size() && AKey.compare(0, AParent.size(), AParent) == 0 && AKey[AParent.size()] == u'\\';
}

}  // namespace

struct TLocalMachineRegistry::Impl {
  String Current;  // folded path of the current key; empty when none
};

TLocalMachineRegistry::TLocalMachineRegistry() : FImpl(std::make_unique<Impl>()) {}
TLocalMachineRegistry::~TLocalMachineRegistry() = default;

bool TLocalMachineRegistry::OpenKey(const String& AKey, bool ACanCreate) {
  const String key = Folded(AKey);
  if (key.empty()) return false;
  std::lock_guard<std::mutex> guard(gStoreLock);
  auto& store = Store();
  if (store.count(key) == 0) {
    if (!ACanCreate) return false;
    // The missing parents too, as RegCreateKeyEx does.
    for (size_t at = key.find(u'\\'); at != String::npos; at = key.find(u'\\', at + 1)) store[key.substr(0, at)];
    store[key];
  }
  FImpl->Current = key;
  return true;
}

bool TLocalMachineRegistry::HasCurrentKey() const { return !FImpl->Current.empty(); }

void TLocalMachineRegistry::CloseKey() { FImpl->Current.clear(); }

namespace {
// The values of the current key, or null when it is gone; gStoreLock held.
std::map<String, TValue>* Values(const String& ACurrent) {
  if (ACurrent.empty()) return nullptr;
  const auto it = Store().find(ACurrent);
  return it == Store().end() ? nullptr : &it->second;
}

bool Write(const String& ACurrent, const String& AName, TValue AValue) {
  std::lock_guard<std::mutex> guard(gStoreLock);
  auto* values = Values(ACurrent);
  if (!values) return false;
  (*values)[Folded(AName)] = std::move(AValue);
  return true;
}

template <typename T>
bool Read(const String& ACurrent, const String& AName, T& AValue) {
  std::lock_guard<std::mutex> guard(gStoreLock);
  auto* values = Values(ACurrent);
  if (!values) return false;
  const auto it = values->find(Folded(AName));
  if (it == values->end() || !std::holds_alternative<T>(it->second)) return false;
  AValue = std::get<T>(it->second);
  return true;
}
}  // namespace

bool TLocalMachineRegistry::WriteString(const String& AName, const String& AValue) {
  return Write(FImpl->Current, AName, AValue);
}

bool TLocalMachineRegistry::WriteInteger(const String& AName, uint32_t AValue) {
  return Write(FImpl->Current, AName, AValue);
}

bool TLocalMachineRegistry::ReadString(const String& AName, String& AValue) {
  return Read(FImpl->Current, AName, AValue);
}

bool TLocalMachineRegistry::ReadStrings(const String& AName, std::vector<String>& AValues) {
  return Read(FImpl->Current, AName, AValues);
}

bool TLocalMachineRegistry::WriteStrings(const String& AName, const std::vector<String>& AValues) {
  std::vector<String> kept;
  for (const String& v : AValues)
    if (!v.empty()) kept.push_back(v);
  return Write(FImpl->Current, AName, std::move(kept));
}

bool TLocalMachineRegistry::HasValue(const String& AName) {
  std::lock_guard<std::mutex> guard(gStoreLock);
  auto* values = Values(FImpl->Current);
  return values && values->count(Folded(AName)) > 0;
}

bool TLocalMachineRegistry::DeleteValue(const String& AName) {
  std::lock_guard<std::mutex> guard(gStoreLock);
  auto* values = Values(FImpl->Current);
  if (!values) return false;
  values->erase(Folded(AName));
  return true;
}

bool TLocalMachineRegistry::DeleteKeyTree(const String& AKey) {
  const String key = Folded(AKey);
  std::lock_guard<std::mutex> guard(gStoreLock);
  auto& store = Store();
  if (store.count(key) == 0) return false;
  for (auto it = store.begin(); it != store.end();)
    it = it->first == key || IsBelow(it->first, key) ? store.erase(it) : std::next(it);
  return true;
}

}  // namespace platform
