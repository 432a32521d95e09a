// Places of the requests turned into expression contexts, and the addresses
// that expressions denote.
#include "model/monitors/expression_monitor_table.hpp"

#include "codec/epdc_return_codes.hpp"
#include "cul/unsigned_bits.hpp"
#include "eval/evaluated_expression.hpp"
#include "idsl/location.hpp"
#include "model/monitors/part_evaluation.hpp"
#include "model/parts/epdc_part.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/threads/epdc_thread.hpp"
#include "program/program_thread.hpp"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace {

constexpr uint8_t cobol = 6;

std::string_view trimmed(const IString &text) {
  std::string_view view = text.view();
  size_t first = view.find_first_not_of(' ');
  if (first == std::string_view::npos)
    return {};
  return view.substr(first, view.find_last_not_of(' ') - first + 1);
}

bool all_decimal(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool all_hexadecimal(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
}

IString hex_prefixed(std::string_view digits) { return IString("0x") + IString(digits); }

} // namespace

std::unique_ptr<Evaluated_Expression> Expression_Monitor_Table::resolve_location(
    uint32_t &return_code, EPDC_Location &location, uint32_t thread_identifier, const IString &text,
    uint32_t &entry, IString &error_text, Expression_Place *place) {
  EPDC_Part_Table *parts = model_->part_table();
  EPDC_Thread *thread = model_->program()->find_thread(thread_identifier);
  if (location.view_kind > 3 || (location.view_kind == 0 && thread == nullptr)) {
    return_code = EPDC_RC_BAD_VIEW;
    return nullptr;
  }
  // Building a context needs the thread's debuggee thread.
  if (thread == nullptr)
    return nullptr;

  EPDC_Part *part = parts->find_part_by_id(location.part);
  bool at_thread = location.view_kind == 0;
  if (!at_thread && part != nullptr && evaluation_->language(part) == cobol)
    at_thread = evaluation_->file_without_place(part, location.file);
  if (at_thread) {
    const Location_Record &position = thread->location();
    location.part = position.part;
    location.file = position.file;
    if (location.view_kind == 3) {
      location.line = position.mixed_line;
    } else {
      location.line = position.source_line;
      location.view_kind = 1;
    }
    if (place != nullptr) {
      place->location = location;
      entry = place->entry;
    }
    part = parts->find_part_by_id(location.part);
  }

  if (part == nullptr)
    return nullptr;
  if ((part->flags() & EPDC_Part::has_debug_info) == 0)
    return evaluation_->expression_in_module(part, text, thread, error_text);

  std::unique_ptr<Code_Place> code;
  switch (location.view_kind) {
  case 1: {
    code = evaluation_->frame_place(part, thread, location);
    if (code != nullptr)
      break;
    EPDC_Entry *scope = entry != 0 ? parts->find_entry(entry) : nullptr;
    code = evaluation_->source_place(part, location.file, location.line, scope);
    break;
  }
  case 2:
    code = evaluation_->listing_place(part, location.line);
    break;
  case 3:
    code = evaluation_->view_place(part, location.file, location.line);
    break;
  default:
    return_code = EPDC_RC_BAD_VIEW;
    return nullptr;
  }
  if (code == nullptr)
    return nullptr;

  if (code->is_ambiguous() && thread->location().part == location.part &&
      thread->controller() != nullptr) {
    EPDC_Entry *holding = part->entry_at_address(thread->controller()->current_address());
    if (holding != nullptr && code->pin_to_entry(holding)) {
      entry = holding->identifier();
      if (place != nullptr)
        place->entry = entry;
    }
  }
  if (code->is_ambiguous()) {
    return_code = EPDC_RC_AMBIGUOUS;
    return nullptr;
  }
  std::unique_ptr<Evaluated_Expression> context =
      evaluation_->expression_at(part, *code, text, thread, error_text);
  location.view_kind = 1;
  location.line = code->line();
  return context;
}

