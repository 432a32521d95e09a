// The evaluator manager over the real host and OS services and the platform
// loader, with copies of the test evaluator in a folder of each test's own.
#include "eval/engine_evaluator_manager.hpp"
#include "eval/evaluator_name_services.hpp"
#include "eval/evaluator_proxy.hpp"
#include "eval/type_rep_entry.hpp"
#include "evaltest_loader.hpp"
#include "host/engine_host_services.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Each test gets a PATH of its own and a host that is built at the first manager() call. That call
// splits a test in two: plug-ins placed before it are bound while the manager is constructed,
// those placed after it only when load_evaluator asks for their language.
class Evaluator_Manager_Test : public ::testing::Test {
protected:
  void SetUp() override {
    const char *path = std::getenv("PATH");
    // Copied into a string because the setenv below may invalidate the pointer that getenv gave.
    old_path = path == nullptr ? "" : path;
    folder = evaltest_scratch(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Only the test's folder is searched.
    ::setenv("PATH", folder.c_str(), 1);
  }
  void TearDown() override {
    // The host goes first, so the evaluators end while the test's folder is still the search path.
    // GoogleTest runs TearDown after a failed ASSERT too, so PATH is put back in that case as
    // well.
    host.reset();
    ::setenv("PATH", old_path.c_str(), 1);
  }
  // Copies the plug-in of the code into the folder and binds its control.
  Evaltest_Control *place(const std::string &code) {
    // The copy on disk ends in .so, while load_evaltest asks the loader for the same name with
    // .dll.
    std::string file = "ORXd" + code + "1.so";
    fs::copy_file(fs::path(EVALTEST_DIR) / file, folder / file,
                  fs::copy_options::overwrite_existing);
    // Loading resets the control and looks up main without calling it, so the log starts empty.
    // Anything a test wants answered differently has to be set after place() and before the
    // manager binds the plug-in.
    Evaltest_Plugin plugin = load_evaltest(loader, code, folder.string());
    // EXPECT does not leave the function, so a failed load still returns null and callers that use
    // the control check it themselves.
    EXPECT_NE(plugin.control, nullptr) << code;
    return plugin.control;
  }
  // Builds the host on first use, and would build a new one after host.reset(). References and
  // record pointers taken from the manager last only as long as that host.
  Engine_Evaluator_Manager &manager() {
    if (host == nullptr)
      host = std::make_unique<Engine_Host_Services>(nullptr);
    return static_cast<Engine_Evaluator_Manager &>(*host->evaluator_manager(nullptr));
  }
  // Looks without adding, so a null answer shows that the manager holds no record for the
  // language.
  Engine_Evaluator_Manager::Evaluator_Record *record(uint8_t language) {
    for (const auto &r : manager().records())
      if (r->language == language)
        return r.get();
    return nullptr;
  }
  static std::vector<std::string> entries(const Evaltest_Control &control) {
    std::vector<std::string> names;
    for (const Evaltest_Call &call : control.log)
      names.push_back(call.entry);
    return names;
  }
  // Language 1 is the engine's own: one type entry with no proxy behind it, there whether or not
  // libraries are found. ASSERT_EQ leaves only this helper, not the test that calls it.
  void expect_engine_entry() {
    CUL_Pointer_List<Type_Rep_Entry> &entries = manager().engine_type_entries();
    ASSERT_EQ(entries.count(), 1u);
    EXPECT_EQ(entries.at(0)->type_code(), 2);
    EXPECT_EQ(entries.at(0)->default_rep(), 8);
    EXPECT_EQ(entries.at(0)->representations(), (Bytes{8, 1}));
    EXPECT_EQ(entries.at(0)->proxy(), nullptr);
  }

  std::string old_path;
  fs::path folder;
  // Separate from the host's services, so place() can load a plug-in before any host exists.
  Win32_OS_Services loader{nullptr, IString()};
  std::unique_ptr<Engine_Host_Services> host;
};

TEST_F(Evaluator_Manager_Test, ConstructionBindsTheLibrariesOnTheSearch) {
  Evaltest_Control *xcx = place("xcx");
  Evaltest_Control *xrp = place("xrp");
  ASSERT_TRUE(xcx != nullptr && xrp != nullptr);
  Engine_Evaluator_Manager &m = manager();
  // Language 1 counts as loaded without a library; 2 and 3 both come from xcx, and 5 from xrp.
  EXPECT_EQ(m.loaded_languages(), (Bytes{1, 2, 3, 5}));
  EXPECT_EQ(m.current_language(), 2);

  ASSERT_NE(record(2), nullptr);
  ASSERT_NE(record(3), nullptr);
  ASSERT_EQ(record(2)->library_handles.size(), 1u);
  // One library serves both languages: the records share its handle, but each has its own proxy
  // and so its own entry table.
  EXPECT_EQ(record(2)->library_handles, record(3)->library_handles);
  ASSERT_NE(record(2)->proxy, nullptr);
  ASSERT_NE(record(3)->proxy, nullptr);
  EXPECT_NE(record(2)->proxy.get(), record(3)->proxy.get());
  EXPECT_EQ(m.load_evaluator(2), record(2)->proxy.get());

  // Two proxies over one library mean two rounds of main and DbgInitialize in the same log,
  // language 2 first, as the table addresses below confirm.
  EXPECT_EQ(entries(*xcx),
            (std::vector<std::string>{"main", "DbgInitialize", "main", "DbgInitialize"}));
  EXPECT_EQ(entries(*xrp), (std::vector<std::string>{"main", "DbgInitialize"}));
  void *block = m.service_block();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(host->evaluator_services(), block);
  for (const Evaltest_Control *control : {xcx, xrp})
    for (const Evaltest_Call *init : control->calls("DbgInitialize"))
      EXPECT_EQ(init->args[1], reinterpret_cast<uintptr_t>(block));
  // Each evaluator gets its proxy's own table.
  auto tables = xcx->calls("DbgInitialize");
  EXPECT_EQ(tables[0]->args[0], reinterpret_cast<uintptr_t>(&record(2)->proxy->table()));
  EXPECT_EQ(tables[1]->args[0], reinterpret_cast<uintptr_t>(&record(3)->proxy->table()));
  // The block starts with the service routines.
  auto *routines = static_cast<DbgExprServiceTable *>(block);
  const void *found = &routines;
  EXPECT_EQ(routines->DbgExprGetTypeEntry(nullptr, DbgTypeId{}, &found), 2);
  EXPECT_EQ(routines->DbgExprSearchSymbolByAddress(nullptr, 1, 2, 3, &found), 2);

  CUL_Pointer_List<Language_Handler> &names = m.disassemblers();
  ASSERT_EQ(names.count(), 3u);
  // Keyed by language so the check does not depend on list order. With the count of 3 above, a
  // language listed twice would leave the map one entry short.
  std::map<uint8_t, uint32_t> flags;
  for (uint32_t i = 0; i < names.count(); ++i)
    flags[names.at(i)->language()] = names.at(i)->flag();
  EXPECT_EQ(flags, (std::map<uint8_t, uint32_t>{{2, 0}, {3, 1}, {5, 0}}));
  EXPECT_EQ(names.at(1), record(3)->proxy->disassembler());
  expect_engine_entry();

  // Ended once per evaluator, the shared one included, and nothing after.
  xcx->log.clear();
  xrp->log.clear();
  // Destroys the manager and with it the proxies. The controls can still be read afterwards
  // because place() loaded the plug-ins itself and never unloads them.
  host.reset();
  EXPECT_EQ(entries(*xcx), std::vector<std::string>{"DbgTerminate"});
  EXPECT_EQ(entries(*xrp), std::vector<std::string>{"DbgTerminate"});
  // The evaluators could still use the services block while they ended.
  for (const Evaltest_Control *control : {xcx, xrp})
    for (const Evaltest_Call *end : control->calls("DbgTerminate"))
      EXPECT_EQ(end->args, std::vector<uint64_t>{2});
}

TEST_F(Evaluator_Manager_Test, ConstructionWithoutLibraries) {
  Engine_Evaluator_Manager &m = manager();
  EXPECT_EQ(m.loaded_languages(), Bytes{1});
  // Language 1 being loaded does not make it current; with no evaluator bound the current language
  // stays 0.
  EXPECT_EQ(m.current_language(), 0);
  EXPECT_EQ(m.disassemblers().count(), 0u);
  expect_engine_entry();
  // These languages have a record even though no library was found, which is what lets them be
  // bound later. Languages 1 and 8 have none.
  for (uint8_t language : {2, 3, 5, 6, 9, 11, 12})
    ASSERT_NE(record(language), nullptr);
  EXPECT_EQ(record(1), nullptr);
  EXPECT_EQ(record(8), nullptr);
}

TEST_F(Evaluator_Manager_Test, LibraryWithoutMainGivesAnEmptyProxy) {
  place("xjv");
  Engine_Evaluator_Manager &m = manager();
  EXPECT_EQ(m.loaded_languages(), (Bytes{1, 12}));
  Evaluator_Proxy *proxy = m.load_evaluator(12);
  ASSERT_NE(proxy, nullptr);
  IString message("m"), first, second;
  EvalResultInfo result = nullptr;
  // With no entries to call, the proxy answers by itself: 33 for the evaluation, and for the name
  // query 0 with the name handed back in both texts.
  EXPECT_EQ(proxy->evaluate_int_rep(nullptr, nullptr, message, result), 33);
  EXPECT_EQ(proxy->name_query(1, "n", first, second), 0);
  EXPECT_EQ(first.str(), "n");
  EXPECT_EQ(second.str(), "n");
}

TEST_F(Evaluator_Manager_Test, MissingLibraryBindsLater) {
  Engine_Evaluator_Manager &m = manager();
  // Asked twice to show that a failed load stays a plain null and does not stop the later attempt,
  // once the file is there.
  EXPECT_EQ(m.load_evaluator(5), nullptr);
  EXPECT_EQ(m.load_evaluator(5), nullptr);
  Evaltest_Control *xrp = place("xrp");
  ASSERT_NE(xrp, nullptr);
  Evaluator_Proxy *proxy = m.load_evaluator(5);
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->evaluator_language_code(), 5);
  EXPECT_EQ(entries(*xrp), (std::vector<std::string>{"main", "DbgInitialize"}));
  // A bound language gives back the same proxy, and the log staying at two calls shows that main
  // and DbgInitialize did not run again.
  EXPECT_EQ(m.load_evaluator(5), proxy);
  EXPECT_EQ(entries(*xrp).size(), 2u);
  // Bound after construction: not a loaded language.
  EXPECT_EQ(m.loaded_languages(), Bytes{1});
}

