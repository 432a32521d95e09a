// The evaluator proxy over an empty table and over the test evaluator.
#include "cul/unsigned_bits.hpp"
#include "eval/evaluator_name_services.hpp"
#include "eval/evaluator_proxy.hpp"
#include "eval/result_type.hpp"
#include "eval/type_rep_entry.hpp"
#include "evaltest_loader.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Makes a handle out of a plain number. Nothing stands behind such a handle, so it may be stored,
// passed on and compared but not dereferenced.
template <class Handle> Handle fake(uintptr_t value) { return reinterpret_cast<Handle>(value); }

// The five handles have different values, so an operation that swaps two of them or passes the
// wrong one shows up when the recorded arguments are compared.
const auto rep = fake<ExprIntRep>(0x11);
const auto info = fake<TypeResultInfo>(0x22);
const auto node = fake<TreeNodeInfo>(0x33);
const auto result = fake<EvalResultInfo>(0x44);
const auto context = fake<DbgContext>(0x55);

// The codes with an evaluator of their own are numbered from 1 in rising order and the gaps
// between them are skipped: 3 gives 2, but 5 gives 3 because 4 has no index. Codes 0, 1, 4, 8 and
// 13 all give 0. The proxy still reports the code it was made with, even where the index is 0.
TEST(Evaluator_Proxy, LanguageIndexByCode) {
  const std::pair<uint8_t, uint32_t> cases[] = {{2, 1}, {3, 2},  {5, 3},  {6, 4},  {7, 5},
                                                {9, 6}, {10, 7}, {11, 8}, {12, 9}, {0, 0},
                                                {1, 0}, {4, 0},  {8, 0},  {13, 0}};
  for (auto [code, index] : cases) {
    Evaluator_Proxy proxy(code, DbgEvaluatorTable{});
    // The cast is for the failure message, as a uint8_t would be streamed as a character.
    EXPECT_EQ(proxy.language_index(), index) << int(code);
    EXPECT_EQ(proxy.evaluator_language_code(), code);
  }
}

