// The model factories of the tests: fakes that log to the test's log.
#include "model_fakes.hpp"

#include "model/breakpoints/epdc_breakpoint_table.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/program/engine_model_factories.hpp"

Model_Fake_Factories &model_fakes() {
  static Model_Fake_Factories factories;
  return factories;
}

// The flag wins over the maker: with monitor_table false the answer is null even when a maker is
// set. The storage and thread factories choose in the same order.
std::unique_ptr<EPDC_Monitor_Table> make_monitor_table(EPDC_Model *model) {
  if (!model_fakes().monitor_table)
    return nullptr;
  if (model_fakes().monitor_table_maker)
    return model_fakes().monitor_table_maker(model);
  return std::make_unique<Fake_Monitor_Table>(model_fakes().log);
}

std::unique_ptr<EPDC_Storage> make_epdc_storage(EPDC_Model *model, uint32_t identifier) {
  if (!model_fakes().storage)
    return nullptr;
  if (model_fakes().storage_maker)
    return model_fakes().storage_maker(model, identifier);
  return std::make_unique<Fake_Storage>(identifier, model_fakes().log);
}

std::unique_ptr<EPDC_Thread> make_epdc_thread(EPDC_Program *, EPDC_Model *model,
                                              Program_Thread *controller, uint32_t identifier) {
  if (!model_fakes().threads)
    return nullptr;
  if (model_fakes().thread_maker)
    return model_fakes().thread_maker(model, controller, identifier);
  return std::make_unique<Fake_EPDC_Thread>(controller, identifier, model_fakes().log);
}

// The part covers the one address given: for 0x1000, low is 0x1000 and high 0x1001, and
// holds_address() excludes high. It gets no log, so its own calls leave no lines; only its making
// is logged. pattern must not be null, as its identifier is logged.
std::unique_ptr<EPDC_Part> make_no_debug_part(EPDC_Part *pattern, EPDC_Module *module,
                                              uint32_t identifier, EPDC_Part_Table *,
                                              const Unsigned_Bits &address) {
  note(model_fakes().log, "no-debug part " + std::to_string(identifier) + " like " +
                              std::to_string(pattern->identifier()));
  auto part = std::make_unique<Fake_Part>(identifier, module, nullptr);
  part->no_debug = true;
  part->low = address.low_word();
  part->high = address.low_word() + 1;
  return part;
}

// Only a breakpoint without a location takes itself out of the table here.
Fake_Breakpoint::~Fake_Breakpoint() {
  note(log_, "breakpoint " + std::to_string(identifier()) + " gone");
  if (location_ == nullptr && table() != nullptr)
    table()->forget(this);
}

// The change is noted while the location is still set. Clearing the location before discard()
// makes the destructor call forget(). Nothing here touches the object after discard().
void Fake_Breakpoint::location_removed() {
  set_state(0x8800);
  table()->note_change(this);
  location_ = nullptr;
  table()->discard(this);
}

std::unique_ptr<Engine_Breakpoint_Request> make_entry_request(EPDC_Entry *entry) {
  // An entry of another class, or a null one, gets the default file name.
  auto *fake = dynamic_cast<Fake_Entry *>(entry);
  return std::make_unique<Fake_Request>(entry, fake == nullptr ? "f.pli" : fake->file);
}

std::unique_ptr<EPDC_Breakpoint>
make_code_breakpoint(std::unique_ptr<Engine_Breakpoint_Request> request, uint32_t identifier,
                     EPDC_Breakpoint_Table *table, std::unique_ptr<Step_Filter> filter) {
  return std::make_unique<Fake_Code_Breakpoint>(std::move(request), identifier, table,
                                                std::move(filter), model_fakes().log);
}

// Queued modules go first; part_counts is used only when the queue is empty. With counts {3, 0}
// and no queue, the first call makes a module of three parts, the second one without parts, and
// the third answers null.
std::unique_ptr<EPDC_Module> make_epdc_module(uint32_t identifier, Module_Debug_Model *image,
                                              Program_Process *, Module *load_word,
                                              EPDC_Part_Table *table) {
  auto &queued = model_fakes().modules;
  auto &counts = model_fakes().part_counts;
  if (queued.empty() && !counts.empty()) {
    auto module = std::make_unique<Fake_Module>(identifier, model_fakes().log);
    for (uint32_t i = 0; i < counts.front(); ++i)
      module->add_part(table->take_part_identifier());
    counts.erase(counts.begin());
    module->load_ = load_word;
    module->image_ = image;
    return module;
  }
  if (queued.empty())
    return nullptr;
  std::unique_ptr<EPDC_Module> module = std::move(queued.front());
  queued.erase(queued.begin());
  // Logged for queued modules only; a module made from a count leaves no such line.
  note(model_fakes().log, "module made " + std::to_string(identifier));
  // A queued module of another class is handed out without the load word and image.
  if (auto *fake = dynamic_cast<Fake_Module *>(module.get())) {
    fake->load_ = load_word;
    fake->image_ = image;
  }
  return module;
}
