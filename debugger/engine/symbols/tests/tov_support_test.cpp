// The TOV evaluator's process-wide state: loaded once through the host's
// library services, released only when it was loaded.
#include "eval/tov_evaluator.hpp"
#include "eval/tov_evaluator_support.hpp"
#include "host/cul_os_services.hpp"
#include "host/engine_host_services.hpp"
#include "null_tov_evaluator.hpp"
#include "transport/request_queue.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Counting_Tov : public Null_Tov_Evaluator {
public:
  void releaseTypes() override { ++released_types; }
  int released_types = 0;
};

Counting_Tov the_tov;
std::vector<uint32_t> create_calls;
uint16_t create_answer = 1;

// Answers 1 for done, as the evaluator library does.
uint16_t create(uint32_t operation, void *, TovEvaluator **object) {
  create_calls.push_back(operation);
  if (operation == 0 && create_answer != 0)
    *object = &the_tov;
  return create_answer;
}

// Names ORXDXSM1 as the TOV language's evaluator library.
class Tov_Host : public Engine_Host_Services {
public:
  using Engine_Host_Services::Engine_Host_Services;
  void evaluator_suffix_for_language(CUL_Pointer_List<IString> &list, uint8_t language) override {
    if (language == 8)
      list.append(new IString("ORXDXSM1"));
  }
};

// Finds the object model's run time, and "create" in a library named
// ORXDXSM1 only when told to.
class Library_Services : public Win32_OS_Services {
public:
  Library_Services() : Win32_OS_Services(nullptr, IString()) {}
  Engine_Host_Services *host_services() override { return &host_; }
  IString &find_library(IString &result, const IString &name) override {
    return result = IString("/lib/" + name.str() + ".so");
  }
  void *load_library(const IString &name, const IString &) override {
    names.push_back(name.str());
    return has_library ? this : nullptr;
  }
  void *find_entry_point(void *, const IString &name) override {
    entries.push_back(name.str());
    return has_entry ? reinterpret_cast<void *>(&create) : nullptr;
  }
  bool has_library = true;
  bool has_entry = true;
  std::vector<std::string> names;
  std::vector<std::string> entries;

private:
  Request_Queue queue_;
  Tov_Host host_{&queue_};
};

class Tov_Support_Test : public ::testing::Test {
protected:
  void SetUp() override {
    TOV_Evaluator_Support().release();
    create_calls.clear();
    create_answer = 1;
  }
  void TearDown() override { TOV_Evaluator_Support().release(); }
  Library_Services os_;
};

TEST_F(Tov_Support_Test, NoEvaluatorBeforeInitialisationOrAfterRelease) {
  EXPECT_EQ(TOV_Evaluator_Support().evaluator(), nullptr);
  ASSERT_EQ(TOV_Evaluator_Support().initialise(&os_, IString()), 1);
  EXPECT_EQ(os_.names, std::vector<std::string>{"ORXDXSM1"});
  EXPECT_EQ(os_.entries, std::vector<std::string>{"create"});
  EXPECT_EQ(TOV_Evaluator_Support().evaluator(), &the_tov);
  EXPECT_EQ(TOV_Evaluator_Support().initialise(&os_, IString()), 1) << "the recorded state";
  EXPECT_EQ(os_.names.size(), 1u) << "loaded once";
  TOV_Evaluator_Support().release_types();
  EXPECT_EQ(the_tov.released_types, 1);
  TOV_Evaluator_Support().release();
  EXPECT_EQ(create_calls, (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(TOV_Evaluator_Support().evaluator(), nullptr);
}

TEST_F(Tov_Support_Test, FailedLoadIsAttemptedOnceAndNeverReleased) {
  struct Case {
    const char *name;
    bool library, entry;
    uint16_t answer;
  } cases[] = {{"no library", false, true, 0},
               {"no create", true, false, 0},
               {"create refuses", true, true, 0}};
  for (const Case &c : cases) {
    TOV_Evaluator_Support().release();
    create_calls.clear();
    os_.has_library = c.library;
    os_.has_entry = c.entry;
    create_answer = c.answer;
    EXPECT_EQ(TOV_Evaluator_Support().initialise(&os_, IString()), 0) << c.name;
    EXPECT_EQ(TOV_Evaluator_Support().evaluator(), nullptr) << c.name;
    os_.has_library = os_.has_entry = true;
    create_answer = 1;
    EXPECT_EQ(TOV_Evaluator_Support().initialise(&os_, IString()), 0) << c.name << ": attempted";
    TOV_Evaluator_Support().release_types(); // nothing to release
    TOV_Evaluator_Support().release();
    EXPECT_EQ(std::count(create_calls.begin(), create_calls.end(), 1u), 0) << c.name;
  }
  EXPECT_EQ(TOV_Evaluator_Support().initialise(&os_, IString()), 1) << "a later session loads";
}

} // namespace