// With no entry to call, an operation answers a fixed code of its own, an empty text, a null node
// or the unchanged name. The callers' variables start with recognisable values, so a write to an
// out parameter on this path would be noticed.
TEST(Evaluator_Proxy, EmptyTableAnswers) {
  Evaluator_Proxy proxy(2, DbgEvaluatorTable{});
  IString text("kept");
  EvalResultInfo eval = result;
  ExprIntRep made = rep;
  TypeResultInfo type_info = info;
  Unsigned_Bits address(7u);
  uint32_t item_address = 9;
  DbgTypeId item_type;
  // The lambdas capture by reference, so the variables above show after the loop whether any of
  // the nine calls wrote to them. The name is kept beside the call to tell the cases apart in a
  // failure message.
  struct Case {
    const char *operation;
    std::function<uint32_t()> call;
    uint32_t expected;
  } codes[] = {
      {"evaluate_int_rep", [&] { return proxy.evaluate_int_rep(rep, context, text, eval); }, 33},
      {"build_int_rep", [&] { return proxy.build_int_rep("a", context, made); }, 1},
      {"test_condition", [&] { return uint32_t(proxy.test_condition(rep, context)); }, 0},
      {"result_address_possible", [&] { return proxy.result_address_possible(rep, context); }, 0},
      {"result_address", [&] { return proxy.result_address(rep, context, address); }, 62},
      {"validate", [&] { return proxy.validate(rep, context, type_info); }, 7},
      {"format_tree_value", [&] { return proxy.format_tree_value(result, node, 3, text); }, 41},
      {"update_tree_value", [&] { return proxy.update_tree_value(context, node, 3, result, "1"); },
       48},
      {"stack_item_address",
       [&] { return proxy.stack_item_address(context, result, node, item_address, item_type); },
       57},
  };
  for (const Case &c : codes)
    EXPECT_EQ(c.call(), c.expected) << c.operation;
  // Checked after all the calls: a missing entry gives back its code and leaves texts, handles and
  // addresses as they were.
  EXPECT_EQ(text.str(), "kept");
  EXPECT_EQ(eval, result);
  EXPECT_EQ(made, rep);
  EXPECT_EQ(type_info, info);
  EXPECT_EQ(address, Unsigned_Bits(7u));
  EXPECT_EQ(item_address, 9u);

  // Nothing happens for the frees and the default representation.
  proxy.free_int_rep(rep);
  proxy.free_eval_result(result);
  proxy.free_type_result(info);
  proxy.free_tree_node(node);
  proxy.set_default_rep(2, 8);
  proxy.reset_int_rep(rep);

  IString name("element");
  std::vector<IString> texts = {
      proxy.named_type_text("n", DbgTypeId{}),
      proxy.type_text(nullptr, DbgTypeId{}),
      proxy.class_member_full_name(info, node, "p", "e"),
      proxy.array_element_full_name(info, node, "p", 2),
      proxy.qualified_member_name(info, node, "p", "m"),
      proxy.base_class_full_name(info, node, "p", "b"),
      proxy.pointee_full_name(info, node, "p"),
      proxy.parenthesize("a+b"),
  };
  for (const IString &t : texts)
    EXPECT_EQ(t.str(), "");
  EXPECT_EQ(proxy.build_root_node(info), nullptr);
  EXPECT_EQ(proxy.result_type(info, node), nullptr);
  EXPECT_EQ(proxy.array_element(info, node, 1), nullptr);
  EXPECT_EQ(proxy.base_class(info, node, 1, name, nullptr), nullptr);
  EXPECT_EQ(proxy.class_member(info, node, 1, name), nullptr);
  EXPECT_EQ(proxy.struct_element(info, node, 1, name), nullptr);
  EXPECT_EQ(name.str(), "element");

  // The name queries differ from the other operations here: without an entry they do write their
  // outputs, putting the input name into each of them, and return 0. A caller therefore has a name
  // to show even when nothing could be converted.
  IString first("x"), second("y"), third("z");
  EXPECT_EQ(proxy.name_query(1, "abc", first, second), 0);
  EXPECT_EQ(first.str(), "abc");
  EXPECT_EQ(second.str(), "abc");
  // Back to a value other than the input, so that the answers of the first query cannot pass for
  // those of the second.
  first = second = third = IString("x");
  EXPECT_EQ(proxy.name_parts_query(1, 2, "def", first, second, third), 0);
  EXPECT_EQ(first.str(), "def");
  EXPECT_EQ(second.str(), "def");
  EXPECT_EQ(third.str(), "def");
  EXPECT_EQ(proxy.type_entries().count(), 0u);
}

TEST(Evaluator_Proxy, EmptyTableNodeKinds) {
  Evaluator_Proxy proxy(3, DbgEvaluatorTable{});
  // The two lists run in parallel: representation 1 has kind 0, representation 2 has kind 1, and
  // so on up to 5 with kind 4. The kind found this way decides what node_kind_info builds.
  Result_Type type({1, 2, 3, 4, 5}, {0, 1, 2, 3, 4}, 0, "t");
  Node_Kind_Ptr scalar = proxy.node_kind_info(info, node, type, 1);
  ASSERT_NE(scalar, nullptr);
  EXPECT_NE(scalar->as_scalar(), nullptr);
  Node_Kind_Ptr pointer = proxy.node_kind_info(info, node, type, 2);
  ASSERT_NE(pointer, nullptr);
  EXPECT_NE(pointer->as_pointer(), nullptr);
  // Representations 3, 4 and 5 have kinds 2, 3 and 4, which need an answer from the evaluator, so
  // an empty table gives null. Representation 9 is not in the list at all and gives null too.
  // Scalar and pointer above need no entry.
  for (uint8_t representation : {3, 4, 5, 9})
    EXPECT_EQ(proxy.node_kind_info(info, node, type, representation), nullptr);
}

