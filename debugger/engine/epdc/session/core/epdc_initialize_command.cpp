#include "epdc_initialize_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/session/engine_capabilities.hpp"
#include "epdc/session/engine_session.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "epdc/session/epdc_language_table.hpp"
#include "epdc/session/program_model_root.hpp"
#include "host/cul_os_services.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/program_loader.hpp"

#include <vector>

namespace {

constexpr uint32_t fixed_part = 134;
constexpr uint32_t default_entries_offset = 104;
const char *const encoding_warning =
    "Warning: Backend does not support front end encoding";

} // namespace

EPDC_Initialize_Command::EPDC_Initialize_Command(EPDC_Stream &request,
                                                 EPDC_Model *model)
    : EPDC_Command(model, EPDC_INITIALIZE) {
  Engine_Session *s = session();
  request.seek_body();
  encoding_ = request.get_u8();
  request.get_u8();
  request.get_u8();
  request.get_u8();
  uint32_t language_word = static_cast<uint16_t>(request.get_u16());
  uint8_t client_type = request.get_u8();
  uint32_t code_set_offset = request.get_u32();
  uint32_t locale_offset = request.get_u32();
  uint32_t help_offset = request.get_u32();
  request.get_u32(); // the fourth offset is not used
  // The request's own texts are read with the encoding in force before it.
  s->set_text_encoding(encoding_);
  s->set_language_word(language_word);
  s->set_client_type(client_type);
  if (code_set_offset != 0) {
    IString code_set;
    request.seek(code_set_offset);
    request.get_text(code_set);
  }
  if (locale_offset != 0) {
    IString locale;
    request.seek(locale_offset);
    request.get_text(locale);
    s->set_message_language(locale);
  }
  if (help_offset != 0) {
    request.seek(help_offset);
    request.get_text(help_base_);
  }
  if (Program_Model_Root *root = s->program_model_root()) {
    if (Debuggee_OS *system = root->system()) {
      s->capabilities()->set_exception_filters(system);
      if (s->program_loader() != nullptr)
        s->program_loader()->set_starter(system);
    }
  }
  // The reply lists the languages and representations of the evaluators the
  // manager found, named in the message language just set.
  s->capabilities()->refresh();
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Initialize_Command::build_reply() {
  Engine_Session *s = session();
  Engine_Capabilities &caps = *s->capabilities();
  auto &entries = caps.default_entries();
  if (entries.empty()) {
    set_return_code(EPDC_RC_NO_DEFAULT_ENTRIES);
    set_reply_length(24);
    auto reply = make_reply_stream();
    write_reply_header(*reply);
    return reply;
  }

  std::vector<IString> directories;
  if (CUL_OS_Services *os = s->os_services())
    directories = os->directory_list();
  IString help_name;
  IString info_name;
  // Without a base name there are no file names.
  if (!help_base_.isEmpty()) {
    s->help_file_name(help_name, help_base_);
    s->information_file_name(info_name, help_base_);
  }
  const auto &rep_names = caps.representation_names();
  const auto &languages = caps.languages();
  const auto &language_names = caps.language_names();
  const auto &exception_names = caps.exception_names();
  const auto &exception_actions = caps.exception_actions();
  uint32_t L =
      static_cast<uint32_t>(std::min(languages.size(), language_names.size()));
  uint32_t E = static_cast<uint32_t>(
      std::min(exception_names.size(), exception_actions.size()));
  uint32_t X = s->extra_text_count();

  auto text_size = [&](const IString &t) { return text_wire_length(t) + 2; };
  uint32_t length = fixed_part;
  for (const auto &e : entries)
    length += text_size(e.name);
  uint32_t rep_offset = length;
  for (const auto &t : rep_names)
    length += text_size(t);
  uint32_t language_offset = length;
  length += 8 * L;
  for (uint32_t i = 0; i < L; ++i)
    length += text_size(language_names[i]);
  uint32_t exception_offset = length;
  length += 8 * E;
  for (uint32_t i = 0; i < E; ++i)
    length += text_size(exception_names[i]);
  uint32_t extra_offset = length;
  uint32_t directory_offset = length;
  for (const auto &d : directories)
    length += text_size(d);
  uint32_t help_offset = length;
  if (!help_name.isEmpty())
    length += text_size(help_name);
  uint32_t info_offset = length;
  if (!info_name.isEmpty())
    length += text_size(info_name);
  set_reply_length(length);

  s->dispatcher()->add_capability_change(&caps);

  IString warning;
  if (encoding_ != EPDC_TEXT_AS_IS && encoding_ != EPDC_TEXT_UTF8) {
    warning = encoding_warning;
    set_message_offset(reply_length());
    add_reply_length(text_size(warning));
  }

  auto reply = make_reply_stream();
  write_reply_header(*reply);
  reply->put_u32(EPDC_LEVEL);
  reply->put_u16(caps.entry_kind());
  reply->put_u16(caps.platform_code());
  reply->put_u32(caps.reply_word());
  reply->put_u32(caps.setting_word(4));
  reply->put_u32(caps.setting_word(5));
  reply->put_u32(caps.mode5() ? 2 : caps.setting_word(6));
  reply->put_u32(s->initialize_reply_word());
  reply->put_u16(static_cast<uint16_t>(entries.size()));
  reply->put_u16(static_cast<uint16_t>(rep_names.size()));
  reply->put_u32(L);
  reply->put_u32(E);
  reply->put_u32(X);
  reply->put_u32(static_cast<uint32_t>(directories.size()));
  reply->put_u32(default_entries_offset);
  reply->put_u32(rep_offset);
  reply->put_u32(language_offset);
  reply->put_u32(E == 0 ? 0 : exception_offset);
  reply->put_u32(X == 0 ? 0 : extra_offset);
  reply->put_u32(directories.empty() ? 0 : directory_offset);
  reply->put_u32(help_name.isEmpty() ? 0 : help_offset);
  reply->put_u32(info_name.isEmpty() ? 0 : info_offset);

  uint32_t name_offset = fixed_part;
  for (const auto &e : entries) {
    reply->put_u16(static_cast<uint16_t>(e.word1));
    reply->put_u16(static_cast<uint16_t>(e.word2));
    reply->put_u32(name_offset);
    reply->put_u8(e.flags);
    reply->put_u8(0);
    name_offset += text_size(e.name);
  }
  for (const auto &e : entries)
    reply->put_string(e.name);
  for (const auto &t : rep_names)
    reply->put_string(t);
  uint32_t text_offset = language_offset + 8 * L;
  for (uint32_t i = 0; i < L; ++i) {
    reply->put_u32(epdc_language_from_engine(languages[i]));
    reply->put_u32(text_offset);
    text_offset += text_size(language_names[i]);
  }
  for (uint32_t i = 0; i < L; ++i)
    reply->put_string(language_names[i]);
  text_offset = exception_offset + 8 * E;
  for (uint32_t i = 0; i < E; ++i) {
    reply->put_u32(exception_actions[i]);
    reply->put_u32(text_offset);
    text_offset += text_size(exception_names[i]);
  }
  for (uint32_t i = 0; i < E; ++i)
    reply->put_string(exception_names[i]);
  for (const auto &d : directories)
    reply->put_string(d);
  if (!help_name.isEmpty())
    reply->put_string(help_name);
  if (!info_name.isEmpty())
    reply->put_string(info_name);
  if (!warning.isEmpty())
    reply->put_string(warning);
  return reply;
}

std::unique_ptr<EPDC_Command> make_initialize_command(EPDC_Stream &request,
                                                      EPDC_Model *model) {
  return std::make_unique<EPDC_Initialize_Command>(request, model);
}
