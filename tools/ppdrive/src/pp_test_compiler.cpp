/*
 * Plays the compiler's side of a preprocessor run inside one object. run() passes the control
 * block to the entry, which calls back through the block's service slots; a trampoline turns the
 * token back into the object and enters the service method. A method typically checks the request,
 * builds its log text, asks scripted() for a prepared answer and, failing that, does the work and
 * logs the result. Broken interface rules are gathered as findings, apart from the return code, so
 * a run can go on after one. The stream functions at the end turn what was gathered into text.
 */
#include "pp_test_compiler.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace pp::test {
namespace {

// The token is the object's own address, stored by the constructor. The object must therefore stay
// where it is while a preprocessor can still call back.
PpTestCompiler &owner(PP_TOKEN *token) { return *reinterpret_cast<PpTestCompiler *>(*token); }

// Makes one plain callback for each service method at compile time. The request comes as an
// untyped pointer to a pointer, so a slot must be paired with its own request type. Both answer
// words are zeroed first; a method sets them just for another answer.
template <class Request, void (PpTestCompiler::*Method)(Request &, int32_t &, int32_t &)>
void trampoline(void **request, PP_TOKEN *token, int32_t *rc, int32_t *reason) {
  *rc = 0;
  *reason = 0;
  (owner(token).*Method)(*static_cast<Request *>(*request), *rc, *reason);
}

// Shows the low eight bits: 0x1A gives "1A", and 0x11A gives "1A" too.
std::string hex2(unsigned value) {
  static const char digits[] = "0123456789ABCDEF";
  return {digits[(value >> 4) & 15], digits[value & 15]};
}

// A 16-bit length followed by the characters.
std::string prefixed(const void *address) {
  if (!address)
    return "(none)";
  int16_t length;
  // Copied bytewise because the address need not be aligned for a 16-bit load. A negative length
  // is then taken as 0, since as a size_t it would become enormous.
  std::memcpy(&length, address, 2);
  if (length < 0)
    length = 0;
  return std::string(static_cast<const char *>(address) + 2, static_cast<size_t>(length));
}

// The length is tested before the cast for the same reason: -1 gives an empty string, not a huge
// size.
std::string text(const char *address, int32_t length) {
  if (!address || length <= 0)
    return {};
  return std::string(address, static_cast<size_t>(length));
}

// The longest record the 16-bit length fields of the input request can carry.
constexpr size_t kMaxRecord = 32767;

// The index of the first record longer than a record can hold.
std::optional<size_t> overlongRecord(const std::vector<std::string> &records) {
  // A record of 32767 characters still passes. One of 32768 would turn negative in the int16_t
  // length that input() fills in.
  for (size_t i = 0; i < records.size(); ++i)
    if (records[i].size() > kMaxRecord)
      return i;
  return std::nullopt;
}

// The index counts from 0 and the printed line from 1. It must be a valid index into these
// records, as one returned by overlongRecord() is.
std::string overlongText(const std::string &what, const std::vector<std::string> &records,
                         size_t index) {
  return "INPUT: " + what + " line " + std::to_string(index + 1) + " has " +
         std::to_string(records[index].size()) + " characters, more than a record holds (" +
         std::to_string(kMaxRecord) + ")";
}

// A file that cannot be opened gives an empty list, since a failed open sets failbit and just
// badbit throws here.
std::vector<std::string> readRecords(const std::filesystem::path &path) {
  std::vector<std::string> records;
  std::ifstream in(path, std::ios::binary);
  // Memory that runs out ends the run, not the member (the preprocessor reports it).
  in.exceptions(std::ios::badbit);
  std::string line;
  // A final newline starts no further record: "A\nB\n" and "A\nB" both give two. An empty line in
  // between is a record of length 0.
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    records.push_back(line);
  }
  return records;
}

} // namespace

// Names match exactly, in lower case; for any other name the caller gets no value and must decide
// what to do.
std::optional<Profile> profileNamed(std::string_view name) {
  if (name == "macro")
    return Profile::Macro;
  if (name == "nmacro")
    return Profile::Nmacro;
  if (name == "quil")
    return Profile::Quil;
  if (name == "strict")
    return Profile::Strict;
  return std::nullopt;
}

