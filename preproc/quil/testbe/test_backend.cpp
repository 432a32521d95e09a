// QUILTEST: the built-in test back end, a command translator that answers every request with
// fixed instruction streams and understands four toy commands. Its entry places a zeroed
// answer buffer in epit_list and calls the translator.
#include "quil_epit.h"
#include "quil_eps.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

namespace {

// Instructions from the start of the buffer, their texts from kTextArea on. The buffer spans
// the whole answer window, so no text address of an answer points outside it.
constexpr size_t kAnswerBytes = quil::kAnswerWindow;
// Instructions and texts share one buffer and both grow upwards, so the instructions have to end
// below this offset. Texts are named by their offset from the buffer's start: the first text of an
// answer has address 32768.
constexpr size_t kTextArea = 32 * 1024;
alignas(8) uint8_t g_answer[kAnswerBytes];
size_t g_used = 0; // bytes the last answer may have written

// Thrown by the keyword cursor and the option checks to leave a translation at whatever depth it
// has reached. serviceXlate turns them into rc 8 and message 997 (syntax), 15 (value missing) or
// 14 (a value where none belongs, or a pair without a keyword).
struct SyntaxError {};
struct ValueRequired {};
struct NoValueRequired {};
struct NoKey {};
struct InvalidInstruction {};

// One instance serves all requests. position_ and text_, the places of the next instruction and
// the next text, start over with each request, while command_ and the keyword state stay until
// overwritten. eps_ is borrowed from the caller of the current request.
class TestBackend {
public:
  void serve(EPS *eps);
  // text_ begins at kTextArea, so even an answer without texts reports 32768 bytes and the next
  // request clears the whole instruction area.
  size_t used() const { return text_; }

private:
  // ---- The answer.
  uint32_t text(std::string_view s) {
    if (text_ + s.size() + 1 > kAnswerBytes)
      text_ = kTextArea;
    const auto offset = static_cast<uint32_t>(text_);
    if (!s.empty())
      std::memcpy(g_answer + text_, s.data(), s.size());
    g_answer[text_ + s.size()] = 0;
    // Length plus the closing zero, rounded up to a multiple of 4, which keeps the texts on 4-byte
    // boundaries: 3 characters take 4 bytes, 4 characters take 8. The zero is not part of the
    // length textPair reports.
    text_ += (s.size() + 4) & ~size_t{3};
    return offset;
  }
  EPIT_TEXT textPair(std::string_view s) {
    return EPIT_TEXT{text(s), static_cast<int16_t>(s.size()), {}};
  }
  uint8_t *at() { return eps_->epit_list + position_; }
  // Sets the size word of the instruction at the answer position.
  int32_t sized() {
    // The size is worked out from the instruction as it lies in the buffer, so its fixed part and
    // any trailing entries have to be there first. A negative result is no size and must not reach
    // the size word.
    const int32_t size = quil::epitDemandedSize(at());
    if (size < 0)
      throw InvalidInstruction{};
    const auto word = static_cast<int16_t>(size);
    std::memcpy(at(), &word, 2);
    return size;
  }
  // Puts the extra bytes right behind the fixed part, then moves position_ and epit_size on by the
  // same size. The two stay equal while instructions are added through here; issueMessage raises
  // epit_size alone.
  template <class T>
  void append(const T &instruction, const void *extra = nullptr, size_t extra_bytes = 0) {
    std::memcpy(at(), &instruction, sizeof instruction);
    if (extra_bytes)
      std::memcpy(at() + sizeof instruction, extra, extra_bytes);
    const int32_t size = sized();
    eps_->epit_size += size;
    position_ += static_cast<size_t>(size);
  }
  void header(EPIT_HEADER &h, uint8_t opcode) { h = EPIT_HEADER{0, opcode, 0}; }
  void plain(uint8_t opcode) {
    EPIT_HEADER h;
    header(h, opcode);
    append(h);
  }
  void named(uint8_t opcode, std::string_view name) {
    EPIT_INSTR_NAMED_T n{};
    header(n.header, opcode);
    n.name = textPair(name);
    append(n);
  }
  void comment(std::string_view s) { named(EPIT_INSTR_COMMENT, s); }
  void messageText(int16_t severity, std::string_view s) {
    EPIT_INSTR_MSGTXT_T m{};
    header(m.header, EPIT_INSTR_MSGTXT);
    m.severity = severity;
    m.text = textPair(s);
    append(m);
  }
  // Old bytes are not cleared, just written over later. The halfword at offset 16 is the message's
  // insert count and is zeroed by hand, because an earlier instruction may have left something
  // there.
  void resetAnswer() {
    position_ = 0;
    eps_->epit_size = 0;
    const int16_t zero = 0;
    std::memcpy(at() + 16, &zero, 2);
  }
  // Inserts are added before their message: they are built in place, and issueMessage then fills
  // in the front of the same instruction. The first insert after a finished message discards the
  // answer so far, so an error replaces instructions already produced.
  void addInsert(std::string_view s) {
    if (message_complete_) {
      message_complete_ = false;
      resetAnswer();
    }
    int16_t count;
    std::memcpy(&count, at() + 16, 2);
    const EPIT_INSERT insert{
        text(s.substr(0, 160)), static_cast<int16_t>(std::min<size_t>(s.size(), 160)), {}};
    // Entries of 8 bytes start at offset 20: with a count of 1, the second insert goes to offset
    // 28.
    std::memcpy(at() + 20 + 8 * static_cast<size_t>(count), &insert, sizeof insert);
    ++count;
    std::memcpy(at() + 16, &count, 2);
  }
  // A message replaces the answer; the position stays on it.
  void issueMessage(int16_t code, int16_t severity) {
    // Without an insert since the last message nothing has reset the answer yet. This is the path
    // of a message without inserts, which must start with a count of 0.
    if (message_complete_)
      resetAnswer();
    EPIT_INSTR_MSGID_T m;
    // Read back first, because addInsert has already stored the insert count in these bytes and a
    // fresh structure would wipe it out.
    std::memcpy(&m, at(), sizeof m);
    header(m.header, EPIT_INSTR_MSGID);
    m.code = code;
    m.severity = severity;
    std::memcpy(at(), &m, sizeof m);
    eps_->epit_size += sized();
    message_complete_ = true;
  }