TEST_F(Evaluator_Manager_Test, MainWithoutInitialisation) {
  Evaltest_Control *xrp = place("xrp");
  ASSERT_NE(xrp, nullptr);
  // Has to come after place(), which resets the control, and before manager(), which calls main.
  xrp->main_answers_initialize = false;
  Engine_Evaluator_Manager &m = manager();
  EXPECT_NE(m.load_evaluator(5), nullptr);
  EXPECT_EQ(entries(*xrp), std::vector<std::string>{"main"});
}

TEST_F(Evaluator_Manager_Test, CurrentLanguageOnlyAmongTheLoaded) {
  place("xrp");
  Engine_Evaluator_Manager &m = manager();
  EXPECT_EQ(m.current_language(), 5);
  m.set_current_language(1);
  EXPECT_EQ(m.current_language(), 1);
  // A language that is not loaded is ignored, not treated as an error: 2 and 9 have no library
  // here, and the current language stays 1.
  for (uint8_t unloaded : {2, 9, 0, 200})
    m.set_current_language(unloaded);
  EXPECT_EQ(m.current_language(), 1);
  m.set_current_language(5);
  EXPECT_EQ(m.current_language(), 5);
  // Code 0 stands for no language: it gets no record, loads nothing, and setting a default for it
  // changes nothing, so the count must not move.
  size_t records = m.records().size();
  EXPECT_EQ(m.find_or_add_record(0), nullptr);
  EXPECT_EQ(m.load_evaluator(0), nullptr);
  m.set_default_representation(0, 2, 3);
  EXPECT_EQ(m.records().size(), records);
}

