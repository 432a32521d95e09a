// The built-in table, sorted by the bytes of the names for a binary search.
#include "select/builtins.h"

#include "builtin_call.h"
#include "builtin_checks.h"
#include "builtin_strings.h"
#include "builtin_system.h"

#include "driver/options.h"
#include "select/builtin_ll_simplify.h"
#include "select/builtin_string_simplify.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace {

// Builds a table row at compile time. Both pointers start as null, so a row by itself says nothing
// about how a call is expanded or simplified; apply_language fills those in on the working copy.
// The name has to be a string literal or other static text, because the descriptor keeps only its
// address and length.
constexpr BuiltinDesc row(std::string_view name, uint32_t flags, uint32_t stored, int32_t weight,
                          uint32_t clobbers, uint8_t x87_kept) {
  // The initializers are positional and follow the member order of BuiltinDesc, not the parameter
  // order: x87_kept comes before the name, although it is row's last parameter, and clobbers goes
  // at the very end. The narrowing cast holds as long as a name stays below 32768 bytes.
  return BuiltinDesc{
      nullptr, flags,   stored, weight, x87_kept, name.data(), static_cast<int16_t>(name.size()),
      nullptr, clobbers};
}

// name, flags, stored operands, size weight, destroyed registers, x87 kept.
constexpr std::array<BuiltinDesc, BUILTIN_COUNT> kTable = {{
    BuiltinDesc{nullptr, 0, 0, 0, 0, "", 0, nullptr, 0},
    row("_I2REV", 0x06, 0x0, 2, 0x01, 8),
    row("_I4REV", 0x06, 0x0, 4, 0x01, 8),
    row("_I8REV", 0x06, 0x0, 8, 0x01, 8),
    row("_U2REV", 0x06, 0x0, 2, 0x01, 8),
    row("_U4REV", 0x06, 0x0, 4, 0x01, 8),
    row("_U8REV", 0x06, 0x0, 8, 0x01, 8),
    row("__CHK_DIV", 0x42, 0x0, 0, 0x00, 8),
    row("__CHK_NIL", 0x42, 0x0, 0, 0x00, 8),
    row("__LLABS", 0x26, 0x0, 6, 0x09, 8),
    row("__LLADD", 0x26, 0x0, 2, 0x00, 8),
    row("__LLCOM", 0x26, 0x0, 2, 0x00, 8),
    row("__LLCONV", 0x26, 0x0, 2, 0x09, 8),
    row("__LLCONVF", 0x26, 0x0, 4, 0x7f, 7),
    row("__LLDIV", 0x26, 0x0, 50, 0x0d, 8),
    row("__LLINC", 0x26, 0x0, 2, 0x00, 8),
    row("__LLMOD", 0x26, 0x0, 50, 0x0d, 8),
    row("__LLMPY", 0x26, 0x0, 12, 0x0d, 8),
    row("__LLNEG", 0x26, 0x0, 4, 0x00, 8),
    row("__LLSLA", 0x26, 0x0, 2, 0x04, 8),
    row("__LLSRA", 0x26, 0x0, 2, 0x04, 8),
    row("__LLSRL", 0x26, 0x0, 2, 0x04, 8),
    row("__LLSUB", 0x26, 0x0, 2, 0x00, 8),
    row("__abs", 0x06, 0x0, 4, 0x09, 8),
    row("__addata", 0x02, 0x0, 1, 0x00, 8),
    row("__alloca", 0x02, 0x0, 1, 0x7f, 0),
    row("__btr", 0x02, 0x2, 2, 0x00, 8),
    row("__bts", 0x02, 0x2, 2, 0x00, 8),
    row("__clc", 0x02, 0x0, 50, 0x0d, 8),
    row("__clear87", 0x01, 0x0, 1, 0x01, 0),
    row("__cmpxchg4", 0x0a, 0x4, 2, 0x01, 8),
    row("__cmpxchg8", 0x0a, 0x4, 2, 0x0f, 8),
    row("__cntlz4", 0x06, 0x0, 6, 0x01, 8),
    row("__cntlz8", 0x06, 0x0, 6, 0x09, 8),
    row("__cnttz4", 0x06, 0x0, 4, 0x01, 8),
    row("__cnttz8", 0x06, 0x0, 4, 0x09, 8),
    row("__control87", 0x01, 0x0, 9, 0x00, 0),
    row("__cpuid", 0x02, 0x1, 5, 0x0f, 8),
    row("__crotl", 0x06, 0x0, 1, 0x04, 8),
    row("__crotr", 0x06, 0x0, 1, 0x04, 8),
    row("__cxchg", 0x02, 0x2, 1, 0x00, 8),
    row("__dec4", 0x0a, 0x1, 1, 0x00, 8),
    row("__disable", 0x02, 0x0, 1, 0x00, 8),
    row("__div4", 0x06, 0x0, 50, 0x09, 8),
    row("__div8", 0x06, 0x0, 50, 0x09, 8),
    row("__enable", 0x02, 0x0, 1, 0x00, 8),
    row("__f2xm1", 0x06, 0x0, 1, 0x00, 6),
    row("__fabs", 0x06, 0x0, 1, 0x00, 7),
    row("__facos", 0x06, 0x0, 4, 0x00, 4),
    row("__fasin", 0x06, 0x0, 4, 0x00, 4),
    row("__fcos", 0x06, 0x0, 1, 0x00, 6),
    row("__fcossin", 0x06, 0x1, 2, 0x00, 4),
    row("__fence", 0x12, 0x0, 0, 0x00, 0),
    row("__fexp", 0x06, 0x0, 8, 0x00, 3),
    row("__flog", 0x06, 0x0, 2, 0x00, 5),
    row("__flog10", 0x06, 0x0, 2, 0x00, 5),
    row("__fpatan", 0x06, 0x0, 1, 0x00, 5),
    row("__fpatan2", 0x06, 0x0, 1, 0x00, 4),
    row("__fptan", 0x06, 0x0, 1, 0x00, 5),
    row("__fsin", 0x06, 0x0, 1, 0x00, 6),
    row("__fsincos", 0x06, 0x1, 2, 0x00, 4),
    row("__fsqrt", 0x06, 0x0, 1, 0x00, 6),
    row("__fyl2x", 0x06, 0x0, 1, 0x00, 4),
    row("__fyl2xp1", 0x06, 0x0, 1, 0x00, 4),
    row("__getCPUFlags", 0x02, 0x0, 1, 0x00, 8),
    row("__getTIBvalue", 0x02, 0x0, 1, 0x00, 8),
    row("__getTLSindex", 0x02, 0x0, 1, 0x00, 8),
    row("__inc4", 0x0a, 0x1, 1, 0x00, 8),
    row("__inpb", 0x02, 0x0, 1, 0x09, 8),
    row("__inpd", 0x02, 0x0, 1, 0x09, 8),
    row("__inpw", 0x02, 0x0, 1, 0x09, 8),
    row("__interrupt", 0x02, 0x0, 1, 0x00, 8),
    row("__intreturn", 0x02, 0x0, 1, 0x00, 8),
    row("__labs", 0x06, 0x0, 4, 0x09, 8),
    row("__llabs", 0x06, 0x0, 6, 0x09, 8),
    row("__llrotl", 0x06, 0x0, 50, 0x7f, 8),
    row("__llrotr", 0x06, 0x0, 50, 0x7f, 8),
    row("__lrotl", 0x06, 0x0, 1, 0x04, 8),
    row("__lrotr", 0x06, 0x0, 1, 0x04, 8),
    row("__lxchg", 0x02, 0x2, 1, 0x00, 8),
    row("__max4", 0x06, 0x0, 3, 0x00, 8),
    row("__max8", 0x06, 0x0, 8, 0x00, 8),
    row("__maxfe", 0x06, 0x0, 8, 0x01, 0),
    row("__maxfl", 0x06, 0x0, 8, 0x01, 0),
    row("__maxfs", 0x06, 0x0, 8, 0x01, 0),
    row("__memchr", 0x00, 0x0, 50, 0x7f, 8),
    row("__memcmp", 0x08, 0x0, 50, 0x7f, 8),
    row("__memcpy", 0x02, 0x4, 50, 0x0d, 8),
    row("__memmove", 0x02, 0x4, 50, 0x0d, 8),
    row("__memset", 0x00, 0x4, 50, 0x15, 8),
    row("__min4", 0x06, 0x0, 3, 0x00, 8),
    row("__min8", 0x06, 0x0, 8, 0x00, 8),
    row("__minfe", 0x06, 0x0, 8, 0x01, 0),
    row("__minfl", 0x06, 0x0, 8, 0x01, 0),
    row("__minfs", 0x06, 0x0, 8, 0x01, 0),
    row("__mod4", 0x06, 0x0, 50, 0x09, 8),
    row("__mod8", 0x06, 0x0, 50, 0x09, 8),
    row("__outpb", 0x02, 0x0, 1, 0x09, 8),
    row("__outpd", 0x02, 0x0, 1, 0x09, 8),
    row("__outpw", 0x02, 0x0, 1, 0x09, 8),
    row("__parmdwords", 0x02, 0x0, 1, 0x00, 8),
    row("__putTIBvalue", 0x02, 0x0, 1, 0x00, 8),
    row("__rdtsc", 0x02, 0x0, 1, 0x00, 8),
    row("__reverse2", 0x06, 0x0, 2, 0x01, 8),
    row("__reverse4", 0x06, 0x0, 4, 0x01, 8),
    row("__reverse8", 0x06, 0x0, 8, 0x01, 8),
    row("__setCPUFlags", 0x02, 0x0, 1, 0x00, 8),
    row("__smp_btr", 0x02, 0x2, 2, 0x00, 8),
    row("__smp_bts", 0x02, 0x2, 2, 0x00, 8),
    row("__smp_cmpxchg4", 0x0a, 0x4, 2, 0x01, 8),
    row("__smp_cmpxchg8", 0x0a, 0x4, 2, 0x0f, 8),
    row("__smp_dec4", 0x0a, 0x1, 1, 0x00, 8),
    row("__smp_inc4", 0x0a, 0x1, 1, 0x00, 8),
    row("__smp_xadd4", 0x02, 0x0, 2, 0x00, 8),
    row("__srotl", 0x06, 0x0, 1, 0x04, 8),
    row("__srotr", 0x06, 0x0, 1, 0x04, 8),
    row("__status87", 0x01, 0x0, 1, 0x01, 8),
    row("__strcat", 0x00, 0x2, 50, 0x35, 8),
    row("__strchr", 0x00, 0x0, 50, 0x00, 8),
    row("__strcmp", 0x00, 0x0, 50, 0x7f, 8),
    row("__strcpy", 0x00, 0x2, 50, 0x35, 8),
    row("__strlen", 0x00, 0x0, 6, 0x00, 8),
    row("__strncat", 0x00, 0x4, 50, 0x35, 8),
    row("__strncmp", 0x00, 0x0, 50, 0x35, 8),
    row("__strncpy", 0x00, 0x4, 50, 0x35, 8),
    row("__strrchr", 0x00, 0x0, 50, 0x00, 8),
    row("__sxchg", 0x02, 0x2, 1, 0x00, 8),
    row("__tovThis", 0x06, 0x0, 1, 0x00, 8),
    row("__wcscat", 0x00, 0x2, 50, 0x35, 8),
    row("__wcschr", 0x00, 0x0, 50, 0x00, 8),
    row("__wcscmp", 0x00, 0x0, 50, 0x7f, 8),
    row("__wcscpy", 0x00, 0x2, 50, 0x35, 8),
    row("__wcslen", 0x00, 0x0, 8, 0x00, 8),
    row("__wcsncat", 0x00, 0x4, 50, 0x35, 8),
    row("__wcsncmp", 0x00, 0x0, 50, 0x35, 8),
    row("__wcsncpy", 0x00, 0x4, 50, 0x35, 8),
    row("__wcsrchr", 0x00, 0x0, 50, 0x00, 8),
    row("__xadd4", 0x02, 0x0, 2, 0x00, 8),
    row("__xilaconc", 0x02, 0x0, 50, 0x0d, 8),
    row("__xilconc", 0x02, 0x0, 50, 0x0d, 8),
}};

