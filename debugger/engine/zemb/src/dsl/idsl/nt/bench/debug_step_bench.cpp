// Single steps through the debuggee services under qemu-i386: dbg_loop is
// started through NT_Debuggee_OS, and a queue thread of the bench sets the
// trap flag and lets the debuggee go for each single-step item, so every
// step costs one debug event through the connection thread and the GO
// hand-shake. Prints the steps and the steps per second.
//
// Usage: debug_step_bench [STEPS [PROGRAM]]
#include "host/cul_os_services.hpp"
#include "host/engine_host_factories.hpp"
#include "host/engine_host_services.hpp"
#include "host/image_loader.hpp"
#include "nt/debug_event_items.hpp"
#include "nt/nt_debuggee_os.hpp"
#include "nt/nt_process.hpp"
#include "nt/nt_thread.hpp"
#include "transport/request_queue.hpp"

#include <win32/debug.h>
#include <win32/sync.h>

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace {

// The bench's main thread plays the queue thread.
class Bench_Queue : public Request_Queue {
public:
  // Takes ownership of the raw pointer: the deque holds it as a unique_ptr, and take hands that on
  // to the caller.
  void queue_event(Queue_Work_Item *item) override {
    std::lock_guard<std::mutex> hold(mutex_);
    items_.emplace_back(item);
    arrived_.notify_one();
  }
  std::unique_ptr<Queue_Work_Item> take() {
    std::unique_lock<std::mutex> hold(mutex_);
    // The predicate is checked under the lock before sleeping and after each wake-up, so an item
    // queued earlier is not missed and a spurious wake-up returns nothing. There is no timeout;
    // the caller waits until an item comes.
    arrived_.wait(hold, [this] { return !items_.empty(); });
    std::unique_ptr<Queue_Work_Item> item = std::move(items_.front());
    items_.pop_front();
    return item;
  }

private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  // First in, first out, so debug events are handled in the order they arrived.
  std::deque<std::unique_ptr<Queue_Work_Item>> items_;
};

// Every name is an executable image.
class Bench_Loader : public Image_Loader {
public:
  using Image_Loader::Image_Loader;
  void *load_image(const IString &) override { return nullptr; }
  IString &find_image_file(IString &result, const IString &) override { return result = IString(); }
  bool has_module_image(const IString &) override { return true; }
};

// Reads the control registers first and writes them back with one bit added, so the other flags
// and the instruction pointer keep their values. The flag traps after one instruction, which is
// why main sets it again before every further step.
bool set_trap_flag(HANDLE thread) {
  CONTEXT context{};
  context.ContextFlags = CONTEXT_CONTROL;
  if (!GetThreadContext(thread, &context))
    return false;
  context.EFlags |= EFLAGS_TF;
  return SetThreadContext(thread, &context) != 0;
}

} // namespace

