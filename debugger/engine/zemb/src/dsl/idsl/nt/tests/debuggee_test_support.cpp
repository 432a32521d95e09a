/*
 * Lets a test drive the debuggee services by hand, step by step. The services post work items to
 * the recording queue, the test takes and executes them on its own thread, and the listener keeps
 * each report as a line of text. The script and log of the win32 back end are shared by the whole
 * process and are reset when Scripted_Services is made and again when it is destroyed, so a script
 * must be installed after construction. The free functions search that log, release a held
 * debuggee, and list the environment and threads of this process.
 */
#include "debuggee_test_support.hpp"

#include "host/engine_host_factories.hpp"
#include "idsl/process_description.hpp"
#include "images/image_file_factory.hpp"

#include <gtest/gtest.h>
#include <win32/environment.h>
#include <win32/process.h>
#include <win32/sync.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

// The queue takes ownership of the item. The count isn't lowered when an item is taken.
void Recording_Queue::queue_event(Queue_Work_Item *item) {
  std::lock_guard<std::mutex> hold(mutex_);
  items_.emplace_back(item);
  ++posted_;
  arrived_.notify_all();
}

// Blocks without a time limit while the queue is empty; the caller owns what it gets.
std::unique_ptr<Queue_Work_Item> Recording_Queue::take() {
  std::unique_lock<std::mutex> hold(mutex_);
  arrived_.wait(hold, [this] { return !items_.empty(); });
  std::unique_ptr<Queue_Work_Item> item = std::move(items_.front());
  items_.pop_front();
  return item;
}

size_t Recording_Queue::posted() {
  std::lock_guard<std::mutex> hold(mutex_);
  return posted_;
}

IString &Test_Names::find_executable(IString &result, const IString &name) {
  const std::string &text = name.str();
  // A dot anywhere in the text counts as an extension: "PROG" becomes "PROG.EXE", while "PROG.COM"
  // and "a.b/PROG" stay as they are. An empty name stays empty.
  if (text.empty() || text.find('.') != std::string::npos)
    return result = name;
  return result = IString(text + ".EXE");
}

void Recording_Listener::os_start_done(uint32_t cookie) {
  // The entry is appended before the callback runs, so the callback finds its own call at the back
  // of the list.
  calls.push_back({"started " + std::to_string(cookie), GetCurrentThreadId()});
  if (on_call)
    on_call(*this);
}

void Recording_Listener::os_start_failed(uint32_t cookie, uint16_t severity, const IString &text) {
  calls.push_back(
      {"failed " + std::to_string(cookie) + " " + std::to_string(severity) + " " + text.str(),
       GetCurrentThreadId()});
  if (on_call)
    on_call(*this);
}

void Recording_Listener::os_process_added(Process *, uint8_t started, uint32_t word) {
  calls.push_back(
      {"added " + std::to_string(started) + " " + std::to_string(word), GetCurrentThreadId()});
  if (on_call)
    on_call(*this);
}

void Recording_Listener::os_process_removed(Process *, uint8_t reason) {
  // The process pointer isn't kept, so the entry can be read after the process is gone.
  calls.push_back({"removed " + std::to_string(reason), GetCurrentThreadId()});
  if (on_call)
    on_call(*this);
}

Fake_Image_Loader::Fake_Image_Loader(CUL_OS_Services *os, std::set<std::string> known)
    : Image_Loader(IString(), os), known_(std::move(known)),
      factory_(std::make_unique<Image_File_Factory>(IString(), os)) {}

Fake_Image_Loader::~Fake_Image_Loader() = default;

void *Fake_Image_Loader::load_image(const IString &name) {
  // Recorded before the search, so that failed lookups show up as well.
  asked.emplace_back(name.str(), false);
  const auto found = images.find(name.str());
  if (found == images.end())
    return nullptr;
  return factory_->make_file(IString(found->second), nullptr);
}