// Working copy of kTable, the one builtin_entry hands out. It has the same names at the same
// indexes, so an index found in kTable is valid here too. Only the expand, walk_rule and flags
// members are changed after the copy.
std::array<BuiltinDesc, BUILTIN_COUNT> g_table = kTable;
// Starting at -1 makes the first builtin_entry call fill the table for any other language code,
// including 0.
int g_language = -1; // the source language whose flags g_table holds

// Names that become always in line for some source languages: all of them
// for codes 3 and 6, the first six for code 5.
constexpr std::string_view kInlineByLanguage[] = {"__memchr", "__memcmp", "__memset",
                                                  "__strchr", "__strcpy", "__strlen",
                                                  "__wcschr", "__wcscpy", "__wcslen"};

// -1, 0 or 1 as `e` sorts below, with or above the query.
int compare(const BuiltinDesc &e, const char *name, int16_t length) {
  // Only the common prefix is compared, so memcmp reads past the end of neither name, and the
  // query needs no terminating zero. The cast to size_t relies on length not being negative, which
  // find ensures before it calls.
  size_t n = static_cast<size_t>(std::min(e.name_length, length));
  int c = n == 0 ? 0 : std::memcmp(e.name, name, n);
  // memcmp promises only the sign of its result, so it is reduced to -1 or 1. It compares unsigned
  // bytes, which puts capitals before the underscore and the underscore before small letters:
  // "_I2REV" sorts before "__CHK_DIV", and "__LLSUB" before "__abs". New rows in kTable must keep
  // that order.
  if (c != 0)
    return c < 0 ? -1 : 1;
  // With an equal prefix the shorter name sorts first. For the query "__LLCONVF" (9 bytes), the
  // entry "__LLCONV" (8 bytes) agrees on all 8 and gives -1, so the search goes on upwards and
  // doesn't stop at the shorter name.
  return e.name_length < length ? -1 : e.name_length > length ? 1 : 0;
}

