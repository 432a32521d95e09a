// QUILSCRP: a back end for the protocol tests that answers each request from a script file.
// The file is named by the PARM option (relative names in $QUILSCRP_DIR); its lines:
//   identity NAME VERSION RELEASE MODIFICATION   set at EPS_FUNC_INIT
//   answer FUNC RC SIZE HEX                      the next request FUNC (0: any) answers rc RC,
//                                                the bytes HEX and epit_size SIZE
// Lines starting with "#" are comments. A request without a line answers rc 0 and nothing.
#include "quil_epit.h"
#include "quil_eps.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Answer {
  int func;
  int rc;
  int32_t size;
  std::vector<uint8_t> bytes;
  bool used = false;
};

alignas(8) uint8_t g_buffer[quil::kAnswerWindow];
size_t g_used = 0;
std::vector<Answer> g_answers;
std::string g_identity = "QUILSCRP";
int g_version = 0, g_release = 0, g_modification = 0;

void load(const std::string &name) {
  g_answers.clear();
  std::string path = name;
  if (!name.empty() && name[0] != '/')
    if (const char *dir = std::getenv("QUILSCRP_DIR"))
      path = std::string(dir) + "/" + name;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "identity") {
      words >> g_identity >> g_version >> g_release >> g_modification;
    } else if (kind == "answer") {
      Answer a{};
      std::string hex;
      words >> a.func >> a.rc >> a.size >> hex;
      for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        uint8_t byte = 0;
        const auto [end, error] = std::from_chars(hex.data() + i, hex.data() + i + 2, byte, 16);
        if (error != std::errc() || end != hex.data() + i + 2)
          break;
        a.bytes.push_back(byte);
      }
      if (a.bytes.size() > sizeof g_buffer)
        a.bytes.resize(sizeof g_buffer);
      g_answers.push_back(std::move(a));
    }
  }
}

} // namespace

extern "C" __attribute__((visibility("default"))) void QUILSCRP(EPS *eps) {
  if (!eps)
    return;
  if (eps->func == EPS_FUNC_INIT) {
    const EPS_PAIR *pair = eps->pair_count > 0 ? eps->pair_list : nullptr;
    load(pair && pair->value ? pair->value : "");
    std::memset(eps->backend_id, ' ', 8);
    std::memcpy(eps->backend_id, g_identity.data(), std::min<size_t>(g_identity.size(), 8));
    eps->backend_version = static_cast<uint8_t>(g_version);
    eps->backend_release = static_cast<uint8_t>(g_release);
    eps->backend_modification = static_cast<uint8_t>(g_modification);
  }
  std::memset(g_buffer, 0, g_used);
  eps->epit_list = g_buffer;
  eps->epit_size = 0;
  eps->rc = 0;
  for (Answer &a : g_answers) {
    if (a.used || (a.func != 0 && a.func != eps->func))
      continue;
    a.used = true;
    if (!a.bytes.empty())
      std::memcpy(g_buffer, a.bytes.data(), a.bytes.size());
    g_used = a.bytes.size();
    eps->rc = static_cast<uint16_t>(a.rc);
    eps->epit_size = a.size;
    break;
  }
}
