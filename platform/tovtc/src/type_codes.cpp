// Type codes as counted records; the predefined ones are never freed.
#include "tovtc.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Keeps type codes as records whose size and alignment are computed once, when they are made.
// tcNew builds a record from its arguments and tcParse from text through Type_Code_Text; both fill
// in parameters and pass the record to finish, which binds the texts and lays it out. Records hold
// their parameter codes, so giving back the last hold on one can free a whole tree. Hold counts
// and the call log are plain shared state, so calls from several threads need an outside lock.
struct TovTypeCodeRecord {
  uint32_t kind = 0;
  uint32_t size = 0;
  uint32_t alignment = 1;
  uint32_t holds = 1; // 0: predefined
  // The type member tells which of the others counts: text, number or code. tcParameter hands out
  // the address of that member, so the parameter list must not grow once a record is in use.
  struct Parameter {
    TypeCode type = nullptr; // TC__string, TC__long or TC__TypeCode
    const char *text = nullptr;
    int32_t number = 0;
    TypeCode code = nullptr;
  };
  std::vector<std::string> texts;
  std::vector<Parameter> parameters;
  TovTypeCodeRecord() = default;
  // A copy shares the parameter pointers without adding holds, so it suits only records without
  // parameters, such as those that predefined returns.
  TovTypeCodeRecord(const TovTypeCodeRecord &) = default;
  // Gives back the holds on the parameters' type codes.
  ~TovTypeCodeRecord();
};

