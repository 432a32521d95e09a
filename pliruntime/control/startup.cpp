// Start-up, run-time options, the parameter string, the return code and the
// end of the process.
#include "control.h"
#include "pli_files.h"
#include "win32/environment.h"
#include "win32/library.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

using namespace pli;

extern "C" {
// Sets up the run-time once per process, hands the main program its parameter string and carries
// the return code to the end of the process. Loading the library calls ORXINIT in mode 1, which
// prepares state and options; the main program's later mode 0 call still installs handlers and
// builds the parameter, then finds the count set and returns. ORXINIG shares that state set-up but
// keeps a count of its own. ORXTERM closes the files before it takes the return code and exits.
uint8_t ORXPPTCA[644] = {};
PLI_OPTIONS_BLOCK JOKOPTCB = {{'E', 'N', 'U', '\0'}, {0, 0, 0}};
const uint16_t *pliTabTable = nullptr;
}

namespace {

int32_t g_init_count = 0;
int32_t g_init_g_count = 0;
int32_t g_return_code = 0;
int32_t g_saved_return_code = 0;
bool g_saved_pending = false;

// Word 7 holds the number of tab stops and the words after it the stops, here 25, 49, 73, 97 and
// 121. Word 3, the terminal page length, is 0, so terminals have no pages.
constexpr uint16_t kDefaultTabs[13] = {14, 60, 120, 0, 0, 0, 0, 5, 25, 49, 73, 97, 121};
uint16_t g_private_tabs[4096];
uint16_t g_empty_parameter = 0;

void read_options() {
  std::memcpy(JOKOPTCB.language, "ENU", 4);
  const char *env = std::getenv("JOK.OPTIONS");
  if (env == nullptr || *env == '\0')
    return;
  char text[512];
  size_t n = 0;
  // Copies at most 511 characters, in upper case, so the comparisons below need one spelling.
  for (; n < sizeof text - 1 && env[n] != '\0'; ++n)
    text[n] = static_cast<char>(std::toupper(static_cast<unsigned char>(env[n])));
  text[n] = '\0';
  size_t pos = 0;
  while (pos < n) {
    if (text[pos] == ',') {
      ++pos;
      continue;
    }
    if (std::strncmp(text + pos, "NATLANG", 7) != 0)
      break;
    pos += 7;
    if (pos >= n)
      break;
    // Without a parenthesis the scan resumes after the keyword, where anything but a comma or
    // another NATLANG ends it.
    if (text[pos] != '(')
      continue;
    if (pos + 4 > n)
      break;
    const char *lang = text + pos + 1;
    // An unknown language falls back to ENU; a later NATLANG overrides an earlier one.
    bool known = std::strncmp(lang, "ENU", 3) == 0 || std::strncmp(lang, "JPN", 3) == 0;
    std::memcpy(JOKOPTCB.language, known ? lang : "ENU", 3);
    JOKOPTCB.language[3] = '\0';
    pos += 4;
    if (pos < n && text[pos] == ')')
      ++pos;
  }
}

void initialise_state() {
  ORXPPGDI();
  runtime_state_init();
  pliTabTable = kDefaultTabs;
}

// A compiled main program starts: its processor exceptions become conditions.
void install_exception_handlers() {
#if defined(__i386__) && defined(__linux__)
  kbrInstallExceptionHandlers();
#endif
}

// The text after the program name and the blanks that follow it.
const char *parameters_of(const char *line) {
  if (line == nullptr)
    return "";
  const char *p = line;
  if (*p == '"') {
    const char *close = std::strchr(p + 1, '"');
    p = close != nullptr ? close + 1 : p + std::strlen(p);
  }
  while (*p != '\0' && *p != ' ')
    ++p;
  while (*p == ' ')
    ++p;
  return p;
}

} // namespace

namespace pli {

void (*g_exit_seam)(int32_t code) = nullptr;

const char *message_language() {
  // Bit 0x04 records that the choice was made, so a later change of JOKOPTCB has no effect; bit
  // 0x02 keeps the answer JPN.
  if (!(ORXPPTCA[0] & 0x04)) {
    ORXPPTCA[0] |= 0x04;
    if (std::strncmp(JOKOPTCB.language, "JPN", 3) == 0)
      ORXPPTCA[0] |= 0x02;
  }
  return (ORXPPTCA[0] & 0x02) ? "JPN" : "ENU";
}

void install_default_tabs() { pliTabTable = kDefaultTabs; }

int32_t return_code() { return g_return_code; }
void set_return_code(int32_t code) { g_return_code = code; }

} // namespace pli

