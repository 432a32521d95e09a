#include "catalog.h"
#include "collation_ties.h"
#include "engine.h"
#include "locale_keys.h"
#include "parser.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <langinfo.h>
#include <map>
#include <mutex>
#include <new>
#include <unistd.h>

namespace vlqn {
namespace {

// The user's default collation locale name, from the environment.
std::string defaultCollation() {
  const char *names[] = {"LC_ALL", "LC_COLLATE", "LANG"};
  for (const char *n : names) {
    const char *v = std::getenv(n);
    if (v != nullptr && *v != '\0')
      return v;
  }
  return "C";
}

bool byteOrderName(const std::string &name) {
  return name == "C" || name == "POSIX" || name == "En_US" || name == "en_US" ||
         name.rfind("English_United States", 0) == 0 || name.rfind("ENUS", 0) == 0;
}

// The wide character of a locale's string of one character; FALLBACK for an empty one.
wchar_t wideOf(const char *text, locale_t locale, wchar_t fallback) {
  if (text == nullptr || *text == '\0')
    return fallback;
  locale_t before = uselocale(locale);
  std::mbstate_t state{};
  wchar_t wide = 0;
  size_t n = std::mbrtowc(&wide, text, std::strlen(text), &state);
  uselocale(before);
  return n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2) || n == 0 ? fallback : wide;
}

// The byte of a locale's string that is one byte long; -1 for another.
int byteOf(const char *text) {
  return text != nullptr && text[0] != '\0' && text[1] == '\0' ? static_cast<unsigned char>(text[0])
                                                               : -1;
}

} // namespace

void setNumberChars(SortSpecification &spec, locale_t locale, bool c_locale) {
  spec.decimal_point = L'.';
  spec.plus_sign = L'+';
  spec.minus_sign = L'-';
  spec.thousands = L',';
  spec.number_chars = NumberChars();
  if (c_locale)
    return;
  const char *point = nl_langinfo_l(RADIXCHAR, locale);
  const char *separator = nl_langinfo_l(THOUSEP, locale);
  const char *plus = nl_langinfo_l(POSITIVE_SIGN, locale);
  const char *minus = nl_langinfo_l(NEGATIVE_SIGN, locale);
  spec.decimal_point = wideOf(point, locale, L'.');
  spec.plus_sign = wideOf(plus, locale, L'+');
  spec.minus_sign = wideOf(minus, locale, L'-');
  // A locale without a separator keeps the comma, unless the comma is its decimal point.
  spec.thousands = wideOf(separator, locale, spec.decimal_point == L',' ? L'\0' : L',');
  // Numeric text keys compare bytes: a character of more than one byte is not theirs (a
  // decimal point of more is the C locale's).
  NumberChars &chars = spec.number_chars;
  int b = byteOf(point);
  chars.decimal_point = b >= 0 ? static_cast<char>(b) : '.';
  if ((b = byteOf(plus)) >= 0)
    chars.plus_sign = static_cast<char>(b);
  if ((b = byteOf(minus)) >= 0)
    chars.minus_sign = static_cast<char>(b);
  if (separator == nullptr || separator[0] == '\0')
    chars.thousands = chars.decimal_point == ',' ? -1 : ',';
  else
    chars.thousands = byteOf(separator);
  if (chars.thousands == static_cast<unsigned char>(chars.decimal_point))
    chars.thousands = -1;
}

int prepareRun(SortContext &context, int argc, char **argv) {
  SortSpecification &spec = context.spec;
  spec.saved_locale = defaultCollation();
  if (spec.collating_table != nullptr) {
    spec.locale_name = "C";
    spec.locale_collation = false;
    spec.max_char_bytes = 1;
    spec.expansion = 1;
  } else {
    std::string name = spec.saved_locale;
    if (byteOrderName(name)) {
      spec.locale_name = "C";
      spec.locale_collation = false;
    } else {
      spec.locale_name = name;
      spec.locale_collation = true;
    }
  }
  context.work.catalog = vlqnCatalogOpen("vlqnsort.cat");
  CommandParser parser(context);
  int rc = parser.parse(argc, argv);
  if (rc != 0) {
    traceReturn();
    tqzMainTerm(context);
  }
  return rc;
}

int InitSort(SortContext &context) {
  traceEnter("InitSort");
  SortSpecification &spec = context.spec;
  SortWorkArea &work = context.work;
  if (!spec.message_file.empty()) {
    int fd = ::open(spec.message_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_DSYNC, 0666);
    if (fd < 0) {
      work.message_handle = 2;
      work.message_is_stderr = true;
      issueMessage(37, "Cannot open message file <%1$s>, rc=%2$d", 2, spec.message_file, errno);
      traceReturn();
      return 37;
    }
    work.message_handle = fd;
    work.message_is_stderr = false;
  }
  context.run.process_number = static_cast<int>(GetCurrentProcessId());
  if (spec.call_mode == 1)
    issueMessage(278, "ORX Velquin -- pid=%1$d, sgtid=%2$d", 2, context.run.process_number,
                 context.slot);
  int rc = GetProfileParms(context);
  if (rc == 0)
    rc = MemManageInit(context);
  if (rc == 0) {
    work.sort_dirs.assign(spec.tdirs.size(), std::string());
    work.sort_dir_made.assign(spec.tdirs.size(), false);
    work.sort_dir_locks.assign(spec.tdirs.size(), -1);
    work.sort_dir_entries.assign(spec.tdirs.size(), std::string());
    // The per-sort directories are made when a work file first needs one: a sort held in
    // memory makes none.
    if (spec.main_function == kSort || spec.main_function == kMerge) {
      sweepIndexedLeftovers(context);
      for (size_t k = 0; k < spec.tdirs.size() && rc == 0; ++k)
        rc = nameTempDir(context, k);
    }
  }
  if (rc == 0) {
    prepareKeyTables(context);
    context.work_encoders.clear();
    for (const auto &key : spec.keys) {
      KeyEncoder encoder = chooseEncoder(key, spec);
      if (encoder == nullptr) {
        rc = internalError(1004);
        break;
      }
      context.work_encoders.push_back(encoder);
    }
    if (rc == 0) {
      prepareTieOrder(context);
      context.whole_line_key = wholeLineTextKey(context);
    }
  }
  // The message file is known now: a fault's handler writes there.
  prepareTrapMessage(context);
  traceReturn();
  return rc;
}

