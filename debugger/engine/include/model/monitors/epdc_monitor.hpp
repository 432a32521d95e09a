// One monitored expression: its evaluation context, the evaluator's value
// tree and the state the monitor change items report.
#pragma once

#include "model/locations/epdc_location.hpp"

#include <istring.hpp>

#include <cstdint>
#include <memory>

class EPDC_Module;
class EPDC_Thread;
class Value_Tree;
class Value_Tree_Node;

class EPDC_Monitor {
public:
  // State bits.
  enum : uint16_t {
    always_evaluate = 0x0040,
    second_changed = 0x0080,
    enablement_changed = 0x0200,
    third_changed = 0x0400,
    first_changed = 0x0800,
    enabled = 0x1000,
    kept = 0x2000,
    announced = 0x4000,
    deleted = 0x8000
  };

  EPDC_Monitor(std::unique_ptr<Value_Tree> tree, EPDC_Thread *thread, EPDC_Module *module,
               const EPDC_Location &location, uint32_t identifier, uint16_t type,
               uint32_t context_word);
  // A thread's local-variable monitor (type 3).
  EPDC_Monitor(std::unique_ptr<Value_Tree> tree, const void *symbol, EPDC_Thread *thread,
               EPDC_Module *module, const EPDC_Location &location, uint32_t identifier,
               uint32_t context_word);
  // A monitor whose module is not loaded yet: the names come from the request.
  EPDC_Monitor(std::unique_ptr<Value_Tree> tree, EPDC_Thread *thread, uint32_t identifier,
               uint16_t type, const EPDC_Location &location, const IString &module_name,
               const IString &part_name, const IString &file_name);
  EPDC_Monitor(const EPDC_Monitor &) = delete;
  EPDC_Monitor &operator=(const EPDC_Monitor &) = delete;
  ~EPDC_Monitor();

  void retarget(std::unique_ptr<Value_Tree> tree, EPDC_Thread *thread, EPDC_Module *module,
                const EPDC_Location &location, uint32_t context_word);
  void replace_tree(std::unique_ptr<Value_Tree> tree);
  // 1 when the module, part and file names were all found.
  uint32_t resolve_names();
  // The change bits 0xc80 of an evaluation; 0 when nothing was evaluated.
  uint16_t update();
  uint16_t enable();
  void disable();
  // Pre-order from the root.
  Value_Tree_Node *find_node(uint32_t identifier);
  void expand_subtree(uint32_t identifier, uint32_t first, uint32_t last);
  void remove_subtree(uint32_t identifier, uint32_t first, uint32_t last);

  EPDC_Thread *thread() const { return thread_; }
  EPDC_Module *module() const { return module_; }
  Value_Tree *tree() const { return tree_.get(); }
  const void *symbol() const { return symbol_; }
  const EPDC_Location &location() const { return location_; }
  uint32_t identifier() const { return identifier_; }
  uint32_t extra_word() const { return extra_word_; }
  uint16_t state() const { return state_; }
  void set_state(uint16_t state) { state_ = state; }
  uint16_t type() const { return type_; }
  uint32_t context_word() const { return context_word_; }
  // The function entry its place was narrowed to, or 0.
  uint32_t entry_word() const { return entry_word_; }
  void set_entry_word(uint32_t entry) { entry_word_ = entry; }
  const IString &expression() const { return expression_; }
  const IString &module_name() const { return module_name_; }
  const IString &part_name() const { return part_name_; }
  const IString &file_name() const { return file_name_; }
  uint32_t names_resolved() const { return names_resolved_; }

private:
  EPDC_Thread *thread_;
  EPDC_Module *module_;
  std::unique_ptr<Value_Tree> tree_;
  const void *symbol_ = nullptr;
  EPDC_Location location_;
  uint32_t identifier_;
  uint32_t extra_word_ = 0;
  uint16_t state_ = 0;
  uint16_t type_;
  uint32_t context_word_;
  uint32_t entry_word_ = 0;
  IString expression_;
  IString module_name_;
  IString part_name_;
  IString file_name_;
  uint32_t names_resolved_ = 0;
};

// The node after NODE in pre-order, with the change of depth; none at the end.
Value_Tree_Node *next_node(Value_Tree_Node *node, int &depth);