namespace {

std::string call_log;

void note(const char *name, TypeCode tc) {
  char line[80];
  std::snprintf(line, sizeof line, "%s %u\n", name, tc == nullptr ? 0u : tc->kind);
  call_log += line;
}

TovTypeCodeRecord predefined(uint32_t kind, uint32_t size, uint32_t alignment) {
  TovTypeCodeRecord record;
  record.kind = kind;
  record.size = size;
  record.alignment = alignment;
  record.holds = 0;
  return record;
}

// With 0 holds these are left out of the counting in tcCopy and tcFree. The kind of a parameter is
// told by comparing its type with the addresses of these records, not with their contents.
TovTypeCodeRecord char_code = predefined(10, 1, 1);
TovTypeCodeRecord long_code = predefined(4, 4, 4);
TovTypeCodeRecord typecode_code = predefined(13, 4, 4);
TovTypeCodeRecord string_code = predefined(19, 4, 4);

// Rounds up to a multiple: offset 5 with alignment 4 gives (5 + 3) / 4 * 4 = 8.
uint32_t align_up(uint32_t offset, uint32_t alignment) {
  return alignment < 2 ? offset : (offset + alignment - 1) / alignment * alignment;
}

// Size and alignment of a kind without parameters; false for kinds that need some.
bool plain_layout(uint32_t kind, uint32_t &size, uint32_t &alignment) {
  // Pairs of size and alignment, indexed by kind - 1: kind 12 takes the twelfth pair, 8 bytes
  // aligned to 4.
  static const uint32_t sizes[][2] = {{0, 1}, {0, 1}, {2, 2}, {4, 4}, {2, 2},
                                      {4, 4}, {4, 4}, {8, 8}, {1, 1}, {1, 1},
                                      {1, 1}, {8, 4}, {4, 4}, {4, 4}}; // kinds 1 to 14
  if (kind >= 1 && kind <= 14) {
    size = sizes[kind - 1][0];
    alignment = sizes[kind - 1][1];
    return true;
  }
  return false;
}

void add_text(TovTypeCodeRecord &record, const char *text) {
  record.texts.emplace_back(text == nullptr ? "" : text);
  TovTypeCodeRecord::Parameter parameter;
  parameter.type = TC__string;
  record.parameters.push_back(parameter);
}

void add_number(TovTypeCodeRecord &record, int32_t number) {
  TovTypeCodeRecord::Parameter parameter;
  parameter.type = TC__long;
  parameter.number = number;
  record.parameters.push_back(parameter);
}

// The record takes a hold of its own and the caller keeps the one it had. A null code is stored as
// it is, and lay_out then refuses the record.
void add_code(TovTypeCodeRecord &record, TypeCode code) {
  TovTypeCodeRecord::Parameter parameter;
  parameter.type = TC__TypeCode;
  if (code != nullptr && code->holds != 0)
    ++code->holds;
  parameter.code = code;
  record.parameters.push_back(parameter);
}

// Texts are kept apart from the parameters so that growing one list leaves
// the other's pointers alone; they are bound once the record is complete.
void bind_texts(TovTypeCodeRecord &record) {
  // Text parameters and texts were added in the same order, so the n-th of one belongs to the n-th
  // of the other. A text added after this step could move the strings and leave the bound pointers
  // dangling.
  size_t next = 0;
  for (TovTypeCodeRecord::Parameter &parameter : record.parameters)
    if (parameter.type == TC__string)
      parameter.text = record.texts[next++].c_str();
}

TypeCode code_at(const TovTypeCodeRecord &record, size_t index) {
  return index < record.parameters.size() ? record.parameters[index].code : nullptr;
}

// Lays the record out from its parameters; false when one is missing.
bool lay_out(TovTypeCodeRecord &record) {
  if (plain_layout(record.kind, record.size, record.alignment))
    return true;
  switch (record.kind) {
  case 15:
  case 19:
  case 101:
    record.size = 4;
    record.alignment = 4;
    return record.kind != 101 || code_at(record, 0) != nullptr;
  // Only the name of the type is known here, so it counts as 0 bytes; a pointer to it still takes
  // 4.
  case 102:
    record.size = 0;
    record.alignment = 1;
    return true;
  case 16: {
    uint32_t offset = 0;
    uint32_t alignment = 1;
    // Parameter 0 is the name, and the member types sit at 2, 4, 6 and so on. Members char, long,
    // char end at 1, 8 and 9; rounding up to alignment 4 makes the size 12, which keeps array
    // elements aligned.
    for (size_t i = 2; i < record.parameters.size(); i += 2) {
      TypeCode member = code_at(record, i);
      if (member == nullptr)
        return false;
      offset = align_up(offset, member->alignment) + member->size;
      alignment = std::max(alignment, member->alignment);
    }
    record.alignment = alignment;
    record.size = align_up(offset, alignment);
    return true;
  }
  case 17: {
    TypeCode discriminator = code_at(record, 1);
    if (discriminator == nullptr)
      return false;
    uint32_t arms_size = 0;
    uint32_t arms_alignment = 1;
    // Arm types sit at 4, 7, 10 and so on, each after its label and name. With a short
    // discriminator and the arms double and char, the arms take 8 bytes aligned to 8, the
    // discriminator's 2 bytes are padded to 8, and the union takes 16.
    for (size_t i = 4; i < record.parameters.size(); i += 3) {
      TypeCode arm = code_at(record, i);
      if (arm == nullptr)
        return false;
      arms_size = std::max(arms_size, arm->size);
      arms_alignment = std::max(arms_alignment, arm->alignment);
    }
    arms_size = align_up(arms_size, arms_alignment);
    record.alignment = std::max(discriminator->alignment, arms_alignment);
    record.size =
        align_up(align_up(discriminator->size, arms_alignment) + arms_size, record.alignment);
    return true;
  }
  case 18:
    record.size = 4;
    record.alignment = 4;
    return true;
  case 20:
    record.size = 12;
    record.alignment = 4;
    return code_at(record, 0) != nullptr;
  case 21: {
    TypeCode element = code_at(record, 0);
    if (element == nullptr || record.parameters.size() < 2)
      return false;
    // Elements need no padding between them, as a size is already a multiple of its alignment: 3
    // longs take 12 bytes.
    record.size = element->size * uint32_t(record.parameters[1].number);
    record.alignment = element->alignment;
    return true;
  }
  case 103:
    record.size = record.parameters.size() > 2 ? uint32_t(record.parameters[2].number) : 0;
    record.alignment = 1;
    return true;
  default:
    // A kind of its own: no data of its own.
    record.size = 0;
    record.alignment = 1;
    return true;
  }
}

void release(TypeCode tc) {
  // The order of the tests matters: a predefined code leaves before the decrement, which would
  // wrap its 0 holds around. Giving back the last hold deletes the record, and its destructor
  // releases the parameter codes in turn.
  if (tc == nullptr || tc->holds == 0 || --tc->holds != 0)
    return;
  delete tc;
}

// Takes over a record with all its parameters added. Its one initial hold goes to the caller; when
// the layout fails, that hold is released here, and the holds on the parameter codes go with it.
TypeCode finish(std::unique_ptr<TovTypeCodeRecord> record) {
  bind_texts(*record);
  if (!lay_out(*record)) {
    release(record.release());
    return nullptr;
  }
  return record.release();
}

// The text form of type codes, read with bounds: a damaged text gives null.
class Type_Code_Text {
public:
  explicit Type_Code_Text(const char *text) : at_(text) {}

