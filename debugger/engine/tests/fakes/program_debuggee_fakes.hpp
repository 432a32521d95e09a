// A scripted debuggee system for the program-model tests: processes with
// an address space, modules of named image files with numbered sections,
// and threads whose runs and steps are recorded.
#pragma once

#include "cul/cul_buffer.hpp"
#include "idsl/address_location.hpp"
#include "idsl/address_space.hpp"
#include "idsl/debuggee_triggers.hpp"
#include "idsl/module.hpp"
#include "idsl/process.hpp"
#include "idsl/process_description.hpp"
#include "idsl/section.hpp"
#include "idsl/thread.hpp"
#include "images/image_file.hpp"

#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

// A breakpoint trigger or load watch that tells its listeners when a hit
// passes its filter, and when it is deleted.
class Scripted_Trigger : public Module_Load_Trigger {
public:
  Scripted_Trigger(std::unique_ptr<Location> at, Trigger_Condition *filter)
      : at_(std::move(at)), filter_(filter) {}
  // The body runs before the members go, so a listener can still ask this trigger for its location
  // while it handles trigger_deleted.
  ~Scripted_Trigger() override {
    for (size_t i = 0; i < listeners_.size(); ++i)
      listeners_[i]->trigger_deleted(this);
  }
  void add_listener(Trigger_Listener *listener) override { listeners_.push_back(listener); }
  const Location *location() override { return at_.get(); }
  // Takes out every entry for this listener, so one added twice is gone after a single call; an
  // unknown listener changes nothing.
  void remove_listener(Trigger_Listener *listener) override { std::erase(listeners_, listener); }
  // 1 when the hit passed the filter and was told.
  int hit(Thread *thread) {
    // A null filter lets every thread through. A filter that answers 0 ends the hit before the
    // first listener hears of it.
    if (filter_ != nullptr && filter_->passes(thread) == 0)
      return 0;
    // Walking by index and reading the size on each pass keeps the loop valid when a listener adds
    // another one during the call; the new one is told as well.
    for (size_t i = 0; i < listeners_.size(); ++i)
      listeners_[i]->trigger_fired(this, thread);
    return 1;
  }
  Trigger_Condition *filter() const { return filter_; }
  size_t listener_count() const { return listeners_.size(); }

private:
  // Null for load watches, which the process makes without a place; location() then returns null.
  std::unique_ptr<Location> at_;
  // Borrowed from whoever asked for the trigger and not deleted here, so it must stay alive as
  // long as hits can come.
  Trigger_Condition *filter_;
  std::vector<Trigger_Listener *> listeners_;
};

// Breakpoint triggers share one class with load watches; a patch trigger is
// asked for by its own name.
class Scripted_Patch : public Patch_Trigger {
public:
  // The inner trigger supplies only the location and the filter. Listeners are kept in this
  // object's own list, so they are handed the patch, not the inner trigger, when it fires or goes.
  explicit Scripted_Patch(std::unique_ptr<Scripted_Trigger> trigger)
      : trigger(std::move(trigger)) {}
  void add_listener(Trigger_Listener *listener) override { listeners.push_back(listener); }
  const Location *location() override { return trigger->location(); }
  void remove_listener(Trigger_Listener *listener) override { std::erase(listeners, listener); }
  // The inner trigger is still alive here, so location() works for a listener that is being told
  // of the deletion.
  ~Scripted_Patch() override {
    for (size_t i = 0; i < listeners.size(); ++i)
      listeners[i]->trigger_deleted(this);
  }
  int hit(Thread *thread) {
    if (trigger->filter() != nullptr && trigger->filter()->passes(thread) == 0)
      return 0;
    for (size_t i = 0; i < listeners.size(); ++i)
      listeners[i]->trigger_fired(this, thread);
    return 1;
  }
  std::unique_ptr<Scripted_Trigger> trigger;
  std::vector<Trigger_Listener *> listeners;
};

