// plirun: a program that starts as a compiled PL/I main program does and runs
// one named scenario.
//   plirun display TEXT         DISPLAY(TEXT)
//   plirun reply TEXT N         DISPLAY(TEXT) REPLY into CHARACTER(N); prints it
//   plirun fetch-stop           FETCHes FETCHLIB1 and FETCHLIB2, PLIRETC(3), STOP
//   plirun fetch-condition      ZERODIVIDE in FETCHLIB3's PROC (which has its own frame)
//                               reaches main's ON-unit, RELEASE, ZERODIVIDE and
//                               CONVERSION in main, then the normal end
// The exit seam writes "exit seam N" to standard output as the process ends.
#include "orxws20.h"
#include "pli_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void report_exit(int32_t code) {
  char text[64];
  const int n = std::snprintf(text, sizeof text, "exit seam %d\n", code);
  (void)!::write(1, text, static_cast<size_t>(n));
}

PLI_DESCRIPTOR character(uint32_t length) {
  PLI_DESCRIPTOR d{};
  d.str.cls = 2;
  d.str.form = PLI_FORM_CHAR;
  d.str.length = length;
  return d;
}

int display(const char *text) {
  const PLI_DESCRIPTOR d = character(static_cast<uint32_t>(std::strlen(text)));
  ORXPJDSA(text, &d, nullptr, nullptr);
  return 0;
}

int reply(const char *text, int length) {
  const PLI_DESCRIPTOR d = character(static_cast<uint32_t>(std::strlen(text)));
  std::vector<char> answer(static_cast<size_t>(length), '?');
  const PLI_DESCRIPTOR r = character(static_cast<uint32_t>(length));
  ORXPJDSA(text, &d, answer.data(), &r);
  std::printf("[%.*s]\n", length, answer.data());
  return 0;
}

int fetch_stop() {
  static PLI_FETCH_CONTROL first{}, second{};
  const char a[] = "FETCHLIB1/ENTRYA", c[] = "FETCHLIB2/ENTRYC";
  const PLI_DESCRIPTOR da = character(sizeof a - 1), dc = character(sizeof c - 1);
  ORXPFRF(&first, a, &da);
  ORXPFRF(&second, c, &dc);
  std::printf("fetched %d %d\n", reinterpret_cast<int (*)()>(first.entry)(),
              reinterpret_cast<int (*)()>(second.entry)());
  std::fflush(stdout);
  ORXPBRCS(3);
  ORXPESTP();
  return 99; // not reached
}

// A condition raised inside a fetched procedure reaches main's ON-unit, whose
// GO TO to a label of main leaves the procedure.
int fetch_condition() {
  plitest::PliTestFrame frame("MAIN");
  std::vector<int> seen;
  frame.on(PLI_ZERODIVIDE, [&] {
    seen.push_back(ORXPEOCD());
    frame.goTo(4);
  });
  frame.on(PLI_CONVERSION, [] { std::printf("MAIN conversion unit\n"); });
  static PLI_FETCH_CONTROL pair{};
  const char name[] = "FETCHLIB3/PROC";
  const PLI_DESCRIPTOR d = character(sizeof name - 1);
  ORXPFRF(&pair, name, &d);
  const intptr_t first = frame.run([&] {
    reinterpret_cast<int (*)()>(pair.entry)();
    std::printf("PROC returned\n");
  });
  std::printf("label %ld\n", static_cast<long>(first));
  std::fflush(stdout);
  ORXPFRR(&pair);
  std::printf("released\n");
  const intptr_t second = frame.run([] { ORXPESGU(PLI_ZERODIVIDE); });
  std::printf("label %ld\n", static_cast<long>(second));
  // PROC's frame went with the GO TO: its CONVERSION unit is gone.
  ORXPESGU(PLI_CONVERSION);
  for (int oncode : seen)
    std::printf("oncode %d\n", oncode);
  std::fflush(stdout);
  // The normal end: FINISH, then the main procedure returns and the process
  // ends through the run time.
  ORXPEFSH();
  ORXTERM();
}

} // namespace

int main(int argc, char **argv) {
  void *parameter = nullptr;
  int32_t length = 0;
  ORXINIT(0, &parameter, &length);
  plitest::setExitSeam(report_exit);
  if (length > 0)
    ORXPPGDB(-1, &parameter);
  const std::string scenario = argc > 1 ? argv[1] : "";
  if (scenario == "display" && argc > 2)
    return display(argv[2]);
  if (scenario == "reply" && argc > 3)
    return reply(argv[2], std::atoi(argv[3]));
  if (scenario == "fetch-stop")
    return fetch_stop();
  if (scenario == "fetch-condition")
    return fetch_condition();
  std::fprintf(stderr, "plirun: unknown scenario \"%s\"\n", scenario.c_str());
  return 2;
}