// Two proxies with the same code and equally empty tables still compare unequal, so equality means
// the same object, not the same contents. The name services belong to one proxy: repeated calls
// give the same pointer, and a flag set through one proxy does not appear in the other.
TEST(Evaluator_Proxy, IdentityAndNameServices) {
  Evaluator_Proxy one(3, DbgEvaluatorTable{});
  Evaluator_Proxy two(3, DbgEvaluatorTable{});
  EXPECT_TRUE(one == one);
  EXPECT_FALSE(one == two);
  EXPECT_TRUE(one != two);
  Evaluator_Name_Services *services = one.disassembler();
  ASSERT_NE(services, nullptr);
  EXPECT_EQ(one.disassembler(), services);
  EXPECT_EQ(services->language(), 3);
  EXPECT_EQ(services->flag(), 0u);
  // set_flag answers with the new value, not the previous one: the flag was 0 and the call gives
  // 1.
  EXPECT_EQ(services->set_flag(1), 1u);
  EXPECT_EQ(services->flag(), 1u);
  EXPECT_EQ(two.disassembler()->flag(), 0u);
  // Without an entry: the name comes back unchanged; an empty name changes nothing.
  IString first("f"), second("s"), third("t");
  EXPECT_EQ(services->query_name(4, "name", first, second), 0);
  EXPECT_EQ(first.str(), "name");
  EXPECT_EQ(second.str(), "name");
  first = IString("f");
  second = IString("s");
  EXPECT_EQ(services->query_name(4, "", first, second), 0);
  EXPECT_EQ(first.str(), "f");
  EXPECT_EQ(second.str(), "s");
  // Unlike query_name, the parts query does not stop at an empty name. It goes on to the proxy,
  // which copies the empty input out, so third changes from "t" to "".
  EXPECT_EQ(services->query_name_parts(1, 2, "", first, second, third), 0);
  EXPECT_EQ(third.str(), "");
}

// The test evaluator "xcx", loaded once per test through the OS services.
class Full_Table : public ::testing::Test {
protected:
  // A failed assertion here keeps the test body from running, but TearDown still runs, which is
  // why it checks the control pointer before using it.
  void SetUp() override {
    plugin = load_evaltest(os, "xcx");
    ASSERT_NE(plugin.control, nullptr);
    ASSERT_NE(plugin.main, nullptr);
  }
  void TearDown() override {
    // The control is reached through a pointer and is not part of the fixture, so codes, entries
    // or log lines changed by one test could reach the next. Proxies local to the test body are
    // already destroyed at this point, so whatever their destruction logged goes as well.
    if (plugin.control != nullptr)
      plugin.control->reset();
  }
  // A proxy over the table main fills with the chosen entries.
  std::unique_ptr<Evaluator_Proxy> make_proxy(uint8_t language = 2) {
    // The table starts zeroed, so an entry that main leaves out stays null. The log is cleared
    // last, so that tests count from the first operation they call themselves and not from the
    // set-up.
    DbgEvaluatorTable table{};
    plugin.main(&table);
    auto proxy = std::make_unique<Evaluator_Proxy>(language, table);
    plugin.control->log.clear();
    return proxy;
  }
  // Bit n of the mask stands for entry n, so leave_out(1) clears the value 2. The wide 1 is needed
  // because entry numbers go past 31. Call this before make_proxy, since the proxy gets its table
  // from the main call made there.
  void leave_out(int entry) { plugin.control->filled &= ~(uint64_t{1} << entry); }
  // Expects exactly one recorded call of the entry, so a test that repeats an operation has to
  // clear the log in between. Without a call it reports the failure and returns a static empty
  // record, which keeps the reference valid. The tests read the result before they call the proxy
  // again or clear the log.
  const Evaltest_Call &only_call(const std::string &entry) {
    auto calls = plugin.control->calls(entry);
    EXPECT_EQ(calls.size(), 1u) << entry;
    static const Evaltest_Call none;
    return calls.empty() ? none : *calls.front();
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const Evaltest_Call &call : plugin.control->log)
      names.push_back(call.entry);
    return names;
  }
  // The log holds arguments as 64-bit numbers, so handles and addresses are widened the same way
  // before they are compared.
  static uint64_t w(const void *pointer) { return reinterpret_cast<uintptr_t>(pointer); }

  // Declared before plugin, so it is constructed first and destroyed last; the plugin is loaded
  // through it.
  Win32_OS_Services os{nullptr, IString()};
  Evaltest_Plugin plugin;
};