// The blocks are filled with pointers into this object's own tables and strings, so whatever
// replaces one of those strings later must set its pointer and length again, as the setters below
// do.
PpTestCompiler::PpTestCompiler() {
  for (int i = 0; i < 256; ++i) {
    collate_[i] = static_cast<uint8_t>(i);
    // Folds a to z alone: 'q' becomes 'Q', while digits and other characters map to themselves.
    fold_[i] = static_cast<uint8_t>(i >= 'a' && i <= 'z' ? i - 'a' + 'A' : i);
    class_table_[i] = 0;
  }
  class_table_[static_cast<uint8_t>('|')] = 1;
  class_table_[static_cast<uint8_t>('^')] = 2;

  options_.target_system = 10;
  // The field is blanked first because the copy brings 12 characters and no terminating zero; what
  // is left of the field stays blank.
  std::memset(options_.version, ' ', sizeof options_.version);
  std::memcpy(options_.version, "ORX PL/I 1.0", 12);
  // The date and time are constants, so text a preprocessor builds from them comes out alike in
  // each run.
  std::memcpy(options_.date_year, "2000", 4);
  std::memcpy(options_.date_month, "01", 2);
  std::memcpy(options_.date_day, "01", 2);
  std::memcpy(options_.time_hour, "12", 2);
  std::memcpy(options_.time_minute, "00", 2);
  std::memcpy(options_.time_second, "00", 2);
  std::memcpy(options_.time_thousandths, "000", 3);
  options_.left_margin = 2;
  options_.right_margin = 72;
  options_.collating_sequence = collate_;
  options_.class_table = class_table_;
  options_.fold_table = fold_;
  options_.source_name = source_name_.c_str();
  options_.source_name_length = static_cast<uint16_t>(source_name_.size());
  options_.identifier_length = 100;

  control_.token = reinterpret_cast<PP_TOKEN>(this);
  control_.option_block = &options_;
  control_.svc_input = &trampoline<PP_INPUT_REQUEST, &PpTestCompiler::input>;
  control_.svc_output = &trampoline<PP_OUTPUT_REQUEST, &PpTestCompiler::output>;
  control_.svc_print = &trampoline<PP_PRINT_REQUEST, &PpTestCompiler::print>;
  control_.svc_report = &trampoline<PP_REPORT_REQUEST, &PpTestCompiler::report>;
  control_.svc_message = &trampoline<PP_MESSAGE_REQUEST, &PpTestCompiler::message>;
  control_.svc_severity = &trampoline<PP_SEVERITY_REQUEST, &PpTestCompiler::severity>;
  control_.svc_getstorage = &trampoline<PP_STORAGE_REQUEST, &PpTestCompiler::getStorage>;
  control_.svc_freestorage = &trampoline<PP_STORAGE_REQUEST, &PpTestCompiler::freeStorage>;
  control_.svc_loadmsg = &trampoline<PP_LOADMSG_REQUEST, &PpTestCompiler::loadmsg>;
  control_.svc_term = &trampoline<PP_TERM_REQUEST, &PpTestCompiler::term>;
}

// Frees what the preprocessor left behind. finishRun() merely reports those blocks, so they stay
// allocated until here.
PpTestCompiler::~PpTestCompiler() {
  for (auto &[address, block] : held_)
    std::free(address);
}

// The control block points straight into the stored string, so pointer and length are renewed
// together. This also undoes an earlier setOptionLength(), which therefore has to come second.
void PpTestCompiler::setOptionString(std::string text) {
  option_string_ = std::move(text);
  control_.option_string = option_string_.data();
  control_.option_length = static_cast<int32_t>(option_string_.size());
}

// With "A,B" stored, a length of 10 adds seven blanks, and a length of 2 leaves the string whole
// but announces two characters. Zero or a negative length is passed on as given. The pointer is
// taken after the resize, which may move the characters.
void PpTestCompiler::setOptionLength(int32_t length) {
  if (length > 0 && static_cast<size_t>(length) > option_string_.size())
    option_string_.resize(static_cast<size_t>(length), ' ');
  control_.option_string = option_string_.data();
  control_.option_length = length;
}

