#pragma once
// The game platform's services in the shape the game was written against:
// start-up, callbacks run once per frame, and three interfaces (apps, user
// statistics, remote storage), each null when the service is not running.
// No such client exists on this system: the program installs an offline form
// of its own (app/SteamOffline), tests a scripted one (steamFake.h); with
// none installed, or with the absent form, every interface is null.
//
// Calls: steamInit, steamRunCallbacks, steamRegisterCallback,
// steamUnregisterCallback; receivers SteamCallbackBase and
// SteamCallback<Owner>; the nullable steamApps, steamUserStats,
// steamRemoteStorage with the calls the game makes; setSteamService installs
// the service, absentSteamService() is the absent form. Callback records {id,
// game id, result, overlay byte} reach the receivers of their id in
// steamRunCallbacks; the receiver list is a plain linked list, usable before
// and after static construction. kSteamAppId is the project's id. steamFake.h's
// eSteamFake scripts answers, results, held stored callbacks, failing reads and
// writes, and keeps a call log.
#include <cstdint>
#include <string>
#include <vector>

// The game's application id; callbacks carry it as their game id (high 32
// bits zero).
constexpr uint32_t kSteamAppId = 1802020;
constexpr uint64_t kSteamGameId = kSteamAppId;

// Callback ids.
constexpr int32_t kUserStatsReceived = 1101;
constexpr int32_t kUserStatsStored = 1102;
constexpr int32_t kUserAchievementStored = 1103;
constexpr int32_t kGameOverlayActivated = 331;

// Result codes the statistics callbacks carry.
constexpr int32_t kSteamResultOK = 1;
constexpr int32_t kSteamResultFail = 2;

// One delivered callback: which, for which game, and its outcome.
struct SteamCallbackRecord {
  int32_t id = 0;
  uint64_t gameId = kSteamGameId;
  int32_t result = kSteamResultOK;  // the statistics callbacks
  uint8_t active = 0;               // the overlay callback: 1 while shown
};

class SteamApps {
 public:
  virtual ~SteamApps() = default;
  // The platform's language name ("english", "german", ...).
  virtual const char* GetCurrentGameLanguage() = 0;
};

class SteamUserStats {
 public:
  virtual ~SteamUserStats() = default;
  // Asks for the player's statistics; kUserStatsReceived answers later.
  virtual bool RequestCurrentStats() = 0;
  // False for an achievement the service does not know.
  virtual bool GetAchievement(const char* name, bool* achieved) = 0;
  // "name" or "desc" of an achievement; "" when unknown.
  virtual const char* GetAchievementDisplayAttribute(const char* name, const char* key) = 0;
  virtual bool SetAchievement(const char* name) = 0;
  // Sends what was set; kUserStatsStored reports the outcome later.
  virtual bool StoreStats() = 0;
};

class SteamRemoteStorage {
 public:
  virtual ~SteamRemoteStorage() = default;
  virtual bool FileExists(const char* name) = 0;
  // Bytes, 0 for a missing file.
  virtual int32_t GetFileSize(const char* name) = 0;
  // Reads up to size bytes; the count read.
  virtual int32_t FileRead(const char* name, void* data, int32_t size) = 0;
  // Replaces the file whole; false when it was not stored.
  virtual bool FileWrite(const char* name, const void* data, int32_t size) = 0;
  // Where the file is kept, for messages: the name itself unless the form
  // keeps it in a folder of this system.
  virtual std::string FilePath(const char* name) { return name; }
};

// One form of the service.
class SteamService {
 public:
  virtual ~SteamService() = default;
  // Whether the service runs; the interfaces are asked for only after a true answer.
  virtual bool init() = 0;
  virtual SteamApps* apps() = 0;
  virtual SteamUserStats* userStats() = 0;
  virtual SteamRemoteStorage* remoteStorage() = 0;
  // The callback records due now, oldest first; they are then forgotten.
  virtual std::vector<SteamCallbackRecord> takeCallbacks() = 0;
};

// The form the calls below use; null: none. Installing one ends the previous
// start-up (steamInit must run again).
void setSteamService(SteamService* service);
SteamService* installedSteamService();
// The form of a service that is not running: init false, no interfaces.
SteamService& absentSteamService();

// Starts the installed service; false without one or when it does not run.
bool steamInit();
// Null unless steamInit succeeded and the service has the interface.
SteamApps* steamApps();
SteamUserStats* steamUserStats();
SteamRemoteStorage* steamRemoteStorage();

// A receiver of one callback id. Registered receivers get every record of
// their id in steamRunCallbacks; one still registered when it dies
// unregisters itself.
class SteamCallbackBase {
 public:
  explicit SteamCallbackBase(int32_t id) : _id(id) {}
  SteamCallbackBase(const SteamCallbackBase&) = delete;
  SteamCallbackBase& operator=(const SteamCallbackBase&) = delete;
  virtual ~SteamCallbackBase();
  virtual void run(const SteamCallbackRecord& record) = 0;
  int32_t id() const { return _id; }
  bool isRegistered() const { return _registered; }

 private:
  friend void steamRegisterCallback(SteamCallbackBase*);
  friend void steamUnregisterCallback(SteamCallbackBase*);
  friend void steamRunCallbacks();
  int32_t _id;
  bool _registered = false;
  SteamCallbackBase* _next = nullptr;
};

// A receiver that calls a member function of its owner.
template <class Owner>
class SteamCallback : public SteamCallbackBase {
 public:
  using Handler = void (Owner::*)(const SteamCallbackRecord&);
  SteamCallback(int32_t id, Owner* owner, Handler handler) : SteamCallbackBase(id), _owner(owner), _handler(handler) {}
  void run(const SteamCallbackRecord& record) override { (_owner->*_handler)(record); }

 private:
  Owner* _owner;
  Handler _handler;
};

// Registering twice, or unregistering one that is not registered, changes nothing.
void steamRegisterCallback(SteamCallbackBase* callback);
void steamUnregisterCallback(SteamCallbackBase* callback);
// Hands the records the service has due to the registered receivers of their
// ids, in order; nothing before a successful steamInit.
void steamRunCallbacks();