  TypeCode parse() {
    TypeCode tc = type(0);
    skip();
    if (tc != nullptr && *at_ != 0) {
      release(tc);
      fail("text after the type");
      return nullptr;
    }
    return tc;
  }
  const char *error() const { return error_; }

private:
  // Bounds the recursion of type, so that a deeply nested text ends in an error and does not
  // exhaust the stack.
  static constexpr int deepest = 64;

  void skip() {
    while (std::isspace(static_cast<unsigned char>(*at_)))
      ++at_;
  }
  bool take(char c) {
    skip();
    if (*at_ != c)
      return false;
    ++at_;
    return true;
  }
  std::string word() {
    skip();
    const char *start = at_;
    // Colons belong to a word, so A::B is one name. The result is empty when no such character
    // follows, and callers test for that where a name is required.
    while (std::isalnum(static_cast<unsigned char>(*at_)) || *at_ == '_' || *at_ == ':')
      ++at_;
    return std::string(start, at_);
  }
  bool number(int32_t &value) {
    skip();
    char *end = nullptr;
    long parsed = std::strtol(at_, &end, 10);
    if (end == at_ || parsed < 0 || parsed > 0x7FFFFFFF)
      return false;
    at_ = end;
    value = int32_t(parsed);
    return true;
  }
  TypeCode fail(const char *message) {
    // The first message stays. For "sequence<foo>" the inner "unknown type" is reported, and the
    // "'<type>' expected" that follows from it is dropped.
    if (error_ == nullptr)
      error_ = message;
    return nullptr;
  }
  // Adds the parsed type as a parameter; false when it failed.
  bool add_type(TovTypeCodeRecord &record, int depth) {
    TypeCode tc = type(depth + 1);
    if (tc == nullptr)
      return false;
    // add_code took a hold for the record, so the parser gives its own back; keeping it would leak
    // the type.
    add_code(record, tc);
    release(tc);
    return true;
  }