void PpTestCompiler::setSourceName(std::string name) {
  source_name_ = std::move(name);
  options_.source_name = source_name_.c_str();
  options_.source_name_length = static_cast<uint16_t>(source_name_.size());
}

// The records are picked up at the first INPUT call; a source set after that call is not read.
void PpTestCompiler::setSource(std::vector<std::string> records) { source_ = std::move(records); }

// Forgetting the cached copy makes the next include see the new records, while an include already
// open keeps the old ones through its shared pointer. The erase comes first because the name is
// moved from below.
void PpTestCompiler::addMember(std::string name, std::vector<std::string> records) {
  found_members_.erase(name);
  members_[std::move(name)] = std::move(records);
}

void PpTestCompiler::script(Service service, int n, int32_t rc, int32_t reason) {
  scripts_[{service, n}] = {rc, reason};
}

// Counts the calls that reached scripted(), including those answered by a script.
int PpTestCompiler::callCount(Service service) const {
  const auto it = counts_.find(service);
  return it == counts_.end() ? 0 : it->second;
}

// Must be asked once per service call, because asking is what counts the call. After
// script(Service::Get, 3, 4) the third GET answers rc 4 and hands out nothing, and the fourth is
// served as usual. On true the answer is set and logged, and the caller must return at once.
bool PpTestCompiler::scripted(Service service, const std::string &logged, int32_t &rc,
                              int32_t &reason) {
  const int n = ++counts_[service];
  const auto it = scripts_.find({service, n});
  if (it == scripts_.end())
    return false;
  rc = it->second.first;
  reason = it->second.second;
  log(logged + " (scripted)", rc, reason);
  return true;
}

void PpTestCompiler::log(const std::string &line, int32_t rc, int32_t reason) {
  if (keep_calls_)
    calls_.push_back(line + " rc=" + std::to_string(rc) + " reason=" + std::to_string(reason));
}

// Compares under the strict profile alone. The two storage services make their own check, which
// applies to the other profiles as well, except nmacro.
void PpTestCompiler::checkLength(const char *service, int32_t length, int32_t expected) {
  if (profile_ == Profile::Strict && length != expected)
    finding(std::string(service) + ": length word " + std::to_string(length) + ", expected " +
            std::to_string(expected));
}

// A member is read at its first include; later includes of it share those records (a script of
// a thousand includes of one member held a thousand copies of it).
std::shared_ptr<const PpTestCompiler::Member> PpTestCompiler::findMember(const std::string &name) {
  // The lookup order is the cache, then members added in memory, then the folder, so an added
  // member hides a file of the same name. A failed lookup is not cached, and a later include
  // searches again.
  if (const auto it = found_members_.find(name); it != found_members_.end())
    return it->second;
  std::optional<std::vector<std::string>> records;
  if (const auto it = members_.find(name); it != members_.end())
    records = it->second;
  else
    records = readMember(name);
  if (!records)
    return nullptr;
  auto member = std::make_shared<Member>();
  member->records = std::move(*records);
  member->overlong = overlongRecord(member->records);
  found_members_.emplace(name, member);
  return member;
}

std::optional<std::vector<std::string>> PpTestCompiler::readMember(const std::string &name) const {
  if (member_folder_.empty())
    return std::nullopt;
  std::filesystem::path path = member_folder_;
  // A name such as INC(DCLS) means file DCLS in subfolder INC: the bracket is at 3 and the size is
  // 9, so the member is the 9 - 3 - 2 = 4 characters from position 4. Other names are files
  // directly in the folder.
  const auto open = name.find('(');
  if (open != std::string::npos && name.back() == ')') {
    const std::string library = name.substr(0, open);
    const std::string member = name.substr(open + 1, name.size() - open - 2);
    if (library.empty() || member.empty())
      return std::nullopt;
    path /= library;
    path /= member;
  } else {
    path /= name;
  }
  // Member names never leave the members folder. A name the file system refuses (too long)
  // is a member that is not there.
  std::error_code error;
  // The tests look at the whole name and come before the file system is asked, so a name like A..B
  // is refused too. The error code keeps is_regular_file() from throwing on a path the system
  // rejects.
  if (name.find("..") != std::string::npos || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos || !std::filesystem::is_regular_file(path, error))
    return std::nullopt;
  return readRecords(path);
}

