// Session, capability record and host services, in process with the fake
// layers.
#include "engine_fakes.hpp"
#include "model_fakes.hpp"

#include "epdc/session/engine_capabilities.hpp"
#include "epdc/session/engine_session.hpp"
#include "epdc/session/epdc_language_table.hpp"
#include "epdc/session/program_model_root.hpp"
#include "host/cul_os_services.hpp"
#include "host/engine_host_services.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/program_loader.hpp"
#include "transport/engine_packets.hpp"
#include "transport/engine_transport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

// The names come in pairs, prefixed and plain. SetUp() unsets them, so that values in the
// environment of whoever runs the tests can't change a result.
const char *const options[] = {
    "ORX_DBG_TAB",           "DEBUG_TAB",           "ORX_DBG_TABGRID", "DEBUG_TABGRID",
    "ORX_DBG_CASESENSITIVE", "DEBUG_CASESENSITIVE", "ORX_DBG_X",       "DEBUG_X"};

class Engine_Session_Test : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char *name : options)
      unsetenv(name);
    // The fakes are shared by all tests in the process, so flags, lists and counters of an earlier
    // test are put back to their defaults.
    fake_layers() = Fake_Layers();
  }
  void TearDown() override { remote_disconnect(); }

  // Variables and fake layers that a session should see are set before this call, and tests that
  // need other settings disconnect and connect again.
  Engine_Session *connect(uint32_t mode = 1) {
    EXPECT_EQ(remote_connect("", "", mode, nullptr), 0);
    return connected_session();
  }
  static Engine_Host_Services *host(Engine_Session *s) { return s->os_services()->host_services(); }
};

TEST_F(Engine_Session_Test, ExpandTabs) {
  struct Case {
    const char *grid;
    const char *line;
    const char *expanded;
  };
  // Without a grid, a tab becomes 8 blanks wherever it stands: "a\tb" gets 8, not 7. With grid 4
  // it fills up to the next multiple of 4: after "ab" it gives 2 blanks, after "a" it gives 3.
  for (Case c : {Case{nullptr, "a\tb", "a        b"}, Case{"4", "ab\tc", "ab  c"},
                 Case{"4", "\tx", "    x"}, Case{"4", "a\tb\tc", "a   b   c"}}) {
    if (c.grid != nullptr)
      setenv("ORX_DBG_TABGRID", c.grid, 1);
    Engine_Session *s = connect();
    IString line(c.line);
    s->expand_tabs(line);
    EXPECT_EQ(line.str(), c.expanded) << c.line;
    remote_disconnect();
    unsetenv("ORX_DBG_TABGRID");
  }
}

TEST_F(Engine_Session_Test, TabAndCaseSensitiveOptions) {
  struct Case {
    const char *tab;
    uint32_t width;
  };
  // The value counts only if it is a number as a whole. "4a" isn't cut down to 4 but falls back to
  // 8, as do an empty and an unset variable.
  for (Case c : {Case{"4", 4}, Case{"4a", 8}, Case{"", 8}, Case{nullptr, 8}}) {
    if (c.tab != nullptr)
      setenv("DEBUG_TAB", c.tab, 1);
    EXPECT_EQ(connect()->tab_width(), c.width) << (c.tab ? c.tab : "unset");
    remote_disconnect();
    unsetenv("DEBUG_TAB");
  }
  EXPECT_FALSE(connect()->is_case_sensitive());
  remote_disconnect();
  setenv("ORX_DBG_CASESENSITIVE", "yes", 1);
  EXPECT_TRUE(connect()->is_case_sensitive());
}

TEST_F(Engine_Session_Test, JavaRuntimeModules) {
  Engine_Session *s = connect();
  struct Case {
    const char *name;
    bool java;
  };
  // A match needs a name beginning with "qwb" and ending in ".dll", in either case. The three
  // refused names each break one part of that: the ending, the beginning, and the length of the
  // beginning.
  for (Case c : {Case{"qwbrt.dll", true}, Case{"QWB.DLL", true}, Case{"QWBRT.EXE", false},
                 Case{"XQWB.DLL", false}, Case{"QW.DLL", false}})
    EXPECT_EQ(s->is_java_runtime_module(c.name), c.java) << c.name;
}

