// What this engine can do, and the settings the front end gave it.
#pragma once

#include <istring.hpp>

#include <cstdint>
#include <vector>

class Debuggee_OS;
class Engine_Session;
class Exception_Kind;

class Engine_Capabilities {
public:
  struct Default_Entry {
    IString name;
    uint32_t word1;
    uint32_t word2;
    uint8_t flags;
  };

  Engine_Capabilities(Engine_Session *session, uint16_t platform_code, bool mode5);
  Engine_Capabilities(const Engine_Capabilities &) = delete;
  Engine_Capabilities &operator=(const Engine_Capabilities &) = delete;
  virtual ~Engine_Capabilities();

  // Takes the languages and representations of the evaluator manager.
  virtual void refresh();

  void load_default_names();
  void set_text(const IString &text) { model_message_ = text; }
  const IString &text() const { return model_message_; }
  uint32_t representation_index(uint8_t code) const;
  void set_exception_filters(Debuggee_OS *system);

  // The ten FCT words as sent, words 2, 3, 5, 8 and 9 masked.
  uint32_t fct_word(unsigned number) const;
  // The stored word (1-based), for the subclass's changes.
  uint32_t &stored_fct_word(unsigned number) { return fct_[number - 1]; }

  uint16_t entry_kind() const { return entry_kind_; }
  uint16_t platform_code() const { return platform_code_; }
  uint32_t reply_word() const { return reply_word_; }
  // Setting words 1 .. 6.
  uint32_t setting_word(unsigned number) const { return settings_[number - 1]; }
  void set_setting_word(unsigned number, uint32_t value) { settings_[number - 1] = value; }
  bool mode5() const { return mode5_; }

  std::vector<Default_Entry> &default_entries() { return default_entries_; }
  const std::vector<uint8_t> &languages() const { return languages_; }
  const std::vector<IString> &language_names() const { return language_names_; }
  const std::vector<uint8_t> &representation_codes() const { return representation_codes_; }
  const std::vector<IString> &representation_names() const { return representation_names_; }
  const std::vector<IString> &exception_names() const { return exception_names_; }
  const std::vector<uint32_t> &exception_actions() const { return exception_actions_; }
  std::vector<uint32_t> &exception_states() { return exception_states_; }
  // The code of each exception filter, in filter order.
  std::vector<uint32_t> exception_codes() const;
  const std::vector<Exception_Kind *> &exception_filters() const { return exception_filters_; }

private:
  Engine_Session *session_;
  IString model_message_;
  uint16_t entry_kind_ = 4;
  uint16_t platform_code_;
  std::vector<IString> language_names_;
  std::vector<uint8_t> languages_;
  std::vector<Default_Entry> default_entries_;
  std::vector<uint8_t> representation_codes_;
  std::vector<IString> representation_names_;
  std::vector<Exception_Kind *> exception_filters_;
  std::vector<IString> exception_names_;
  std::vector<uint32_t> exception_actions_;
  std::vector<uint32_t> exception_states_;
  uint32_t reply_word_ = 0;
  uint32_t fct_[10];
  uint32_t settings_[6] = {0, 0, 0, 0, 0, 0};
  bool mode5_;
};
