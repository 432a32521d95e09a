#include "model/monitors/epdc_monitor.hpp"

#include "eval/value_tree.hpp"
#include "model/parts/epdc_module.hpp"
#include "model/parts/epdc_part.hpp"
#include "model/threads/epdc_thread.hpp"
#include "model/views/epdc_file.hpp"
#include "program/program_thread.hpp"

namespace {

Thread *debuggee_of(EPDC_Thread *thread) {
  if (thread == nullptr || thread->controller() == nullptr)
    return nullptr;
  return thread->controller()->thread();
}

IString text_of(std::unique_ptr<Value_Tree> &tree) {
  return tree != nullptr ? tree->expression_text() : IString();
}

} // namespace

EPDC_Monitor::EPDC_Monitor(std::unique_ptr<Value_Tree> tree, EPDC_Thread *thread,
                           EPDC_Module *module, const EPDC_Location &location, uint32_t identifier,
                           uint16_t type, uint32_t context_word)
    : thread_(thread), module_(module), tree_(std::move(tree)), location_(location),
      identifier_(identifier), type_(type), context_word_(context_word),
      expression_(text_of(tree_)) {
  resolve_names();
}

EPDC_Monitor::EPDC_Monitor(std::unique_ptr<Value_Tree> tree, const void *symbol,
                           EPDC_Thread *thread, EPDC_Module *module, const EPDC_Location &location,
                           uint32_t identifier, uint32_t context_word)
    : thread_(thread), module_(module), tree_(std::move(tree)), symbol_(symbol),
      location_(location), identifier_(identifier), type_(3), context_word_(context_word),
      expression_(text_of(tree_)) {
  resolve_names();
}

EPDC_Monitor::EPDC_Monitor(std::unique_ptr<Value_Tree> tree, EPDC_Thread *thread,
                           uint32_t identifier, uint16_t type, const EPDC_Location &location,
                           const IString &module_name, const IString &part_name,
                           const IString &file_name)
    : thread_(thread), module_(nullptr), tree_(std::move(tree)), location_(location),
      identifier_(identifier), type_(type), context_word_(0), expression_(text_of(tree_)),
      module_name_(module_name), part_name_(part_name), file_name_(file_name) {}

EPDC_Monitor::~EPDC_Monitor() = default;

void EPDC_Monitor::retarget(std::unique_ptr<Value_Tree> tree, EPDC_Thread *thread,
                            EPDC_Module *module, const EPDC_Location &location,
                            uint32_t context_word) {
  tree_ = std::move(tree);
  thread_ = thread;
  module_ = module;
  location_ = location;
  context_word_ = context_word;
}

void EPDC_Monitor::replace_tree(std::unique_ptr<Value_Tree> tree) {
  state_ = 0x1840;
  tree_ = std::move(tree);
}

uint32_t EPDC_Monitor::resolve_names() {
  names_resolved_ = 0;
  if (module_ == nullptr)
    return 0;
  module_name_ = module_->name();
  EPDC_Part *part = module_->find_part_by_id(location_.part);
  if (part == nullptr)
    return 0;
  part_name_ = part->name();
  auto *contents = dynamic_cast<EPDC_Part_Contents *>(part);
  if (contents == nullptr || location_.file == 0)
    return 0;
  part->load();
  std::vector<EPDC_File *> files = contents->source_files();
  if (location_.file > files.size() || files[location_.file - 1] == nullptr)
    return 0;
  file_name_ = files[location_.file - 1]->recorded_name();
  names_resolved_ = 1;
  return 1;
}

uint16_t EPDC_Monitor::update() {
  constexpr uint16_t change_bits = first_changed | third_changed | second_changed;
  if ((state_ & always_evaluate) != 0) {
    if (tree_ != nullptr)
      tree_->evaluate(debuggee_of(thread_));
    return state_ & change_bits;
  }
  if ((state_ & enabled) == 0)
    return 0;
  if (tree_ != nullptr) {
    tree_->evaluate(debuggee_of(thread_));
    const uint16_t bits[] = {first_changed, second_changed, third_changed};
    for (uint32_t test = 1; test <= 3; ++test)
      if (tree_->change_test(test) != 0)
        state_ |= bits[test - 1];
  }
  return state_ & change_bits;
}

uint16_t EPDC_Monitor::enable() {
  if (tree_ != nullptr)
    tree_->resume_tracking();
  state_ |= enabled | enablement_changed;
  return update();
}

void EPDC_Monitor::disable() {
  state_ = uint16_t((state_ | enablement_changed) & ~enabled);
  if (tree_ != nullptr)
    tree_->stop_tracking();
}

Value_Tree_Node *EPDC_Monitor::find_node(uint32_t identifier) {
  int depth = 0;
  for (Value_Tree_Node *node = tree_ != nullptr ? tree_->root() : nullptr; node != nullptr;
       node = next_node(node, depth))
    if (node->identifier() == identifier)
      return node;
  return nullptr;
}

void EPDC_Monitor::expand_subtree(uint32_t identifier, uint32_t first, uint32_t last) {
  Value_Tree_Node *node = find_node(identifier);
  if (node == nullptr)
    return;
  node->expand_children(first, last - first + 1);
  state_ |= third_changed;
}

void EPDC_Monitor::remove_subtree(uint32_t identifier, uint32_t first, uint32_t last) {
  Value_Tree_Node *node = find_node(identifier);
  if (node == nullptr)
    return;
  node->remove_children(first, last - first + 1);
  state_ |= third_changed;
}

Value_Tree_Node *next_node(Value_Tree_Node *node, int &depth) {
  if (Value_Tree_Node *child = node->first_child()) {
    ++depth;
    return child;
  }
  for (Value_Tree_Node *at = node; at != nullptr; at = at->parent()) {
    if (Value_Tree_Node *sibling = at->next_sibling())
      return sibling;
    --depth;
  }
  return nullptr;
}
