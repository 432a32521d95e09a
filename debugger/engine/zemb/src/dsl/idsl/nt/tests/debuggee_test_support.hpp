// What the debuggee-services tests share: a request queue that records what
// is posted and lets the test run it, an image loader that knows a few names,
// a recording listener and the services made with them.
#pragma once

#include "cul/cul_buffer.hpp"
#include "cul/unsigned_bits.hpp"
#include "host/cul_os_services.hpp"
#include "host/engine_host_services.hpp"
#include "host/image_loader.hpp"
#include "idsl/address_space.hpp"
#include "idsl/debuggee_os.hpp"
#include "nt/nt_debuggee_os.hpp"
#include "transport/request_queue.hpp"

#include <win32/debug_script.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// Posted items wait until the test takes them; the test thread plays the
// queue thread.
class Recording_Queue : public Request_Queue {
public:
  void queue_event(Queue_Work_Item *item) override;
  // Waits for the next item.
  std::unique_ptr<Queue_Work_Item> take();
  // Items posted so far (taken or not).
  size_t posted();

private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::unique_ptr<Queue_Work_Item>> items_;
  size_t posted_ = 0;
};

// The executable-name lookup adds ".EXE" to a name without an extension and
// searches nothing.
class Test_Names : public Host_OS_Services {
public:
  using Host_OS_Services::Host_OS_Services;
  IString &find_executable(IString &result, const IString &name) override;
};

// Knows the programs it is given, and makes image files (through the real
// factory) only for the names in IMAGES; every lookup is recorded.
class Fake_Image_Loader : public Image_Loader {
public:
  Fake_Image_Loader(CUL_OS_Services *os, std::set<std::string> known);
  ~Fake_Image_Loader() override;
  // The image file of a name in IMAGES, read from its path.
  void *load_image(const IString &name) override;
  IString &find_image_file(IString &result, const IString &) override { return result = IString(); }
  bool has_module_image(const IString &name) override { return known_.count(name.str()) != 0; }
  // The image file of a name in IMAGES, read from the stream.
  Image_File *make_file(const IString &name, std::FILE *stream) override;

  // Name to file path.
  std::map<std::string, std::string> images;
  // Each lookup: the name, and whether a stream came with it.
  std::vector<std::pair<std::string, bool>> asked;

private:
  std::set<std::string> known_;
  std::unique_ptr<Image_Loader> factory_;
};

// Every call as a line of text, with the calling thread.
class Recording_Listener : public Debuggee_OS_Listener {
public:
  struct Call {
    std::string text;
    unsigned long thread;
  };
  void os_start_done(uint32_t cookie) override;
  void os_start_failed(uint32_t cookie, uint16_t severity, const IString &text) override;
  void os_process_added(Process *process, uint8_t started, uint32_t word) override;
  void os_process_removed(Process *process, uint8_t reason) override;

  std::vector<Call> calls;
  // Runs after each call is recorded.
  std::function<void(Recording_Listener &)> on_call;
};

// Services over the scripted back end, with the real message catalog.
class Scripted_Services {
public:
  // With I386 the services get the host's i386 machine.
  explicit Scripted_Services(bool flag = true,
                             std::set<std::string> programs = {"PROG.EXE", "SLEEP.EXE"},
                             bool i386 = false);
  ~Scripted_Services();

  NT_Debuggee_OS &os() { return *services_; }
  Recording_Queue &queue() { return queue_; }
  Recording_Listener &listener() { return listener_; }
  CUL_OS_Services &names() { return *names_; }
  Fake_Image_Loader &loader() { return *loader_; }
  Engine_Host_Services &host() { return *host_; }
  std::string message(uint32_t number);
  // Destroys the services (joining their debug threads).
  void destroy() { services_.reset(); }

private:
  Recording_Queue queue_;
  std::unique_ptr<Engine_Host_Services> host_;
  std::unique_ptr<Test_Names> names_;
  std::unique_ptr<Fake_Image_Loader> loader_;
  Recording_Listener listener_;
  std::unique_ptr<NT_Debuggee_OS> services_;
};

// The calls of the scripted back end's log with that name.
std::vector<win32::script::LogEntry> logged(const std::string &call);
// Waits until the log holds a call that PREDICATE accepts.
void wait_for_log(const std::function<bool(const win32::script::LogEntry &)> &predicate);
// Signals "GO" + pid by name, as the engine does when it lets the debuggee go.
void signal_go(uint32_t process_id);
// The entries of the process environment block.
std::vector<std::string> environment_entries();
// Threads of this process.
size_t task_count();
// Their ids.
std::set<std::string> task_ids();
// Waits until every thread of this process is one of IDS.
void wait_until_threads_within(const std::set<std::string> &ids);

// An address space with no memory: reads and writes move nothing.
class Plain_Space : public Address_Space {
public:
  Plain_Space() : Address_Space(nullptr, IString("plain"), CUL_Buffer(1, 0xCC), nullptr) {}
  Watchpoint_Manager *watchpoint_manager() override { return nullptr; }
  Unsigned_Bits &os_page_size(Unsigned_Bits &out) override { return out = Unsigned_Bits(4096u); }
  uint32_t read_raw(CUL_Buffer &, const Unsigned_Bits &, uint32_t) override { return 0; }
  uint32_t write_raw(const CUL_Buffer &, const Unsigned_Bits &, uint32_t) override { return 0; }
};
