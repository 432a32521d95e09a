// plirun: a program that starts as a compiled PL/I main program does and runs
// one named scenario.
//   plirun display TEXT         DISPLAY(TEXT)
//   plirun reply TEXT N         DISPLAY(TEXT) REPLY into CHARACTER(N); prints it
//   plirun fetch-stop           FETCHes FETCHLIB1 and FETCHLIB2, PLIRETC(3), STOP
#include "orxws20.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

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

} // namespace

int main(int argc, char **argv) {
  void *parameter = nullptr;
  int32_t length = 0;
  ORXINIT(0, &parameter, &length);
  if (length > 0)
    ORXPPGDB(-1, &parameter);
  const std::string scenario = argc > 1 ? argv[1] : "";
  if (scenario == "display" && argc > 2)
    return display(argv[2]);
  if (scenario == "reply" && argc > 3)
    return reply(argv[2], std::atoi(argv[3]));
  if (scenario == "fetch-stop")
    return fetch_stop();
  std::fprintf(stderr, "plirun: unknown scenario \"%s\"\n", scenario.c_str());
  return 2;
}