void PpTestCompiler::input(PP_INPUT_REQUEST &request, int32_t &rc, int32_t &reason) {
  checkLength("INPUT", request.length, PP_LEN_INPUT);
  if (!input_started_) {
    input_started_ = true;
    // A source with a record too long to pass is refused whole: the preprocessor sees no input.
    auto source = std::make_shared<Member>();
    if (const auto overlong = overlongRecord(source_))
      finding(overlongText(source_name_, source_, *overlong));
    else
      source->records = source_;
    // The source is file 0. Includes are numbered from 1 as they are opened, so a member included
    // twice has two file numbers.
    open_.push_back(OpenFile{std::move(source), 0, 0});
  }
  if (request.function == PP_INPUT_INCLUDE) {
    const std::string name = text(request.member_name, request.significant_length);
    const std::string logged = "INPUT fn=2 member='" + name + "'";
    if (scripted(Service::Input, logged, rc, reason))
      return;
    std::shared_ptr<const Member> member = findMember(name);
    if (!member) {
      rc = 12;
      log(logged + " not found", rc, reason);
      return;
    }
    // The member is not opened, so the next record comes from the file that asked for it. The
    // finding is repeated at each such include.
    if (member->overlong) {
      rc = 16;
      finding(overlongText("member " + name, member->records, *member->overlong));
      log(logged + " record too long", rc, reason);
      return;
    }
    open_.push_back(OpenFile{std::move(member), 0, ++files_opened_});
    log(logged + " -> file=" + std::to_string(files_opened_), rc, reason);
    return;
  }
  // The call log's texts are made only when it is kept: a record read costs little else.
  const std::string logged =
      keep_calls_ ? "INPUT fn=" + std::to_string(request.function) : std::string();
  if (scripted(Service::Input, logged, rc, reason))
    return;
  if (request.function != PP_INPUT_NEXT) {
    rc = 8;
    finding("INPUT: unknown function " + std::to_string(request.function));
    log(logged, rc, reason);
    return;
  }
  while (!open_.empty()) {
    OpenFile &file = open_.back();
    if (file.next < file.file->records.size()) {
      // The copy keeps the shared member out of the preprocessor's reach. The pointer handed over
      // holds until the next record is read, even if the member is closed before that.
      record_ = file.file->records[file.next++];
      request.text = record_.data();
      request.text_length = static_cast<int16_t>(record_.size());
      // Trailing blanks are left out of the significant length: "AB  " has text length 4 and
      // significant length 2. A record of blanks, or an empty one, has 0.
      const auto end = record_.find_last_not_of(' ');
      request.significant_length = static_cast<int16_t>(end == std::string::npos ? 0 : end + 1);
      request.word08 = 0;
      request.word12 = 0;
      request.file = file.number;
      request.line = static_cast<int32_t>(file.next);
      if (keep_calls_)
        log(logged + " -> file=" + std::to_string(request.file) +
                " line=" + std::to_string(request.line) + " '" + record_ + "'",
            rc, reason);
      return;
    }
    // The source is not popped, so further calls after the end get the end of input again.
    if (open_.size() == 1)
      break;
    // This ends the life of the entry that file refers to; do not use file below this line.
    open_.pop_back();
    rc = PP_INPUT_MEMBER_END;
    log(logged + " -> end of member", rc, reason);
    return;
  }
  rc = PP_INPUT_END;
  log(logged + " -> end of input", rc, reason);
}

void PpTestCompiler::output(PP_OUTPUT_REQUEST &request, int32_t &rc, int32_t &reason) {
  checkLength("OUTPUT", request.length, PP_LEN_OUTPUT);
  const std::string record = text(request.text, request.text_length);
  const std::string logged =
      keep_calls_
          ? "OUTPUT len=" + std::to_string(request.text_length) + " flags=" + hex2(request.flags) +
                " file=" + std::to_string(request.file) + " line=" + std::to_string(request.line)
          : std::string();
  if (scripted(Service::Output, logged, rc, reason))
    return;
  // A scripted call has returned by now and adds nothing to the total. With a limit of 100,
  // records of 60 and 40 bytes pass, and the next byte makes the call. That record is then neither
  // held nor logged, as the callback does not return. Bytes count even when the records are not
  // kept.
  output_bytes_ += record.size();
  if (output_limit_ != 0 && output_bytes_ > output_limit_ && output_limit_passed_)
    output_limit_passed_();
  if (keep_outputs_)
    outputs_.push_back({record, request.flags, request.file, request.line});
  log(logged, rc, reason);
}

