/*
 * Answers the storage model's requests by passing them to the debuggee model: its address space,
 * program, monitor table and session. These are fetched through model_ at the time of a call, and
 * a missing one leads to a null, zero or default answer, an error code, or no action. The state
 * kept here is the list of memory watches. Each wraps a debuggee storage monitor, stays in
 * watches_ until dropped, and passes the monitor's changes and its end on to its clients.
 */
#include "model/storage/model_storage_services.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_return_codes.hpp"
#include "codec/epdc_stream.hpp"
#include "codec/storage_change_list.hpp"
#include "epdc/session/engine_session.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "eval/evaluated_expression.hpp"
#include "host/cul_os_services.hpp"
#include "idsl/address_space.hpp"
#include "idsl/memory_block.hpp"
#include "idsl/section.hpp"
#include "idsl/storage_monitor.hpp"
#include "model/monitors/epdc_monitor_table.hpp"
#include "model/parts/epdc_part.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/threads/epdc_thread.hpp"

#include <algorithm>

// One debuggee storage monitor seen as a memory watch: its changes and its
// removal go to the watch's clients.
class Debuggee_Memory_Watch : public Memory_Watch, public Storage_Monitor_Listener {
public:
  Debuggee_Memory_Watch(Address_Space *space, Storage_Monitor *monitor)
      : space_(space), monitor_(monitor) {
    // The monitor is used at once, so it must not be null; watch() checks that before building the
    // object.
    monitor_->add_listener(this);
  }
  ~Debuggee_Memory_Watch() override {
    if (monitor_ != nullptr)
      monitor_->remove_listener(this);
  }

  // Clients are plain pointers, not owned: each must stay valid until it has heard watch_ended or
  // the watch is destroyed.
  void add_client(Memory_Watch_Client *client) override { clients_.push_back(client); }
  std::vector<Memory_Watch_Block> blocks() const override {
    std::vector<Memory_Watch_Block> out;
    if (monitor_ == nullptr)
      return out;
    for (const auto &block : monitor_->blocks())
      out.push_back({block->bytes().bytes(), block->bytes().length(), block->status()});
    return out;
  }
  void monitor_changed(Storage_Monitor *) override {
    // Indexing with a fresh size check lets a client add another during its callback; push_back
    // may move the storage and would break an iterator.
    for (size_t i = 0; i < clients_.size(); ++i)
      clients_[i]->contents_changed();
  }
  void monitor_deleted(Storage_Monitor *) override {
    // Cleared before the clients are told, so a client that calls blocks() from watch_ended gets
    // an empty list instead of reaching into the dying monitor.
    monitor_ = nullptr;
    end();
  }

  // Takes the debuggee's monitor out when it is still there; the clients
  // hear the end once.
  void remove() {
    Storage_Monitor *monitor = monitor_;
    if (monitor != nullptr && space_ != nullptr && space_->storage_monitor_table() != nullptr) {
      const auto &all = space_->storage_monitor_table()->monitors();
      // Compares pointer values without touching the monitor, because only one still held by the
      // table is known to exist. One that is not found is just forgotten.
      bool present =
          std::any_of(all.begin(), all.end(), [&](const auto &m) { return m.get() == monitor; });
      if (present) {
        space_->remove_storage_monitor(monitor); // tells us through monitor_deleted
        return;
      }
    }
    monitor_ = nullptr;
    end();
  }

private:
  void end() {
    std::vector<Memory_Watch_Client *> clients;
    // Emptying clients_ first means a second end() finds nobody to tell, and a client calling
    // add_client from watch_ended does not disturb the loop.
    clients.swap(clients_);
    for (Memory_Watch_Client *client : clients)
      client->watch_ended();
  }

  Address_Space *space_;
  Storage_Monitor *monitor_;
  std::vector<Memory_Watch_Client *> clients_;
};

Model_Storage_Services::Model_Storage_Services(EPDC_Model *model) : model_(model) {}

Model_Storage_Services::~Model_Storage_Services() {
  // Each drop erases one entry, so the loop ends. Clearing the vector instead would leave the
  // monitors in the debuggee and the clients untold.
  while (!watches_.empty())
    drop(watches_.back().get());
}

Address_Space *Model_Storage_Services::space() const { return model_->default_address_space(); }

