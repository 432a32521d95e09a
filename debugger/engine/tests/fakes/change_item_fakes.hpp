// Stand-ins for what the change items read: a debuggee thread with settable
// state, its program thread, breakpoints with requests, parts with files,
// and a runner of the item checker over packets the lists make.
#pragma once

#include "codec/epdc_change_list.hpp"
#include "codec/epdc_stream.hpp"
#include "codec/epdc_stream_factory.hpp"
#include "codec/epdc_wire_stream.hpp"
#include "cul/unsigned_bits.hpp"
#include "eval/value_tree.hpp"
#include "fake_session.hpp"
#include "idsl/thread.hpp"
#include "model/breakpoints/epdc_breakpoint.hpp"
#include "model/parts/epdc_part.hpp"
#include "model/threads/epdc_stack.hpp"
#include "model/threads/epdc_thread.hpp"
#include "model/views/epdc_file.hpp"
#include "program/program_thread.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using Item_Session = Fake_Session;

// A thread whose overrides do nothing and answer fixed values: 0 from freeze, run, thaw and
// set_pc_register, null for the register context, and 6 from get_frame, which leaves the caller's
// frame untouched.
class Item_Thread : public Thread {
public:
  explicit Item_Thread(const char *name, HSL_Machine *machine = nullptr)
      : Thread(nullptr, machine, IString(name)) {}
  // Passes the flag to the inherited set_thawed, so a test can choose the state without freeze or
  // thaw, which change nothing here.
  void set_thawed_flag(uint8_t thawed) { set_thawed(thawed); }
  uint16_t freeze() override { return 0; }
  uint16_t run() override { return 0; }
  uint16_t thaw() override { return 0; }
  void keep_exception() override {}
  void drop_exception() override {}
  uint16_t get_frame(Stack_Frame &, uint32_t) override { return 6; }
  Unsigned_Bits &stack_pointer(Unsigned_Bits &out) override { return out = Unsigned_Bits(0u); }
  Register_Context *register_context() override { return nullptr; }
  void refresh_location() override {}
  void continue_execution() override {}
  uint16_t set_pc_register(const Unsigned_Bits &) override { return 0; }
};

// A controller that never moves its thread: stepping and running calls do nothing, positions come
// back null and the current address is 0.
class Item_Program_Thread : public Program_Thread {
public:
  explicit Item_Program_Thread(Thread *thread) : Program_Thread(nullptr, thread) {}
  void step_mode(uint8_t) override {}
  void step_from(const Program_Position &, uint8_t) override {}
  uint32_t continue_step() override { return 0; }
  std::unique_ptr<Program_Position> current_position() override { return nullptr; }
  std::unique_ptr<Source_Location> source_location(const Unsigned_Bits &) override {
    return nullptr;
  }
  Unsigned_Bits current_address() override { return Unsigned_Bits(0u); }
  bool caller_return_address(Unsigned_Bits &) override { return false; }
  uint16_t step_with_word(uint32_t) override { return 0; }
  uint8_t state() override { return 0; }
  uint8_t run_permission() override { return 0; }
  uint16_t run_in_line_ranges(const Program_Position *, uint8_t) override { return 0; }
  uint16_t instruction_step(uint8_t) override { return 0; }
  uint16_t continue_run() override { return 0; }
  uint16_t run_type10() override { return 0; }
  uint16_t resume() override { return 0; }
  uint16_t set_next_instruction(const Unsigned_Bits &) override { return 0; }
  bool owns_hit() override { return false; }
};

// A model thread over a debuggee thread of the given name.
class Item_EPDC_Thread : public EPDC_Thread {
public:
  // Bases are built before members, so EPDC_Thread receives the address of controller_ while that
  // object does not exist yet; its constructor may keep the pointer but not call through it.
  Item_EPDC_Thread(const char *name, uint32_t identifier)
      : EPDC_Thread(&controller_, identifier), thread(name), controller_(&thread) {}
  void refresh() override {}
  EPDC_Registers *registers() override { return nullptr; }
  EPDC_Stack *stack() override { return nullptr; }
  // Declared ahead of controller_, which is given its address: members are built in this order and
  // destroyed in reverse.
  Item_Thread thread;

private:
  Item_Program_Thread controller_;
};

