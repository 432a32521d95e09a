// The connection functions of the fake toolkit.
#include "fake_state.hpp"

#include <orxdftk1.h>

using namespace tkfake::detail;

namespace {

// Logs the connection calls and plays their scripted results, and serves the option words a
// program reads when it starts. Opening stores the window that is to be notified, then queues a
// request on the connection channel, whose message number cms_msgnum sets. The option queries
// share one reader that takes the first value of the answer as the result. Fixed-size text fields
// are read up to their size, as they may have no terminator.
std::string field(const char *data, size_t size) {
  return text(std::string(data, strnlen(data, size)).c_str());
}

std::string connectInfo(const cma_connect_info *info) {
  // Null is logged as a word, so a test can tell it from a block of zeros.
  if (info == nullptr)
    return "null";
  // The sizeof works because these members are char arrays; with a pointer member it would give
  // the pointer's size and cut the text.
  return "{type=" + number(info->connection_type) + ", reserved=" + number(info->reserved) +
         ", service=" + field(info->service, sizeof info->service) +
         ", partner=" + field(info->partner, sizeof info->partner) +
         ", remote=" + number(info->remote) + ", extra=" + field(info->extra, sizeof info->extra) +
         ", engine=" + field(info->engine_library, sizeof info->engine_library) +
         ", mode=" + number(info->connect_mode) + "}";
}

uint32_t word(const char *name) {
  // There is no separate return code, so a nonzero value is not a failure. Without an answer the
  // caller gets 99 as the word itself.
  Answer answer;
  if (!query(name, "", answer))
    return 99;
  return static_cast<uint32_t>(numberAt(answer, 0));
}

} // namespace

extern "C" {

uint16_t cma_open(int16_t *handle, uint16_t token, const cma_connect_info *info, uint8_t mode,
                  void *notify) {
  // A refused open leaves -1, so a caller that ignores the return code does not go on with handle
  // 0.
  if (handle != nullptr)
    *handle = -1;
  // Comes before the request, because its completion may be posted at once and needs the window.
  setNotifyWindow(notify);
  const uint16_t rc = request("cma_open",
                              "token=" + number(token) + ", info=" + connectInfo(info) +
                                  ", mode=" + number(mode) + ", window=" + pointer(notify),
                              Channel::connection, token);
  // Every accepted open gives handle 0, so the handle does not tell two connections apart.
  if (rc == 0 && handle != nullptr)
    *handle = 0;
  return rc;
}

uint16_t cma_close(int16_t handle, uint16_t token) {
  return request("cma_close", "handle=" + number(handle) + ", token=" + number(token),
                 Channel::connection, token);
}

uint16_t cms_msgnum(uint16_t message) {
  setMessageNumber(Channel::connection, message);
  return action("cms_msgnum", "message=" + number(message));
}

// Narrowed to a byte: a scripted 256 would read as 0.
uint8_t cms_remote(void) { return static_cast<uint8_t>(word("cms_remote")); }
uint32_t cms_fct_startup(void) { return word("cms_fct_startup"); }
uint32_t cms_fct_general_functions(void) { return word("cms_fct_general_functions"); }
uint32_t cms_fct_file_options(void) { return word("cms_fct_file_options"); }
uint32_t cms_fct_storage_options(void) { return word("cms_fct_storage_options"); }
uint32_t cms_fct_breakpoint_options(void) { return word("cms_fct_breakpoint_options"); }
uint32_t cms_fct_monitor_options(void) { return word("cms_fct_monitor_options"); }
uint32_t cms_fct_windows_options(void) { return word("cms_fct_windows_options"); }
uint32_t cms_fct_run_options(void) { return word("cms_fct_run_options"); }
uint32_t cms_fct_exception_options(void) { return word("cms_fct_exception_options"); }
uint32_t cms_fct_stack_options(void) { return word("cms_fct_stack_options"); }

uint16_t tk_rc_from_last_cma_or_dba(void) {
  // Logs the call; the action's own result is dropped in favour of the remembered code.
  action("tk_rc_from_last_cma_or_dba", "");
  return lastReturnCode();
}

void suiCommandLine(const char *name) { action("suiCommandLine", "name=" + text(name)); }
void suiOpenDumpFile(void) { action("suiOpenDumpFile", ""); }

} // extern "C"
