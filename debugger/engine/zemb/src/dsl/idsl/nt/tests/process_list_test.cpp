// The services' process list, judged against ps.
#include "debuggee_test_support.hpp"
#include "process_description.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

struct Row {
  std::string texts[Process_Description::text_count];
};

// pid → parent pid as ps shows them.
std::map<uint32_t, uint32_t> ps_processes() {
  std::map<uint32_t, uint32_t> shown;
  FILE *ps = ::popen("ps -eo pid=,ppid=", "r");
  EXPECT_NE(ps, nullptr);
  if (ps == nullptr)
    return shown;
  unsigned long pid = 0, parent = 0;
  while (std::fscanf(ps, "%lu %lu", &pid, &parent) == 2)
    shown[static_cast<uint32_t>(pid)] = static_cast<uint32_t>(parent);
  ::pclose(ps);
  return shown;
}

// The list as rows keyed by their first text; each description's owner is
// the services.
std::map<std::string, Row> process_list(NT_Debuggee_OS &os) {
  CUL_Pointer_List<Process_Description> list;
  EXPECT_EQ(&os.process_list(list), &list);
  std::map<std::string, Row> rows;
  for (uint32_t i = 0; i < list.count(); ++i) {
    std::unique_ptr<Process_Description> description(list.at(i));
    EXPECT_EQ(description->owner(), &os);
    Row row;
    for (uint32_t t = 0; t < Process_Description::text_count; ++t)
      row.texts[t] = description->text(t).str();
    EXPECT_TRUE(rows.emplace(row.texts[0], row).second) << "listed twice: " << row.texts[0];
  }
  return rows;
}

class Child {
public:
  explicit Child(std::vector<std::string> args) {
    std::vector<char *> argv;
    for (auto &a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawnp(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
      pid_ = 0;
  }
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Child(const Child &) = delete;
  Child &operator=(const Child &) = delete;
  std::string pid() const { return std::to_string(pid_); }

private:
  pid_t pid_ = 0;
};

TEST(ProcessList, EveryProcessPsShowsWithItsParentThenItsName) {
  Scripted_Services services;
  Child sleeper({"sleep", "30"});
  ASSERT_NE(sleeper.pid(), "0");

  const auto before = ps_processes();
  const auto rows = process_list(services.os());
  const auto after = ps_processes();

  size_t checked = 0;
  for (const auto &[pid, parent] : before) {
    const auto later = after.find(pid);
    if (later == after.end() || later->second != parent)
      continue; // ended or re-parented while we looked
    const auto row = rows.find(std::to_string(pid));
    ASSERT_NE(row, rows.end()) << "pid " << pid;
    EXPECT_EQ(row->second.texts[1], std::to_string(parent)) << "pid " << pid;
    EXPECT_FALSE(row->second.texts[2].empty()) << "pid " << pid;
    EXPECT_EQ(row->second.texts[3], "") << "pid " << pid;
    EXPECT_EQ(row->second.texts[4], "") << "pid " << pid;
    ++checked;
  }
  EXPECT_GE(checked, 2u);

  const auto child = rows.find(sleeper.pid());
  ASSERT_NE(child, rows.end());
  EXPECT_EQ(child->second.texts[1], std::to_string(::getpid()));
  EXPECT_EQ(child->second.texts[2], "sleep");
}

} // namespace
