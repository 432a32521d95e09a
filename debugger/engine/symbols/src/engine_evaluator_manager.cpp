/*
 * Keeps one record per language, each holding the libraries loaded for it and the proxy through
 * which its evaluator is reached. The constructor builds the services block first and then tries a
 * fixed list of languages; other languages load when their types are first asked for. Default
 * representations can be requested before a language is loaded: they wait in its record and are
 * applied at the end of the load. Language 1 has no proxy and is served from the manager's own
 * type entries. The rest turns codes into message texts and passes expression requests on to free
 * functions.
 */
#include "eval/engine_evaluator_manager.hpp"

#include "eval/evaluator_name_services.hpp"
#include "eval/evaluator_proxy.hpp"
#include "eval/evaluator_services.hpp"
#include "eval/tov_evaluator_support.hpp"
#include "eval/type_rep_entry.hpp"
#include "host/cul_os_services.hpp"
#include "host/engine_host_services.hpp"

#include <algorithm>
#include <numeric>

namespace {

// Tried at construction, in this order.
constexpr uint8_t construction_languages[] = {2, 3, 6, 11, 12, 5, 7, 9, 10};

constexpr uint32_t unknown_message = 50;

// Codes 1 to 11 map by offset to messages 55 to 65, so code 3 gives 57; 12 to 17 have scattered
// numbers and need the switch. Code 0 and codes above 17 give message 50. Adding a code also means
// raising the limit in representation_codes().
uint32_t representation_message(uint8_t code) {
  if (code >= 1 && code <= 11)
    return code + 54u;
  switch (code) {
  case 12:
    return 113;
  case 13:
    return 109;
  case 14:
    return 110;
  case 15:
    return 111;
  case 16:
    return 240;
  case 17:
    return 254;
  default:
    return unknown_message;
  }
}

// Type codes are numbered separately from representation codes: 17 is message 241 here but 254
// there. Codes 1 to 11 give messages 86 to 96, and the switch covers the rest up to 18, the limit
// used by type_codes().
uint32_t type_message(uint8_t code) {
  if (code >= 1 && code <= 11)
    return code + 85u;
  switch (code) {
  case 12:
    return 98;
  case 13:
    return 99;
  case 14:
    return 100;
  case 15:
    return 112;
  case 16:
    return 120;
  case 17:
    return 241;
  case 18:
    return 254;
  default:
    return unknown_message;
  }
}

uint32_t language_message(uint8_t language) {
  switch (language) {
  case 1:
    return 68;
  case 2:
    return 66;
  case 3:
    return 67;
  case 5:
    return 97;
  case 6:
    return 114;
  case 9:
    return 124;
  case 10:
    return 125;
  case 11:
    return 252;
  case 12:
    return 253;
  default:
    return unknown_message;
  }
}

// Returns 1, 2, ... last, so 17 gives seventeen codes starting at 1; 0 gives an empty vector.
std::vector<uint8_t> codes_up_to(uint8_t last) {
  std::vector<uint8_t> codes(last);
  std::iota(codes.begin(), codes.end(), uint8_t{1});
  return codes;
}

} // namespace

Engine_Evaluator_Manager::Engine_Evaluator_Manager(CUL_OS_Services *os, const IString &search_path,
                                                   void *context, int32_t)
    : os_(os), search_path_(search_path) {
  // Must come before the loading loop, because load_evaluator() passes the services table to each
  // evaluator's initializer.
  services_ = std::make_unique<Evaluator_Services>(this, context);
  set_service_block(services_->block());
  loaded_languages_.push_back(1);
  for (uint8_t language : construction_languages) {
    Evaluator_Proxy *proxy = Engine_Evaluator_Manager::load_evaluator(language);
    // A language that fails here stays out of loaded_languages_, but its record remains without a
    // proxy, so a later load_evaluator() call tries again.
    if (proxy == nullptr)
      continue;
    loaded_languages_.push_back(language);
    Evaluator_Name_Services *names = proxy->disassembler();
    // An evaluator without a disassembler still counts as loaded, since the language was added
    // above.
    if (names == nullptr)
      continue;
    if (language == 3)
      names->set_flag(1);
    disassemblers_.append(names);
  }
  // Whether the TOV evaluator loads does not change the manager.
  TOV_Evaluator_Support().initialise(os_, search_path_);
  // The manager owns this entry, and the destructor deletes it explicitly.
  engine_type_entries_.append(new Type_Rep_Entry(2, {8, 1}, 8, nullptr));
  // Picks the first evaluator that loaded, in the order tried: if 2 fails and 3 loads, the current
  // language becomes 3. If only language 1 is present, current_language_ keeps its initial value.
  auto first = std::find_if(loaded_languages_.begin(), loaded_languages_.end(),
                            [](uint8_t language) { return language != 1; });
  if (first != loaded_languages_.end())
    current_language_ = *first;
}

