// The TOVIR list: only the items the host's path search finds are kept.
#include "host/cul_os_services.hpp"
#include "repository_paths.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// search_file is answered from the test's own set, so no folder is read. It notes the name and the
// list before it decides, which puts items that are not found into asked too, in the order of the
// calls.
class Recording_Services : public Win32_OS_Services {
public:
  Recording_Services() : Win32_OS_Services(nullptr, IString()) {}
  IString &search_file(IString &result, const IString &name, const IString &list) override {
    asked.push_back(name.str());
    lists.push_back(list.str());
    result = found.count(name.str()) != 0 ? IString("/repository/" + name.str()) : IString();
    return result;
  }
  std::set<std::string> found;
  std::vector<std::string> asked;
  std::vector<std::string> lists;
};

TEST(RepositoryPaths, KeepsTheFoundItemsInOrder) {
  struct Case {
    const char *value;
    std::set<std::string> found;
    std::vector<std::string> asked;
    const char *kept; // null: none
  } cases[] = {
      {";;a;;b;", {"b"}, {"a", "b"}, "b"},
      {"a;b;c", {"a", "c"}, {"a", "b", "c"}, "a;c"},
      {";;a;;b;", {}, {"a", "b"}, nullptr},
      {"", {}, {}, nullptr},
      {";;;", {}, {}, nullptr},
  };
  for (const Case &c : cases) {
    Recording_Services services;
    services.found = c.found;
    std::optional<std::string> kept = tov::filter_repository_paths(c.value, &services);
    EXPECT_EQ(services.asked, c.asked) << c.value;
    for (const std::string &list : services.lists)
      EXPECT_EQ(list, "") << "the second text is empty";
    // A null kept stands for an empty optional, which is a different answer from an optional
    // holding an empty string.
    if (c.kept == nullptr)
      EXPECT_FALSE(kept.has_value()) << c.value;
    else
      EXPECT_EQ(kept.value_or("(none)"), c.kept) << c.value;
  }
}

TEST(RepositoryPaths, UnsetAsksNothing) {
  Recording_Services services;
  EXPECT_FALSE(tov::filter_repository_paths(nullptr, &services).has_value());
  EXPECT_TRUE(services.asked.empty());
}

// A value longer than 16 bits can count is read whole: the item at its end
// is still asked for and kept.
TEST(RepositoryPaths, LongValueIsMeasuredInFull) {
  std::string value(70000, ';');
  std::string long_name(300, 'x');
  // The 300 letters overwrite positions 10 to 309, so the length stays 70000 until "last.ir" adds
  // 7. Cut to 16 bits, 70007 would become 4471: the long name would still be seen, but not the
  // item at the end.
  value.replace(10, long_name.size(), long_name);
  value += "last.ir";
  ASSERT_EQ(value.size(), 70007u);
  Recording_Services services;
  services.found = {"last.ir", long_name};
  std::optional<std::string> kept = tov::filter_repository_paths(value.c_str(), &services);
  ASSERT_EQ(services.asked.size(), 2u);
  EXPECT_EQ(services.asked.back(), "last.ir");
  EXPECT_EQ(kept.value_or("(none)"), long_name + ";last.ir");
}

} // namespace