  TypeCode type(int depth) {
    if (depth > deepest)
      return fail("types nested too deep");
    static const char *const plain[] = {"null",  "void",  "short",    "long",     "ushort",
                                        "ulong", "float", "double",   "boolean",  "char",
                                        "octet", "any",   "typecode", "principal"};
    std::string name = word();
    // Plain kinds are new counted records from tcNew, which also logs them, so a parsed "long" is
    // not the same pointer as TC__long.
    for (uint32_t kind = 1; kind <= 14; ++kind)
      if (name == plain[kind - 1])
        return tcNew(kind);
    // Until finish takes the record the unique_ptr owns it, so the error returns below also give
    // back the types already added.
    auto record = std::make_unique<TovTypeCodeRecord>();
    if (name == "string") {
      record->kind = 19;
      add_number(*record, 0);
    } else if (name == "objref") {
      record->kind = 15;
      add_text(*record, word().c_str());
    } else if (name == "struct" || name == "union") {
      bool is_union = name == "union";
      record->kind = is_union ? 17 : 16;
      add_text(*record, word().c_str());
      if (is_union && !(take('(') && add_type(*record, depth) && take(')')))
        return fail("a union needs its discriminator in parentheses");
      if (!take('{'))
        return fail("'{' expected");
      // An unclosed brace does not loop forever: at the end of the text the next type or label
      // fails.
      while (!take('}')) {
        int32_t label = 0;
        if (is_union && !(number(label) && take(':')))
          return fail("an arm needs a label and ':'");
        if (is_union)
          add_number(*record, label);
        // The type stands before the name in the text but after it in the parameters. It is kept
        // aside until the name is read, and so has to be released by hand on the error path.
        TypeCode member = type(depth + 1);
        if (member == nullptr)
          return nullptr;
        std::string member_name = word();
        if (member_name.empty() || !take(';')) {
          release(member);
          return fail("a member needs a name and ';'");
        }
        add_text(*record, member_name.c_str());
        add_code(*record, member);
        release(member);
      }
    } else if (name == "enum") {
      record->kind = 18;
      add_text(*record, word().c_str());
      if (!take('{'))
        return fail("'{' expected");
      do {
        std::string enumerator = word();
        if (enumerator.empty())
          return fail("an enumerator name expected");
        add_text(*record, enumerator.c_str());
      } while (take(','));
      if (!take('}'))
        return fail("'}' expected");
    } else if (name == "sequence" || name == "pointer") {
      record->kind = name == "sequence" ? 20 : 101;
      if (!(take('<') && add_type(*record, depth) && take('>')))
        return fail("'<type>' expected");
      // The text form has no bound for a sequence; 0 is stored so that the parameters line up with
      // those of tcNew.
      if (record->kind == 20)
        add_number(*record, 0);
    } else if (name == "array") {
      record->kind = 21;
      int32_t length = 0;
      if (!(take('<') && add_type(*record, depth) && take(',') && number(length) && take('>')))
        return fail("'<type, length>' expected");
      add_number(*record, length);
    } else if (name == "self") {
      record->kind = 102;
      if (!take('<'))
        return fail("'<' expected");
      add_text(*record, word().c_str());
      if (!take('>'))
        return fail("'>' expected");
    } else if (name == "foreign") {
      record->kind = 103;
      int32_t size = 0;
      if (!take('<'))
        return fail("'<' expected");
      add_text(*record, "foreign");
      add_text(*record, word().c_str());
      if (!(take(',') && number(size) && take('>')))
        return fail("', size>' expected");
      add_number(*record, size);
    } else {
      return fail("unknown type");
    }
    return finish(std::move(record));
  }

  const char *at_;
  const char *error_ = nullptr;
};

} // namespace

TovTypeCodeRecord::~TovTypeCodeRecord() {
  for (Parameter &parameter : parameters)
    release(parameter.code);
}