TEST_F(Full_Table, ArgumentsReachTheEntries) {
  auto proxy = make_proxy(2);
  ExprIntRep made = nullptr;
  ASSERT_EQ(proxy->build_int_rep("x + 1", context, made), 0);
  const Evaltest_Call &build = only_call("DbgBuildExprIntRep");
  EXPECT_EQ(build.texts, std::vector<std::string>{"x + 1"});
  EXPECT_EQ(build.args[1], w(context));
  EXPECT_EQ(build.args[2], 1u); // the language index
  EXPECT_EQ(build.args[3], 0u);
  // The test evaluator answers with handle_base plus the number of the entry called. Building is
  // entry 0, validating is entry 3, so a handle tells which entry produced it.
  EXPECT_EQ(made, fake<ExprIntRep>(plugin.control->handle_base + 0));

  DbgTypeId type;
  type.table = fake<Reader_Type_Table *>(0x123458);
  type.index = 4711;
  // Answer texts are built the same way: "e25t0" is text 0 of entry 25, and an entry with several
  // texts goes on with t1 and t2.
  EXPECT_EQ(proxy->type_text(&type, type).str(), "e25t0");
  const Evaltest_Call &name = only_call("DbgTypeName");
  EXPECT_EQ(name.args, (std::vector<uint64_t>{0, 0x123458, 4711}));
  // named_type_text goes through the same entry, and only_call would otherwise find two calls of
  // it.
  plugin.control->log.clear();
  EXPECT_EQ(proxy->named_type_text("T", type).str(), "e25t0");
  EXPECT_EQ(only_call("DbgTypeName").args[1], 0x123458u);

  IString value;
  // The proxy's parameter order is not the entry's. The proxy takes result, node, representation,
  // while the entry gets node, representation, result. The update below moves result ahead of node
  // in the same way.
  proxy->format_tree_value(result, node, 0xFE, value);
  const Evaltest_Call &format = only_call("DbgFormatTreeValue");
  EXPECT_EQ(format.args[0], w(node));
  EXPECT_EQ(format.args[1], 0xFEu);
  EXPECT_EQ(format.args[2], w(result));
  proxy->update_tree_value(context, node, 0xFD, result, "42");
  const Evaltest_Call &update = only_call("DbgUpdateTreeValue");
  EXPECT_EQ(update.args[0], w(context));
  EXPECT_EQ(update.args[1], w(result));
  EXPECT_EQ(update.args[2], w(node));
  EXPECT_EQ(update.args[3], 0xFDu);
  EXPECT_EQ(update.texts, std::vector<std::string>{"42"});
  proxy->set_default_rep(0xF1, 0xF2);
  EXPECT_EQ(only_call("DbgSetDefaultRep").args, (std::vector<uint64_t>{0xF1, 0xF2}));

  IString first, second, third;
  // The top bit is set, so a conversion through a signed type would show as a different 64-bit
  // value in the log.
  proxy->name_query(0xABCDEF01, "nm", first, second);
  EXPECT_EQ(only_call("DbgNameQuery").args[0], 0xABCDEF01u);
  EXPECT_EQ(only_call("DbgNameQuery").texts, std::vector<std::string>{"nm"});
  proxy->name_parts_query(0x10000001, 0x20000002, "np", first, second, third);
  const Evaltest_Call &parts = only_call("DbgNamePartsQuery");
  EXPECT_EQ(parts.args[0], 0x10000001u);
  EXPECT_EQ(parts.args[1], 0x20000002u);
  uint32_t flags = 0;
  IString base_name;
  proxy->base_class(info, node, 3, base_name, &flags);
  const Evaltest_Call &base = only_call("DbgQueryClassBaseClassInfo");
  EXPECT_EQ(base.args[0], w(info));
  EXPECT_EQ(base.args[1], w(node));
  EXPECT_EQ(base.args[2], 3u);
  // The caller's own variable is handed on, not a copy, so the evaluator writes the flags straight
  // into it.
  EXPECT_EQ(base.args[5], w(&flags));

  EXPECT_EQ(proxy->class_member_full_name(info, node, "p", "e").str(), "e20t0");
  EXPECT_EQ(only_call("DbgClassMemberFullName").texts, (std::vector<std::string>{"p", "e"}));
  EXPECT_EQ(proxy->qualified_member_name(info, node, "p", "m").str(), "e21t0");
  EXPECT_EQ(proxy->base_class_full_name(info, node, "p", "b").str(), "e22t0");
  EXPECT_EQ(proxy->array_element_full_name(info, node, "p", 7).str(), "e23t0");
  // Text arguments keep their place in args: info, node and the parent's name come first, so the
  // index 7 is found at position 3.
  EXPECT_EQ(only_call("DbgArrayElementFullName").args[3], 7u);
  EXPECT_EQ(proxy->pointee_full_name(info, node, "p").str(), "e24t0");
  EXPECT_EQ(proxy->parenthesize("a").str(), "e30t0");
  EXPECT_EQ(only_call("DbgParenthesize").texts, std::vector<std::string>{"a"});
  // Every call ran on this thread.
  for (const Evaltest_Call &call : plugin.control->log)
    EXPECT_EQ(call.thread, plugin.control->log.front().thread);
}