// The returned pointer is owned by watches_ and stays valid until drop(), even if the debuggee
// deletes the monitor first. Null means there was no address space or no monitor was made, and
// nothing is recorded.
Memory_Watch *Model_Storage_Services::watch(uint32_t start, uint32_t length) {
  Address_Space *space = this->space();
  if (space == nullptr)
    return nullptr;
  Address_Location location(space, Unsigned_Bits(start));
  Storage_Monitor *monitor = space->create_storage_monitor(location, Unsigned_Bits(length));
  if (monitor == nullptr)
    return nullptr;
  watches_.push_back(std::make_unique<Debuggee_Memory_Watch>(space, monitor));
  return watches_.back().get();
}

void Model_Storage_Services::drop(Memory_Watch *watch) {
  auto it = std::find_if(watches_.begin(), watches_.end(),
                         [&](const auto &w) { return w.get() == watch; });
  if (it == watches_.end())
    return;
  // Taken off the list before remove() runs, since a client may call drop() again from
  // watch_ended. That nested call finds no entry and returns, while the object lives until this
  // call ends.
  std::unique_ptr<Debuggee_Memory_Watch> owned = std::move(*it);
  watches_.erase(it);
  owned->remove();
}

bool Model_Storage_Services::in_code(uint32_t address) {
  Address_Space *space = this->space();
  Section *section = space != nullptr ? space->find_section(Unsigned_Bits(address)) : nullptr;
  return section != nullptr && section->is_code() != 0;
}

uint32_t Model_Storage_Services::write(uint32_t address, const uint8_t *bytes, uint32_t count) {
  Address_Space *space = this->space();
  if (space == nullptr)
    return 0;
  CUL_Buffer buffer(bytes, count);
  return space->write(buffer, Unsigned_Bits(address), count, 0);
}

std::optional<uint32_t> Model_Storage_Services::parse_address(const IString &text) {
  Address_Space *space = this->space();
  if (space == nullptr)
    return std::nullopt;
  std::unique_ptr<Address_Location> location = space->parse_address(text, 16);
  if (location == nullptr)
    return std::nullopt;
  return location->address().low_word();
}

// Zero asks for the current thread, another number asks whether that thread exists. So 7 gives 7
// if thread 7 is known and 0 if not, and 0 gives 0 when there is no current thread.
uint32_t Model_Storage_Services::find_thread(uint32_t identifier) {
  EPDC_Program *program = model_->existing_program();
  if (program == nullptr)
    return 0;
  if (identifier == 0)
    return program->current_thread() != nullptr ? program->current_thread()->identifier() : 0;
  return program->find_thread(identifier) != nullptr ? identifier : 0;
}

namespace {

// An evaluated address expression, evaluated again through the monitor
// table; it depends on the module of the part it was resolved in.
class Table_Storage_Expression : public Storage_Expression {
public:
  Table_Storage_Expression(EPDC_Model *model, std::unique_ptr<Evaluated_Expression> context,
                           EPDC_Module *module)
      : model_(model), context_(std::move(context)), module_(module) {}
  bool depends_on(EPDC_Module *module) const override {
    // The null test comes first so that an expression without a known module depends on nothing,
    // not even on a null argument.
    return module_ != nullptr && module == module_;
  }
  uint32_t address_text(IString &text, uint32_t thread) override {
    EPDC_Monitor_Table *table = model_->existing_monitor_table();
    EPDC_Program *program = model_->existing_program();
    if (table == nullptr || program == nullptr)
      return EPDC_RC_NOT_EVALUATED;
    return table->address_text(text, *context_, program->find_thread(thread));
  }

private:
  EPDC_Model *model_;
  std::unique_ptr<Evaluated_Expression> context_;
  EPDC_Module *module_;
};

} // namespace

