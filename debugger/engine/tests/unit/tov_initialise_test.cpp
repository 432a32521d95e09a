// The one-time loading of the TOV evaluator over recording OS services, and
// the library search of the host's services over files on PATH.
#include "../fakes/null_tov_evaluator.hpp"
#include "eval/tov_evaluator.hpp"
#include "eval/tov_evaluator_support.hpp"
#include "host/cul_os_services.hpp"
#include "host/engine_host_services.hpp"
#include "transport/request_queue.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

Null_Tov_Evaluator tov_object;
// recording_create is handed out as a plain function address and cannot carry state of its own, so
// it records in these globals, which SetUp resets for each test.
std::vector<uint32_t> creates;
void *create_services = nullptr;

// Operation 0 hands out the shared object and remembers the services it was given; other
// operations give null. Both answer 1. A load followed by a release therefore leaves 0, 1 in
// creates.
uint16_t recording_create(uint32_t operation, void *services, TovEvaluator **object) {
  creates.push_back(operation);
  if (operation == 0) {
    create_services = services;
    *object = &tov_object;
  } else {
    *object = nullptr;
  }
  return 1;
}

class Names_Host : public Engine_Host_Services {
public:
  using Engine_Host_Services::Engine_Host_Services;
  void evaluator_suffix_for_language(CUL_Pointer_List<IString> &list, uint8_t language) override {
    languages.push_back(language);
    for (const std::string &name : names)
      list.append(new IString(name));
  }
  // One library by default; a test clears the list to play a host that knows none.
  std::vector<std::string> names{"ORXDXSM1.DLL"};
  std::vector<uint8_t> languages;
};

// Records every search, load and lookup; finds what the test lets it.
class Recording_Services : public Win32_OS_Services {
public:
  Recording_Services() : Win32_OS_Services(nullptr, IString()) {}
  Engine_Host_Services *host_services() override { return has_host ? &host : nullptr; }
  // A missing library gives an empty result, which is how a failed search shows; other names give
  // a made-up path such as /lib/TOV.so. The search is logged in both cases.
  IString &find_library(IString &result, const IString &name) override {
    log.push_back("find " + name.str());
    result = missing.count(name.str()) != 0 ? IString() : IString("/lib/" + name.str() + ".so");
    return result;
  }
  void *load_library(const IString &name, const IString &list) override {
    log.push_back("load " + name.str() + " " + list.str());
    // The object's own address serves as a library handle that is not null; find_entry_point
    // ignores it, so nothing is really loaded.
    return loads ? this : nullptr;
  }
  void *find_entry_point(void *, const IString &name) override {
    log.push_back("entry " + name.str());
    return has_create ? reinterpret_cast<void *>(&recording_create) : nullptr;
  }
  // Counts lines that begin with the prefix, as rfind with position 0 matches only at the start:
  // "find" counts the searches, while "load ORXDXSM1.DLL search" checks the arguments too.
  size_t count(const std::string &prefix) const {
    return size_t(std::count_if(log.begin(), log.end(), [&](const std::string &line) {
      return line.rfind(prefix, 0) == 0;
    }));
  }
  // Declared before host, which takes its address on construction.
  Request_Queue queue;
  Names_Host host{&queue};
  bool has_host = true;
  bool loads = true;
  bool has_create = true;
  std::set<std::string> missing;
  std::vector<std::string> log;
};

class Tov_Initialise_Test : public ::testing::Test {
protected:
  void SetUp() override {
    // What was loaded is shared by all TOV_Evaluator_Support objects, so a test must start from a
    // released state. The release comes before the clearing because it can itself add an operation
    // to creates.
    TOV_Evaluator_Support().release();
    creates.clear();
    create_services = nullptr;
  }
  // Releases while os still exists, since the evaluator was created with its address.
  void TearDown() override { TOV_Evaluator_Support().release(); }
  uint16_t initialise() { return TOV_Evaluator_Support().initialise(&os, IString("search")); }
  Recording_Services os;
};

TEST_F(Tov_Initialise_Test, WithoutTheRepositoryLibraryNothingLoadsAndTheAnswerStays) {
  // TOVIR is the last of the four names searched, so the log shows the three others being looked
  // for first, and no load after it.
  os.missing = {"TOVIR"};
  EXPECT_EQ(initialise(), 0u);
  EXPECT_EQ(os.log,
            (std::vector<std::string>{"find TOVDBG", "find TOV", "find TOVTC", "find TOVIR"}));
  EXPECT_EQ(os.host.languages, std::vector<uint8_t>{8});
  os.log.clear();
  // TOVIR could be found from here on, but the failure is remembered: the second call answers 0
  // without searching.
  os.missing.clear();
  EXPECT_EQ(initialise(), 0u);
  EXPECT_TRUE(os.log.empty()) << "no second search";
  EXPECT_EQ(TOV_Evaluator_Support().evaluator(), nullptr);
}