Engine_Evaluator_Manager::~Engine_Evaluator_Manager() {
  // The evaluators hold the services block until they are ended, so the
  // proxies go first.
  for (auto &record : records_)
    record->proxy.reset();
  set_service_block(nullptr);
  services_.reset();
  TOV_Evaluator_Support tov;
  tov.release_types();
  tov.release();
  for (uint32_t i = 0; i < engine_type_entries_.count(); ++i)
    delete engine_type_entries_.at(i);
}

void *Engine_Evaluator_Manager::tov_evaluator() { return TOV_Evaluator_Support().evaluator(); }

// The vector is built on the first call and shared by all managers, so the returned reference
// outlives any one of them.
const std::vector<uint8_t> &Engine_Evaluator_Manager::representation_codes() {
  static const std::vector<uint8_t> codes = codes_up_to(17);
  return codes;
}

void Engine_Evaluator_Manager::representation_name(uint8_t code, IString &result) {
  message_text(result, representation_message(code));
}

const std::vector<uint8_t> &Engine_Evaluator_Manager::type_codes() {
  static const std::vector<uint8_t> codes = codes_up_to(18);
  return codes;
}

void Engine_Evaluator_Manager::type_name(uint8_t code, IString &result) {
  message_text(result, type_message(code));
}

// A language that is not in loaded_languages_ leaves the current one unchanged, and the caller is
// not told.
void Engine_Evaluator_Manager::set_current_language(uint8_t language) {
  if (std::find(loaded_languages_.begin(), loaded_languages_.end(), language) !=
      loaded_languages_.end())
    current_language_ = language;
}

void Engine_Evaluator_Manager::language_name(uint8_t language, IString &result) {
  message_text(result, language_message(language));
}

CUL_Pointer_List<Type_Rep_Entry> &
Engine_Evaluator_Manager::types_for_language(CUL_Pointer_List<Type_Rep_Entry> &list,
                                             uint8_t language) {
  if (language == 1) {
    list.append_list(engine_type_entries_);
    return list;
  }
  // This may load libraries as a side effect. When no evaluator can be loaded, the caller's list
  // comes back as it was.
  if (Evaluator_Proxy *proxy = load_evaluator(language))
    list.append_list(proxy->type_entries());
  return list;
}

void Engine_Evaluator_Manager::set_default_representation(uint8_t language, uint8_t type_code,
                                                          uint8_t representation) {
  if (language == 1) {
    for (uint32_t i = 0; i < engine_type_entries_.count(); ++i)
      if (Type_Rep_Entry *entry = engine_type_entries_.at(i); entry->type_code() == type_code) {
        entry->set_default_rep(representation);
        return;
      }
    return;
  }
  // Only the record is needed here, so setting a default does not load the evaluator. Language 0
  // has no record and is ignored.
  Evaluator_Record *record = find_or_add_record(language);
  if (record == nullptr)
    return;
  // The two vectors run in parallel: index i in both describes one request, so they must grow and
  // be cleared together.
  record->pending_types.push_back(type_code);
  record->pending_representations.push_back(representation);
  apply_pending_representations(*record);
}

void Engine_Evaluator_Manager::drop_thread_stack(void *thread) {
  // services_ is null until the constructor creates it and again after the destructor resets it.
  if (services_ != nullptr)
    services_->drop_thread_stack(thread);
}

IString &Engine_Evaluator_Manager::message_text(IString &result, uint32_t number) {
  if (os_ == nullptr)
    return result = IString();
  return os_->message_text(result, number);
}

IString &Engine_Evaluator_Manager::message_text_with_inserts(IString &result, uint32_t number,
                                                             const std::vector<IString> &inserts) {
  if (os_ == nullptr)
    return result = IString();
  return os_->message_text_with_inserts(result, number, inserts);
}