extern "C" {

TypeCode TC__char = &char_code;
TypeCode TC__long = &long_code;
TypeCode TC__TypeCode = &typecode_code;
TypeCode TC__string = &string_code;

uint32_t tcKind(TypeCode tc, TovEnvironment *) {
  note("tcKind", tc);
  return tc == nullptr ? 0 : tc->kind;
}

uint32_t tcSize(TypeCode tc, TovEnvironment *) {
  note("tcSize", tc);
  return tc == nullptr ? 0 : tc->size;
}

uint32_t tcAlignment(TypeCode tc, TovEnvironment *) {
  note("tcAlignment", tc);
  return tc == nullptr ? 1 : tc->alignment;
}

uint32_t tcParmCount(TypeCode tc, TovEnvironment *) {
  note("tcParmCount", tc);
  return tc == nullptr ? 0 : uint32_t(tc->parameters.size());
}

// The value points into the record, so it lasts only while a hold on tc does, and a type read
// through it carries no hold of its own. For struct P { long x; } index 1 is the text x, index 2
// the type long, and index 3 gives two nulls.
TovTcParameter tcParameter(TypeCode tc, TovEnvironment *, uint32_t index) {
  note("tcParameter", tc);
  TovTcParameter answer{nullptr, nullptr};
  if (tc == nullptr || index >= tc->parameters.size())
    return answer;
  TovTypeCodeRecord::Parameter &parameter = tc->parameters[index];
  answer.type = parameter.type;
  if (parameter.type == TC__string)
    answer.value = &parameter.text;
  else if (parameter.type == TC__long)
    answer.value = &parameter.number;
  else
    answer.value = &parameter.code;
  return answer;
}

TypeCode tcCopy(TypeCode tc, TovEnvironment *) {
  note("tcCopy", tc);
  if (tc != nullptr && tc->holds != 0)
    ++tc->holds;
  return tc;
}

void tcFree(TypeCode tc, TovEnvironment *) {
  // Logged before the release, which may delete the record that note reads.
  note("tcFree", tc);
  release(tc);
}

// Arguments cannot be checked against the kind, so each must have the very type that is read here.
// Texts are copied and type codes get a further hold, so the caller still frees the codes it
// passed.
TypeCode tcNew(uint32_t kind, ...) {
  call_log += "tcNew " + std::to_string(kind) + "\n";
  auto record = std::make_unique<TovTypeCodeRecord>();
  record->kind = kind;
  va_list arguments;
  va_start(arguments, kind);
  switch (kind) {
  case 15:
  case 102:
    add_text(*record, va_arg(arguments, const char *));
    break;
  case 16: {
    add_text(*record, va_arg(arguments, const char *));
    int32_t count = va_arg(arguments, int32_t);
    // tcNew(16, "P", 2, "a", TC__char, "b", TC__long) gives the parameters P, a, char, b, long and
    // a size of 8.
    for (int32_t i = 0; i < count; ++i) {
      add_text(*record, va_arg(arguments, const char *));
      add_code(*record, va_arg(arguments, TypeCode));
    }
    break;
  }
  case 17: {
    add_text(*record, va_arg(arguments, const char *));
    add_code(*record, va_arg(arguments, TypeCode));
    int32_t count = va_arg(arguments, int32_t);
    for (int32_t i = 0; i < count; ++i) {
      add_number(*record, va_arg(arguments, int32_t));
      add_text(*record, va_arg(arguments, const char *));
      add_code(*record, va_arg(arguments, TypeCode));
    }
    break;
  }
  case 18: {
    add_text(*record, va_arg(arguments, const char *));
    int32_t count = va_arg(arguments, int32_t);
    for (int32_t i = 0; i < count; ++i)
      add_text(*record, va_arg(arguments, const char *));
    break;
  }
  case 19:
    add_number(*record, va_arg(arguments, int32_t));
    break;
  case 20:
  case 21:
    add_code(*record, va_arg(arguments, TypeCode));
    add_number(*record, va_arg(arguments, int32_t));
    break;
  case 101:
    add_code(*record, va_arg(arguments, TypeCode));
    break;
  case 103:
    add_text(*record, va_arg(arguments, const char *));
    add_text(*record, va_arg(arguments, const char *));
    add_number(*record, va_arg(arguments, int32_t));
    break;
  default:
    break;
  }
  va_end(arguments);
  return finish(std::move(record));
}

TypeCode tcParse(const char *text, const char **error) {
  Type_Code_Text parser(text == nullptr ? "" : text);
  TypeCode tc = parser.parse();
  // Success writes null here, so a message from an earlier call does not linger. The messages are
  // static and must not be freed.
  if (error != nullptr)
    *error = tc == nullptr ? (parser.error() != nullptr ? parser.error() : "no type") : nullptr;
  return tc;
}

const char *tcCallLog(void) { return call_log.c_str(); }

void tcClearCallLog(void) { call_log.clear(); }

} // extern "C"