// Binary search over the constant table, giving the index of the row whose name matches exactly,
// or 0 when there is none. It needs neither the language nor g_table, so apply_language can use it
// while it is still filling g_table.
uint32_t find(const char *name, int16_t length) {
  // An empty query must be turned away here: it would compare equal to the nameless row 0, and a
  // negative length would become a huge size in compare.
  if (name == nullptr || length <= 0)
    return 0;
  // Row 0 lies inside the searched range but can't match: its length is 0 and the query has at
  // least one byte, so compare gives -1 and the search moves up. A result of 0 therefore always
  // means not found.
  int lo = 0;
  int hi = static_cast<int>(BUILTIN_COUNT) - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = compare(kTable[static_cast<size_t>(mid)], name, length);
    if (c == 0)
      return static_cast<uint32_t>(mid);
    // A negative result means the row sorts below the query, so the answer can only be in the
    // upper half. Query "__LLCON" lies above "__LLCOM" (M before N) and below "__LLCONV" (longer),
    // which are neighbours, so the range runs empty and the result is 0.
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return 0;
}

// Pairs a built-in's name with the function that translates a call of it. The function receives
// just the call node, not the name or the table index, so where several names share one function,
// any difference between them has to come from the node.
struct Expansion {
  std::string_view name;
  void *(*expand)(IlNode *);
};

