// A test compiler front end: fills the control and option blocks, answers every
// service call, logs each call, keeps the output, listing and message streams,
// and holds a storage ledger.
#pragma once

#include "pp_control_block.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pp::test {

enum class Service { Input, Output, Print, Report, Message, Severity, Get, Free, Loadmsg, Term };

// What each preprocessor's Parts do with the blocks.
enum class Profile { Macro, Nmacro, Quil, Strict };
std::optional<Profile> profileNamed(std::string_view name);

struct OutputRecord {
  std::string text;
  uint8_t flags;
  int32_t file;
  int32_t line;
};

struct IssuedMessage {
  int32_t number;
  int16_t severity;
  int32_t statement;
  uint8_t flags;
  int32_t file;
  int32_t line;
  std::vector<std::string> inserts; // "n=text" in arrival order
};

struct LedgerEvent {
  bool get;
  int32_t size;
};

class PpTestCompiler {
public:
  PpTestCompiler();
  ~PpTestCompiler();
  PpTestCompiler(const PpTestCompiler &) = delete;
  PpTestCompiler &operator=(const PpTestCompiler &) = delete;

  PP_CONTROL_BLOCK *control() { return &control_; }
  PP_OPTION_BLOCK &options() { return options_; }
  void setOptionString(std::string text);
  // The option string's length word; past the string's end its storage holds blanks, so that
  // the preprocessor reads no further than the word says.
  void setOptionLength(int32_t length);
  void setProfile(Profile profile) { profile_ = profile; }

  // Sources: records in memory, or members looked up as files in a folder.
  void setSource(std::vector<std::string> records);
  // The source's name in the option block and in findings (main.pli by default).
  void setSourceName(std::string name);
  void addMember(std::string name, std::vector<std::string> records);
  void setMemberFolder(std::filesystem::path folder) { member_folder_ = std::move(folder); }

  // The n-th call (from 1) of a service answers rc/reason and does nothing
  // else.
  void script(Service service, int n, int32_t rc, int32_t reason = 0);
  // The severity service answers this effective severity (times 4) for the
  // number.
  void overrideSeverity(int32_t number, int16_t severity4) { severity_[number] = severity4; }

  // Once the output records handed over pass BYTES in all, the next one calls PASSED (which
  // does not return: a compiler whose output file is full stops the run).
  void setOutputLimit(size_t bytes, std::function<void()> passed) {
    output_limit_ = bytes;
    output_limit_passed_ = std::move(passed);
  }

  // Called with a message's number as the preprocessor names it, by a severity or a message
  // request, while the run goes on.
  void onMessageNamed(std::function<void(int32_t)> named) { message_named_ = std::move(named); }

  // Whether the call log and the output records are held (they are by default); a run that
  // writes neither needs not hold them.
  void keepCallLog(bool keep) { keep_calls_ = keep; }
  void keepOutputs(bool keep) { keep_outputs_ = keep; }

  // Runs an entry and closes the ledger.
  void run(PP_ENTRY entry);
  // Lists the blocks still held as findings (run() calls it).
  void finishRun();

  const std::vector<std::string> &calls() const { return calls_; }
  const std::vector<OutputRecord> &outputs() const { return outputs_; }
  const std::vector<std::string> &listing() const { return listing_; }
  const std::vector<IssuedMessage> &messages() const { return messages_; }
  const std::vector<std::string> &findings() const { return findings_; }
  // The name the preprocessor loaded its messages under (LOADMSG), blanks dropped; empty
  // when it loaded none.
  const std::string &messagePrefix() const { return message_prefix_; }
  const std::vector<LedgerEvent> &ledger() const { return ledger_; }
  size_t blocksHeld() const { return held_.size(); }
  int callCount(Service service) const;

  std::string callLog() const;
  std::string outputStream() const;
  std::string listingStream() const;
  std::string messageStream() const;

  // Service entry points (the control block's slots).
  void input(PP_INPUT_REQUEST &request, int32_t &rc, int32_t &reason);
  void output(PP_OUTPUT_REQUEST &request, int32_t &rc, int32_t &reason);
  void print(PP_PRINT_REQUEST &request, int32_t &rc, int32_t &reason);
  void report(PP_REPORT_REQUEST &request, int32_t &rc, int32_t &reason);
  void message(PP_MESSAGE_REQUEST &request, int32_t &rc, int32_t &reason);
  void severity(PP_SEVERITY_REQUEST &request, int32_t &rc, int32_t &reason);
  void getStorage(PP_STORAGE_REQUEST &request, int32_t &rc, int32_t &reason);
  void freeStorage(PP_STORAGE_REQUEST &request, int32_t &rc, int32_t &reason);
  void loadmsg(PP_LOADMSG_REQUEST &request, int32_t &rc, int32_t &reason);
  void term(PP_TERM_REQUEST &request, int32_t &rc, int32_t &reason);

private:
  // A member's records, read once a run and shared by each of its includes, with the place of
  // its first record too long to pass.
  struct Member {
    std::vector<std::string> records;
    std::optional<size_t> overlong;
  };
  struct OpenFile {
    std::shared_ptr<const Member> file;
    size_t next = 0;
    int32_t number = 0;
  };
  struct Block {
    int32_t size;
    int32_t get_number;
  };

  bool scripted(Service service, const std::string &logged, int32_t &rc, int32_t &reason);
  void log(const std::string &line, int32_t rc, int32_t reason);
  void checkLength(const char *service, int32_t length, int32_t expected);
  void finding(std::string text) { findings_.push_back(std::move(text)); }
  std::shared_ptr<const Member> findMember(const std::string &name);
  std::optional<std::vector<std::string>> readMember(const std::string &name) const;

  PP_CONTROL_BLOCK control_{};
  PP_OPTION_BLOCK options_{};
  uint8_t collate_[256];
  uint8_t class_table_[256];
  uint8_t fold_[256];
  std::string option_string_;
  std::string source_name_ = "main.pli";
  Profile profile_ = Profile::Macro;

  std::vector<std::string> source_;
  std::map<std::string, std::vector<std::string>> members_;
  std::map<std::string, std::shared_ptr<const Member>> found_members_;
  std::filesystem::path member_folder_;
  std::vector<OpenFile> open_;
  bool input_started_ = false;
  int32_t files_opened_ = 0;
  std::string record_;

  std::map<std::pair<Service, int>, std::pair<int32_t, int32_t>> scripts_;
  std::map<Service, int> counts_;
  std::map<int32_t, int16_t> severity_;

  std::vector<std::string> calls_;
  std::vector<OutputRecord> outputs_;
  bool keep_calls_ = true;
  bool keep_outputs_ = true;
  size_t output_bytes_ = 0;
  size_t output_limit_ = 0; // 0: none
  std::function<void()> output_limit_passed_;
  std::function<void(int32_t)> message_named_;
  std::vector<std::string> listing_;
  std::vector<IssuedMessage> messages_;
  std::vector<std::string> pending_inserts_;
  int expected_insert_ = 1;
  std::vector<std::string> findings_;
  std::string message_prefix_;

  std::map<void *, Block> held_;
  std::map<void *, int32_t> freed_; // address -> get number, until the heap reuses it
  std::vector<LedgerEvent> ledger_;
  int32_t gets_ = 0;
  int terms_ = 0;
};

} // namespace pp::test