TEST_F(Evaluator_Manager_Test, DefaultRepresentationsWaitForTheEvaluator) {
  Engine_Evaluator_Manager &m = manager();
  m.set_default_representation(5, 9, 1);
  m.set_default_representation(5, 2, 3);
  m.set_default_representation(5, 7, 4); // a type the evaluator does not list
  auto *pending = record(5);
  ASSERT_NE(pending, nullptr);
  // The two lists run in parallel, one pair per index: type 9 with representation 1, 2 with 3, 7
  // with 4, in the order they were set.
  EXPECT_EQ(pending->pending_types, (Bytes{9, 2, 7}));
  EXPECT_EQ(pending->pending_representations, (Bytes{1, 3, 4}));

  Evaltest_Control *xrp = place("xrp");
  ASSERT_NE(xrp, nullptr);
  xrp->types = {2, 5, 9};
  Evaluator_Proxy *proxy = m.load_evaluator(5);
  ASSERT_NE(proxy, nullptr);
  auto sets = xrp->calls("DbgSetDefaultRep");
  // Three defaults were waiting but two calls are made: type 7 is not among 2, 5 and 9, so its
  // pair is dropped. The others keep the order they were set in, 9 before 2.
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0]->args, (std::vector<uint64_t>{9, 1}));
  EXPECT_EQ(sets[1]->args, (std::vector<uint64_t>{2, 3}));
  // The evaluator must be initialised before it is given any default.
  EXPECT_LT(xrp->calls("DbgInitialize")[0]->order, sets[0]->order);
  EXPECT_TRUE(pending->pending_types.empty());
  EXPECT_TRUE(pending->pending_representations.empty());
  CUL_Pointer_List<Type_Rep_Entry> list;
  m.types_for_language(list, 5);
  ASSERT_EQ(list.count(), 3u);
  // The list follows the evaluator's types, so index 0 is type 2, index 1 is type 5 and index 2 is
  // type 9.
  EXPECT_EQ(list.at(0)->default_rep(), 3);
  EXPECT_EQ(list.at(2)->default_rep(), 1);

  // Bound: applied at once.
  m.set_default_representation(5, 5, 8);
  ASSERT_EQ(xrp->calls("DbgSetDefaultRep").size(), 3u);
  // The list was filled before this change and still shows the new default, so it refers to the
  // manager's entries and not to copies.
  EXPECT_EQ(list.at(1)->default_rep(), 8);
  EXPECT_TRUE(pending->pending_types.empty());
}