TEST_F(Tov_Initialise_Test, NoHostOrNoLibraryNamesFailQuietly) {
  os.has_host = false;
  EXPECT_EQ(initialise(), 0u);
  EXPECT_TRUE(os.log.empty());
  // Without this release the remembered failure would answer the next call, and the case of no
  // library names would not be tried.
  TOV_Evaluator_Support().release();
  os.has_host = true;
  os.host.names.clear();
  EXPECT_EQ(initialise(), 0u);
  EXPECT_EQ(os.count("load"), 0u);
  EXPECT_TRUE(creates.empty());
  TOV_Evaluator_Support().release();
  EXPECT_EQ(TOV_Evaluator_Support().initialise(nullptr, IString()), 0u);
}

TEST_F(Tov_Initialise_Test, ALibraryWithoutCreateIsLoadedButNotUsed) {
  os.has_create = false;
  EXPECT_EQ(initialise(), 0u);
  // The second word is the search list passed to initialise, handed on to the loader unchanged.
  EXPECT_EQ(os.count("load ORXDXSM1.DLL search"), 1u);
  EXPECT_EQ(os.count("entry create"), 1u);
  EXPECT_EQ(TOV_Evaluator_Support().evaluator(), nullptr);
  // The release gives nothing back to a library that made nothing.
  TOV_Evaluator_Support().release();
  EXPECT_TRUE(creates.empty());
}

TEST_F(Tov_Initialise_Test, SuccessCreatesOnceUntilReleased) {
  EXPECT_EQ(initialise(), 1u);
  EXPECT_EQ(creates, std::vector<uint32_t>{0});
  EXPECT_EQ(create_services, &os);
  EXPECT_EQ(TOV_Evaluator_Support().evaluator(), &tov_object);
  EXPECT_EQ(initialise(), 1u);
  EXPECT_EQ(creates.size(), 1u);
  // Four names searched by the first call; the second call answered from the remembered success.
  EXPECT_EQ(os.count("find"), 4u);
  TOV_Evaluator_Support().release();
  // The release calls the library's create function again, with operation 1, to give the evaluator
  // back.
  EXPECT_EQ(creates, (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(TOV_Evaluator_Support().evaluator(), nullptr);
  // After the release the whole check runs again.
  EXPECT_EQ(initialise(), 1u);
  // Four searches before the release and four after it.
  EXPECT_EQ(os.count("find"), 8u);
  EXPECT_EQ(os.count("load"), 2u);
  EXPECT_EQ(creates, (std::vector<uint32_t>{0, 1, 0}));
}

TEST_F(Tov_Initialise_Test, TwoCallersAtOnceCreateOnce) {
  // Each thread writes its own element, and both are read only after the joins, so the answers
  // need no lock.
  uint16_t answers[2] = {0, 0};
  std::thread first([&] { answers[0] = initialise(); });
  std::thread second([&] { answers[1] = initialise(); });
  first.join();
  second.join();
  EXPECT_EQ(answers[0], 1u);
  EXPECT_EQ(answers[1], 1u);
  // The recording fakes take no lock either, so the test relies on initialise letting one caller
  // do the loading while the other waits for its answer.
  EXPECT_EQ(creates, std::vector<uint32_t>{0});
}

// The host's library search finds the file the library loader opens.
class Library_Search_Test : public ::testing::Test {
protected:
  void SetUp() override {
    // The process number keeps test programs running at the same time out of each other's folder.
    folder = std::filesystem::temp_directory_path() / ("tov_search_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (const char *file : {"TOVIR.so", "TOVDBG.so"})
      std::ofstream(folder / file) << "x";
    const char *path = std::getenv("PATH");
    saved_path = path == nullptr ? "" : path;
    // PATH is replaced, not extended, so a TOVTC installed elsewhere on the machine cannot be
    // found by the last row.
    setenv("PATH", folder.c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", saved_path.c_str(), 1);
    std::filesystem::remove_all(folder);
  }
  std::filesystem::path folder;
  std::string saved_path;
};

TEST_F(Library_Search_Test, LibraryNamesFindTheirSharedObjectsOnPath) {
  Host_OS_Services os(nullptr, IString());
  // The rows cover a bare name that gains .so, a lower-case name whose .dll gives way to .so and
  // still finds the upper-case file, and a name without a file, which must give an empty result.
  const struct {
    const char *name;
    const char *file;
  } rows[] = {{"TOVIR", "TOVIR.so"}, {"tovdbg.dll", "TOVDBG.so"}, {"TOVTC", nullptr}};
  for (const auto &row : rows) {
    IString found;
    os.find_library(found, IString(row.name));
    if (row.file == nullptr) {
      EXPECT_TRUE(found.isEmpty()) << row.name << ": " << found.str();
      continue;
    }
    ASSERT_FALSE(found.isEmpty()) << row.name;
    // The found name is the file's path in the engine's canonical form:
    // upper case, backslashes.
    std::string lower = found.str();
    std::replace(lower.begin(), lower.end(), '\\', '/');
    std::string expected = (folder / row.file).string();
    // Both sides are lowered because the temporary folder's own case is lost in the found name:
    // \TMP\TOV_SEARCH_42\TOVIR.SO and /tmp/tov_search_42/TOVIR.so both become
    // /tmp/tov_search_42/tovir.so.
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    std::transform(expected.begin(), expected.end(), expected.begin(), ::tolower);
    EXPECT_EQ(lower, expected) << found.str();
  }
}

} // namespace
