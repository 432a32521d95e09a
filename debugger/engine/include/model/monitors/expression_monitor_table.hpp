// The session's expression monitors: numbered, bound to their modules as the
// modules come and go, refreshed after each stop, with the threads whose
// views and the storage monitors that are refreshed with them. Places are
// turned into expression contexts through the parts' evaluators.
#pragma once

#include "model/monitors/epdc_monitor_table.hpp"

#include <cstdint>
#include <memory>
#include <vector>

class EPDC_Model;
class Part_Evaluation;
class Thread;

class Expression_Monitor_Table : public EPDC_Monitor_Table {
public:
  // Monitor states as the table writes them.
  enum : uint16_t {
    added = 0x5880,
    added_waiting = 0x58c0,
    reevaluating = 0x5000,
    unbound = 0x1840,
    waiting = 0x0040
  };

  Expression_Monitor_Table(EPDC_Model *model, std::unique_ptr<Part_Evaluation> evaluation);
  Expression_Monitor_Table(const Expression_Monitor_Table &) = delete;
  Expression_Monitor_Table &operator=(const Expression_Monitor_Table &) = delete;
  // Monitors go from the last, without notes.
  ~Expression_Monitor_Table() override;

  void set_collecting(bool on) override { collecting_ = on; }
  void start_collecting() override;
  void module_loaded(EPDC_Module *module) override;
  void module_gone(EPDC_Module *module) override;
  // Removes the thread's expression monitors, last first.
  void thread_ended(EPDC_Thread *thread) override;
  void refresh() override;
  // No check for a thread listed already.
  void add_thread(EPDC_Thread *thread) override { threads_.push_back(thread); }
  void remove_thread(EPDC_Thread *thread) override;

  uint32_t add_expression_monitor(const Monitor_Request &request, IString &error_text) override;
  EPDC_Monitor *find_monitor(uint32_t identifier) override;
  uint32_t remove_monitor(uint32_t identifier) override;
  void note_change(EPDC_Monitor *monitor) override;
  uint32_t set_value(Value_Tree_Node *node, const IString &value, IString &message) override;
  uint32_t make_context(IString &result, const IString &text, EPDC_Location &location,
                        std::unique_ptr<Evaluated_Expression> &context, EPDC_Thread *thread,
                        IString &error_text, Expression_Place *place) override;
  uint32_t evaluate_address(IString &address, const IString &text, EPDC_Location &location,
                            std::unique_ptr<Evaluated_Expression> &context, EPDC_Thread *thread,
                            IString &error_text, Expression_Place *place) override;
  void add_storage(EPDC_Storage *storage) override;
  void remove_storage(EPDC_Storage *storage) override;
  Local_Symbol_Source *local_symbols() override;
  uint32_t next_monitor_identifier() override { return next_identifier_; }
  void skip_identifiers(uint32_t count) override { next_identifier_ += count; }

  // A monitor of a context made at the place; EPDC_RC_REFUSED or the resolution's code
  // when none can be made.
  uint32_t create_monitor(uint8_t flags, uint16_t kind, EPDC_Location &location,
                          uint32_t thread_identifier, const IString &text, uint32_t &entry,
                          IString &error_text);
  void add_monitor(std::unique_ptr<EPDC_Monitor> monitor, bool waiting);
  uint32_t bind_waiting_monitor(EPDC_Monitor *monitor, IString &error_text);
  // Hands the expression monitor over; null when there is none.
  std::unique_ptr<EPDC_Monitor> take_monitor(uint32_t identifier);

  // The expression context of TEXT at the place; the place may be rewritten
  // and the entry word narrowed (both copied to PLACE when given). Return
  // codes: EPDC_RC_BAD_VIEW (view kind, or no thread for kind 0), EPDC_RC_AMBIGUOUS.
  std::unique_ptr<Evaluated_Expression>
  resolve_location(uint32_t &return_code, EPDC_Location &location, uint32_t thread_identifier,
                   const IString &text, uint32_t &entry, IString &error_text,
                   Expression_Place *place) override;
  // "0x" and eight upper-case hexadecimal digits of the context's address;
  // empty unless the context answers 0, which is returned.
  uint32_t address_text(IString &text, Evaluated_Expression &context, EPDC_Thread *thread) override;
  // 0 when the debuggee reads INPUT as an address (radix 16); OUTPUT is then
  // its text. 1 leaves OUTPUT unchanged.
  uint32_t parse_address(IString &output, const IString &input);

  const std::vector<std::unique_ptr<EPDC_Monitor>> &monitors() const { return monitors_; }
  const std::vector<EPDC_Thread *> &threads() const { return threads_; }
  const std::vector<EPDC_Storage *> &storage() const { return storage_; }
  uint32_t next_identifier() const { return next_identifier_; }
  bool collecting() const { return collecting_; }
  uint32_t waiting_count() const { return waiting_; }

private:
  // Records a deleted monitor and lets it go.
  void note_deleted(std::unique_ptr<EPDC_Monitor> monitor);
  // Drops a monitor without a deletion note.
  void discard(std::unique_ptr<EPDC_Monitor> monitor);
  // The program's refresh flag is set exactly while something is listed.
  void update_refresh_flag();
  // Resolution, and on EPDC_RC_AMBIGUOUS once more within the function of the thread's
  // current instruction.
  std::unique_ptr<Evaluated_Expression> resolve_with_retry(uint32_t &return_code,
                                                           EPDC_Location &location,
                                                           EPDC_Thread *thread, const IString &text,
                                                           uint32_t &entry, IString &error_text,
                                                           Expression_Place *place);
  EPDC_Thread *thread_or_current(uint32_t identifier);

  EPDC_Model *model_;
  std::unique_ptr<Part_Evaluation> evaluation_;
  std::vector<std::unique_ptr<EPDC_Monitor>> monitors_;
  std::vector<EPDC_Thread *> threads_;
  std::vector<EPDC_Storage *> storage_;
  uint32_t next_identifier_ = 1;
  bool collecting_ = true;
  uint32_t waiting_ = 0;
};

// The debuggee thread of a model thread, or null.
Thread *debuggee_thread_of(EPDC_Thread *thread);