// Brings g_table in line with the current source language: copy the constant rows, attach the
// expansions, attach the simplifiers, then raise the flags that depend on the language. The copy
// has to come first, since it would wipe out everything the later steps store.
void apply_language() {
  int language = backend_options.source_language;
  // builtin_entry comes through here on each call, so the usual case ends at this comparison. The
  // language option may still change between calls; the next call then rebuilds the table.
  if (language == g_language)
    return;
  // Starting again from kTable is what removes the previous language's flags, because the last
  // loop only sets bits. Going from language 5 to 0, "__strlen" has flags 0x02 before this line
  // and 0x00 after it. The copy also clears the pointers, so all the lists below must be applied
  // again.
  g_table = kTable;
  g_language = language;
  const struct {
    std::string_view name;
    void *(*expand)(IlNode *);
  } expansions[] = {{"__memcpy", expand_memcpy},     {"__memmove", expand_memmove},
                    {"__memset", expand_memset},     {"__cntlz4", expand_cntlz4},
                    {"__cnttz4", expand_cnttz4},     {"__crotl", expand_rotl},
                    {"__srotl", expand_rotl},        {"__lrotl", expand_rotl},
                    {"__crotr", expand_rotr},        {"__srotr", expand_rotr},
                    {"__lrotr", expand_rotr},        {"_I2REV", expand_reverse2},
                    {"_U2REV", expand_reverse2},     {"__reverse2", expand_reverse2},
                    {"_I4REV", expand_reverse4},     {"_U4REV", expand_reverse4},
                    {"__reverse4", expand_reverse4}, {"__div4", expand_div4},
                    {"__mod4", expand_mod4},         {"__min4", expand_min4},
                    {"__max4", expand_max4},         {"__min8", expand_min8},
                    {"__max8", expand_max8},         {"__div8", expand_div8},
                    {"__mod8", expand_mod8},         {"_I8REV", expand_reverse8},
                    {"_U8REV", expand_reverse8},     {"__reverse8", expand_reverse8},
                    {"__cntlz8", expand_cntlz8},     {"__cnttz8", expand_cnttz8},
                    {"__llrotl", expand_llrotl},     {"__llrotr", expand_llrotr},
                    {"__clc", expand_clc},           {"__xilconc", expand_xilconc},
                    {"__xilaconc", expand_xilaconc}, {"__fsqrt", expand_fsqrt},
                    {"__fsin", expand_fsin},         {"__fcos", expand_fcos},
                    {"__fptan", expand_fptan},       {"__fpatan", expand_fpatan},
                    {"__fpatan2", expand_fpatan2},   {"__flog", expand_flog},
                    {"__flog10", expand_flog10},     {"__fexp", expand_fexp},
                    {"__fasin", expand_fasin},       {"__facos", expand_facos},
                    {"__f2xm1", expand_f2xm1},       {"__fyl2x", expand_fyl2x},
                    {"__fyl2xp1", expand_fyl2xp1},   {"__fsincos", expand_fsincos},
                    {"__fcossin", expand_fcossin},   {"__status87", expand_status87},
                    {"__clear87", expand_clear87},   {"__control87", expand_control87},
                    {"__minfs", expand_fmin},        {"__minfl", expand_fmin},
                    {"__minfe", expand_fmin},        {"__maxfs", expand_fmax},
                    {"__maxfl", expand_fmax},        {"__maxfe", expand_fmax},
                    {"__LLADD", expand_lladd},       {"__LLSUB", expand_llsub},
                    {"__LLNEG", expand_llneg},       {"__LLCOM", expand_llcom},
                    {"__LLCONV", expand_llconv},     {"__LLINC", expand_llinc},
                    {"__LLMPY", expand_llmpy},       {"__LLABS", expand_llabs},
                    {"__LLDIV", expand_lldiv},       {"__LLMOD", expand_llmod},
                    {"__LLSLA", expand_llsla},       {"__LLSRA", expand_llsra},
                    {"__LLSRL", expand_llsrl}};
  // Each name in these lists must also be a row of kTable. For an unknown name find returns 0, and
  // the pointer would land in row 0, the entry that stands for no built-in. Rows named in no list,
  // such as "__abs" and "__alloca", keep a null expand.
  for (const auto &e : expansions)
    g_table[find(e.name.data(), static_cast<int16_t>(e.name.size()))].expand = e.expand;
  // The 9 is the length of the literal and must match it exactly. With 8 the search would find
  // "__LLCONV" and replace the expansion that the loop above has just stored there.
  g_table[find("__LLCONVF", 9)].expand = expand_llconvf;
  // The narrow and wide string functions have separate expansions here, whereas some of them share
  // a simplifier further down, for example "__strcmp" and "__wcscmp".
  const Expansion strings[] = {
      {"__strlen", expand_strlen},   {"__strcmp", expand_strcmp},   {"__strncmp", expand_strncmp},
      {"__strchr", expand_strchr},   {"__strrchr", expand_strrchr}, {"__strcpy", expand_strcpy},
      {"__strcat", expand_strcat},   {"__strncpy", expand_strncpy}, {"__strncat", expand_strncat},
      {"__memcmp", expand_memcmp},   {"__memchr", expand_memchr},   {"__wcslen", expand_wcslen},
      {"__wcscmp", expand_wcscmp},   {"__wcsncmp", expand_wcsncmp}, {"__wcschr", expand_wcschr},
      {"__wcsrchr", expand_wcsrchr}, {"__wcscpy", expand_wcscpy},   {"__wcscat", expand_wcscat},
      {"__wcsncpy", expand_wcsncpy}, {"__wcsncat", expand_wcsncat}};
  // The three "__inp" names share one function, as do the three "__outp" names and the three
  // exchange names. The "__smp_" names each have a function of their own, distinct from that of
  // the plain name.
  const Expansion system[] = {{"__CHK_NIL", expand_chk_nil},
                              {"__CHK_DIV", expand_chk_div},
                              {"__addata", expand_addata},
                              {"__fence", expand_fence},
                              {"__enable", expand_enable},
                              {"__disable", expand_disable},
                              {"__intreturn", expand_intreturn},
                              {"__interrupt", expand_interrupt},
                              {"__getCPUFlags", expand_get_cpu_flags},
                              {"__setCPUFlags", expand_set_cpu_flags},
                              {"__rdtsc", expand_rdtsc},
                              {"__cpuid", expand_cpuid},
                              {"__getTIBvalue", expand_get_tib_value},
                              {"__putTIBvalue", expand_put_tib_value},
                              {"__getTLSindex", expand_get_tls_index},
                              {"__inpb", expand_inp},
                              {"__inpw", expand_inp},
                              {"__inpd", expand_inp},
                              {"__outpb", expand_outp},
                              {"__outpw", expand_outp},
                              {"__outpd", expand_outp},
                              {"__inc4", expand_inc4},
                              {"__dec4", expand_dec4},
                              {"__smp_inc4", expand_smp_inc4},
                              {"__smp_dec4", expand_smp_dec4},
                              {"__xadd4", expand_xadd4},
                              {"__smp_xadd4", expand_smp_xadd4},
                              {"__cmpxchg4", expand_cmpxchg4},
                              {"__smp_cmpxchg4", expand_smp_cmpxchg4},
                              {"__cmpxchg8", expand_cmpxchg8},
                              {"__smp_cmpxchg8", expand_smp_cmpxchg8},
                              {"__bts", expand_bts},
                              {"__btr", expand_btr},
                              {"__smp_bts", expand_smp_bts},
                              {"__smp_btr", expand_smp_btr},
                              {"__cxchg", expand_xchg},
                              {"__sxchg", expand_xchg},
                              {"__lxchg", expand_xchg},
                              {"__parmdwords", expand_parmdwords}};
  for (const auto &e : strings)
    g_table[find(e.name.data(), static_cast<int16_t>(e.name.size()))].expand = e.expand;
  // No name occurs in more than one of the three expansion lists, so the order of these loops
  // doesn't matter. A name added to two of them would keep the pointer stored last.
  for (const auto &e : system)
    g_table[find(e.name.data(), static_cast<int16_t>(e.name.size()))].expand = e.expand;
  // Rules that rewrite a call before it is expanded. bi_fmin_simplify, for one, returns either the
  // call itself, perhaps with its operands swapped, or the constant that replaces it. It serves
  // "__minfs", "__minfl" and "__minfe" alike because it takes the width from the size of each
  // constant read.
  const struct {
    std::string_view name;
    BuiltinSimplifier simplify;
  } simplifiers[] = {{"__LLADD", bi_lladd_simplify},
                     {"__LLSUB", bi_llsub_simplify},
                     {"__LLMPY", bi_llmpy_simplify},
                     {"__LLDIV", bi_lldiv_simplify},
                     {"__LLMOD", bi_llmod_simplify},
                     {"__LLNEG", bi_llneg_simplify},
                     {"__LLCOM", bi_llcom_simplify},
                     {"__LLABS", bi_llabs_simplify},
                     {"__LLINC", bi_llinc_simplify},
                     {"__LLSLA", bi_llsla_simplify},
                     {"__LLSRA", bi_llsra_simplify},
                     {"__LLSRL", bi_llsrl_simplify},
                     {"__LLCONV", bi_llconv_simplify},
                     {"__memcmp", bi_memcmp_simplify},
                     {"__memchr", bi_memchr_simplify},
                     {"__strcmp", bi_strcmp_simplify},
                     {"__wcscmp", bi_strcmp_simplify},
                     {"__strncmp", bi_strncmp_simplify},
                     {"__wcsncmp", bi_strncmp_simplify},
                     {"__strncpy", bi_bounded_copy_simplify},
                     {"__strncat", bi_bounded_copy_simplify},
                     {"__wcsncpy", bi_bounded_copy_simplify},
                     {"__wcsncat", bi_bounded_copy_simplify},
                     {"__memcpy", bi_bounded_copy_simplify},
                     {"__memmove", bi_bounded_copy_simplify},
                     {"__memset", bi_bounded_copy_simplify},
                     {"__strlen", bi_strlen_simplify},
                     {"__wcslen", bi_wcslen_simplify},
                     {"__min4", bi_min4_simplify},
                     {"__max4", bi_max4_simplify},
                     {"__minfs", bi_fmin_simplify},
                     {"__minfl", bi_fmin_simplify},
                     {"__minfe", bi_fmin_simplify},
                     {"__maxfs", bi_fmax_simplify},
                     {"__maxfl", bi_fmax_simplify},
                     {"__maxfe", bi_fmax_simplify},
                     {"__reverse8", bi_reverse8_simplify},
                     {"_I8REV", bi_reverse8_simplify},
                     {"_U8REV", bi_reverse8_simplify},
                     {"__cntlz8", bi_cntlz8_simplify},
                     {"__cnttz8", bi_cnttz8_simplify},
                     {"__llrotl", bi_llrotl_simplify},
                     {"__llrotr", bi_llrotr_simplify},
                     {"__clc", bi_clc_simplify},
                     {"__xilconc", bi_xilconc_simplify}};
  // walk_rule is an untyped pointer, so the function pointer is stored through a cast, and whoever
  // calls it must cast it back to BuiltinSimplifier first. Built-ins without a rule, such as
  // "__LLCONVF", keep null here.
  for (const auto &e : simplifiers)
    g_table[find(e.name.data(), static_cast<int16_t>(e.name.size()))].walk_rule =
        reinterpret_cast<void *>(e.simplify);
  // The count takes a prefix of kInlineByLanguage, so the order of that list matters: code 5 stops
  // after "__strlen" and leaves the three wide names alone. The 9 is the full length of the list
  // and has to change with it.
  size_t count = language == 3 || language == 6 ? 9 : language == 5 ? 6 : 0;
  for (size_t k = 0; k < count; ++k) {
    std::string_view n = kInlineByLanguage[k];
    // Adding the bit with OR keeps the row's other flags: "__memcmp" goes from 0x08 to 0x0a,
    // "__memchr" from 0x00 to 0x02.
    g_table[find(n.data(), static_cast<int16_t>(n.size()))].flags |= 0x02;
  }
}

} // namespace

// The index stays the same whatever the source language, so it can be kept and passed to
// builtin_entry later. The match is exact, including case, and 0 means that the name is no
// built-in.
uint32_t builtin_lookup(const char *name, int16_t length) { return find(name, length); }

// The reference points into g_table itself. If the source language changes, the next call rewrites
// the rows in place, and a reference obtained earlier then shows the new contents.
const BuiltinDesc &builtin_entry(uint32_t index) {
  // Must run before the row is read: until the first run, g_table holds only the constant rows,
  // with null expand and walk_rule.
  apply_language();
  // An index past the end gives row 0, just as a failed lookup does, so the caller gets a row with
  // an empty name and no flags instead of a read outside the array.
  return g_table[index < BUILTIN_COUNT ? index : 0];
}