// The handles each entry is given come first, in the table's order.
TEST_F(Full_Table, LeadingArgumentsOfEveryEntry) {
  auto proxy = make_proxy();
  IString text;
  EvalResultInfo eval = nullptr;
  TypeResultInfo type_info = nullptr;
  Unsigned_Bits address;
  uint32_t item = 0;
  DbgTypeId item_type;
  // The order of these calls does not matter, since they are looked up by entry name, but each
  // entry in the table below must be called exactly once.
  proxy->validate(rep, context, type_info);
  proxy->test_condition(rep, context);
  proxy->evaluate_int_rep(rep, context, text, eval);
  proxy->result_address_possible(rep, context);
  proxy->result_address(rep, context, address);
  proxy->build_root_node(info);
  proxy->result_type(info, node);
  // Representations 1, 2 and 3 have kinds 2, 3 and 4, so the loop reaches the struct, array and
  // class queries once each.
  Result_Type kinds({1, 2, 3}, {2, 3, 4}, 0, "t");
  for (uint8_t representation : {1, 2, 3})
    proxy->node_kind_info(info, node, kinds, representation);
  proxy->array_element(info, node, 6);
  proxy->class_member(info, node, 7, text);
  proxy->struct_element(info, node, 8, text);
  proxy->stack_item_address(context, result, node, item, item_type);
  proxy->free_int_rep(rep);
  proxy->free_eval_result(result);
  proxy->free_type_result(info);
  proxy->free_tree_node(node);
  proxy->pointee_full_name(info, node, "p");
  const std::pair<const char *, std::vector<uint64_t>> expected[] = {
      {"DbgValidateExpr", {w(rep), w(context)}},
      {"DbgTestExpr", {w(rep), w(context)}},
      {"DbgEvaluateExpr", {w(rep), w(context)}},
      {"DbgResultAddressPossible", {w(rep), w(context)}},
      {"DbgResultAddress", {w(rep), w(context)}},
      {"DbgBuildRootNodeInfo", {w(info)}},
      {"DbgQueryResultType", {w(info), w(node)}},
      {"DbgQueryStructInfo", {w(info), w(node)}},
      {"DbgQueryArrayInfo", {w(info), w(node)}},
      {"DbgQueryClassInfo", {w(info), w(node)}},
      {"DbgQueryArrayElementInfo", {w(info), w(node), 6}},
      {"DbgQueryClassMemberInfo", {w(info), w(node), 7}},
      {"DbgQueryStructElementInfo", {w(info), w(node), 8}},
      {"DbgCalcStackItemAddress", {w(context), w(result), w(node), w(&item), w(&item_type)}},
      {"DbgFreeExprIntRep", {w(rep)}},
      {"DbgFreeEvalResultInfo", {w(result)}},
      {"DbgFreeTypeResultInfo", {w(info)}},
      {"DbgFreeTreeNodeInfo", {w(node)}},
      {"DbgPointeeFullName", {w(info), w(node)}},
  };
  for (const auto &[entry, leading] : expected) {
    const Evaltest_Call &call = only_call(entry);
    // Stops before the comparison below, which would otherwise step past the end of a shorter
    // argument list. Arguments beyond the leading ones are not compared.
    ASSERT_GE(call.args.size(), leading.size()) << entry;
    EXPECT_EQ(std::vector<uint64_t>(call.args.begin(), call.args.begin() + leading.size()), leading)
        << entry;
  }
}