// Records are held through unique_ptr, so a returned pointer stays valid when records_ grows.
Engine_Evaluator_Manager::Evaluator_Record *
Engine_Evaluator_Manager::find_or_add_record(uint8_t language) {
  if (language == 0)
    return nullptr;
  for (auto &record : records_)
    if (record->language == language)
      return record.get();
  records_.push_back(std::make_unique<Evaluator_Record>());
  records_.back()->language = language;
  return records_.back().get();
}

Evaluator_Proxy *Engine_Evaluator_Manager::load_evaluator(uint8_t language) {
  Evaluator_Record *record = find_or_add_record(language);
  if (record == nullptr)
    return nullptr;
  // Once a proxy exists it is reused, so libraries are loaded and initialized once per language.
  if (record->proxy != nullptr)
    return record->proxy.get();
  Engine_Host_Services *host = os_ == nullptr ? nullptr : os_->host_services();
  if (host == nullptr)
    return nullptr;
  CUL_Pointer_List<IString> names;
  host->evaluator_suffix_for_language(names, language);
  size_t loaded_before = record->library_handles.size();
  for (uint32_t i = 0; i < names.count(); ++i) {
    // Takes ownership of the name taken from the list, so it is freed on each pass whether or not
    // the library loads.
    std::unique_ptr<IString> name(names.at(i));
    if (void *handle = os_->load_library(*name, search_path_))
      record->library_handles.push_back(handle);
  }
  if (record->library_handles.size() == loaded_before)
    return nullptr;

  // Every library's main receives this same table, so several libraries can contribute to one
  // evaluator.
  DbgEvaluatorTable filled{};
  // Initializers are collected and run later because they receive the proxy's own table, which
  // exists only after all mains have run.
  std::vector<DbgInitializeEntry> initializers;
  for (void *handle : record->library_handles) {
    auto main = reinterpret_cast<DbgEvaluatorMainEntry>(os_->find_entry_point(handle, "main"));
    if (main == nullptr)
      continue;
    if (DbgInitializeEntry initialize = main(&filled))
      initializers.push_back(initialize);
  }
  record->proxy = std::make_unique<Evaluator_Proxy>(language, filled);
  // An evaluator that says why it refused exports DBGREFUSALTEXT beside its table.
  for (void *handle : record->library_handles)
    if (void *entry = os_->find_entry_point(handle, "DBGREFUSALTEXT")) {
      record->proxy->set_refusal_entry(reinterpret_cast<const char *(*)()>(entry));
      // The first library in load order that exports the entry wins.
      break;
    }
  for (DbgInitializeEntry initialize : initializers)
    initialize(&record->proxy->table(), services_->table());
  apply_pending_representations(*record);
  return record->proxy.get();
}

// Does nothing while the proxy is missing, which keeps the requests queued. Requests apply in
// arrival order, so if type 4 is set to 2 and then to 5, it ends with 5. A request matching no
// entry is dropped when the queue is cleared.
void Engine_Evaluator_Manager::apply_pending_representations(Evaluator_Record &record) {
  if (record.proxy == nullptr || record.pending_types.empty())
    return;
  CUL_Pointer_List<Type_Rep_Entry> &entries = record.proxy->type_entries();
  for (size_t i = 0; i < record.pending_types.size(); ++i)
    for (uint32_t j = 0; j < entries.count(); ++j)
      if (Type_Rep_Entry *entry = entries.at(j); entry->type_code() == record.pending_types[i]) {
        entry->set_default_rep(record.pending_representations[i]);
        break;
      }
  record.pending_types.clear();
  record.pending_representations.clear();
}

// Adds no checks of its own: the arguments go on unchanged together with this manager, as in the
// two methods below.
Evaluated_Expression *Engine_Evaluator_Manager::expression_in_frame(const IString &text,
                                                                    Unit_Scope *module,
                                                                    void *program, void *thread,
                                                                    IString &message) {
  return make_expression_in_frame(*this, text, module, program, thread, message);
}

Evaluated_Expression *Engine_Evaluator_Manager::expression_at_location(Program_Location *location,
                                                                       const IString &text,
                                                                       void *program, void *thread,
                                                                       IString &message) {
  return make_expression_at_location(*this, location, text, program, thread, message);
}

Evaluated_Expression *Engine_Evaluator_Manager::expression_for_symbol(Symbol_Entry *symbol,
                                                                      void *program, void *thread,
                                                                      IString &message) {
  return make_expression_for_symbol(*this, symbol, program, thread, message);
}
