/*
 * Holds what the engine tells a front end about itself: function words, default entries,
 * languages, representations and exception filters. The function words start from a fixed table
 * and are adjusted to the session's state each time one is read, while the lists are filled by
 * refresh and set_exception_filters. The parallel lists are matched by position, so their order
 * matters.
 */
#include "epdc/session/engine_capabilities.hpp"

#include "epdc/session/engine_session.hpp"
#include "eval/evaluator_manager.hpp"
#include "host/cul_os_services.hpp"
#include "host/engine_host_services.hpp"
#include "idsl/debuggee_os.hpp"
#include "idsl/exception_kind.hpp"
#include "model/program/epdc_model.hpp"
#include "program/program_process.hpp"

namespace {

constexpr uint32_t fct_defaults[10] = {
    0x40000000, 0xBC400000, 0xC0200000, 0xFFFFE003, 0xBFF70000,
    0x80000000, 0xF0000000, 0xFF000000, 0xF0000000, 0x80000000,
};

} // namespace

Engine_Capabilities::Engine_Capabilities(Engine_Session *session, uint16_t platform_code,
                                         bool mode5)
    : session_(session), platform_code_(platform_code), mode5_(mode5) {
  for (unsigned i = 0; i < 10; ++i)
    fct_[i] = fct_defaults[i];
  // The entries must be in place before load_default_names, which walks them and fills in their
  // empty names.
  default_entries_ = {{IString(), 2, 2, 0xC0}, {IString(), 2, 4, 0x80}, {IString(), 2, 3, 0x80}};
  load_default_names();
  // Indexes are one below the word numbers, so this trims words 2 and 8: from the defaults,
  // 0xBC400000 becomes 0x8C400000 and 0xFF000000 becomes 0xFE000000.
  if (mode5_) {
    fct_[1] &= ~0x30000000u;
    fct_[7] &= ~0x01000000u;
  }
}

Engine_Capabilities::~Engine_Capabilities() = default;

// Names come from messages 142, 143 and 144 in the order of the entries. The session calls this
// again when the message language changes; without OS services the names become empty.
void Engine_Capabilities::load_default_names() {
  CUL_OS_Services *os = session_->os_services();
  for (size_t i = 0; i < default_entries_.size(); ++i) {
    IString name;
    if (os != nullptr)
      os->message_text(name, static_cast<uint32_t>(142 + i));
    default_entries_[i].name = name;
  }
}

void Engine_Capabilities::refresh() {
  CUL_OS_Services *os = session_->os_services();
  Engine_Host_Services *host = os == nullptr ? nullptr : os->host_services();
  Evaluator_Manager *manager = host == nullptr ? nullptr : host->evaluator_manager(nullptr);
  if (manager == nullptr)
    return;
  // Replaced as a whole: names appended to an earlier refresh's would no
  // longer match the language list, and the representations would repeat.
  languages_ = manager->loaded_languages();
  language_names_.clear();
  representation_codes_.clear();
  representation_names_.clear();
  // Makes the second loaded language current. With fewer than two, the manager's current language
  // is left as it is.
  if (languages_.size() > 1)
    manager->set_current_language(languages_[1]);
  for (uint8_t language : languages_) {
    IString name;
    manager->language_name(language, name);
    language_names_.push_back(name);
  }
  for (uint8_t code : manager->representation_codes()) {
    IString name;
    manager->representation_name(code, name);
    representation_codes_.push_back(code);
    representation_names_.push_back(name);
  }
}

// Positions count from 1 so that 0 can mean not found. For codes 5 and 9, code 9 gives 2 and code
// 7 gives 0.
uint32_t Engine_Capabilities::representation_index(uint8_t code) const {
  for (size_t i = 0; i < representation_codes_.size(); ++i)
    if (representation_codes_[i] == code)
      return static_cast<uint32_t>(i + 1);
  return 0;
}

void Engine_Capabilities::set_exception_filters(Debuggee_OS *system) {
  const CUL_Pointer_List<Exception_Kind> &kinds = system->exception_kinds();
  exception_filters_.clear();
  // A kind with exactly one allowed action is left out; one that lists none is kept.
  for (uint32_t i = 0; i < kinds.count(); ++i)
    if (kinds.at(i)->allowed_actions().count() != 1)
      exception_filters_.push_back(kinds.at(i));
  EPDC_Model *model = session_->model();
  for (Exception_Kind *filter : exception_filters_) {
    exception_names_.push_back(filter->name());
    // Default action 2 is recorded as 0 and 5 as 1. Any other default is recorded as 1 too.
    switch (filter->default_action()) {
    case 2:
      exception_actions_.push_back(0);
      break;
    case 5:
      exception_actions_.push_back(1);
      break;
    default:
      if (model != nullptr && model->debuggee() != nullptr) {
        const CUL_Byte_List &codes = filter->allowed_actions();
        model->debuggee()->set_exception_action(codes.count() == 0 ? 0 : codes.at(0), 5);
      }
      exception_actions_.push_back(1);
      break;
    }
  }
}

// Same order as the exception filters, so a position in one list fits the other.
std::vector<uint32_t> Engine_Capabilities::exception_codes() const {
  std::vector<uint32_t> codes;
  codes.reserve(exception_filters_.size());
  for (const Exception_Kind *filter : exception_filters_)
    codes.push_back(filter->code());
  return codes;
}

// Numbers run from 1 to 10; there is no range check. The stored word is not changed, so the answer
// follows the session from call to call. With the defaults and no start needed, word 2 goes from
// 0xBC400000 to 0x9C500000, and a started hook then makes it 0x9C100000.
uint32_t Engine_Capabilities::fct_word(unsigned number) const {
  uint32_t word = fct_[number - 1];
  bool no_start = session_->no_start_needed();
  EPDC_Model *model = session_->model();
  bool hook = model != nullptr && model->hook_started();
  uint32_t client = session_->client_type();
  switch (number) {
  case 2:
    if (no_start)
      word = (word | 0x00100000) & ~0x20000000u;
    if (hook)
      word &= ~0x00400000u;
    break;
  case 3:
    if (no_start)
      word &= ~0x40000000u;
    if (hook)
      word &= ~0x08000000u;
    break;
  case 5:
    if (client == 4 || client == 6)
      word |= 0x00004000;
    // Comes after the client test and wins over it: the mask also clears the 0x4000 just set for
    // client types 4 and 6.
    if (no_start)
      word &= 0x00003FFF;
    break;
  case 8:
    if (no_start)
      word &= 0x807FFFFF;
    if (client != 1 && client != 2)
      word &= ~0x00800000u;
    break;
  case 9:
    if (no_start)
      word &= 0x4FFFFFFF;
    break;
  default:
    break;
  }
  return word;
}