TEST_F(Evaluator_Manager_Test, EngineLanguageNeverLoads) {
  Engine_Evaluator_Manager &m = manager();
  size_t records = m.records().size();
  m.set_default_representation(1, 2, 1);
  // The engine's entry starts at 8 and changes at once, with no evaluator to wait for.
  EXPECT_EQ(m.engine_type_entries().at(0)->default_rep(), 1);
  m.set_default_representation(1, 3, 1); // no such engine type
  CUL_Pointer_List<Type_Rep_Entry> list;
  // The caller's own list is filled and returned, here with the engine's entry itself.
  EXPECT_EQ(&m.types_for_language(list, 1), &list);
  ASSERT_EQ(list.count(), 1u);
  EXPECT_EQ(list.at(0), m.engine_type_entries().at(0));
  EXPECT_EQ(m.records().size(), records);
  EXPECT_EQ(record(1), nullptr);
}

TEST_F(Evaluator_Manager_Test, NamesFromTheEngineCatalog) {
  // The catalog goes into the one folder on PATH before manager() builds the host. ORX_SOURCE_DIR
  // has to be set, since a path cannot be built from a null pointer.
  fs::copy_file(fs::path(std::getenv("ORX_SOURCE_DIR")) /
                    "debugger/engine/host/messages/ORXDMG1.msg",
                folder / "ORXDMG1.msg");
  Engine_Evaluator_Manager &m = manager();
  // The three name methods share one signature, so a pointer to member lets one helper serve them
  // all.
  auto text = [&](void (Engine_Evaluator_Manager::*op)(uint8_t, IString &), uint8_t code) {
    IString name;
    (m.*op)(code, name);
    return name.str();
  };
  EXPECT_EQ(text(&Engine_Evaluator_Manager::language_name, 3), "C++");
  EXPECT_EQ(text(&Engine_Evaluator_Manager::language_name, 0), "Unknown");
  EXPECT_EQ(text(&Engine_Evaluator_Manager::representation_name, 1), "Hexadecimal");
  EXPECT_EQ(text(&Engine_Evaluator_Manager::type_name, 18), "Boolean");
  // Every code has a text of its own in the catalog.
  for (uint8_t code : m.representation_codes())
    EXPECT_NE(text(&Engine_Evaluator_Manager::representation_name, code), "") << int(code);
  for (uint8_t code : m.type_codes())
    EXPECT_NE(text(&Engine_Evaluator_Manager::type_name, code), "") << int(code);
  // The range includes codes that name no language, such as 0, which still get a text.
  for (uint8_t language = 0; language <= 12; ++language)
    EXPECT_NE(text(&Engine_Evaluator_Manager::language_name, language), "") << int(language);
}

