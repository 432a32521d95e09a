// plirunmt: a program on the multithread run time that starts as a compiled
// PL/I main program does and runs one named scenario with a started thread.
//   plirunmt thread-error   a thread raises ERROR without ON-unit; main goes on
//   plirunmt thread-stop    a thread executes STOP; main waits for it
//   plirunmt main-error     the main thread raises ERROR without ON-unit
// Standard error goes to standard output.
#include "orxws20.h"
#include "pli_threads.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

void raise_error() {
  ORXPBRCS(5);
  ORXPERRC(PLI_ERROR, 235, 64);
  std::puts("thread goes on");
}

void stop() {
  ORXPBRCS(3);
  ORXPESTP();
  std::puts("thread goes on");
}

int started(void (*entry)()) {
  PLI_TASK task{};
  ORXPTAT1(reinterpret_cast<void *>(entry), &task, 0, 0, 0);
  ORXPTWAI(&task);
  std::puts("main goes on");
  std::fflush(stdout);
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  // Condition messages and the scenario's lines reach the test in one stream.
  ::dup2(1, 2);
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  void *parameter = nullptr;
  int32_t length = 0;
  ORXINIT(0, &parameter, &length);
  if (length > 0)
    ORXPPGDB(-1, &parameter);
  const std::string scenario = argc > 1 ? argv[1] : "";
  if (scenario == "thread-error")
    return started(raise_error);
  if (scenario == "thread-stop")
    return started(stop);
  if (scenario == "main-error") {
    raise_error();
    return 0;
  }
  std::fprintf(stderr, "plirunmt: unknown scenario \"%s\"\n", scenario.c_str());
  return 2;
}
