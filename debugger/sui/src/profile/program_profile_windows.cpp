// The program's profile windows: its record kinds and the windows' own
// openers.
#include "profile/profile_windows.hpp"

#include "profile/profile_record.hpp"
#include "profile/profile_window_openers.hpp"

namespace {

// Implements the ProfileWindows interface for the program by passing each call to the free
// function of the same name. Records reach their windows through this interface when they are
// restored, and the profile reader gets its empty records from it. The class holds no state, so
// one shared object serves all callers.
class ProgramProfileWindows final : public ProfileWindows {
public:
  std::unique_ptr<ProfileRecord> makeProfileRecord(uint16_t code) override {
    // The leading :: is needed here and in the calls below: without it the name would find this
    // member first, and the call would not reach the free function.
    return ::makeProfileRecord(code);
  }
  void openStackWindowFromProfile(DebuggeeThread &thread,
                                  const StackProfileRecord &record) override {
    ::openStackWindowFromProfile(thread, record);
  }
  void openRegistersWindowFromProfile(DebuggeeThread &thread,
                                      const RegistersProfileRecord &record) override {
    ::openRegistersWindowFromProfile(thread, record);
  }
  void openLocalsMonitorFromProfile(DebuggeeThread &thread,
                                    const MonitorProfileRecord &record) override {
    ::openLocalsMonitorFromProfile(thread, record);
  }
  void openStorageWindowFromProfile(DebuggeeProcess &process,
                                    const StorageProfileRecord &record) override {
    ::openStorageWindowFromProfile(process, record);
  }
  void restoreProgramMonitorFromProfile(DebuggeeProcess &process,
                                        const MonitorProfileRecord &record) override {
    ::restoreProgramMonitorFromProfile(process, record);
  }
  void openBreakpointsWindowFromProfile(DebuggeeProcess &process,
                                        const BreakpointsWindowProfileRecord &record) override {
    ::openBreakpointsWindowFromProfile(process, record);
  }
  void openCommandLogFromProfile(DebuggeeProcess &process,
                                 const CommandLogProfileRecord &record) override {
    ::openCommandLogFromProfile(process, record);
  }
  void openStatusInfoFromProfile(DebuggeeProcess &process,
                                 const StatusInfoProfileRecord &record) override {
    ::openStatusInfoFromProfile(process, record);
  }
};

} // namespace

// The object is made on the first call and lives until the program ends, so the returned reference
// can be kept.
ProfileWindows &programProfileWindows() {
  static ProgramProfileWindows windows;
  return windows;
}