// Returns 2 for bad arguments, 1 when the program is not there or does not step, and 0 after the
// report.
int main(int argc, char **argv) {
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::printf("usage: debug_step_bench [STEPS [PROGRAM]]\n");
    return 0;
  }
  if (argc > 3) {
    std::fprintf(stderr, "debug_step_bench: unexpected argument %s\n", argv[3]);
    std::fprintf(stderr, "usage: debug_step_bench [STEPS [PROGRAM]]\n");
    return 2;
  }
  char *end = nullptr;
  long steps = argc > 1 ? std::strtol(argv[1], &end, 10) : 10000;
  // The first test catches text without leading digits, the second trailing characters, as in
  // "12x".
  if (argc > 1 && (end == argv[1] || *end != '\0')) {
    // "-x" is reported as an unknown option but "-5x" as a bad number; a plain "-5" parses and is
    // turned away by the steps <= 0 test below.
    std::fprintf(stderr, "debug_step_bench: %s %s\n",
                 argv[1][0] == '-' && !std::isdigit(static_cast<unsigned char>(argv[1][1]))
                     ? "unknown option"
                     : "STEPS is a number, not",
                 argv[1]);
    std::fprintf(stderr, "usage: debug_step_bench [STEPS [PROGRAM]]\n");
    return 2;
  }
  std::string program;
  if (argc > 2) {
    program = argv[2];
  } else {
    // The debuggees are built beside the programs.
    const char *bin = std::getenv("ORX_BIN_DIR");
    const std::string folder =
        bin != nullptr ? std::string(bin)
                       : std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    program = folder + "/debuggees/dbg_loop.exe";
  }
  if (steps <= 0) {
    std::fprintf(stderr, "usage: debug_step_bench [STEPS [PROGRAM]]\n");
    return 2;
  }
  // A program that cannot start gives no debug event to wait for.
  struct stat info {};
  const bool found = ::stat(program.c_str(), &info) == 0;
  if (!found || !S_ISREG(info.st_mode)) {
    // When stat succeeds on something that is not a regular file, errno says nothing useful, so
    // EISDIR supplies the text.
    std::fprintf(stderr, "debug_step_bench: no program %s: %s\n", program.c_str(),
                 std::strerror(found ? EISDIR : errno));
    return 1;
  }

  // Later objects are given pointers to earlier ones, so the order of declaration matters: on an
  // early return the services are destroyed first and the queue last.
  Bench_Queue queue;
  Engine_Host_Services host(&queue);
  Host_OS_Services names(&host, IString());
  Bench_Loader loader(IString(), &names);
  std::unique_ptr<Debuggee_OS> os = make_debuggee_os(&queue, nullptr, &loader, true);
  // Unchecked cast: it relies on the factory having made an NT_Debuggee_OS.
  auto *services = static_cast<NT_Debuggee_OS *>(os.get());
  services->start(1, IString(program), IString(), 0, 1);

  NT_Process *process = nullptr;
  long stepped = 0;
  std::chrono::steady_clock::time_point began;
  // With STEPS 2, the first breakpoint starts the clock and sets the flag, the first step item
  // makes stepped 1 and sets it again, and the second makes it 2 and ends the loop without another
  // go.
  while (stepped < steps) {
    std::unique_ptr<Queue_Work_Item> item = queue.take();
    auto *event = dynamic_cast<Debug_Event_Item *>(item.get());
    // The process can be looked up only after its creation item has been executed, so execute
    // comes before find_process. Items that are not debug events are executed too and leave
    // process unchanged.
    if (event == nullptr || dynamic_cast<Create_Process_Item *>(event) != nullptr) {
      item->execute();
      if (event != nullptr)
        process = services->find_process(event->process_id());
      continue;
    }
    // An exit seen here comes before the requested steps are complete, so no rate is printed.
    if (process == nullptr || dynamic_cast<Exit_Process_Item *>(event) != nullptr) {
      std::fprintf(stderr, "debug_step_bench: %s did not run\n", program.c_str());
      return 1;
    }
    bool step = dynamic_cast<Single_Step_Item *>(event) != nullptr;
    // Only a breakpoint before the first counted step starts the clock; later ones are just passed
    // over with go.
    bool first = dynamic_cast<Breakpoint_Item *>(event) != nullptr && stepped == 0;
    if (step || first) {
      if (step)
        ++stepped;
      else
        began = std::chrono::steady_clock::now();
      NT_Thread *thread = process->thread_by_id(event->thread_id());
      // The flag belongs to one thread's context, so it is set on the thread that raised the
      // event. After the last step it is left unset.
      if (stepped < steps && (thread == nullptr || !set_trap_flag(thread->thread_handle()))) {
        std::fprintf(stderr, "debug_step_bench: no thread context\n");
        return 1;
      }
    }
    // Other debug events also reach this go, without being executed or counted; otherwise the
    // debuggee would stay stopped and take would wait on.
    if (stepped < steps)
      process->go();
  }
  // Read before the services are shut down, so ending the debuggee is not part of the measured
  // time.
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::printf("steps %ld\nseconds %.6f\nsteps_per_second %.1f\n", stepped, seconds,
              static_cast<double>(stepped) / seconds);
  // The services end the debuggee and join their thread.
  os.reset();
  return 0;
}
