// PLITRQI: calls of the RQI database interface forwarded to the outside
// library's call vector, with the parameter list checked and failures turned
// into ERROR.
#include "orxws20.h"
#include "pli_rqi.h"

#include <cstdarg>
#include <cstring>

namespace {

// Turns a PLITRQI call into one service of the call vector fetched from the outside library. The
// first call runs initialise, which sets g_vector and g_state; both stay set until pliRqiReset
// clears them. PLITRQI checks the parameter count, gathers the addresses, signs on under a program
// manager, and lets pliRqiClassify choose between scheduling, termination and a database call. A
// service result that is not accepted goes through service_failed, which raises ERROR before the
// messages are shown and the program ends.
constexpr int32_t kMaxParameters = 20;
constexpr int32_t kGroup = 215;

enum State { kUninitialised = 1, kManager = 2, kStandAlone = 3 };

State g_state = kUninitialised;
PLI_RQI_VECTOR *g_vector = nullptr;
PLI_FETCH_CONTROL g_fetch{nullptr, nullptr};
// The codes compared under a program manager, in EBCDIC.
char g_pcb[4], g_term[4], g_iopcb[8], g_noiopcb[8], g_blanks[8];

void error(int32_t subcode) { ORXPERRC(PLI_ERROR, kGroup, subcode); }

void ebcdic(char *target, const char *ascii, int32_t length) {
  pliAsciiToEbcdic(target, ascii, length);
}

bool initialise() {
  static const char kName[] = "qtrrrqi/RQIGetCallVector";
  auto entry = reinterpret_cast<PLI_RQI_GET_VECTOR>(
      ORXPFRN(&g_fetch, kName, static_cast<int32_t>(sizeof kName - 1)));
  // On this path and the next g_state stays kUninitialised, so a later PLITRQI call tries the
  // fetch again.
  if (entry == nullptr) {
    error(6);
    return false;
  }
  g_vector = entry();
  if (g_vector == nullptr) {
    error(7);
    return false;
  }
  if (ORXPPTCA[0] & 0x01) {
    g_state = kManager;
    ebcdic(g_pcb, "PCB ", 4);
    ebcdic(g_term, "TERM", 4);
    ebcdic(g_iopcb, "IOPCB   ", 8);
    ebcdic(g_noiopcb, "NOIOPCB ", 8);
    ebcdic(g_blanks, "        ", 8);
  } else {
    g_state = kStandAlone;
    std::memcpy(g_pcb, "PCB ", 4);
    std::memcpy(g_term, "TERM", 4);
    std::memcpy(g_iopcb, "IOPCB   ", 8);
    std::memcpy(g_noiopcb, "NOIOPCB ", 8);
    std::memset(g_blanks, ' ', 8);
  }
  return true;
}

// A service reported an error: ERROR, then the interface ends the program.
void service_failed() {
  error(8);
  pliRqiTerminate();
}

void schedule_call(void *const *p, int32_t count) {
  // A parameter left out of the list becomes null here, so a short list and a null address meet
  // the same checks below.
  const char *psb = count >= 2 ? static_cast<const char *>(p[1]) : nullptr;
  void *pcb_list = count >= 3 ? p[2] : nullptr;
  const char *option = count >= 4 ? static_cast<const char *>(p[3]) : nullptr;
  g_vector->prepare(static_cast<const char *>(p[0]));
  if (psb == nullptr) {
    error(3);
    return;
  }
  if (pcb_list == nullptr) {
    error(4);
    return;
  }
  char name[8];
  // The name is exactly eight bytes with no terminator, in EBCDIC on the way in and ASCII for the
  // library.
  pliEbcdicToAscii(name, psb, 8);
  const char *kind;
  if (option == nullptr || std::memcmp(option, g_blanks, 8) == 0 ||
      std::memcmp(option, g_noiopcb, 8) == 0) {
    kind = "QUILP1  ";
  } else if (std::memcmp(option, g_iopcb, 8) == 0) {
    kind = "QUILIOP1";
  } else {
    error(5);
    return;
  }
  const int32_t result = g_vector->schedule(name, kind, pcb_list);
  // 130, 135 and 210 are accepted like zero and still go on to complete().
  if (result != 0 && result != 130 && result != 135 && result != 210) {
    service_failed();
    return;
  }
  if (g_vector->complete() != 0)
    service_failed();
}

void database_call(void *const *p, int32_t count) {
  void *pcb = count > 1 ? p[1] : nullptr;
  void *io_area = count > 2 ? p[2] : nullptr;
  // The search arguments start at the fourth parameter: a count of 5 gives two of them, p[3] and
  // p[4].
  const int32_t ssas = count > 3 ? count - 3 : 0;
  const auto *function = static_cast<const char *>(p[0]);
  g_vector->prepare(function);
  if (g_vector->call(function, pcb, io_area, ssas, p + 3) != 0)
    service_failed();
}

} // namespace

