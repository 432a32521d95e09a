/*
 * Implements the PL/I services in plain C++, so that callers can be tested without orxws20.
 * Failing entries go through raise, which saves the ONCODE, source text and location before it
 * throws a PliCondition; the condition built-ins can then answer for it. Fetch and release work on
 * the titles registered by the test and keep a use count for each. String positions count from 1,
 * with 0 for no match, so that the same contract tests hold for the fake and the run-time binding.
 */
#include "fake_pli_services.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace pp::test {

int32_t FakePliServices::ORXPBCCA(const char *first, int32_t first_length, const char *second,
                                  int32_t second_length) {
  return comparePadded(first, first_length, second, second_length);
}

void FakePliServices::ORXPCCAA(const char *string, int32_t length, int32_t &target) {
  std::string_view text(string, static_cast<size_t>(std::max(length, 0)));
  const auto first = text.find_first_not_of(' ');
  const auto last = text.find_last_not_of(' ');
  std::string_view digits =
      first == std::string_view::npos ? std::string_view{} : text.substr(first, last - first + 1);
  // std::from_chars accepts a minus sign but no plus sign, so a leading plus is taken off first.
  if (!digits.empty() && digits.front() == '+')
    digits.remove_prefix(1);
  // Parsed in 64 bits so that a number just beyond the 32-bit range is still read and can be
  // reported as SIZE: "3000000000" passes the CONVERSION check and raises 340. "12X4" stops at the
  // X, before end, and raises 612, as does a field of blanks.
  int64_t value = 0;
  const char *begin = digits.data();
  const char *end = begin + digits.size();
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  if (digits.empty() || ec == std::errc::invalid_argument || ptr != end)
    raise(PLI_CONVERSION, 612, std::string(text));
  if (ec == std::errc::result_out_of_range || value > INT32_MAX || value < INT32_MIN)
    raise(PLI_SIZE, 340, std::string(text));
  // Stored last, so the target keeps its old value when either condition is raised.
  target = static_cast<int32_t>(value);
}

char *FakePliServices::ORXPCI2C(int32_t value, char *buffer14) {
  char digits[16];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  const auto n = static_cast<size_t>(end - digits);
  std::memset(buffer14, ' ', 14);
  // Right-aligned by offset: -7 gives n = 2 and is copied to offset 12. The longest value has 11
  // characters, so the offset is never negative.
  std::memcpy(buffer14 + 14 - n, digits, n);
  return buffer14 + 14 - n;
}

// FIXED BINARY(31) becomes CHARACTER(14), right-aligned, then is assigned to the target: cut on
// the right or padded with blanks.
void FakePliServices::ORXPCACA(int32_t value, char *target, int32_t target_length) {
  char field[14];
  ORXPCI2C(value, field);
  const auto n = static_cast<size_t>(std::max(target_length, 0));
  std::memset(target, ' ', n);
  // The cut takes the right end, where the digits are: 7 into a target of 3 leaves three blanks. A
  // target of 20 gets the 14 characters and 6 blanks.
  std::memcpy(target, field, std::min(n, sizeof field));
}

void FakePliServices::raise(int16_t code, int16_t oncode, std::string onsource) {
  // Must come before the throw, which moves onsource away.
  last_ = Raised{oncode, onsource, onloc_};
  throw PliCondition(code, oncode, std::move(onsource), onloc_);
}

// SIGNAL's ONCODE is the base of the condition's group, as the run time gives
// it.
void FakePliServices::ORXPESGU(int16_t code) {
  static constexpr int16_t kSignalOncode[27] = {0,   320, 310, 340, 600, 300, 330, 150, 350,
                                                520, 360, 9,   4,   510, 500, 50,  20,  80,
                                                70,  40,  10,  90,  450, 290, 100, 400, 0};
  // A code outside 0 to 26 is still raised, with ONCODE 0, and does not index the table.
  raise(code, code >= 0 && code < 27 ? kSignalOncode[code] : 0, {});
}

void FakePliServices::ORXPESGN(int16_t code, void *) { ORXPESGU(code); }

void FakePliServices::ORXPERSR() { raise(PLI_STRINGRANGE, 350, {}); }

int32_t FakePliServices::ORXPERNP() { raise(PLI_ERROR, 235, {}); }

void FakePliServices::ORXPFRF(std::string_view name, FetchControl &control) {
  const auto it = titles_.find(name);
  if (it == titles_.end())
    raise(PLI_ERROR, 9250, std::string(name));
  ++it->second.uses;
  control.entry = it->second.entry;
  // The address of the title's own element serves as the module handle, so it holds as long as
  // that title stays in titles_.
  control.module = &it->second;
}

void FakePliServices::ORXPFRR(FetchControl &control) {
  // Finds the title by address, not by name. A control that matches none changes no count but is
  // still cleared.
  for (auto &[name, title] : titles_) {
    if (&title != control.module)
      continue;
    if (title.uses > 0)
      --title.uses;
    break;
  }
  control = FetchControl{};
}

int32_t FakePliServices::useCount(const std::string &name) const {
  const auto it = titles_.find(name);
  // -1 marks a title that was never registered, apart from 0 for one that is registered but not in
  // use.
  return it == titles_.end() ? -1 : it->second.uses;
}

int32_t FakePliServices::ORXPBCIN(const char *string, int32_t length, const char *search,
                                  int32_t search_length, int32_t start) {
  if (search_length <= 0 || start < 1)
    return 0;
  // The 64-bit index keeps i + search_length - 1 from overflowing for a start near the 32-bit
  // limit.
  for (int64_t i = start; i + search_length - 1 <= length; ++i)
    if (std::memcmp(string + i - 1, search, static_cast<size_t>(search_length)) == 0)
      return static_cast<int32_t>(i);
  return 0;
}

int32_t FakePliServices::ORXPBCVE(const char *string, int32_t length, int32_t start,
                                  int32_t direction, const uint8_t table[256]) {
  if (direction > 0) {
    // A start below 1 is taken as 1 going forward; going backward, a start beyond the end is taken
    // as the last character.
    for (int32_t i = std::max(start, 1); i <= length; ++i)
      if (table[static_cast<uint8_t>(string[i - 1])] != 0)
        return i;
    return 0;
  }
  for (int32_t i = std::min(start, length); i >= 1; --i)
    if (table[static_cast<uint8_t>(string[i - 1])] != 0)
      return i;
  return 0;
}

void FakePliServices::ORXPBCTD(int32_t, const char *from, int32_t from_length, const char *to,
                               int32_t to_length, uint8_t table[256], char pad) {
  // Starts from the identity, so characters missing from FROM stay unchanged. The loop below runs
  // from the last position to the first, letting earlier entries overwrite later ones: with "AAC"
  // to "xy", A is first set to y and then to x.
  for (int i = 0; i < 256; ++i)
    table[i] = static_cast<uint8_t>(i);
  // The first occurrence of a character in FROM decides.
  for (int32_t k = from_length; k >= 1; --k)
    table[static_cast<uint8_t>(from[k - 1])] =
        static_cast<uint8_t>(k <= to_length ? to[k - 1] : pad);
}

void FakePliServices::ORXPBCTM(char *string, int32_t length, const uint8_t table[256]) {
  for (int32_t i = 0; i < length; ++i)
    string[i] = static_cast<char>(table[static_cast<uint8_t>(string[i])]);
}

} // namespace pp::test
