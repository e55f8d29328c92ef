#include "platform/steam.h"

namespace {

// Plain pointers, set before any constructor runs and never destroyed, so
// receivers may come and go at any time of the process, statics included.
SteamService* g_service = nullptr;
bool g_running = false;
SteamCallbackBase* g_first = nullptr;

class AbsentSteam final : public SteamService {
 public:
  bool init() override { return false; }
  SteamApps* apps() override { return nullptr; }
  SteamUserStats* userStats() override { return nullptr; }
  SteamRemoteStorage* remoteStorage() override { return nullptr; }
  std::vector<SteamCallbackRecord> takeCallbacks() override { return {}; }
};

}  // namespace

void setSteamService(SteamService* service) {
  g_service = service;
  g_running = false;
}

SteamService* installedSteamService() { return g_service; }

SteamService& absentSteamService() {
  static AbsentSteam absent;
  return absent;
}

bool steamInit() {
  g_running = g_service && g_service->init();
  return g_running;
}

SteamApps* steamApps() { return g_running ? g_service->apps() : nullptr; }
SteamUserStats* steamUserStats() { return g_running ? g_service->userStats() : nullptr; }
SteamRemoteStorage* steamRemoteStorage() { return g_running ? g_service->remoteStorage() : nullptr; }

SteamCallbackBase::~SteamCallbackBase() { steamUnregisterCallback(this); }

void steamRegisterCallback(SteamCallbackBase* callback) {
  if (callback->_registered) return;
  callback->_next = g_first;
  g_first = callback;
  callback->_registered = true;
}

void steamUnregisterCallback(SteamCallbackBase* callback) {
  if (!callback->_registered) return;
  for (SteamCallbackBase** link = &g_first; *link; link = &(*link)->_next) {
    if (*link == callback) {
      *link = callback->_next;
      break;
    }
  }
  callback->_next = nullptr;
  callback->_registered = false;
}

void steamRunCallbacks() {
  if (!g_running) return;
  for (const SteamCallbackRecord& record : g_service->takeCallbacks()) {
    // The next receiver is read before the handler runs, which may unregister its own.
    for (SteamCallbackBase* c = g_first; c;) {
      SteamCallbackBase* next = c->_next;
      if (c->_id == record.id) c->run(record);
      c = next;
    }
  }
}