extern "C" {

// The result drives the switch in PLITRQI: 0 is a database call, 1 a null function, 3 PCB and 4
// TERM. Four bytes are compared, so the function code must be at least that long.
int32_t pliRqiClassify(const char *function) {
  if (function == nullptr)
    return 1;
  if (g_state == kStandAlone)
    return 0;
  if (g_state == kManager) {
    if (std::memcmp(function, g_pcb, 4) == 0)
      return 3;
    if (std::memcmp(function, g_term, 4) == 0)
      return 4;
    return 0;
  }
  error(9);
  return -1;
}

void pliRqiTerminate() {
  if (g_vector != nullptr) {
    // Messages are drained before cleanup, until the library returns null; both entries are
    // optional in the vector.
    if (g_vector->next_message != nullptr)
      while (const char *text = g_vector->next_message()) {
        PLI_DESCRIPTOR d{};
        d.str.cls = 2;
        d.str.form = PLI_FORM_CHAR;
        d.str.length = static_cast<uint32_t>(strnlen(text, 4096));
        ORXPJDSA(text, &d, nullptr, nullptr);
      }
    if (g_vector->cleanup != nullptr)
      g_vector->cleanup();
  }
  ORXTERM();
}

void pliRqiReset() {
  if (g_fetch.entry != nullptr)
    ORXPFRR(&g_fetch);
  // The vector came from the entry just released, so it is forgotten together with the state, and
  // the next PLITRQI call initialises afresh.
  g_state = kUninitialised;
  g_vector = nullptr;
}

void PLITRQI(const void *count_address, ...) {
  if (g_state == kUninitialised && !initialise())
    return;
  const auto *b = static_cast<const uint8_t *>(count_address);
  // The count is read as big-endian whatever the machine's order: bytes 0, 0, 0, 3 give 3. A set
  // top bit makes it negative and ends in subcode 0.
  const int32_t count = static_cast<int32_t>((uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) |
                                             (uint32_t{b[2]} << 8) | b[3]);
  if (count <= 0) {
    error(0);
    return;
  }
  if (count > kMaxParameters) {
    error(1);
    return;
  }
  void *p[kMaxParameters] = {};
  va_list arguments;
  va_start(arguments, count_address);
  for (int32_t i = 0; i < count; ++i)
    p[i] = va_arg(arguments, void *);
  va_end(arguments);
  // Sign-on is repeated for each call under a program manager; 110 is accepted as well as 0.
  if (g_state == kManager) {
    const int32_t result = g_vector->sign_on();
    if (result != 0 && result != 110) {
      service_failed();
      return;
    }
  }
  switch (pliRqiClassify(static_cast<const char *>(p[0]))) {
  case 3:
    schedule_call(p, count);
    break;
  case 4:
    g_vector->prepare(static_cast<const char *>(p[0]));
    if (g_vector->terminate() != 0)
      service_failed();
    break;
  case 0:
    database_call(p, count);
    break;
  case 1:
    error(2);
    break;
  default:
    ORXPERNP();
    break;
  }
}

} // extern "C"