TEST(Engine_Language_Table, BothDirections) {
  // Each pair is the engine's number, then the client's. Most differ, so swapping the two
  // directions would be noticed.
  const uint32_t pairs[][2] = {{1, 0x80}, {2, 1}, {3, 2},  {5, 5},   {6, 6},
                               {7, 3},    {9, 4}, {10, 7}, {11, 11}, {12, 10}};
  for (auto [engine, epdc] : pairs) {
    EXPECT_EQ(epdc_language_from_engine(engine), epdc);
    EXPECT_EQ(engine_language_from_epdc(epdc), engine);
  }
  // Numbers without a counterpart give 0 in both directions, so 0 can't be used as a language.
  EXPECT_EQ(epdc_language_from_engine(8), 0u);
  EXPECT_EQ(epdc_language_from_engine(4), 0u);
  EXPECT_EQ(engine_language_from_epdc(0x80), 1u);
  EXPECT_EQ(engine_language_from_epdc(9), 0u);
}

TEST_F(Engine_Session_Test, ColumnTables) {
  Engine_Session *s = connect();
  EXPECT_EQ(s->stack_column_count(), 8u);
  EXPECT_EQ(s->process_column_count(), 4u);
  EXPECT_EQ(s->stack_columns()[1][0], 166u);
  EXPECT_EQ(s->stack_columns()[7][3], 2u);
  EXPECT_EQ(s->process_columns()[2][0], 184u);
  s->set_client_type(6);
  // The table depends on the client type and is fetched anew after each change: the first column
  // value is 166 at first, then 178 for types 6 and 3.
  EXPECT_EQ(s->stack_columns()[1][0], 178u);
  s->set_client_type(3);
  EXPECT_EQ(s->stack_columns()[1][0], 178u);
}

TEST_F(Engine_Session_Test, ClientLettersAndFileNames) {
  Engine_Host_Services *h = host(connect());
  // The types without a letter of their own, including 0 and negative ones, fall back to "g".
  const std::pair<int32_t, const char *> letters[] = {{1, "x"},  {2, "x"},  {4, "p"}, {6, "b"},
                                                      {10, "j"}, {11, "f"}, {0, "g"}, {3, "g"},
                                                      {12, "g"}, {-1, "g"}, {5, "g"}};
  for (auto [type, letter] : letters)
    EXPECT_EQ(h->client_letter(type).str(), letter) << type;
  IString result;
  *h->national_language() = "g";
  // The name is built as base, "dh" or "di", client letter, national letter, "1" and the ending:
  // type 6 gives "b", and with "g" that makes "basedhbg1.hlp".
  EXPECT_EQ(h->help_file_name(result, "base", 6).str(), "basedhbg1.hlp");
  EXPECT_EQ(h->information_file_name(result, "base", 6).str(), "basedibg1.inf");
  *h->national_language() = "x";
  // The help name replaces the national letter "x" by "g", while the information name below keeps
  // it. In the last case "W" becomes "f".
  EXPECT_EQ(h->help_file_name(result, "B", 3).str(), "Bdhgg1.hlp");
  EXPECT_EQ(h->information_file_name(result, "B", 3).str(), "Bdigx1.inf");
  *h->national_language() = "W";
  EXPECT_EQ(h->help_file_name(result, "B", 1).str(), "Bdhxf1.hlp");
}

TEST_F(Engine_Session_Test, LocalesGiveNationalLanguages) {
  Engine_Host_Services *h = host(connect());
  // The country matters for Chinese alone: TW and CN have letters, HK has none. Case is ignored.
  // One session goes through all the rows, so an empty result also shows that the previous letter
  // was cleared.
  const std::pair<const char *, const char *> cases[] = {
      {"zh_TW", "t"}, {"zh_CN", "c"}, {"zh_HK", ""}, {"ja_JP", "j"}, {"de_DE", "g"},
      {"fr", "f"},    {"it_IT", "i"}, {"es", "e"},   {"pt_BR", "p"}, {"ko_KR", "k"},
      {"en_US", ""},  {"j", ""},      {"", ""},      {"ZH_tw", "t"}};
  for (auto [locale, letter] : cases) {
    h->set_locale(locale);
    EXPECT_EQ(h->national_language()->str(), letter) << locale;
  }
}

