// Opening the engine connection from the command line's values.
#include "bindings/engine_tk.hpp"
#include "control/connection_wait_window.hpp"
#include "control/control_object.hpp"
#include "services/connection_parameters.hpp"
#include "services/error_reporting.hpp"
#include "services/ui_events.hpp"
#include "the_control_object.hpp"

#include <orxdftk1.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Turns the command line's connection values into a cma_connect_info, opens the engine connection
// with it and waits for the reply. A failure is shown to the user before its code is returned, so
// a caller only has to test for 0. Both the open call and the later reply can fail, and each has
// its own messages.
enum ConnectionText : int {
  TEXT_NO_TRANSPORT = 17150, // 17151 to 17154: an entry of the transport is missing
  TEXT_ENGINE_NOT_CONNECTED = 17155,
  TEXT_WAITING_FOR_ENGINE = 17157,
};

// Needs a size of at least 1. With a size of 8, a text of 10 characters is cut to 7 plus the
// terminator.
void copyField(char *field, size_t size, const std::string &text) {
  // The command line refuses longer texts; cut rather than overflow.
  const size_t n = std::min(text.size(), size - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

bool given(const std::string &text) { return text != kUninitialized; }

} // namespace

// Case does not matter for ASCII letters: "tcpip" becomes "TCPIP" and gives 6. An unknown name
// gives 8, the same as LOCAL.
int protocolType(std::string_view protocol) {
  std::string name(protocol);
  for (char &c : name)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  static const std::pair<const char *, int> types[] = {
      {"APPC", 4},    {"3270", 2},  {"NETBIOS", 3}, {"TCPIP", 6}, {"UDP", 15},
      {"COMPORT", 7}, {"LOCAL", 8}, {"MODEM", 9},   {"PIPE", 1},  {"LPT", 17}};
  for (const auto &[text, code] : types)
    if (name == text)
      return code;
  return 8;
}

cma_connect_info connectInfoFor(const ConnectionParameters &parameters) {
  cma_connect_info info{};
  info.connection_type = 8;
  info.connect_mode = 1;
  // Host, port, protocol and connect mode count only for a remote connection; a local one keeps
  // type 8 and mode 1.
  if (parameters.remote != 0) {
    info.remote = 1;
    info.connection_type =
        given(parameters.protocol) ? static_cast<uint32_t>(protocolType(parameters.protocol)) : 6;
    info.connect_mode = parameters.connectMode == "wait" ? 2 : 1;
    if (given(parameters.host))
      copyField(info.partner, sizeof info.partner, parameters.host);
    // Only type 6 fills in a service, with "8000" when no port was given.
    if (info.connection_type == 6)
      copyField(info.service, sizeof info.service,
                given(parameters.port) ? parameters.port : std::string("8000"));
  }
  if (given(parameters.engine))
    copyField(info.engine_library, sizeof info.engine_library, parameters.engine);
  return info;
}

uint16_t openEngineConnection(EngineTK &binding, HWND__ *window,
                              const ConnectionParameters &parameters) {
  (void)binding;
  const cma_connect_info info = connectInfoFor(parameters);
  cms_msgnum(UIEV_CONNECTION_COMMAND_DONE);
  dbs_msgnum(UIEV_DEBUG_COMMAND_DONE);
  // Declared out here so that the window stays until the function returns, through the whole wait
  // for the reply.
  std::unique_ptr<ConnectionWaitWindow> waitWindow;
  if (info.connect_mode == 2)
    waitWindow = std::make_unique<ConnectionWaitWindow>(TEXT_WAITING_FOR_ENGINE);
  const uint16_t opened =
      cma_open(theControlObject->toolkitHandleField(), REQ_OPEN_CONNECTION, &info, 1, window);
  if (opened >= 90 && opened <= 94) {
    // The result selects the text: 92 shows 17150 + 2 = 17152.
    showFatalMessage(TEXT_NO_TRANSPORT + (opened - 90), 0);
    return opened;
  }
  if (opened != 0) {
    reportToolkitFailure("ENGINETK1.0");
    return opened;
  }
  // A result of 0 from cma_open is not yet a connection; the outcome comes with the reply to this
  // request.
  const uint16_t rc = theControlObject->waitForEngineReply(REQ_OPEN_CONNECTION, nullptr, 0, 1, 1);
  if (rc == TKRC_ENGINE_NOT_CONNECTED)
    showFatalMessage(TEXT_ENGINE_NOT_CONNECTED, 0);
  else if (rc != 0)
    reportToolkitFailure("ENGINETK1.1");
  return rc;
}