  // ---- The keyword cursor.
  void startKeywords() {
    pair_ = eps_->pair_list;
    left_ = eps_->pair_count;
  }
  // Running past the last pair is no error: the keyword becomes "<END>" without a value, and stays
  // so on further calls. The syntax checks recognise the end of a statement by that word.
  void takeKeyword() {
    if (left_ == 0 || !pair_) {
      keyword_ = "<END>";
      value_.reset();
      return;
    }
    const EPS_PAIR &pair = *pair_++;
    --left_;
    value_.reset();
    // Length -1 or a null pointer means no value, which differs from an empty one: length 0 gives
    // "" and fails consume(false). Other negative lengths count as 0.
    if (pair.value_length != -1 && pair.value)
      value_ =
          std::string(pair.value, static_cast<size_t>(std::max<int16_t>(pair.value_length, 0)));
    // When this throws, the value is already stored and the pair already passed. serviceInit
    // relies on that to show the value of a pair that has no keyword.
    if (pair.keyword_length == 0 || !pair.keyword) {
      keyword_.reset();
      throw NoKey{};
    }
    keyword_ = std::string(pair.keyword, pair.keyword_length);
  }
  std::string current() const { return keyword_ ? *keyword_ : std::string(); }
  static std::string trimmed(std::string s) {
    // For a text of blanks, find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // text is erased.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
  bool is(const char *word) const { return keyword_ && trimmed(*keyword_) == word; }
  // Consumes the current option, checking its value.
  void consume(bool value_required) {
    // Both checks concern the current pair and so have to come before takeKeyword, which replaces
    // its keyword and value.
    if (value_required && !value_)
      throw ValueRequired{};
    if (!value_required && value_)
      throw NoValueRequired{};
    takeKeyword();
  }

  void serviceInit();
  void serviceXlate();
  void checkOptions();
  void testStream();

  EPS *eps_ = nullptr;
  size_t position_ = 0;
  size_t text_ = kTextArea;
  bool message_complete_ = true;
  const EPS_PAIR *pair_ = nullptr;
  uint16_t left_ = 0;
  std::optional<std::string> keyword_;
  std::optional<std::string> value_;
  std::string command_;
};

TestBackend g_backend;

void TestBackend::serviceInit() {
  position_ = 0;
  eps_->epit_size = 0;
  std::memcpy(eps_->backend_id, "QUIL-TOY", 8);
  eps_->backend_version = 1;
  eps_->backend_release = 2;
  eps_->backend_modification = 3;
  startKeywords();
  try {
    takeKeyword();
  } catch (const NoKey &) {
  }
  addInsert("Testing generation of err msg from EPS_func_init.");
  issueMessage(999, 0);
  // issueMessage leaves position_ on the message, so its size word is read back to step over it.
  // Otherwise the option text would overwrite the message; epit_size already counts it.
  int16_t size;
  std::memcpy(&size, at(), 2);
  position_ += static_cast<size_t>(size);
  // The prefix has 16 characters, so a value of up to 104 keeps its closing quote within the 121.
  const std::string options = ("EPBE options = \"" + value_.value_or("") + "\"").substr(0, 121);
  messageText(0, options);
}

// Each pass settles one group: the one the current keyword matches, or else the first open
// optional one, taken as left out. passes equals the number of groups. For ABEND CANCEL, the first
// pass takes CANCEL and the other two write off ABCODE and NODUMP.
void TestBackend::checkOptions() {
  struct Group {
    const char *a;
    const char *b; // the other word of a one-of group
    bool value;
    bool optional;
    bool used;
  };
  Group groups[4];
  int count = 0;
  int passes = 0;
  const std::string command = trimmed(command_);
  if (command == "ABEND") {
    groups[count++] = {"ABCODE", nullptr, true, true, false};
    groups[count++] = {"CANCEL", nullptr, false, true, false};
    groups[count++] = {"NODUMP", nullptr, false, true, false};
    passes = 3;
  } else if (command == "ADDRESS" || command == "TESTEPBE") {
    // SET has to come first and is not one of the groups, which may stand in any order.
    if (!is("SET"))
      throw SyntaxError{};
    consume(true);
    groups[count++] = {"USING", nullptr, true, false, false};
    groups[count++] = {"HANDLE", "NOHANDLE", false, true, false};
    passes = 2;
  } else {
    groups[count++] = {"SESSION", "SYSID", true, false, false};
    groups[count++] = {"PROFILE", nullptr, true, true, false};
    groups[count++] = {"NOQUEUE", "NOSUSPEND", false, true, false};
    groups[count++] = {"HANDLE", "NOHANDLE", false, true, false};
    passes = 4;
  }
  for (int pass = 0; pass < passes; ++pass) {
    Group *match = nullptr;
    for (int i = 0; i < count; ++i)
      if (!groups[i].used && (is(groups[i].a) || (groups[i].b && is(groups[i].b))))
        match = &groups[i];
    if (match) {
      // Noted before consume moves on to the next keyword. RESP is accepted directly after
      // NOHANDLE and nowhere else.
      const bool nohandle = is("NOHANDLE");
      match->used = true;
      consume(match->value);
      if (nohandle && is("RESP"))
        consume(true);
      continue;
    }
    // An unknown or repeated word is not refused at once: ABEND FOO uses up its three optional
    // groups and returns with FOO still current, which serviceXlate then reports.
    Group *slot = nullptr;
    for (int i = 0; i < count && !slot; ++i)
      if (!groups[i].used && groups[i].optional)
        slot = &groups[i];
    // What is left is required. ALLOCATE alone writes off three optional groups, and the fourth
    // pass finds SESSION or SYSID still open.
    if (!slot)
      throw SyntaxError{};
    slot->used = true;
  }
}

// The third name has fields of its own instead of a place in the name array. Names left out keep
// address and length 0.
EPIT_OPERAND operand(TestBackend &, EPIT_TEXT a, EPIT_TEXT b = {}, EPIT_TEXT c = {}) {
  EPIT_OPERAND o{};
  o.name[0] = a;
  o.name[1] = b;
  o.name3_address = c.address;
  o.name3_length = c.length;
  return o;
}

// The textPair calls also settle the text addresses, so moving one changes the answer even where
// the instructions stay the same.
void TestBackend::testStream() {
  messageText(0, "ADDRESS: testing testing msgtext instruction");
  plain(EPIT_INSTR_DO);
  plain(EPIT_INSTR_UNTIL);
  const auto relational = [&](EPIT_OPERAND left, uint8_t relation, EPIT_OPERAND right,
                              uint8_t connector) {
    EPIT_INSTR_RELATIONAL_T r{};
    header(r.header, EPIT_INSTR_RELATIONAL);
    r.left = left;
    r.right = right;
    r.relation = relation;
    r.connector = connector;
    append(r);
  };
  EPIT_OPERAND left = operand(*this, textPair("target"));
  left.subscript[0] = textPair("I1");
  left.subscript[1] = textPair("I2");
  left.substring_start = 2;
  left.substring_length = 2;
  left.reference_flags = 0x40;
  EPIT_OPERAND right = operand(*this, textPair("source"));
  right.reference_flags = 0x40;
  relational(left, 1, right, 0);
  EPIT_OPERAND right2 = operand(*this, textPair("source"));
  right2.subscript[0] = textPair("I1");
  right2.subscript[1] = textPair("I2");
  right2.substring_start = 2;
  relational(operand(*this, textPair("target")), 2, right2, 0x80);
  plain(EPIT_INSTR_UNTIL_END);
  plain(EPIT_INSTR_DO_END);
  plain(EPIT_INSTR_WHILE);
  relational(operand(*this, textPair("target")), 3, operand(*this, textPair("source")), 0);
  plain(EPIT_INSTR_WHILE_END);
  plain(EPIT_INSTR_WHILE);
  relational(operand(*this, textPair("target"), textPair("field2")), 3,
             operand(*this, textPair("source"), textPair("field2"), textPair("field3")), 0);
  plain(EPIT_INSTR_WHILE_END);
  plain(EPIT_INSTR_IF);
  relational(operand(*this, textPair("target")), 3, operand(*this, textPair("source")), 0);
  plain(EPIT_INSTR_THEN);
  plain(EPIT_INSTR_DO);
  plain(EPIT_INSTR_DO_END);
  plain(EPIT_INSTR_ENDIF);
  named(EPIT_INSTR_INCLUDE, "include_name");
  const auto assign = [&](EPIT_OPERAND target, EPIT_OPERAND source) {
    EPIT_INSTR_ASGN_T a{};
    header(a.header, EPIT_INSTR_ASGN);
    a.target = target;
    a.source = source;
    append(a);
  };
  EPIT_OPERAND target = operand(*this, textPair("target"), textPair("field2"), textPair("field3"));
  target.subscript[0] = textPair("I1");
  target.subscript[1] = textPair("I2");
  target.substring_start = 2;
  target.substring_length = 2;
  target.reference_flags = 0x40;
  EPIT_OPERAND source = operand(*this, textPair("source"), textPair("field2"));
  source.reference_flags = 0x40;
  assign(target, source);
  EPIT_OPERAND hex = operand(*this, textPair("3C0F97"));
  hex.reference_flags = 0x80;
  hex.literal_flags = 0x01;
  assign(operand(*this, textPair("target")), hex);
  EPIT_OPERAND string = operand(*this, textPair("string"));
  string.literal_flags = 0x10;
  assign(operand(*this, textPair("target")), string);
  const auto call = [&](EPIT_TEXT a, EPIT_TEXT b, EPIT_TEXT c, uint8_t flags,
                        const EPIT_ARGUMENT *arguments, int16_t n) {
    EPIT_INSTR_CALL_T k{};
    header(k.header, EPIT_INSTR_CALL);
    k.name[0] = a;
    k.name[1] = b;
    k.name[2] = c;
    k.flags = flags;
    // Has to equal the number of arguments copied behind the fixed part.
    k.count = n;
    append(k, arguments, sizeof(EPIT_ARGUMENT) * static_cast<size_t>(n));
  };
  const EPIT_ARGUMENT unset{};
  call(textPair("foo"), {}, {}, EPIT_CALL_OUTSIDE_RTE, &unset, 1);
  call(textPair("foo"), textPair("field2"), textPair("field3"), 0, nullptr, 0);
  call(textPair("foo"), textPair("field2"), {}, 0, nullptr, 0);
  EPIT_ARGUMENT arguments[8] = {};
  const uint8_t types[8] = {1, 2, 3, 4, 8, 6, 7, 7};
  const int32_t lengths[8] = {0, 0, 0, 0, 30, 29, 28, 28};
  for (int i = 0; i < 8; ++i) {
    arguments[i].type = types[i];
    arguments[i].string_length = lengths[i];
    arguments[i].text = textPair("arg" + std::to_string(i + 1));
  }
  arguments[1].attributes = 0x80 | 0x40 | 0x20 | 0x10;
  arguments[1].representation = 0x80;
  arguments[7].passing = 0x80;
  call(textPair("foo"), {}, {}, EPIT_CALL_DECLARE, arguments, 8);
  const auto label = [&](std::string_view name, int16_t subscript) {
    EPIT_INSTR_LABEL_T l{};
    header(l.header, EPIT_INSTR_LABEL);
    l.name = textPair(name);
    l.subscript = subscript;
    append(l);
  };
  label("label1", 0);
  label("label2", 3);
  EPIT_INSTR_LABEL_ARRAY_T array{};
  header(array.header, EPIT_INSTR_LABEL_ARRAY);
  array.name = textPair("label_array");
  array.count = 2;
  const EPIT_TEXT entries[2] = {textPair("label1"), textPair("label2")};
  append(array, entries, sizeof entries);
  const auto go = [&](std::string_view name, std::string_view subscript) {
    EPIT_INSTR_GOTO_T g{};
    header(g.header, EPIT_INSTR_GOTO);
    g.label = textPair(name);
    // Without a subscript the field stays zero; textPair("") would store an empty text and give it
    // a non-zero address.
    if (!subscript.empty())
      g.subscript = textPair(subscript);
    append(g);
  };
  go("label1", "");
  go("label1", "I1");
  comment("Test Comment");
}

void TestBackend::serviceXlate() {
  startKeywords();
  try {
    comment(std::string("EPS.source_ctl.main_proc = ") +
            ((eps_->source_ctl & EPS_SOURCE_MAIN_PROC) ? "TRUE" : "FALSE"));
    // The first two words are passed over unchecked and the third is the command. A statement that
    // ends before it yields "<END>", which is no command and so a syntax error.
    takeKeyword();
    takeKeyword();
    takeKeyword();
    command_ = current().substr(0, 256);
    const std::string command = trimmed(command_);
    if (command != "ABEND" && command != "ADDRESS" && command != "ALLOCATE" &&
        command != "TESTEPBE")
      throw SyntaxError{};
    takeKeyword();
    checkOptions();
    if (command == "TESTEPBE")
      testStream();
    // Words left over are found after the stream is built; the message then replaces all of it,
    // the opening comment included.
    if (!is("<END>"))
      throw SyntaxError{};
    eps_->rc = 0;
  } catch (const SyntaxError &) {
    eps_->rc = 8;
    addInsert(is("<END>") ? std::string("end of QUIL statement") : current());
    issueMessage(997, 8);
  } catch (const ValueRequired &) {
    eps_->rc = 8;
    addInsert(trimmed(command_));
    issueMessage(15, 8);
  } catch (const NoValueRequired &) {
    eps_->rc = 8;
    addInsert(trimmed(command_));
    issueMessage(14, 8);
  } catch (const NoKey &) {
    // No insert here: this can be thrown before command_ is set, when it still holds the command
    // of an earlier statement.
    eps_->rc = 8;
    issueMessage(14, 8);
  }
}

void TestBackend::serve(EPS *eps) {
  eps_ = eps;
  eps->rc = 0;
  text_ = kTextArea;
  if (eps->func != EPS_FUNC_INIT) {
    position_ = 0;
    eps->epit_size = 0;
  }
  switch (eps->func) {
  case EPS_FUNC_INIT:
    serviceInit();
    break;
  case EPS_FUNC_TERM:
  case EPS_FUNC_FTERM:
  case EPS_FUNC_XLATE_QLH_KEYWORD:
    break;
  case EPS_FUNC_START_LOCAL_DCLS: {
    comment("Start Generated Local Dcls");
    EPIT_INSTR_DCL_T d{};
    header(d.header, EPIT_INSTR_DCL);
    d.level = 77;
    d.name = textPair("IntegerVariable");
    d.type = 4;
    append(d);
    break;
  }
  case EPS_FUNC_END_LOCAL_DCLS:
    comment("End Generated Local Dcls");
    break;
  case EPS_FUNC_START_PARM_DCLS:
    comment("Start Generated Parm Dcls");
    break;
  case EPS_FUNC_END_PARM_DCLS:
    comment("End Generated Parm Dcls");
    break;
  case EPS_FUNC_START_CODE: {
    comment("Start Code");
    comment(std::string("pp_edf = ") + ((eps->option_bits & EPS_OPT_EDF) ? " TRUE" : " FALSE"));
    comment(std::string("pp_debug = ") + ((eps->option_bits & EPS_OPT_DEBUG) ? " TRUE" : " FALSE"));
    comment((eps->compile_bits & EPS_COMPILE_EBCDIC) ? "EBCDIC option is *ON*."
                                                     : "EBCDIC option is *OFF*.");
    comment((eps->compile_bits & EPS_COMPILE_NONNATIVE) ? "NONNATIVE option is *ON*."
                                                        : "NONNATIVE option is *OFF*.");
    named(EPIT_INSTR_PROC, "my_proc");
    comment("Here is the code for my-proc.");
    named(EPIT_INSTR_END_PROC, "my_proc");
    comment("EPBE DLL = ORXMQUIL.DLL");
    break;
  }
  case EPS_FUNC_END_CODE:
    comment("End Code");
    plain(EPIT_INSTR_TERMINATE_PROGRAM);
    plain(EPIT_INSTR_NULL);
    plain(EPIT_INSTR_RETURN);
    plain(EPIT_INSTR_SIGNAL_ABEND);
    break;
  case EPS_FUNC_XLATE_EXEC:
    serviceXlate();
    break;
  default:
    // An unknown request is an error of the caller: answered with rc 16 and nothing else.
    eps->rc = 16;
    break;
  }
}

} // namespace

extern "C" __attribute__((visibility("default"))) void QUILTEST(EPS *eps) {
  if (!eps)
    return;
  // The answer buffer: zeroed for every request (what the last one wrote), large enough for the
  // longest answer.
  std::memset(g_answer, 0, g_used);
  // Set before serve, which writes through this pointer. The buffer and g_backend are shared by
  // all calls, so requests must not overlap and an answer lasts until the next one.
  eps->epit_list = g_answer;
  g_backend.serve(eps);
  g_used = g_backend.used();
}