// Answers "m<number>" and records the numbers asked.
class Recording_OS_Services : public Win32_OS_Services {
public:
  Recording_OS_Services() : Win32_OS_Services(nullptr, IString()) {}
  IString &message_text(IString &result, uint32_t number) override {
    // Keeps the number and answers it as text, so 55 gives "m55" and a test can see which message
    // a code leads to without a catalog.
    asked.push_back(number);
    return result = IString("m" + std::to_string(number));
  }
  std::vector<uint32_t> asked;
};

TEST(Evaluator_Manager_Names, MessagesOfCodes) {
  Recording_OS_Services os;
  Engine_Evaluator_Manager m(&os, IString(), nullptr, 0);
  // Constructing the manager asks for no message; names are looked up when they are wanted.
  EXPECT_TRUE(os.asked.empty());
  auto name = [&](void (Engine_Evaluator_Manager::*op)(uint8_t, IString &), uint8_t code) {
    IString text;
    (m.*op)(code, text);
    return text.str();
  };
  // The numbers are not one run: codes 1, 5 and 11 lie at the code plus 54, but 12 to 17 jump
  // about. Codes outside 1 to 17, here 0 and 18, fall back to message 50.
  const std::map<uint8_t, std::string> representations = {
      {1, "m55"},   {11, "m65"},  {12, "m113"}, {13, "m109"}, {14, "m110"}, {15, "m111"},
      {16, "m240"}, {17, "m254"}, {0, "m50"},   {18, "m50"},  {5, "m59"}};
  for (auto [code, text] : representations)
    EXPECT_EQ(name(&Engine_Evaluator_Manager::representation_name, code), text) << int(code);
  // Codes 1 and 11 lie at the code plus 85, later ones do not. Code 18 shares message 254 with
  // representation 17, and 0 and 19 fall back to 50.
  const std::map<uint8_t, std::string> types = {
      {1, "m86"},   {11, "m96"},  {12, "m98"},  {13, "m99"}, {14, "m100"}, {15, "m112"},
      {16, "m120"}, {17, "m241"}, {18, "m254"}, {19, "m50"}, {0, "m50"}};
  for (auto [code, text] : types)
    EXPECT_EQ(name(&Engine_Evaluator_Manager::type_name, code), text) << int(code);
  // The gaps 0, 4, 7 and 8 give message 50 as well.
  const std::map<uint8_t, std::string> languages = {
      {1, "m68"},  {2, "m66"},   {3, "m67"},   {5, "m97"},   {6, "m114"}, {7, "m50"}, {8, "m50"},
      {9, "m124"}, {10, "m125"}, {11, "m252"}, {12, "m253"}, {0, "m50"},  {4, "m50"}};
  for (auto [code, text] : languages)
    EXPECT_EQ(name(&Engine_Evaluator_Manager::language_name, code), text) << int(code);
}

TEST(Evaluator_Manager_Names, CodeTables) {
  Win32_OS_Services os(nullptr, IString());
  Engine_Evaluator_Manager m(&os, IString(), nullptr, 0);
  // Representations run from 1 to 17 and types from 1 to 18; the inner test keeps the loop's last
  // round from writing past the shorter list.
  Bytes representations(17), types(18);
  for (uint8_t i = 0; i < 18; ++i) {
    types[i] = i + 1;
    if (i < 17)
      representations[i] = i + 1;
  }
  EXPECT_EQ(m.representation_codes(), representations);
  EXPECT_EQ(m.type_codes(), types);
  // Each call returns the same object, so callers may keep the reference while the manager lives.
  EXPECT_EQ(&m.representation_codes(), &m.representation_codes());
  EXPECT_EQ(&m.type_codes(), &m.type_codes());
  // Without a message library only the fixed text is there.
  IString text;
  m.representation_name(17, text);
  EXPECT_EQ(text.str(), "Boolean");
  m.type_name(18, text);
  EXPECT_EQ(text.str(), "Boolean");
  // The text still holds "Boolean" from the call before, so the empty result shows that a missing
  // message clears it, insert or not.
  m.message_text_with_inserts(text, 55, {IString("x")});
  EXPECT_EQ(text.str(), "");
}

} // namespace