// Before each of these five operations the proxy resets the representation it is about to use.
// With the reset entry the log has ten lines in pairs; without it the operations still run and
// five lines remain.
TEST_F(Full_Table, ResetPrecedesTheEvaluatingEntries) {
  for (bool with_reset : {true, false}) {
    // Brings back the entries and codes changed by the previous round; it has to come before
    // leave_out, which it would otherwise undo.
    plugin.control->reset();
    if (!with_reset)
      leave_out(1);
    auto proxy = make_proxy();
    IString message;
    EvalResultInfo eval = nullptr;
    TypeResultInfo type_info = nullptr;
    Unsigned_Bits address;
    proxy->validate(rep, context, type_info);
    proxy->test_condition(rep, context);
    proxy->evaluate_int_rep(rep, context, message, eval);
    proxy->result_address_possible(rep, context);
    proxy->result_address(rep, context, address);
    std::vector<std::string> expected;
    for (const char *entry : {"DbgValidateExpr", "DbgTestExpr", "DbgEvaluateExpr",
                              "DbgResultAddressPossible", "DbgResultAddress"}) {
      if (with_reset)
        expected.push_back("DbgResetExprIntRep");
      expected.push_back(entry);
    }
    EXPECT_EQ(entries(), expected) << with_reset;
    // The loop has nothing to visit in the round without the reset entry.
    for (const Evaltest_Call *reset : plugin.control->calls("DbgResetExprIntRep"))
      EXPECT_EQ(reset->args[0], w(rep));
  }
}

// Each operation with out values preset to sentinels: set on the success
// code, untouched on any other.
TEST_F(Full_Table, OutValuesOnlyOnSuccess) {
  for (bool success : {true, false}) {
    plugin.control->reset();
    if (!success)
      for (uint16_t &code : plugin.control->codes)
        code = 99;
    auto proxy = make_proxy();
    uint64_t base = plugin.control->handle_base;
    const IString sentinel("sentinel");
    auto expect_text = [&](const IString &text, const std::string &answer) {
      EXPECT_EQ(text.str(), success ? answer : "sentinel");
    };
    ExprIntRep made = fake<ExprIntRep>(1);
    proxy->build_int_rep("e", context, made);
    EXPECT_EQ(made, fake<ExprIntRep>(success ? base + 0 : 1));
    TypeResultInfo type_info = fake<TypeResultInfo>(1);
    proxy->validate(rep, context, type_info);
    EXPECT_EQ(type_info, fake<TypeResultInfo>(success ? base + 3 : 1));
    EXPECT_EQ(proxy->test_condition(rep, context), success);
    EXPECT_EQ(proxy->build_root_node(info), success ? fake<TreeNodeInfo>(base + 6) : nullptr);
    IString message = sentinel;
    EvalResultInfo eval = fake<EvalResultInfo>(1);
    // The code itself comes back in both rounds, 32 for success and 99 for failure, although
    // message and eval are filled for 32 alone.
    EXPECT_EQ(proxy->evaluate_int_rep(rep, context, message, eval), success ? 32 : 99);
    expect_text(message, "e16t0");
    EXPECT_EQ(eval, fake<EvalResultInfo>(success ? base + 16 : 1));
    IString value = sentinel;
    proxy->format_tree_value(result, node, 1, value);
    expect_text(value, "e18t0");
    Unsigned_Bits address(5u);
    proxy->result_address(rep, context, address);
    EXPECT_EQ(address, Unsigned_Bits(success ? plugin.control->address : 5u));
    IString name = sentinel;
    EXPECT_EQ(proxy->struct_element(info, node, 1, name),
              success ? fake<TreeNodeInfo>(base + 12) : nullptr);
    expect_text(name, "e12t0");
    // A successful call has overwritten name, so it needs the sentinel again before the next
    // operation that fills it.
    name = sentinel;
    EXPECT_EQ(proxy->array_element(info, node, 1),
              success ? fake<TreeNodeInfo>(base + 13) : nullptr);
    EXPECT_EQ(proxy->class_member(info, node, 1, name),
              success ? fake<TreeNodeInfo>(base + 14) : nullptr);
    expect_text(name, "e14t0");
    name = sentinel;
    EXPECT_EQ(proxy->base_class(info, node, 1, name, nullptr),
              success ? fake<TreeNodeInfo>(base + 15) : nullptr);
    expect_text(name, "e15t0");
    // The name queries give the input name on failure.
    IString first = sentinel, second = sentinel, third = sentinel;
    proxy->name_query(1, "raw", first, second);
    EXPECT_EQ(first.str(), success ? "e34t0" : "raw");
    EXPECT_EQ(second.str(), success ? "e34t1" : "raw");
    proxy->name_parts_query(1, 2, "raw", first, second, third);
    EXPECT_EQ(first.str(), success ? "e35t0" : "raw");
    EXPECT_EQ(second.str(), success ? "e35t1" : "raw");
    EXPECT_EQ(third.str(), success ? "e35t2" : "raw");
    // The stack address entry writes its outputs itself; the code comes back.
    uint32_t item = 3;
    DbgTypeId item_type;
    EXPECT_EQ(proxy->stack_item_address(context, result, node, item, item_type), success ? 56 : 99);
    EXPECT_EQ(item, success ? plugin.control->address : 3u);
    // Counts of a failed query are zero.
    Result_Type kinds({1, 2, 3}, {2, 3, 4}, 0, "t");
    // A failed query still gives a node kind object here, with zero counts and an empty name. That
    // differs from the member and element operations above, which give a null node.
    Node_Kind_Ptr structure = proxy->node_kind_info(info, node, kinds, 1);
    ASSERT_NE(structure, nullptr);
    EXPECT_EQ(structure->as_struct()->member_count(), success ? 4u : 0u);
    Node_Kind_Ptr array = proxy->node_kind_info(info, node, kinds, 2);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->as_array()->element_count(), success ? 4u : 0u);
    EXPECT_EQ(array->as_array()->first_index(), success ? 2u : 0u);
    Node_Kind_Ptr klass = proxy->node_kind_info(info, node, kinds, 3);
    ASSERT_NE(klass, nullptr);
    EXPECT_EQ(klass->as_class()->member_count(), success ? 4u : 0u);
    EXPECT_EQ(klass->as_class()->base_count(), success ? 2u : 0u);
    EXPECT_EQ(klass->as_class()->name().str(), success ? "e11t0" : "");
  }
}

