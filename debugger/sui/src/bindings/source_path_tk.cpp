// The toolkit calls of the engine's source search path.
#include "bindings/source_path_tk.hpp"

#include "binding_support.hpp"

#include <orxdftk1.h>

namespace {

// Goes both to sendTextList and, inside its lambda, to the toolkit call. The two uses must stay
// the same number.
constexpr int REQ_FILEPATH_SET = 98;

} // namespace

// An empty result can also mean that the query failed. The two locations keep the query's failure
// apart from the one given to copyTextList.
std::vector<IString> SourcePathTK::defaultPaths() {
  uint32_t count = 0;
  char **entries = nullptr;
  if (dbs_filepath_get_defaults(services_.toolkitHandle(), &count, &entries) != 0) {
    services_.reportToolkitFailure("SFPTK1.1");
    return {};
  }
  return copyTextList(services_, count, entries, "SFPTK1.2");
}

std::vector<IString> SourcePathTK::currentPaths() {
  uint32_t count = 0;
  char **entries = nullptr;
  if (dbs_filepath_get_current(services_.toolkitHandle(), &count, &entries) != 0) {
    services_.reportToolkitFailure("SFPTK1.3");
    return {};
  }
  return copyTextList(services_, count, entries, "SFPTK1.4");
}

// sendTextList gets two callbacks, one that sends the pointer array and one that reads the error
// value from the toolkit.
uint32_t SourcePathTK::setPaths(uint32_t count, const IString *entries, int showMessage) {
  return sendTextList(
      services_, REQ_FILEPATH_SET, count, entries, showMessage,
      [this](uint32_t n, const char *const *pointers) {
        return dbd_filepath_set(services_.toolkitHandle(), REQ_FILEPATH_SET, n, pointers);
      },
      [this](uint32_t *error) { return dbs_filepath_set_error(services_.toolkitHandle(), error); },
      "SFPTK1.5", "SFPTK1.6");
}