void PpTestCompiler::print(PP_PRINT_REQUEST &request, int32_t &rc, int32_t &reason) {
  checkLength("PRINT", request.length, PP_LEN_PRINT);
  std::string logged =
      "PRINT fn=" + std::to_string(request.function) + " flags=" + hex2(request.flags) +
      " stmt=" + std::to_string(request.statement) + " file=" + std::to_string(request.file) +
      " line=" + std::to_string(request.line);
  std::string line;
  switch (request.function) {
  case PP_PRINT_LINE:
    line = text(request.text, request.text_length);
    break;
  case PP_PRINT_PAGE:
    line = "<page> title='" + (request.title ? prefixed(request.title) : std::string("(none)")) +
           "' heading='" + prefixed(request.heading) + "'";
    break;
  case PP_PRINT_SKIP:
    line = "<skip " + std::to_string(request.count) + ">";
    break;
  case PP_PRINT_COLUMN20:
    // Nineteen blanks put the text's first character in column 20.
    line = std::string(19, ' ') + text(request.text, request.text_length);
    break;
  default:
    // Answered before the scripts are asked, so this call uses up no script number and is missing
    // from callCount().
    finding("PRINT: unknown function " + std::to_string(request.function));
    rc = 8;
    log(logged, rc, reason);
    return;
  }
  if (scripted(Service::Print, logged, rc, reason))
    return;
  listing_.push_back(line);
  log(logged + " '" + line + "'", rc, reason);
}

// Inserts arrive ahead of their message and wait in pending_inserts_ until the next MESSAGE call
// takes them.
void PpTestCompiler::report(PP_REPORT_REQUEST &request, int32_t &rc, int32_t &reason) {
  std::string value;
  switch (request.insert_type) {
  case PP_INSERT_TEXT:
    value = text(static_cast<const char *>(request.address), request.length);
    break;
  case PP_INSERT_NAME:
    value = prefixed(request.address);
    break;
  case PP_INSERT_INTEGER:
    // For an integer the length word is the value itself, and the address is not used.
    value = std::to_string(request.length);
    break;
  default:
    if (profile_ == Profile::Strict)
      finding("REPORT: insert type " + std::to_string(request.insert_type));
    break;
  }
  // Expects the inserts of a message to be numbered 1, 2, 3 and so on. The expectation counts
  // calls, not numbers: after 1 and 3 there is one finding, and the next insert should again be 3.
  if (profile_ == Profile::Strict && request.insert_number != expected_insert_)
    finding("REPORT: insert " + std::to_string(request.insert_number) + ", expected " +
            std::to_string(expected_insert_));
  ++expected_insert_;
  const std::string logged = "REPORT n=" + std::to_string(request.insert_number) +
                             " type=" + std::to_string(request.insert_type) + " '" + value + "'";
  if (scripted(Service::Report, logged, rc, reason))
    return;
  pending_inserts_.push_back(std::to_string(request.insert_number) + "='" + value + "'");
  log(logged, rc, reason);
}

void PpTestCompiler::message(PP_MESSAGE_REQUEST &request, int32_t &rc, int32_t &reason) {
  checkLength("MESSAGE", request.length, PP_LEN_MESSAGE);
  // The inserts are taken and the numbering restarts before the script is asked. Otherwise a
  // scripted message would leave its inserts to the next one. The clear() is needed because a
  // moved-from vector has no specified content.
  expected_insert_ = 1;
  auto inserts = std::move(pending_inserts_);
  pending_inserts_.clear();
  const std::string logged =
      "MESSAGE number=" + std::to_string(request.number) +
      " severity=" + std::to_string(request.severity) +
      " stmt=" + std::to_string(request.statement) + " flags=" + hex2(request.flags) +
      " file=" + std::to_string(request.file) + " line=" + std::to_string(request.line) +
      " heading='" + (request.heading ? prefixed(request.heading) : std::string("(none)")) + "'";
  // Comes before the script lookup, so the listener also hears of messages that a script answers.
  if (message_named_)
    message_named_(request.number);
  if (scripted(Service::Message, logged, rc, reason))
    return;
  messages_.push_back({request.number, request.severity, request.statement, request.flags,
                       request.file, request.line, std::move(inserts)});
  log(logged, rc, reason);
}

