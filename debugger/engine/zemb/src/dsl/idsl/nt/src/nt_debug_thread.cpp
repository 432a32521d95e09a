#include "nt/nt_debug_thread.hpp"

#include "debuggee_launch.hpp"
#include "host/cul_os_services.hpp"
#include "host/image_loader.hpp"
#include "idsl/process_description.hpp"
#include "nt/nt_debuggee_os.hpp"
#include "start_report_item.hpp"

#include <win32/process.h>
#include <win32/sync.h>

#include <vector>

namespace {

// DEBUG_ONLY_THIS_PROCESS | CREATE_NEW_CONSOLE.
constexpr DWORD debugged_start_flags = 0x12;
// The size a 32-bit STARTUPINFO has; every other field stays 0.
constexpr DWORD startup_info_size = 68;

// Failure reports.
constexpr uint32_t create_process_failed = 30;
constexpr uint32_t create_thread_failed = 32;
constexpr uint32_t not_an_executable = 34;
constexpr uint32_t attach_failed = 35;
// The platform runs programs under qemu-i386: one running without it cannot be attached to.
constexpr uint32_t attach_not_supported = 270;

constexpr DWORD failed_thread_exit_code = 1;

} // namespace

NT_Debug_Thread::NT_Debug_Thread(uint32_t cookie, const IString &program, const IString &arguments,
                                 NT_Debuggee_OS *services)
    : arguments_(arguments), cookie_(cookie), services_(services), program_name_(program),
      attaching_(false) {}

NT_Debug_Thread::NT_Debug_Thread(const Process_Description &description, NT_Debuggee_OS *services)
    : cookie_(1), services_(services), process_id_(leading_decimal(description.text(0))),
      attaching_(true) {
  if (CUL_OS_Services *names = services->name_source())
    names->find_executable(program_name_, description.text(2));
}

NT_Debug_Thread::~NT_Debug_Thread() {
  close_go_entries();
  if (thread_handle_ != nullptr)
    CloseHandle(thread_handle_);
}

void NT_Debug_Thread::begin() {
  // An attach may go without a name: the process list gives it at the
  // create-process event.
  Image_Loader *loader = services_->host_services();
  if (!attaching_ &&
      (program_name_.isEmpty() || loader == nullptr || !loader->has_module_image(program_name_))) {
    IString text;
    services_->notify_failure(cookie_, 1, services_->message_text(text, not_an_executable));
    return;
  }
  // The handle is kept so that the services can join the thread.
  thread_handle_ =
      CreateThread(nullptr, 0, attaching_ ? attach_procedure : start_procedure, this, 0, nullptr);
  if (thread_handle_ == nullptr) {
    IString text;
    services_->notify_failure(cookie_, 1, services_->message_text(text, create_thread_failed));
  }
}

DWORD WINAPI NT_Debug_Thread::start_procedure(LPVOID self) {
  auto *thread = static_cast<NT_Debug_Thread *>(self);
  if (thread->closing_.load())
    return failed_thread_exit_code;
  std::string line = debuggee_command_line(thread->program_name_, thread->arguments_);
  std::vector<char> command(line.begin(), line.end());
  command.push_back('\0');
  std::string environment = debuggee_environment_block();
  STARTUPINFOA startup{};
  startup.cb = startup_info_size;
  PROCESS_INFORMATION started{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, debugged_start_flags,
                      environment.data(), nullptr, &startup, &started)) {
    thread->report_failure(create_process_failed);
    return failed_thread_exit_code;
  }
  // The engine takes its own handles from the create-process event.
  CloseHandle(started.hProcess);
  CloseHandle(started.hThread);
  thread->report_started();
  return thread->event_loop();
}

DWORD WINAPI NT_Debug_Thread::attach_procedure(LPVOID self) {
  auto *thread = static_cast<NT_Debug_Thread *>(self);
  if (thread->closing_.load())
    return failed_thread_exit_code;
  if (thread->process_id_ == GetCurrentProcessId() || !DebugActiveProcess(thread->process_id_)) {
    thread->report_failure(GetLastError() == ERROR_NOT_SUPPORTED ? attach_not_supported
                                                                  : attach_failed);
    return failed_thread_exit_code;
  }
  thread->report_started();
  return thread->event_loop();
}

// Reports go to the listeners through the queue, which runs them on its own
// thread in posting order.
void NT_Debug_Thread::report_started() {
  services_->dispatcher()->queue_event(new Start_Report_Item(services_, cookie_, 0));
}

void NT_Debug_Thread::report_failure(uint32_t message) {
  services_->dispatcher()->queue_event(new Start_Report_Item(services_, cookie_, message));
}

void NT_Debug_Thread::close_down() {
  if (thread_handle_ == nullptr || WaitForSingleObject(thread_handle_, 0) == WAIT_OBJECT_0)
    return;
  closing_.store(true);
  std::lock_guard<std::mutex> hold(go_lock_);
  end_own_debuggees();
}

void NT_Debug_Thread::join() {
  if (thread_handle_ != nullptr)
    WaitForSingleObject(thread_handle_, INFINITE);
}

// Called with the GO entries held.
void NT_Debug_Thread::end_own_debuggees() {
  for (uint32_t i = 0; i < go_events_.count(); ++i) {
    Go_Event_Entry *entry = go_events_.at(i);
    if (entry->process != nullptr) {
      // As Win32 does when the debugger goes away.
      TerminateProcess(entry->process, 2);
      CloseHandle(entry->process);
      entry->process = nullptr;
    }
    SetEvent(entry->event);
  }
}

void NT_Debug_Thread::close_go_entries() {
  std::lock_guard<std::mutex> hold(go_lock_);
  for (uint32_t i = 0; i < go_events_.count(); ++i) {
    Go_Event_Entry *entry = go_events_.at(i);
    if (entry->event != nullptr)
      CloseHandle(entry->event);
    if (entry->process != nullptr)
      CloseHandle(entry->process);
    delete entry;
  }
  go_events_ = CUL_Pointer_List<Go_Event_Entry>();
}
