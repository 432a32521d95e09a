// The thread's registers hook: a series of group opens, the changed-register
// walk and the registers window made by the first reply.
#include "model/thread_reg_hook.hpp"

#include "model/debuggee_thread.hpp"
#include "services/session_services.hpp"
#include "settings/settings_manager.hpp"
#include "settings/window_settings.hpp"

#include <memory>
#include <utility>
#include <vector>

namespace {

// Requests a thread's register groups one by one and brings the replies to its registers window.
// requestRegOpen() sends the opens and keeps requestFinished, which updateRegister() hands on so
// the window can tell the last group from earlier ones. The first reply with changes builds the
// window, and later ones update it.
constexpr unsigned long kBusyText = 17124;

std::vector<uint32_t> groupsOf(const RegistersWindowSettings &settings) {
  // The count is capped at the array's size, so a larger stored count can't read past the end.
  const uint32_t count = settings.groupCount < RegistersWindowSettings::maximumGroups
                             ? settings.groupCount
                             : RegistersWindowSettings::maximumGroups;
  return std::vector<uint32_t>(settings.groupId.begin(), settings.groupId.begin() + count);
}

} // namespace

ThreadRegHook::ThreadRegHook(SessionServices &services, WindowBuilder build)
    : regTK(services), services_(services), build_(std::move(build)) {}

RegistersWindowSettings *ThreadRegHook::sessionSettings() const {
  SettingsManager *manager = services_.settingsManager();
  return manager != nullptr ? &manager->registersSettings(true) : nullptr;
}

int ThreadRegHook::requestRegOpen(DebuggeeThread &thread, RegistersWindowSettings *record) {
  services_.showSessionBusyMessage(kBusyText, 0);
  std::vector<uint32_t> groups;
  if (record != nullptr) {
    const auto fresh = std::make_unique<RegistersWindowSettings>(true);
    fresh->assign(*record);
    groups = groupsOf(*fresh);
  } else if (const RegistersWindowSettings *settings = sessionSettings()) {
    groups = groupsOf(*settings);
  }
  bool failed = false;
  requestFinished = 0;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    // Set before the last open, so a reply handled during that call already sees it. Three groups
    // go out with 0, 0 and 1.
    if (i + 1 == groups.size())
      requestFinished = 1;
    // The first failure ends the series and returns 0, on which the thread discards a window made
    // by earlier groups.
    if (regTK.openReg(thread.threadId(), groups[i], record) == 0) {
      failed = true;
      break;
    }
  }
  services_.showSessionReadyMessage();
  if (failed)
    return 0;
  if (ThreadRegistersWindow *window = thread.registersWindow())
    window->setDisplayPercentage();
  return 1;
}

int ThreadRegHook::isThreadUpdateRequired(DebuggeeThread &thread) {
  // The walk must start at 0: its first call takes the reply's changes.
  int any = 0;
  uint32_t after = 0;
  for (;;) {
    uint32_t registerId = 0, groupId = 0, flags = 0;
    regTK.getNextChanged(thread.threadId(), after, registerId, groupId, flags);
    // Each call continues after the last register. Ids 4, 9 and then 0 end the walk with 1; a
    // repeated id also ends it, as it would otherwise loop for ever.
    if (registerId == 0 || registerId == after)
      return any;
    any = 1;
    after = registerId;
  }
}

void ThreadRegHook::updateRegister(DebuggeeThread &thread) {
  if (isThreadUpdateRequired(thread) == 0)
    return;
  if (ThreadRegistersWindow *window = thread.registersWindow()) {
    window->updateRegister(requestFinished);
    return;
  }
  // An open of ours outstanding: the window takes its record. Otherwise the
  // engine reported the registers on its own.
  RegistersWindowSettings *record =
      services_.currentRequestCode() == RegTK::openToken
          ? static_cast<RegistersWindowSettings *>(services_.currentRequestTarget())
          : nullptr;
  build_(thread, requestFinished, record);
}
