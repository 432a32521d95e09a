// A scripted evaluator behind a real Evaluator_Proxy: a tree of typed values
// that the entries answer from, live node handles counted, and a manager
// that hands the proxy out and names its messages "message N".
#pragma once

#include "eval/engine_evaluated_expression.hpp"
#include "eval/evaluator_interface.h"
#include "eval/evaluator_proxy.hpp"
#include "evaluator_manager_stub.hpp"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// One value as the evaluator sees it, with its parts.
struct Fake_Value {
  std::string name;
  std::vector<uint16_t> reps{1};
  std::vector<uint16_t> kinds{DBG_NODE_SCALAR};
  uint16_t default_position = 0;
  // What DbgQueryResultType answers (16 is success).
  uint16_t type_code = 16;
  // The formatted text of every representation without an entry in formats.
  std::string text;
  std::map<uint16_t, std::pair<uint16_t, std::string>> formats;
  // Structure elements or class members; class bases with their flag words.
  std::vector<std::shared_ptr<Fake_Value>> members;
  std::vector<std::shared_ptr<Fake_Value>> bases;
  std::vector<uint32_t> base_flags;
  // An array: the count, each element made from the prototype.
  uint32_t elements = 0;
  std::shared_ptr<Fake_Value> element;
  // Indexes the evaluator gives no node for; the second only among array elements.
  std::set<uint32_t> missing;
  std::set<uint32_t> missing_elements;

  static std::shared_ptr<Fake_Value> scalar(const std::string &name, const std::string &text) {
    auto made = std::make_shared<Fake_Value>();
    made->name = name;
    made->text = text;
    return made;
  }
  static std::shared_ptr<Fake_Value> structure(const std::string &name,
                                               std::vector<std::shared_ptr<Fake_Value>> members) {
    auto made = std::make_shared<Fake_Value>();
    made->name = name;
    made->kinds = {DBG_NODE_STRUCT};
    made->members = std::move(members);
    return made;
  }
  static std::shared_ptr<Fake_Value> array(const std::string &name, uint32_t count,
                                           std::shared_ptr<Fake_Value> element) {
    auto made = std::make_shared<Fake_Value>();
    made->name = name;
    made->kinds = {DBG_NODE_ARRAY};
    made->elements = count;
    made->element = std::move(element);
    return made;
  }
  static std::shared_ptr<Fake_Value> type_class(const std::string &name,
                                                std::vector<std::shared_ptr<Fake_Value>> members,
                                                std::vector<std::shared_ptr<Fake_Value>> bases) {
    auto made = std::make_shared<Fake_Value>();
    made->name = name;
    made->kinds = {DBG_NODE_CLASS};
    made->members = std::move(members);
    made->bases = std::move(bases);
    made->base_flags.assign(made->bases.size(), 0);
    return made;
  }
};

class Fake_Evaluator {
public:
  Fake_Evaluator() {
    current() = this;
    root = Fake_Value::scalar("x", "1");
  }
  ~Fake_Evaluator() { current() = nullptr; }

  // The proxy over the entries; without_result_type leaves entry 8 empty.
  std::unique_ptr<Evaluator_Proxy> make_proxy(uint8_t language = 2,
                                              bool without_result_type = false);

  std::shared_ptr<Fake_Value> root;
  uint16_t build_code = 0;
  uint16_t validate_code = 2;
  // Answered in turn by DbgEvaluateExpr; 32 once they are used up.
  std::deque<uint16_t> evaluate_codes;
  std::string evaluate_text = "x";
  uint16_t update_code = 46;
  std::map<std::string, int> calls;
  std::vector<std::string> updates;

  int live_nodes() const { return static_cast<int>(nodes_.size()); }
  int live_results() const { return results_; }
  int live_types() const { return types_; }
  int live_reps() const { return reps_; }
  int count(const std::string &entry) const {
    auto found = calls.find(entry);
    return found == calls.end() ? 0 : found->second;
  }

  static Fake_Evaluator *&current() {
    static Fake_Evaluator *evaluator = nullptr;
    return evaluator;
  }

  // The entries' work.
  const Fake_Value *value_of(TreeNodeInfo node) const {
    auto found = nodes_.find(node);
    return found == nodes_.end() ? nullptr : found->second;
  }
  TreeNodeInfo make_node(const Fake_Value *value) {
    TreeNodeInfo made = reinterpret_cast<TreeNodeInfo>(static_cast<uintptr_t>(++next_handle_));
    nodes_[made] = value;
    return made;
  }
  void release_node(TreeNodeInfo node) { nodes_.erase(node); }
  void note(const char *entry) { ++calls[entry]; }

  int results_ = 0;
  int types_ = 0;
  int reps_ = 0;
  // Texts handed out stay valid until the same entry's next call.
  std::map<std::string, std::string> texts;
  std::vector<uint16_t> kinds_out;
  std::vector<uint16_t> reps_out;

private:
  std::map<TreeNodeInfo, const Fake_Value *> nodes_;
  uint64_t next_handle_ = 0x1000;
};

// Messages are "message N"; every request is counted.
class Message_Manager : public Stub_Evaluator_Manager {
public:
  IString &message_text(IString &result, uint32_t number) override {
    ++message_requests[number];
    return result = IString(("message " + std::to_string(number)).c_str());
  }
  Evaluator_Proxy *load_evaluator(uint8_t language) override {
    languages_asked.push_back(language);
    return proxy;
  }
  uint8_t current_language() override { return language; }

  Evaluator_Proxy *proxy = nullptr;
  uint8_t language = 2;
  std::vector<uint8_t> languages_asked;
  std::map<uint32_t, int> message_requests;
};

// An expression of the fake evaluator's root value, validated and ready.
std::unique_ptr<Engine_Evaluated_Expression> make_fake_expression(Message_Manager &manager,
                                                                  const std::string &text);