std::unique_ptr<Evaluated_Expression> Expression_Monitor_Table::resolve_with_retry(
    uint32_t &return_code, EPDC_Location &location, EPDC_Thread *thread, const IString &text,
    uint32_t &entry, IString &error_text, Expression_Place *place) {
  uint32_t thread_identifier = thread != nullptr ? thread->identifier() : 0;
  std::unique_ptr<Evaluated_Expression> context =
      resolve_location(return_code, location, thread_identifier, text, entry, error_text, place);
  if (return_code != EPDC_RC_AMBIGUOUS || context != nullptr || thread == nullptr ||
      thread->controller() == nullptr)
    return context;
  // Within the function that holds the thread's current instruction.
  Unsigned_Bits current = thread->controller()->current_address();
  EPDC_Part *part = model_->part_table()->find_part_by_id(thread->location().part);
  if (part == nullptr)
    part = model_->part_table()->find_part_by_address(current);
  EPDC_Entry *holding = part != nullptr ? part->entry_at_address(current) : nullptr;
  if (holding == nullptr)
    return nullptr;
  entry = holding->identifier();
  return resolve_location(return_code, location, thread_identifier, text, entry, error_text, place);
}

uint32_t Expression_Monitor_Table::make_context(IString &result, const IString &text,
                                                EPDC_Location &location,
                                                std::unique_ptr<Evaluated_Expression> &context,
                                                EPDC_Thread *thread, IString &error_text,
                                                Expression_Place *place) {
  result = IString();
  context.reset();
  std::string_view t = trimmed(text);
  if (all_decimal(t)) {
    result = IString(t);
    return 0;
  }
  uint32_t return_code = EPDC_RC_FAILED;
  uint32_t entry = 0;
  std::unique_ptr<Evaluated_Expression> made =
      resolve_with_retry(return_code, location, thread, IString(t), entry, error_text, place);
  if (made == nullptr)
    return return_code;
  made->evaluate(debuggee_thread_of(thread));
  context = std::move(made);
  return 0;
}

uint32_t Expression_Monitor_Table::evaluate_address(IString &address, const IString &text,
                                                    EPDC_Location &location,
                                                    std::unique_ptr<Evaluated_Expression> &context,
                                                    EPDC_Thread *thread, IString &error_text,
                                                    Expression_Place *place) {
  address = IString();
  context.reset();
  std::string_view t = trimmed(text);
  if (all_decimal(t)) {
    address = hex_prefixed(t);
    return 0;
  }
  if (t.starts_with("0x") || t.starts_with("0X")) {
    t.remove_prefix(2);
    if (all_hexadecimal(t)) {
      address = hex_prefixed(t);
      return 0;
    }
  }
  if (t.find(':') != std::string_view::npos) {
    IString parsed;
    if (parse_address(parsed, IString(t)) == 0) {
      address = parsed;
      return 0;
    }
  }
  uint32_t return_code = EPDC_RC_NOT_EVALUATED;
  uint32_t entry = place != nullptr ? place->entry : 0;
  std::unique_ptr<Evaluated_Expression> made =
      resolve_with_retry(return_code, location, thread, IString(t), entry, error_text, place);
  if (made != nullptr && made->result_address_possible(debuggee_thread_of(thread)) != 0) {
    uint32_t answer = address_text(address, *made, thread);
    context = std::move(made);
    return place == nullptr ? answer : 0;
  }
  if (all_hexadecimal(t)) {
    address = hex_prefixed(t);
    return 0;
  }
  return return_code;
}

uint32_t Expression_Monitor_Table::address_text(IString &text, Evaluated_Expression &context,
                                                EPDC_Thread *thread) {
  Unsigned_Bits value(0u);
  uint32_t answer = context.result_address(debuggee_thread_of(thread), value);
  if (answer != 0) {
    text = IString();
    return answer;
  }
  char digits[16];
  std::snprintf(digits, sizeof digits, "0x%08X", value.low_word());
  text = IString(digits);
  return 0;
}

uint32_t Expression_Monitor_Table::parse_address(IString &output, const IString &input) {
  std::unique_ptr<Location> address = model_->query_debuggee(input, 0);
  if (address == nullptr)
    return 1;
  address->to_text(output);
  return 0;
}
