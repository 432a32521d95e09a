// The message catalog beside the programs holds a text for every message
// number the facility's sources name.
#include "msgcat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Collects the message numbers written in the source folder and looks each one up in the catalog.
// The scan takes any lone four-digit number starting with 3, in comments too, and the set keeps
// one of each. ORX_BIN_DIR and ORX_SOURCE_DIR must be set.
TEST(MessageCatalog, EveryNumberTheFacilityIssuesHasAText) {
  const std::string catalog_path = std::string(std::getenv("ORX_BIN_DIR")) + "/orxnmac.msg";
  msgcat_t catalog = msgcat_open(catalog_path.c_str());
  ASSERT_NE(catalog, nullptr) << catalog_path;
  std::set<int> numbers;
  const std::regex number(R"(\b3[0-9]{3}\b)");
  const fs::path sources = fs::path(std::getenv("ORX_SOURCE_DIR")) / "preproc/nmacro/src";
  for (const auto &entry : fs::directory_iterator(sources)) {
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string body = text.str();
    for (auto it = std::sregex_iterator(body.begin(), body.end(), number);
         it != std::sregex_iterator(); ++it)
      numbers.insert(std::stoi(it->str()));
  }
  // Guards against a scan that finds nothing, for instance because files could not be read: the
  // loop below would then pass without testing anything.
  EXPECT_GT(numbers.size(), 100u);
  for (const int n : numbers)
    EXPECT_NE(msgcat_get(catalog, 1, n), nullptr) << "no text for ORX" << n;
  // A text with inserts names them as %1, %2.
  EXPECT_STREQ(msgcat_get(catalog, 1, 3790), "Subscript %2 of %1 is above its upper bound.");
  msgcat_close(catalog);
}

} // namespace