extern "C" {

void orxTestSetExitSeam(void (*seam)(int32_t code)) { g_exit_seam = seam; }

int32_t ORXINIT(int32_t mode, void **parameter, int32_t *length) {
  if (mode == 0) {
    install_exception_handlers();
    const char *params = parameters_of(GetCommandLineA());
    size_t n = std::strlen(params);
    if (n == 0) {
      if (parameter != nullptr)
        *parameter = &g_empty_parameter;
      if (length != nullptr)
        *length = 0;
    } else {
      // The block is a two-byte length followed by the text, without a terminator; the cut at
      // 32767 keeps the length within a signed halfword.
      if (n > 32767)
        n = 32767;
      auto *block = static_cast<uint8_t *>(ORXPPGDA(static_cast<uint32_t>(n + 2)));
      uint16_t len = static_cast<uint16_t>(n);
      std::memcpy(block, &len, 2);
      std::memcpy(block + 2, params, n);
      if (parameter != nullptr)
        *parameter = block;
      if (length != nullptr)
        *length = static_cast<int32_t>(n);
    }
  }
  if (g_init_count != 0)
    return 0;
  initialise_state();
  if (!(ORXPPTCA[0] & 0x01))
    read_options();
  ++g_init_count;
  return 0;
}

int32_t ORXINITX() { return ORXINIT(1, nullptr, nullptr); }

int32_t ORXINIG(int32_t, void **instance, void **previous, char **command_line, int32_t *show) {
  install_exception_handlers();
  if (instance != nullptr)
    *instance = GetModuleHandleA(nullptr);
  if (previous != nullptr)
    *previous = nullptr;
  if (command_line != nullptr)
    *command_line = const_cast<char *>(parameters_of(GetCommandLineA()));
  if (show != nullptr)
    *show = 1;
  if (g_init_g_count != 0)
    return 0;
  if (g_init_count == 0)
    initialise_state();
  ++g_init_g_count;
  return 0;
}

void ORXINITP(const uint16_t *table) {
  uint16_t first = table[0];
  // A native first word lies in 1 to 255. In the other byte order 14 reads as 0x0E00, or 3584, so
  // the words are swapped.
  bool native = first >= 1 && first <= 255;
  auto word = [&](int i) -> uint16_t {
    uint16_t w = table[i];
    return native ? w : static_cast<uint16_t>((w >> 8) | (w << 8));
  };
  uint16_t offset = word(0);
  uint16_t count = word(7);
  // Offset 14 with 5 stops gives 14 + 2 + 10 = 26 bytes, or 13 words; a larger table is cut at the
  // 4096 words of the private copy.
  size_t bytes = static_cast<size_t>(offset) + 2 + 2 * static_cast<size_t>(count);
  size_t words = (bytes + 1) / 2;
  if (words > sizeof g_private_tabs / 2)
    words = sizeof g_private_tabs / 2;
  for (size_t i = 0; i < words; ++i)
    g_private_tabs[i] = word(static_cast<int>(i));
  pliTabTable = g_private_tabs;
}

void ORXPBRCS(int32_t code) { g_return_code = code; }

int32_t ORXPBRCG() {
  // A saved code is handed out once; the next call sees the current one again.
  if (g_saved_pending) {
    g_saved_pending = false;
    return g_saved_return_code;
  }
  return g_return_code;
}

void pliSaveReturnCode() {
  g_saved_return_code = g_return_code;
  g_saved_pending = true;
}

int32_t ORXPEXIT() {
  pli::leave_thread_if_started();
  return raise_condition(PLI_FINISH, 13, 160, nullptr, 0);
}
int32_t ORXPESTP() { return raise_condition(PLI_FINISH, 13, 128, nullptr, 0); }

void ORXPSTER() {
  pliCloseAllFiles();
  std::fflush(nullptr);
}

void ORXTERM() {
  ORXPSTER();
  ORXPFRX();
  // Read after the files are closed, so a code set during the close still counts.
  int32_t code = g_return_code;
  std::fflush(nullptr);
  if (g_exit_seam != nullptr)
    g_exit_seam(code);
  std::exit(code);
}

} // extern "C"

namespace {

// The library's load entry.
__attribute__((constructor)) void orxws20_load() {
  pliSelectCopyRoutines();
  kbrSetDefaultHandler(&ORX_HANDLER_DESCRIPTOR);
  ORXINIT(1, nullptr, nullptr);
}

} // namespace