// Answers come from inherited fields, so a test scripts the request by setting text_2, text_4,
// thread_id and reserved_1; any nonzero reserved_1 makes it engine_made.
class Item_Request : public Engine_Breakpoint_Request {
public:
  const IString &module_name() override { return text_2; }
  const IString &source_file_name() override { return text_4; }
  uint32_t thread_word() override { return thread_id; }
  bool engine_made() override { return reserved_1 != 0; }
  EPDC_Entry *entry() override { return nullptr; }
};

// A location with a set word, whose installs and removes answer ANSWER and are counted.
class Item_Location : public Breakpoint_Location {
public:
  const Location *address() override { return nullptr; }
  void release() override {}
  const IString *entry_name() override { return nullptr; }
  const IString *position_name() override { return nullptr; }
  uint32_t location_word() override { return word; }
  // The call is counted whatever the answer, so a test can see that it was made even when answer
  // is left at 0.
  uint32_t install() override {
    ++installs;
    return answer;
  }
  uint32_t remove() override {
    ++removes;
    return answer;
  }
  bool lost() override { return is_lost; }
  uint32_t word = 0;
  uint32_t answer = 0;
  bool is_lost = false;
  int installs = 0, removes = 0;
};

// A breakpoint that embeds its request but only borrows location_ and entry_, which stay null
// until a test sets them. Retries of deferred locations answer 1, and enable and disable answer
// true, without touching any state.
class Item_Breakpoint : public EPDC_Breakpoint {
public:
  Item_Breakpoint(uint32_t identifier, uint16_t type) : EPDC_Breakpoint(identifier, nullptr) {
    set_type(type);
  }
  Breakpoint_Location *location() override { return location_; }
  EPDC_Part *part() override { return nullptr; }
  Engine_Breakpoint_Request *request() override { return &request_; }
  bool changed() override { return changed_; }
  void location_removed() override {}
  uint32_t retry_deferred(EPDC_Module *) override { return 1; }
  uint32_t retry_deferred_thread(Program_Thread *) override { return 1; }
  bool enable() override { return true; }
  bool disable() override { return true; }
  EPDC_Entry *entry() override { return entry_; }
  IString &address_text(IString &text) override { return text = address; }
  void clear_changed() override { changed_ = false; }

  Item_Request request_;
  Breakpoint_Location *location_ = nullptr;
  EPDC_Entry *entry_ = nullptr;
  IString address;
  // Starts true, so a new breakpoint counts as changed until clear_changed is called.
  bool changed_ = true;
};

// One object serving as both file and view, so a test can hand the same pointer where either is
// wanted. Line range and names are fixed at construction; the width and flags are the same for
// every file.
class Item_File : public EPDC_File, public EPDC_View {
public:
  Item_File(std::string path, std::string name, uint32_t first, uint32_t count)
      : path_(path.c_str()), name_(name.c_str()), first_(first), count_(count) {}
  uint32_t line_width() override { return 72; }
  uint32_t first_line() override { return first_; }
  uint32_t line_count() override { return count_; }
  uint8_t flags() override { return 0x01; }
  const IString &path() override { return path_; }
  const IString &recorded_name() override { return name_; }

private:
  IString path_, name_;
  uint32_t first_, count_;
};

// A value node with its children; built by the test, owned by its parent.
class Item_Node : public Value_Tree_Node {
public:
  Item_Node(uint32_t identifier, const char *name, const char *value, uint8_t kind = 0)
      : identifier_(identifier), name_(name), value_(value) {
    type_.kind = kind;
  }
  // Takes ownership and numbers the child from 1 by its place: the third one added finds two in
  // the list and gets 3. The pointer returned stays good as the vector grows, because the nodes
  // live on the heap and only their unique_ptrs move.
  Item_Node *add(std::unique_ptr<Item_Node> child) {
    child->parent_ = this;
    child->index_ = uint32_t(children_.size() + 1);
    children_.push_back(std::move(child));
    return children_.back().get();
  }
  uint32_t identifier() override { return identifier_; }
  const IString &name_text() override { return name_; }
  const IString &value_text() override { return value_; }
  uint8_t representation() override { return representation_; }
  const Value_Node_Type &type() override { return type_; }
  uint32_t index_in_parent() override { return index_; }
  uint32_t children_built() override { return uint32_t(children_.size()); }
  Value_Tree_Node *parent() override { return parent_; }
  Value_Tree_Node *first_child() override { return child(1); }
  Value_Tree_Node *next_sibling() override {
    // The last child asks for one index past the end, and child answers null.
    return parent_ != nullptr ? parent_->child(index_ + 1) : nullptr;
  }
  Value_Tree_Node *previous_sibling() override {
    return parent_ != nullptr && index_ > 1 ? parent_->child(index_ - 1) : nullptr;
  }
  // Indexes run from 1. The lower bound also keeps 0 from wrapping to a huge subscript, and a
  // leaf's first_child gets null here.
  Value_Tree_Node *child(uint32_t index) override {
    return index >= 1 && index <= children_.size() ? children_[index - 1].get() : nullptr;
  }
  // Only logs the request, so expand_children(1, 20) adds "expand 1 20" to calls and builds
  // nothing; children_built stays as it was.
  void expand_children(uint32_t first, uint32_t count) override {
    calls.push_back("expand " + std::to_string(first) + " " + std::to_string(count));
  }
  void remove_children(uint32_t first, uint32_t count) override {
    calls.push_back("remove " + std::to_string(first) + " " + std::to_string(count));
  }

