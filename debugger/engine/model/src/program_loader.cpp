/*
 * Splits a blank-separated text into words and collects program names from paths, letting the
 * session's OS services normalise both when there are any.
 */
#include "program_loader.hpp"

#include "cul_os_services.hpp"
#include "engine_session.hpp"

Program_Loader::Program_Loader(Engine_Session *session, Program_Model_Root *root)
    : session_(session), root_(root) {}

Program_Loader::~Program_Loader() = default;

// Only the space character separates, and runs of spaces give no empty words: "  a   b " yields
// "a" and "b". Words are appended to what result already holds.
void Program_Loader::split_path_list(std::vector<IString> &result, const IString &text) {
  const std::string &all = text.str();
  CUL_OS_Services *os = session_->os_services();
  size_t at = 0;
  while (at < all.size()) {
    size_t start = all.find_first_not_of(' ', at);
    if (start == std::string::npos)
      break;
    size_t end = all.find(' ', start);
    if (end == std::string::npos)
      end = all.size();
    IString word(all.substr(start, end - start));
    if (os != nullptr)
      os->canonical_name(word);
    result.push_back(word);
    at = end;
  }
}

void Program_Loader::take_program_names(const std::vector<IString> &paths) {
  CUL_OS_Services *os = session_->os_services();
  for (const IString &path : paths) {
    IString stem = path;
    // Without OS services the whole path serves as the name.
    if (os != nullptr)
      os->stem_of(stem, path);
    program_names_.push_back(stem);
  }
}