TEST_F(Engine_Session_Test, PrefixedEnvironment) {
  Engine_Host_Services *h = host(connect());
  struct Case {
    const char *prefixed;
    const char *plain;
    std::optional<std::string> value;
  };
  // The prefixed variable wins if it has text. An empty one counts as unset, so the plain one is
  // used, and if both are empty there is no value at all.
  for (Case c : {Case{"p", "d", "p"}, Case{"", "d", "d"}, Case{nullptr, "d", "d"},
                 Case{nullptr, nullptr, std::nullopt}, Case{"", "", std::nullopt}}) {
    // Both are removed first, because a null in the case means unset and must not see the value of
    // the round before.
    unsetenv("ORX_DBG_X");
    unsetenv("DEBUG_X");
    if (c.prefixed)
      setenv("ORX_DBG_X", c.prefixed, 1);
    if (c.plain)
      setenv("DEBUG_X", c.plain, 1);
    auto value = h->prefixed_environment("X");
    EXPECT_EQ(value.has_value(), c.value.has_value());
    if (value && c.value) {
      EXPECT_EQ(value->str(), *c.value);
    }
  }
}

TEST_F(Engine_Session_Test, EvaluatorLibraryNames) {
  Engine_Host_Services *h = host(connect());
  const std::pair<uint8_t, const char *> cases[] = {
      {2, "ORXdxcx1.dll"}, {3, "ORXdxcx1.dll"}, {5, "ORXdxrp1.dll"},  {6, "ORXdxcb1.dll"},
      {8, "ORXdxsm1.dll"}, {9, "ORXdxpl1.dll"}, {12, "ORXdxjv1.dll"}, {4, nullptr},
      {13, nullptr},       {0, nullptr},        {1, nullptr}};
  for (auto [language, name] : cases) {
    CUL_Pointer_List<IString> list;
    // Adds pointers to strings that the caller has to delete, as done at the end of the loop. A
    // language without a library leaves the list empty.
    h->evaluator_suffix_for_language(list, language);
    if (name == nullptr) {
      EXPECT_EQ(list.count(), 0u) << int(language);
      continue;
    }
    ASSERT_EQ(list.count(), 1u) << int(language);
    EXPECT_EQ(list.at(0)->str(), name);
    delete list.at(0);
  }
}

TEST_F(Engine_Session_Test, HostObjectsAreMadeOnceAndNoDebuggeeOSWithoutMachine) {
  Engine_Host_Services *h = host(connect());
  EXPECT_EQ(h->debuggee_os(), nullptr);
  EXPECT_EQ(h->machine(), nullptr);
  Evaluator_Manager *manager = h->evaluator_manager(nullptr);
  // Once the manager exists, the argument makes no difference: the same object comes back and the
  // counter stays at 1.
  EXPECT_EQ(h->evaluator_manager(&manager), manager);
  EXPECT_EQ(fake_layers().managers_made, 1);
  EXPECT_EQ(h->evaluator_services(), manager->service_block());
  Image_Loader *loader = h->image_loader();
  EXPECT_EQ(h->image_loader(), loader);
  EXPECT_EQ(fake_layers().loaders_made, 1);
  remote_disconnect();

  fake_layers().has_machine = true;
  // The services are fetched again because the earlier pointer belonged to the session that was
  // just ended. The machine flag is set before connecting, so the new session starts with it.
  h = host(connect());
  Debuggee_OS *system = h->debuggee_os();
  EXPECT_NE(system, nullptr);
  EXPECT_EQ(h->debuggee_os(), system);
  EXPECT_EQ(fake_layers().debuggee_os_made, 1);
  EXPECT_EQ(fake_layers().machines_made, 1);
  // Rules out that the comparison of the two instruction sets below succeeds merely because both
  // are null.
  EXPECT_NE(fake_machine_description().instruction_set(), nullptr);
  EXPECT_EQ(h->machine()->description(), &fake_machine_description());
  EXPECT_EQ(connected_session()->program_model_root()->instruction_set(),
            fake_machine_description().instruction_set());
}