// A storage watch that keeps the range, kind and filter it was asked for and fires only when hit()
// is called. It compares no written address with its range, so the test decides what counts as a
// write.
class Scripted_Watch : public Storage_Watch {
public:
  Scripted_Watch(uint32_t address, uint32_t length, uint8_t kind, Trigger_Condition *filter)
      : address(address), length(length), kind(kind), filter(filter) {}
  ~Scripted_Watch() override {
    for (size_t i = 0; i < listeners.size(); ++i)
      listeners[i]->watch_ended(this);
  }
  void add_listener(Watch_Listener *listener) override { listeners.push_back(listener); }
  void remove_listener(Watch_Listener *listener) override { std::erase(listeners, listener); }
  // A write by the thread, when the filter lets it count.
  void hit(Thread *thread) {
    if (filter != nullptr && filter->passes(thread) == 0)
      return;
    for (size_t i = 0; i < listeners.size(); ++i)
      listeners[i]->watch_written(this, 0, thread);
  }
  uint32_t address, length;
  uint8_t kind;
  Trigger_Condition *filter;
  std::vector<Watch_Listener *> listeners;
};

// Records every breakpoint and watch set and removed; the space owns them.
class Scripted_Space : public Address_Space {
public:
  explicit Scripted_Space(Process *process)
      : Address_Space(process, IString("space"), CUL_Buffer(), nullptr) {
    // Registers kind 3 with the base class; set_watch below records whatever kind it is given
    // without checking it.
    add_watchpoint_kind(3);
  }
  // A refused address returns null before anything is logged or stored. Planting twice at one
  // address makes two separate patches, and patch_at then finds the earlier one.
  Patch_Trigger *plant_trigger(const Unsigned_Bits &address, Trigger_Condition *filter) override {
    if (refused.count(address.low_word()) != 0)
      return nullptr;
    // Addresses are logged in decimal: planting at 0x1010 adds "set 4112".
    log.push_back("set " + std::to_string(address.low_word()));
    filters.push_back(filter);
    patches.push_back(std::make_unique<Scripted_Patch>(
        std::make_unique<Scripted_Trigger>(make_location(address), filter)));
    return patches.back().get();
  }
  void remove_patch_trigger(Patch_Trigger *trigger) override {
    for (size_t i = 0; i < patches.size(); ++i)
      if (patches[i].get() == trigger) {
        // Logged while the patch still exists, since the address is read from it. A trigger that
        // is not in the list leaves the log unchanged.
        log.push_back("remove " + std::to_string(trigger->location()->address().low_word()));
        // The patch is moved out first and destroyed on return, after the erase. Its destructor
        // calls listeners, and they must find a list that no longer holds it.
        std::unique_ptr<Scripted_Patch> gone = std::move(patches[i]);
        patches.erase(patches.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
  }
  Storage_Watch *set_watch(uint16_t &code, const Location &address, uint32_t length, uint8_t kind,
                           Trigger_Condition *filter) override {
    // The code is written on both paths: 0 with a watch returned, or the refusal code with null
    // and nothing logged or stored.
    code = watch_refusal;
    if (code != 0)
      return nullptr;
    watches.push_back(
        std::make_unique<Scripted_Watch>(address.address().low_word(), length, kind, filter));
    // Address 0x1000, length 4 and kind 3 give "watch 4096 4 3"; the one-byte kind is widened and
    // appears as a number, not a character.
    log.push_back("watch " + std::to_string(address.address().low_word()) + " " +
                  std::to_string(length) + " " + std::to_string(kind));
    return watches.back().get();
  }
  void remove_watch(Storage_Watch *watch) override {
    for (size_t i = 0; i < watches.size(); ++i)
      if (watches[i].get() == watch) {
        log.push_back("unwatch " + std::to_string(watches[i]->address));
        // Same order as for patches: the watch leaves the list before its destructor tells the
        // listeners with watch_ended.
        std::unique_ptr<Scripted_Watch> gone = std::move(watches[i]);
        watches.erase(watches.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
  }
  // The patch at the address, or none.
  Scripted_Patch *patch_at(uint32_t address) {
    for (const std::unique_ptr<Scripted_Patch> &patch : patches)
      if (patch->location()->address().low_word() == address)
        return patch.get();
    return nullptr;
  }
  Watchpoint_Manager *watchpoint_manager() override { return nullptr; }
  Unsigned_Bits &os_page_size(Unsigned_Bits &out) override { return out = Unsigned_Bits(4096u); }
  // Reads the bytes of MEMORY, which start at MEMORY_BASE; nothing else.
  uint32_t read_raw(CUL_Buffer &out, const Unsigned_Bits &address, uint32_t length) override {
    const uint32_t at = address.low_word();
    // The lower bound is tested first so the subtraction cannot wrap, and the sum is made in 64
    // bits so a huge length cannot either. With 16 bytes at 0x1000, reading 4 at 0x100C gives 12 +
    // 4 = 16 and succeeds; reading 5 there returns 0 and leaves the output untouched, with no
    // partial read.
    if (at < memory_base || uint64_t{at - memory_base} + length > memory.size())
      return 0;
    out.assign(memory.data() + (at - memory_base), length);
    return length;
  }
  // Reports no bytes written and leaves the scripted memory as it was.
  uint32_t write_raw(const CUL_Buffer &, const Unsigned_Bits &, uint32_t) override { return 0; }

  std::vector<std::string> log;
  // One entry for each planted patch, in planting order and null when it had no filter. Removing a
  // patch does not shorten this list.
  std::vector<Trigger_Condition *> filters;
  // Low words of the addresses at which plant_trigger returns null.
  std::set<uint32_t> refused;
  uint16_t watch_refusal = 0;
  uint32_t memory_base = 0;
  std::vector<uint8_t> memory;
  std::vector<std::unique_ptr<Scripted_Patch>> patches;
  std::vector<std::unique_ptr<Scripted_Watch>> watches;
};

// One recorded run: its kind, flag and ranges as {start, length}.
struct Recorded_Run {
  uint8_t kind = 0;
  uint8_t flag = 0;
  std::vector<std::pair<uint32_t, uint32_t>> ranges;
};

// A thread that executes nothing: requests to run or step are recorded and report 0, and the
// program counter changes only through move_to or set_pc_register.
class Scripted_Thread : public Thread {
public:
  Scripted_Thread(Process *process, const char *name, uint32_t pc = 0)
      : Thread(process, nullptr, IString(name)), pc_(pc) {}
  void move_to(uint32_t pc) {
    pc_ = pc;
    // Drops the location worked out for the old place, so that refresh_location can supply the new
    // one.
    invalidate_location();
  }
  uint16_t freeze() override { return 0; }
  uint16_t run() override { return 0; }
  uint16_t thaw() override { return 0; }
  void keep_exception() override {}
  void drop_exception() override {}
  // Returns the nonzero code 6 for every frame and leaves the frame object untouched.
  uint16_t get_frame(Stack_Frame &, uint32_t) override { return 6; }
  Unsigned_Bits &stack_pointer(Unsigned_Bits &out) override { return out = Unsigned_Bits(0u); }
  Register_Context *register_context() override { return nullptr; }
  void refresh_location() override { set_pc_value(Unsigned_Bits(pc_)); }
  void continue_execution() override {}
  uint16_t set_pc_register(const Unsigned_Bits &address) override {
    pc_ = address.low_word();
    return 0;
  }
  uint16_t run_in_ranges(const std::vector<const Location_Range *> &ranges, uint8_t kind,
                         uint8_t flag) override {
    Recorded_Run run{kind, flag, {}};
    // The ranges are copied as plain numbers in the caller's order, so a record stays valid after
    // the caller's range objects are gone. A range starting at 0x1010 with length 8 is kept as
    // {0x1010, 8}.
    for (const Location_Range *range : ranges)
      run.ranges.emplace_back(range->start()->address().low_word(), range->length().low_word());
    runs.push_back(run);
    return 0;
  }
  uint16_t machine_step_2() override {
    // The number tells which of the two step calls was made, and both share one list so their
    // order can be checked.
    steps.push_back(2);
    return 0;
  }
  uint16_t machine_step_3() override {
    steps.push_back(3);
    return 0;
  }
  std::vector<Recorded_Run> runs;
  std::vector<int> steps;

private:
  uint32_t pc_;
};

// A process with an identity of two texts, its own address space (which owns
// the modules) and threads it owns.
class Scripted_Process : public Process {
public:
  explicit Scripted_Process(const char *id, const char *second = "0")
      : Process(nullptr, nullptr, IString(id), IString(second), nullptr, IString()), space_(this) {}
  ~Scripted_Process() override {
    // The count is read once and the walk goes from last to first, so the indexes stay valid even
    // if a thread leaves the list as it is deleted. With no threads the loop does not start.
    for (uint32_t i = threads().count(); i-- > 0;)
      delete threads().at(i);
    // Empties the list so that nothing running later in destruction meets pointers to deleted
    // threads.
    threads() = CUL_Pointer_List<Thread>();
  }
  Address_Space *address_space() override { return &space_; }
  const Process_Description *related_identity() override { return related.get(); }
  // The watch has no location, and its name sits at the same index in load_watch_names. Nothing
  // here matches names against loaded modules; the test fires the watch through hit().
  Module_Load_Trigger *add_load_watch(const IString &name, Trigger_Condition *filter) override {
    load_watches.push_back(std::make_unique<Scripted_Trigger>(nullptr, filter));
    load_watch_names.push_back(name.str());
    return load_watches.back().get();
  }
  void remove_load_watch(Module_Load_Trigger *watch) override {
    for (size_t i = 0; i < load_watches.size(); ++i)
      if (load_watches[i].get() == watch) {
        // Both lists lose the same index before the watch is destroyed on return, so listeners
        // told of its deletion see names and watches still paired.
        std::unique_ptr<Scripted_Trigger> gone = std::move(load_watches[i]);
        load_watches.erase(load_watches.begin() + static_cast<std::ptrdiff_t>(i));
        load_watch_names.erase(load_watch_names.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
  }
  uint16_t run() override { return 0; }
  void halt() override {}

  // A module of the image file name with sections {number, base, size};
  // with OWNER the image answers its file name as the host's services do.
  Module *load(const std::string &file,
               const std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> &sections,
               CUL_OS_Services *owner = nullptr) {
    // The image stays here until the process ends, even after its module is unloaded, because the
    // module holds only a plain pointer to it.
    images_.push_back(std::make_unique<Image_File>(IString(file), IString(), owner, nullptr));
    auto *module = new Module(&space_, images_.back().get(), 0, 0);
    for (const auto &[number, base, size] : sections)
      module->add_section(new Section(&space_, number, IString(".s" + std::to_string(number)), 1,
                                      0x20, size, base, 0));
    // The sections are in place before the module joins the space, and it joins before listeners
    // are told, so they see a complete module.
    space_.add_module(module);
    notify_module_added(module);
    return module;
  }
  // The process's listeners hear it before it is deleted.
  void unload(Module *module) { space_.remove_module(module); }
  // The process deletes the thread in its destructor, so the caller must not. No listener is told
  // here, unlike in load().
  Scripted_Thread *start_thread(const char *name, uint32_t pc = 0) {
    auto *thread = new Scripted_Thread(this, name, pc);
    threads().append(thread);
    return thread;
  }
  Scripted_Space &space() { return space_; }
  std::unique_ptr<Process_Description> related;
  std::vector<std::unique_ptr<Scripted_Trigger>> load_watches;
  std::vector<std::string> load_watch_names;

private:
  // Before the space: its modules name them until they are gone.
  std::vector<std::unique_ptr<Image_File>> images_;
  Scripted_Space space_;
};