TEST_F(Full_Table, CodesComeBackUnchanged) {
  // 59 is neither the success code 32 nor the 33 of an empty table. It comes back as it is, and
  // the message stays untouched.
  plugin.control->codes[16] = 59;
  plugin.control->codes[5] = 8;
  auto proxy = make_proxy();
  IString message("m");
  EvalResultInfo eval = nullptr;
  EXPECT_EQ(proxy->evaluate_int_rep(rep, context, message, eval), 59);
  EXPECT_EQ(message.str(), "m");
  EXPECT_TRUE(proxy->test_condition(rep, context));
  // Codes are 16 bits wide, so the mask leaves 0x5678. The change takes effect although the proxy
  // already exists, because the evaluator reads its codes at the time of the call; the choice of
  // entries, in contrast, is fixed when the table is filled.
  plugin.control->codes[32] = 0x12345678 & 0xFFFF;
  EXPECT_EQ(proxy->result_address_possible(rep, context), 0x5678u);
}

TEST_F(Full_Table, ResultTypes) {
  auto proxy = make_proxy();
  std::unique_ptr<Result_Type> type = proxy->result_type(info, node);
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->representations(), (std::vector<uint8_t>{3, 7}));
  EXPECT_EQ(type->kinds(), (std::vector<uint8_t>{0, 1}));
  EXPECT_EQ(type->default_rep(), 7);
  EXPECT_EQ(type->type_name().str(), "e8t0");
  // A query that succeeds with no representations still gives a usable result type, with one
  // representation and the type name "0".
  plugin.control->result_count = 0;
  type = proxy->result_type(info, node);
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->count(), 1u);
  EXPECT_EQ(type->type_name().str(), "0");
  // The count is put back so that the code 17 alone causes the fallback this time. Callers get the
  // same kind of stand-by type and not null.
  plugin.control->result_count = 2;
  plugin.control->codes[8] = 17;
  type = proxy->result_type(info, node);
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->type_name().str(), "0");
}