Image_File *Fake_Image_Loader::make_file(const IString &name, std::FILE *stream) {
  asked.emplace_back(name.str(), stream != nullptr);
  // Unlike load_image, this passes on the name itself and not the mapped path, since the content
  // comes from the stream.
  if (images.count(name.str()) == 0)
    return nullptr;
  return factory_->make_file(name, stream);
}

Scripted_Services::Scripted_Services(bool flag, std::set<std::string> programs, bool i386) {
  // Clears what an earlier test left in the log. The objects below are then made in the order of
  // their dependence, as each is handed plain pointers to earlier ones.
  win32::script::reset();
  host_ = std::make_unique<Engine_Host_Services>(&queue_);
  names_ = std::make_unique<Test_Names>(host_.get(), IString(std::getenv("ORX_BIN_DIR")));
  loader_ = std::make_unique<Fake_Image_Loader>(names_.get(), std::move(programs));
  std::unique_ptr<Debuggee_OS> made =
      make_debuggee_os(&queue_, i386 ? host_->machine() : nullptr, loader_.get(), flag);
  // The factory returns the base type; the cast relies on it having made an NT_Debuggee_OS.
  services_.reset(static_cast<NT_Debuggee_OS *>(made.release()));
  services_->add_listener(&listener_);
}

Scripted_Services::~Scripted_Services() {
  // The services go first, which joins their debug threads, so none of them still uses the script
  // when it is reset. After destroy() this does nothing.
  services_.reset();
  win32::script::reset();
}

std::string Scripted_Services::message(uint32_t number) {
  IString text;
  return names_->message_text(text, number).str();
}

std::vector<win32::script::LogEntry> logged(const std::string &call) {
  std::vector<win32::script::LogEntry> found;
  for (const win32::script::LogEntry &entry : win32::script::log())
    if (entry.call == call)
      found.push_back(entry);
  return found;
}

// Each round searches the log from its beginning, so a call logged before the wait began is
// accepted too.
void wait_for_log(const std::function<bool(const win32::script::LogEntry &)> &predicate) {
  for (;;) {
    for (const win32::script::LogEntry &entry : win32::script::log())
      if (predicate(entry))
        return;
    std::this_thread::yield();
  }
}

void signal_go(uint32_t process_id) {
  std::string name = "GO" + std::to_string(process_id);
  // For process 1234 the name is "GO1234". Opening doesn't create the event, so it must exist
  // already. A failed assertion leaves this function but not the calling test.
  HANDLE go = OpenEventA(EVENT_ALL_ACCESS, FALSE, name.c_str());
  ASSERT_NE(go, nullptr) << name;
  SetEvent(go);
  CloseHandle(go);
}

std::vector<std::string> environment_entries() {
  std::vector<std::string> entries;
  LPCH block = GetEnvironmentStrings();
  // The block is a run of terminated strings closed by an empty one: "A=1", "B=2", "" gives two
  // entries. The added 1 steps over each terminator.
  for (const char *at = block; *at != '\0'; at += std::strlen(at) + 1)
    entries.emplace_back(at);
  FreeEnvironmentStringsA(block);
  return entries;
}

size_t task_count() {
  size_t count = 0;
  for (const auto &entry : std::filesystem::directory_iterator("/proc/self/task")) {
    (void)entry;
    ++count;
  }
  return count;
}

std::set<std::string> task_ids() {
  std::set<std::string> ids;
  for (const auto &entry : std::filesystem::directory_iterator("/proc/self/task"))
    ids.insert(entry.path().filename().string());
  return ids;
}

void wait_until_threads_within(const std::set<std::string> &ids) {
  for (;;) {
    bool within = true;
    // Ids are compared and not counts, so a new thread can't pass for an old one that has ended.
    // Ids in the set that no longer run don't matter.
    for (const std::string &id : task_ids())
      within = within && ids.count(id) != 0;
    if (within)
      return;
    std::this_thread::yield();
  }
}