// location and entry are both input and output. The table works on the copies in place and where,
// so a failure code leaves the caller's location, entry and context as they were. A zero return
// can still leave context untouched, when the table hands back no expression object.
uint32_t Model_Storage_Services::evaluate_address(IString &address, const IString &text,
                                                  EPDC_View_Location &location, uint32_t &entry,
                                                  uint32_t thread, IString &error_text,
                                                  std::unique_ptr<Storage_Expression> &context) {
  address = IString();
  EPDC_Monitor_Table *table = model_->monitor_table();
  if (table == nullptr)
    return EPDC_RC_NOT_EVALUATED;
  EPDC_Program *program = model_->existing_program();
  EPDC_Thread *found = program != nullptr ? program->find_thread(thread) : nullptr;
  Expression_Place place;
  place.location = {location.view, location.part_id, location.file_index, location.line};
  place.entry = entry;
  EPDC_Location where = place.location;
  std::unique_ptr<Evaluated_Expression> made;
  uint32_t code = table->evaluate_address(address, text, where, made, found, error_text, &place);
  if (code != 0)
    return code;
  location = {where.view_kind, where.part, where.file, where.line};
  entry = place.entry;
  if (made == nullptr)
    return 0;
  EPDC_Part_Table *parts = model_->existing_part_table();
  // Looked up by where.part, which the evaluation may have changed, so the dependency follows the
  // part the expression was resolved in.
  EPDC_Part *part = parts != nullptr ? parts->find_part_by_id(where.part) : nullptr;
  context = std::make_unique<Table_Storage_Expression>(model_, std::move(made),
                                                       part != nullptr ? part->module() : nullptr);
  return 0;
}

void Model_Storage_Services::follow(EPDC_Storage *storage) {
  if (EPDC_Monitor_Table *table = model_->monitor_table())
    table->add_storage(storage);
}

void Model_Storage_Services::unfollow(EPDC_Storage *storage) {
  if (EPDC_Monitor_Table *table = model_->existing_monitor_table())
    table->remove_storage(storage);
}

void Model_Storage_Services::refresh_views() {
  if (EPDC_Monitor_Table *table = model_->existing_monitor_table())
    table->refresh();
  if (EPDC_Program *program = model_->existing_program())
    program->refresh_thread_views();
}

void Model_Storage_Services::report(Storage_Change_Source *monitor) {
  if (model_->session() != nullptr && model_->session()->dispatcher() != nullptr)
    model_->session()->dispatcher()->add_storage_change(monitor);
}

void Model_Storage_Services::withdraw(Storage_Change_Source *monitor) {
  EPDC_Dispatcher *dispatcher =
      model_->session() != nullptr ? model_->session()->dispatcher() : nullptr;
  if (dispatcher == nullptr)
    return;
  // The cast is unchecked: it relies on the list kept under EPDC_LIST_STORAGE being a
  // Storage_Change_List.
  if (auto *list = static_cast<Storage_Change_List *>(dispatcher->change_list(EPDC_LIST_STORAGE)))
    list->remove(monitor);
}

char Model_Storage_Services::replacement_char() {
  // The cast gives null both for no session and for a session of another type, so the two share
  // the '.' fallback.
  auto *session = dynamic_cast<Engine_Session *>(model_->session());
  const char *text = session != nullptr ? session->replacement_char() : nullptr;
  return text != nullptr && text[0] != '\0' ? text[0] : '.';
}

bool Model_Storage_Services::dbcs_enabled() {
  CUL_OS_Services *os = model_->session() != nullptr ? model_->session()->os_services() : nullptr;
  return os != nullptr && os->is_dbcs_enabled() != 0;
}

bool Model_Storage_Services::is_dbcs_lead_byte(uint8_t byte) {
  CUL_OS_Services *os = model_->session() != nullptr ? model_->session()->os_services() : nullptr;
  return os != nullptr && os->is_dbcs_lead_byte(byte);
}

bool Model_Storage_Services::accepts_address_style(uint32_t style) {
  auto *session = dynamic_cast<Engine_Session *>(model_->session());
  // Without an Engine_Session, styles 0 to 3 are accepted and 4 upwards are refused.
  return session != nullptr ? session->accepts_address_style(uint16_t(style)) : style < 4;
}

bool Model_Storage_Services::accepts_display_style(uint32_t style) {
  auto *session = dynamic_cast<Engine_Session *>(model_->session());
  // Without an Engine_Session the default here is to accept, whereas allows_code_writes() below
  // defaults to refusing.
  return session == nullptr || session->accepts_display_style(uint16_t(style)) != 0;
}

bool Model_Storage_Services::allows_code_writes() {
  auto *session = dynamic_cast<Engine_Session *>(model_->session());
  return session != nullptr && session->allows_code_writes() != 0;
}