  Value_Node_Type type_;
  uint8_t representation_ = 0;
  std::vector<std::string> calls;

private:
  uint32_t identifier_;
  IString name_, value_;
  Item_Node *parent_ = nullptr;
  uint32_t index_ = 1;
  std::vector<std::unique_ptr<Item_Node>> children_;
};

// A value tree that owns its nodes and returns what the test scripts, while evaluations and
// tracking record what was asked of it.
class Item_Tree : public Value_Tree {
public:
  Item_Tree(const char *expression, std::unique_ptr<Item_Node> root, int *destroyed = nullptr)
      : expression_(expression), root_(std::move(root)), destroyed_(destroyed) {}
  // The counter belongs to the test and must outlive the tree; it shows when the tree was deleted.
  ~Item_Tree() override {
    if (destroyed_ != nullptr)
      ++*destroyed_;
  }
  const IString &expression_text() override { return expression_; }
  Value_Tree_Node *root() override { return root_.get(); }
  void evaluate(Thread *) override { ++evaluations; }
  // The argument runs from 1 to 3 and picks changes[0] to changes[2].
  uint32_t change_test(uint32_t which) override { return changes[which - 1]; }
  void stop_tracking() override { tracking = false; }
  void resume_tracking() override { tracking = true; }

  int evaluations = 0;
  uint32_t changes[3] = {0, 0, 0};
  bool tracking = true;

private:
  IString expression_;
  std::unique_ptr<Item_Node> root_;
  int *destroyed_;
};

// A stack of scripted entries: texts "c<column>:<index>" and a part per entry.
class Item_Stack : public EPDC_Stack {
public:
  // Each entry starts with a null part, which the test replaces through parts; the stack does not
  // own them, and free_entries only drops the pointers, bringing entry_count to 0.
  Item_Stack(EPDC_Thread *thread, uint32_t count) : parts(count, nullptr), thread_(thread) {}
  void start_collecting() override {}
  void stop_collecting() override {}
  EPDC_Thread *thread() override { return thread_; }
  uint32_t entry_count() override { return uint32_t(parts.size()); }
  // The index counts from 0 here, unlike child in Item_Node. The request is counted even when the
  // index is out of range and the answer is null.
  EPDC_Part *entry_part(uint32_t index) override {
    ++parts_asked;
    return index < parts.size() ? parts[index] : nullptr;
  }
  IString &column_text(uint32_t index, uint32_t column, IString &text) override {
    // Column 2 of entry 0 gives "c2:0". The index is not checked against parts, so texts are still
    // made after free_entries.
    std::string t = "c" + std::to_string(column) + ":" + std::to_string(index);
    return text = IString(t.c_str());
  }
  void free_entries() override {
    parts.clear();
    ++freed;
  }
  std::vector<EPDC_Part *> parts;
  int parts_asked = 0;
  int freed = 0;

private:
  EPDC_Thread *thread_;
};

// The bytes of the packets a list makes; the stream objects are freed.
std::vector<std::vector<uint8_t>> make_packet_bytes(EPDC_Change_List &list);
// Writes the packets as records and runs the item checker; its exit status.
int run_item_checker(const std::vector<std::vector<uint8_t>> &packets, const std::string &name);
// The one packet of a list; the item checker must accept it (NAME names its file).
std::vector<uint8_t> one_packet(EPDC_Change_List &list, const std::string &name);
// The counted text at the packet offset.
std::string text_at(const std::vector<uint8_t> &packet, uint32_t offset);