void PpTestCompiler::severity(PP_SEVERITY_REQUEST &request, int32_t &rc, int32_t &reason) {
  checkLength("SEVERITY", request.length, PP_LEN_SEVERITY);
  if (profile_ == Profile::Quil)
    finding("SEVERITY: called under the quil profile");
  std::string logged = "SEVERITY " + std::string(request.prefix, 3) + " " +
                       std::to_string(request.number) +
                       " proposed=" + std::to_string(request.proposed);
  if (message_named_)
    message_named_(request.number);
  if (scripted(Service::Severity, logged, rc, reason))
    return;
  const auto it = severity_.find(request.number);
  // An override wins whatever was proposed; without one the proposal is returned unchanged. A
  // scripted answer leaves this field untouched.
  request.effective = it == severity_.end() ? request.proposed : it->second;
  log(logged + " -> effective=" + std::to_string(request.effective), rc, reason);
}

void PpTestCompiler::getStorage(PP_STORAGE_REQUEST &request, int32_t &rc, int32_t &reason) {
  if (request.length != PP_LEN_STORAGE && profile_ != Profile::Nmacro)
    finding("GET: length word " + std::to_string(request.length) + ", expected 12");
  const std::string logged = "GET size=" + std::to_string(request.size);
  if (scripted(Service::Get, logged, rc, reason))
    return;
  if (request.size < 0) {
    rc = 8;
    finding("GET: negative size " + std::to_string(request.size));
    log(logged, rc, reason);
    return;
  }
  const auto size = static_cast<size_t>(request.size);
  // A request for 0 bytes still gets one, as malloc(0) may return null and held_ needs a distinct
  // address for each block.
  void *block = std::malloc(size == 0 ? 1 : size);
  if (!block) {
    rc = 4;
    log(logged + " -> no storage", rc, reason);
    return;
  }
  // Fresh storage is never zero: code that relies on it shows up.
  std::memset(block, 0xA5, size);
  // The heap may hand out an address that was freed earlier. Its old entry has to go, because the
  // address now belongs to a live block.
  freed_.erase(block);
  // Just successful requests are numbered, from 1. The same number names the block in the FREE log
  // lines and in the findings.
  held_[block] = {request.size, ++gets_};
  ledger_.push_back({true, request.size});
  request.address = block;
  log(logged + " -> #" + std::to_string(gets_), rc, reason);
}

void PpTestCompiler::freeStorage(PP_STORAGE_REQUEST &request, int32_t &rc, int32_t &reason) {
  if (request.length != PP_LEN_STORAGE && profile_ != Profile::Nmacro)
    finding("FREE: length word " + std::to_string(request.length) + ", expected 12");
  std::string logged = "FREE size=" + std::to_string(request.size);
  if (scripted(Service::Free, logged, rc, reason))
    return;
  // The address is looked up as a key before anything touches it, so one that is not held does not
  // reach std::free().
  const auto it = held_.find(request.address);
  if (it == held_.end()) {
    const auto was = freed_.find(request.address);
    if (was != freed_.end())
      finding("FREE: double free of block #" + std::to_string(was->second));
    else
      finding("FREE: address never handed out");
    rc = 8;
    log(logged + " -> not held", rc, reason);
    return;
  }
  // A copy, because the erase below ends the life of the entry.
  const Block block = it->second;
  logged += " #" + std::to_string(block.get_number);
  // Under the quil profile a size of 0 stands for a size not given. Any other difference, such as
  // 96 for a block got with 100, is a finding, yet the block is freed and rc stays 0.
  const bool unsized = profile_ == Profile::Quil && request.size == 0;
  if (request.size != block.size && !unsized)
    finding("FREE: block #" + std::to_string(block.get_number) + " got with size " +
            std::to_string(block.size) + ", freed with size " + std::to_string(request.size));
  held_.erase(it);
  freed_[request.address] = block.get_number;
  // Records the size the block was got with, not the one named now, so that gets and frees
  // balance.
  ledger_.push_back({false, block.size});
  std::free(request.address);
  log(logged, rc, reason);
}