TEST_F(Engine_Session_Test, CapabilityMasks) {
  Engine_Session *s = connect();
  Engine_Capabilities base(s, 6, true);
  EXPECT_EQ(base.fct_word(2), 0x8C400000u);
  EXPECT_EQ(base.fct_word(8), 0xFE000000u);

  // Made before the process is current, and asked again after each change below. The words must
  // therefore be worked out from the session's present state when asked, not stored at
  // construction.
  Engine_Capabilities plain(s, 6, false);
  Fake_Process process;
  process.no_start = true;
  s->program_loader()->process_reported(&process, 1);
  s->program_loader()->make_current(s->program_loader()->record_for(&process));
  // Worked out, 0xBC400000 gains 0x00100000 and loses 0x20000000, which leaves 0x9C500000. Of the
  // words below, word 5 comes to 0, since the mask 0x3FFF covers none of its set bits.
  EXPECT_EQ(plain.fct_word(2), (0xBC400000u | 0x00100000u) & ~0x20000000u);
  EXPECT_EQ(plain.fct_word(3), 0xC0200000u & ~0x40000000u);
  EXPECT_EQ(plain.fct_word(5), 0xBFF70000u & 0x3FFFu);
  EXPECT_EQ(plain.fct_word(8), 0xFF000000u & 0x807FFFFFu);
  EXPECT_EQ(plain.fct_word(9), 0xF0000000u & 0x4FFFFFFFu);
  EXPECT_EQ(plain.fct_word(1), 0x40000000u);
  // Takes the process away again, so that the next checks show the effect of the hook alone.
  s->program_loader()->make_current(nullptr);

  s->model()->set_hook_started(true);
  EXPECT_EQ(plain.fct_word(2), 0xBC400000u & ~0x00400000u);
  // The cleared bit isn't set in 0xC0200000 to begin with, so this word keeps its value with the
  // hook started.
  EXPECT_EQ(plain.fct_word(3), 0xC0200000u & ~0x08000000u);
  s->model()->set_hook_started(false);
  s->set_client_type(4);
  // Client type 4 adds 0x4000 to the word, which is otherwise 0xBFF70000.
  EXPECT_EQ(plain.fct_word(5), 0xBFF74000u);
}

TEST_F(Engine_Session_Test, ExceptionFilters) {
  Engine_Session *s = connect();
  Fake_Program_Process debuggee;
  s->model()->set_debuggee(&debuggee);
  Fake_Exception_Kind pass(2, "pass", {1, 2});
  // Offers a single action, so there is nothing to choose, and it is left out of the names below.
  Fake_Exception_Kind single(5, "single", {5});
  Fake_Exception_Kind stop(5, "stop", {2, 5});
  Fake_Exception_Kind other(7, "other", {3, 4});
  Fake_Debuggee_OS system;
  system.kinds = {&pass, &single, &stop, &other};
  s->capabilities()->set_exception_filters(&system);
  std::vector<std::string> names;
  for (const IString &n : s->capabilities()->exception_names())
    names.push_back(n.str());
  EXPECT_EQ(names, (std::vector<std::string>{"pass", "stop", "other"}));
  // In step with the names: 0 for "pass", 1 for "stop" and "other". The debuggee is nevertheless
  // told of just one action, with the value 5.
  EXPECT_EQ(s->capabilities()->exception_actions(), (std::vector<uint32_t>{0, 1, 1}));
  ASSERT_EQ(debuggee.actions.size(), 1u);
  EXPECT_EQ(debuggee.actions[0].second, 5u);
  s->model()->set_debuggee(nullptr);
}

TEST_F(Engine_Session_Test, RefreshTakesTheManagersLists) {
  fake_layers().manager_languages = {1, 9, 3};
  fake_layers().manager_representations = {4, 7};
  Engine_Session *s = connect();
  Engine_Capabilities &caps = *s->capabilities();
  caps.refresh();
  EXPECT_EQ(caps.languages(), (std::vector<uint8_t>{1, 9, 3}));
  ASSERT_NE(fake_layers().last_manager, nullptr);
  // Of the three languages, 9 is made the manager's current one, although it isn't the first in
  // the list.
  EXPECT_EQ(fake_layers().last_manager->current, (std::vector<uint8_t>{9}));
  ASSERT_EQ(caps.language_names().size(), 3u);
  EXPECT_EQ(caps.language_names()[1].str(), "language 9");
  EXPECT_EQ(caps.representation_codes(), (std::vector<uint8_t>{4, 7}));
  // Positions count from 1, so code 7 in {4, 7} is at 2, and 0 is free to mean that a code isn't
  // in the list.
  EXPECT_EQ(caps.representation_index(7), 2u);
  EXPECT_EQ(caps.representation_index(5), 0u);
  // A second refresh replaces every list: the names stay one per language.
  fake_layers().last_manager->language_codes = {1, 3};
  fake_layers().last_manager->representations = {5};
  caps.refresh();
  EXPECT_EQ(caps.languages(), (std::vector<uint8_t>{1, 3}));
  ASSERT_EQ(caps.language_names().size(), 2u);
  EXPECT_EQ(caps.language_names()[1].str(), "language 3");
  EXPECT_EQ(caps.representation_codes(), (std::vector<uint8_t>{5}));
  EXPECT_EQ(caps.representation_names().size(), 1u);
  // Code 7 had position 2 before the second refresh; 0 now shows that the lookup follows the new
  // list.
  EXPECT_EQ(caps.representation_index(7), 0u);
}

} // namespace