namespace {

// The sort's work once its locale is set: its preparation and its main function.
int runInitialised(SortContext &context) {
  const SortSpecification &spec = context.spec;
  int rc = InitSort(context);
  if (rc == 0) {
    switch (spec.main_function) {
    case kSort:
      rc = MainSort(context);
      break;
    case kMerge:
      rc = MainMerge(context);
      break;
    case kCopy:
      rc = MainCopy(context);
      break;
    case kCheck:
      rc = MainCheck(context);
      break;
    default:
      rc = internalError(1010);
      break;
    }
    if (context.run.stop_flag) {
      if (rc == 0)
        rc = 1;
    } else if (rc == 0 && context.currentReturnCode() == 0) {
      reportTotals(context);
    }
  }
  return rc;
}

} // namespace

namespace {

// The locale of that name for a sort's thread: its characters, collation, numbers and signs
// (the other categories, which the sort does not use, are the C locale's, not read). Made once
// in the process and kept: the next sort in it does not read it again, and no sort's end
// unmaps it. Null when it is not installed.
locale_t sortLocale(const std::string &name) {
  constexpr int kCategories = LC_CTYPE_MASK | LC_COLLATE_MASK | LC_NUMERIC_MASK | LC_MONETARY_MASK;
  static std::mutex lock;
  static auto *made = new std::map<std::string, locale_t>; // never freed: sorts may still run
  std::lock_guard<std::mutex> hold(lock);
  auto found = made->find(name);
  if (found != made->end())
    return found->second;
  locale_t locale = newlocale(kCategories, name.c_str(), nullptr);
  if (locale != nullptr)
    made->emplace(name, locale);
  return locale;
}

// Whether a key of the sort is text, which the locale's collation orders.
bool collatedKeys(const SortSpecification &spec) {
  for (const FieldRange &key : spec.keys)
    if (key.type == kChar)
      return true;
  return false;
}

} // namespace

int runMainFunction(SortContext &context) {
  SortSpecification &spec = context.spec;
  // The sort's locale applies to this thread only.
  std::string name = spec.locale_collation ? spec.locale_name : std::string("C");
  locale_t locale = sortLocale(name);
  if (locale == nullptr) {
    // A locale that is not installed: text sorts in the C locale's order, without a word.
    locale = sortLocale("C");
    spec.locale_collation = false;
    spec.locale_name = "C";
  }
  locale_t previous = uselocale(locale);
  context.collation.reset();
  spec.locale_keys = false;
  spec.utf8 = false;
  if (spec.collating_table == nullptr && spec.locale_collation) {
    spec.max_char_bytes = static_cast<int>(MB_CUR_MAX);
    spec.multibyte = true;
    spec.utf8 = std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
    // A code-point collation of UTF-8 is the bytes' order: such text is keyed as in "C". A
    // sort without text keys (numbers, say) keys from the bytes as well: the collation is
    // not opened, and the memory plan keeps no room for its longer keys.
    if (!collatedKeys(spec) || byteOrderCollation(locale)) {
      spec.expansion = 1;
    } else {
      spec.expansion = 6;
      context.collation = LocaleCollation::forLocale(name);
      spec.locale_keys = context.collation != nullptr;
    }
  } else {
    spec.max_char_bytes = 1;
    spec.expansion = 1;
  }
  setNumberChars(spec, locale, spec.collating_table != nullptr);
  int rc = 0;
  try {
    rc = runInitialised(context);
  } catch (const std::bad_alloc &) {
    // What the sort held is given back as the stack unwinds (its threads stopped and joined),
    // and its work folders are removed below.
    rc = storageShortage();
  }
  tqzMainTerm(context);
  uselocale(previous);
  return rc;
}

void tqzMainTerm(SortContext &context) {
  traceEnter("tqzMainTerm");
  for (size_t k = 0; k < context.work.sort_dirs.size(); ++k)
    removeTempDir(context, k);
  traceReturn();
  SortWorkArea &work = context.work;
  if (work.trace_handle >= 0) {
    ::close(work.trace_handle);
    work.trace_handle = -1;
  }
  if (work.message_handle >= 0 && !work.message_is_stderr && work.message_handle != 2) {
    ::close(work.message_handle);
    work.message_handle = -1;
  }
}

} // namespace vlqn