TEST_F(Full_Table, TypeEntriesStopAtAFailedType) {
  plugin.control->types = {4, 6, 9, 11};
  // Counted from zero, so the third type, 9, fails. Types 4 and 6 stay in the list, and 11 is
  // never asked for, which leaves three representation queries in the log.
  plugin.control->type_reps_fail_at = 2;
  auto proxy = make_proxy(5);
  CUL_Pointer_List<Type_Rep_Entry> &list = proxy->type_entries();
  ASSERT_EQ(list.count(), 2u);
  EXPECT_EQ(list.at(0)->type_code(), 4);
  EXPECT_EQ(list.at(1)->type_code(), 6);
  EXPECT_EQ(list.at(0)->representations(), (std::vector<uint8_t>{8, 1, 3}));
  EXPECT_EQ(list.at(0)->default_rep(), 8);
  EXPECT_EQ(list.at(0)->proxy(), proxy.get());
  EXPECT_EQ(only_call("DbgQueryTypes").args[2], 3u); // the language index of 5
  EXPECT_EQ(plugin.control->calls("DbgQueryTypeRepresentations").size(), 3u);
  plugin.control->log.clear();
  // The list is filled on the first call and kept. Later calls give the same object and do not ask
  // the evaluator again.
  EXPECT_EQ(&proxy->type_entries(), &list);
  EXPECT_EQ(list.count(), 2u);
  EXPECT_TRUE(plugin.control->log.empty());

  // Changing an entry's default also tells the evaluator, with the type code 6 ahead of the
  // representation 3.
  list.at(1)->set_default_rep(3);
  EXPECT_EQ(only_call("DbgSetDefaultRep").args, (std::vector<uint64_t>{6, 3}));
  EXPECT_EQ(list.at(1)->default_rep(), 3);
}

TEST_F(Full_Table, DefaultKeptWithoutTheEvaluatorEntry) {
  // Entry 28 is DbgSetDefaultRep. Without it the list entry still remembers the new default, and
  // so does the entry below that has no proxy at all.
  leave_out(28);
  auto proxy = make_proxy();
  ASSERT_GE(proxy->type_entries().count(), 1u);
  Type_Rep_Entry *entry = proxy->type_entries().at(0);
  entry->set_default_rep(1);
  EXPECT_EQ(entry->default_rep(), 1);
  EXPECT_TRUE(plugin.control->calls("DbgSetDefaultRep").empty());
  Type_Rep_Entry own(2, {8, 1}, 8, nullptr);
  own.set_default_rep(1);
  EXPECT_EQ(own.default_rep(), 1);
  EXPECT_TRUE(own == own);
  EXPECT_TRUE(own != *entry);
}

TEST_F(Full_Table, TerminateLastAndOncePerEvaluator) {
  auto first = make_proxy(2);
  auto second = make_proxy(3);
  // Fills the list, so that the final check also covers a proxy that owns type entries: destroying
  // them must not add calls to the log.
  second->type_entries();
  plugin.control->log.clear();
  // Both proxies stand for the same evaluator, so it has to stay usable until the last one is
  // gone. The first release logs nothing, the second logs one DbgTerminate.
  first.reset();
  EXPECT_TRUE(plugin.control->log.empty());
  second.reset();
  EXPECT_EQ(entries(), std::vector<std::string>{"DbgTerminate"});
}

TEST_F(Full_Table, NameServicesThroughTheConverter) {
  auto proxy = make_proxy(3);
  Evaluator_Name_Services *services = proxy->disassembler();
  IString first, second, third;
  EXPECT_EQ(services->query_name(2, "?f@@YAXXZ", first, second), 66);
  EXPECT_EQ(first.str(), "e34t0");
  EXPECT_EQ(second.str(), "e34t1");
  // Any code but 66 counts as not converted: the caller gets 67 back, and both outputs hold the
  // input name.
  plugin.control->codes[34] = 67;
  EXPECT_EQ(services->query_name(2, "plain", first, second), 67);
  EXPECT_EQ(first.str(), "plain");
  EXPECT_EQ(second.str(), "plain");
  // An empty name still reaches the parts query.
  EXPECT_EQ(services->query_name_parts(1, 2, "", first, second, third), 69);
  // The empty name arrives at the evaluator unchanged, whereas query_name leaves its outputs alone
  // for an empty name.
  EXPECT_EQ(plugin.control->calls("DbgNamePartsQuery").back()->texts, std::vector<std::string>{""});
}

} // namespace