void PpTestCompiler::loadmsg(PP_LOADMSG_REQUEST &request, int32_t &rc, int32_t &reason) {
  checkLength("LOADMSG", request.length, PP_LEN_LOADMSG);
  if (profile_ == Profile::Nmacro)
    finding("LOADMSG: called under the nmacro profile");
  const std::string logged = "LOADMSG '" + std::string(request.prefix, 5) + "'";
  if (scripted(Service::Loadmsg, logged, rc, reason))
    return;
  message_prefix_ = std::string(request.prefix, 5);
  // The length 2 is needed because the literal would otherwise end at its zero byte. "ABC  "
  // becomes "ABC". If all five are blanks or zeros, the search gives npos, and npos + 1 is 0, so
  // everything is erased.
  message_prefix_.erase(message_prefix_.find_last_not_of(std::string(" \0", 2)) + 1);
  log(logged, rc, reason);
}

void PpTestCompiler::term(PP_TERM_REQUEST &request, int32_t &rc, int32_t &reason) {
  if (profile_ == Profile::Nmacro)
    finding("TERM: called under the nmacro profile");
  if (profile_ == Profile::Strict) {
    // Counted before the script lookup, so a scripted TERM counts as a call too.
    if (++terms_ > 1)
      finding("TERM: called again");
    if (request.word0 != 0 || request.word1 != 0x40200000)
      finding("TERM: words other than 0 and 0x40200000");
  }
  char words[40];
  std::snprintf(words, sizeof words, "TERM %08X %08X", static_cast<unsigned>(request.word0),
                static_cast<unsigned>(request.word1));
  if (scripted(Service::Term, words, rc, reason))
    return;
  log(words, rc, reason);
}

// Nothing is reset: a second run adds to the same logs and counts and reads on where the first
// stopped. The RETURN line is added even when the call log is off. A run left through the output
// limit's callback does not get past the entry call, so finishRun() is then up to the caller.
void PpTestCompiler::run(PP_ENTRY entry) {
  entry(&control_);
  calls_.push_back("RETURN rc=" + std::to_string(control_.return_code) +
                   " reason=" + std::to_string(control_.reason_code));
  finishRun();
}

void PpTestCompiler::finishRun() {
  // The map is ordered by address, so the findings need not follow the block numbers. Calling this
  // twice lists the same blocks twice.
  for (const auto &[address, block] : held_)
    finding("HELD: block #" + std::to_string(block.get_number) + " of size " +
            std::to_string(block.size));
}

std::string PpTestCompiler::callLog() const {
  std::string out;
  for (const auto &line : calls_)
    out += line + "\n";
  return out;
}

std::string PpTestCompiler::outputStream() const {
  std::string out;
  for (const auto &r : outputs_)
    out += "(" + std::to_string(r.file) + "," + std::to_string(r.line) + ") " + hex2(r.flags) +
           " |" + r.text + "|\n";
  return out;
}

std::string PpTestCompiler::listingStream() const {
  std::string out;
  for (const auto &line : listing_)
    out += line + "\n";
  return out;
}

std::string PpTestCompiler::messageStream() const {
  std::string out;
  // Message 12 with one insert X might read "ORX12 severity=8 stmt=5 (0,3) 1='X'"; the number is
  // not padded with zeros.
  for (const auto &m : messages_) {
    out += "ORX" + std::to_string(m.number) + " severity=" + std::to_string(m.severity) +
           " stmt=" + std::to_string(m.statement) + " (" + std::to_string(m.file) + "," +
           std::to_string(m.line) + ")";
    for (const auto &insert : m.inserts)
      out += " " + insert;
    out += "\n";
  }
  return out;
}

} // namespace pp::test
