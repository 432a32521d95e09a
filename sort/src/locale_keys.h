// Keys of text fields under a locale's collation.
//
// The locale's collation transform (strxfrm) orders strings as the locale's comparison does,
// but its output is several times the input. The key kept here is a compact re-encoding of
// that output with the same order: the weights of the first level one byte each, the middle
// levels as the places where they differ from their common weight, the last level one byte a
// character. For characters whose transform is the plain sum of their own weights (checked
// against the transform once a sort has made enough keys to pay for the check) the key is
// made from tables without calling the transform at all; other fields, and every field
// before the check, go through the transform and the same re-encoding, so both kinds of keys
// are the same bytes and compare with each other.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <locale.h>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vlqn {

struct KeyWriter;

class LocaleCollation {
public:
  // The collation of the locale NAME (made once a process); null when it cannot be opened.
  static std::shared_ptr<const LocaleCollation> forLocale(const std::string &name);
  ~LocaleCollation();
  LocaleCollation(const LocaleCollation &) = delete;
  LocaleCollation &operator=(const LocaleCollation &) = delete;

  // Appends the key of the bytes [START, END) and its terminator to OUT; with REVERSE the
  // key sorts the other way. False when OUT lacks room; *NEEDED is then the room it needs.
  bool encode(const char *start, const char *end, bool reverse, KeyWriter &out,
              size_t *needed) const;
  // The same key of the first level only, and of the text up to its first zero byte only,
  // and of its first kFirstLevelCodes weights only. The comparison and the transform differ
  // on some texts from the second level on, never on the first: records whose keys agree
  // that far are put in order by their whole first levels (firstLevelOfWhole), then compare(). A
  // text without a first-level weight has one of three keys: below, with or above the empty text.
  bool encodeFirstLevel(const char *start, const char *end, bool reverse, KeyWriter &out,
                        size_t *needed) const;
  // Whether the first-level key of the empty text is shared only by texts that compare
  // equal to it.
  bool emptyKeyAlone() const { return levels_ > 0; }
  // Long texts mostly differ early: a key of every weight of a long line would cost its
  // making and its room, where the comparison of those that share this many stops early.
  static constexpr size_t kFirstLevelCodes = 64;
  // Every first-level code of the text up to its first zero byte, as bytes that compare as
  // the locale compares that level: where two differ, so do the texts, that way.
  std::string firstLevelOfWhole(const char *start, const char *end) const;
  // The locale's comparison of two texts; zero bytes split them into pieces compared in turn.
  int compare(const char *a, size_t a_length, const char *b, size_t b_length) const;

  // Whether fields are keyed from the tables (false: every field goes through the transform);
  // the tables are made now if they were not.
  bool tableKeys() const;

  // The re-encoded key of a transform's output, and of a text from the tables where it can
  // be (for tests: the table path must agree).
  std::string keyOfTransform(const std::string &transformed) const;
  std::string keyOfText(const std::string &text) const;

  // The keys made through the transform before the tables are checked and made: their check
  // costs some ten thousand transforms, which the keys of a small input never repay.
  static constexpr uint32_t kKeysBeforeTables = 4096;

private:
  struct Level {
    std::vector<uint64_t> weights; // the weights that have a code byte, packed, in order
    std::string common;            // middle levels: the weight most characters have
  };
  static constexpr int kMaxLevels = 6;
  struct CharEntry {
    bool fast = false;
    uint8_t first = 0; // code of the first-level weight; 0: none
    // Per middle level: 0 no weight, 1 the common weight, 2 one below it, 3 one above it.
    uint8_t middle[kMaxLevels]{};
    uint8_t middle_code[kMaxLevels]{};
    uint8_t last = 0; // code of the last-level weight
  };

  explicit LocaleCollation(locale_t locale) : locale_(locale) {}
  // The levels of the collation. The code bytes of their weights, from one transform of each
  // ASCII character, are made when a key first needs them (ensureCodes): a sort of an empty
  // input, or one whose keys need no collation, makes none. The characters' own table entries,
  // and the check that they key as the transform does, wait until kKeysBeforeTables keys have
  // been made (useTables).
  bool setUp();
  void ensureCodes() const;
  bool charParts(int c, std::array<uint64_t, kMaxLevels> &packed,
                 std::array<std::string, kMaxLevels> *parts) const;
  void setUpCodes();
  bool useTables() const;
  void makeTables() const;
  void makeCharEntries();
  void checkTables();
  std::string transform(const std::string &text) const;
  std::string modelTransform(const std::string &text) const;
  void appendCode(const Level &level, std::string_view weight, std::string &out) const;
  void appendTransformKey(const std::string &t, bool all_levels, std::string &out) const;
  void appendTableKey(const unsigned char *p, size_t n, bool all_levels, std::string &out) const;
  void appendPieceKey(const char *start, const char *end, bool all_levels, bool tables,
                      std::string &out) const;
  bool put(const std::string &key, bool reverse, KeyWriter &out, size_t *needed) const;
  void setUpWideFirstLevel();
  bool appendFirstLevelFromTables(const unsigned char *p, size_t n, std::string &out,
                                  size_t most = SIZE_MAX) const;
  bool appendFirstLevelOfBeginning(const char *start, size_t n, std::string &out) const;
  bool tableCharAt(const unsigned char *p, size_t n, size_t at) const;

  locale_t locale_;
  int levels_ = 0;                // the transform's levels; 0 when its shape is not known
  std::atomic<bool> fast_{false}; // set once the tables are checked and whole
  mutable std::once_flag codes_once_, tables_once_;
  mutable std::atomic<bool> tables_tried_{false};
  mutable std::atomic<uint32_t> transform_keys_{0};
  std::vector<int> table_chars_; // the characters that have codes, to be checked
  std::vector<Level> level_;     // [0] first, [1 .. levels_-2] middle, last
  // Per ASCII character its part of each level, made with the tables: a sort of a few keys
  // holds none.
  std::vector<std::array<std::string, kMaxLevels>> parts_;
  std::array<CharEntry, 128> chars_{};
  // First-level codes of the two-byte UTF-8 characters (U+0080 to U+07FF) whose weights are
  // their own wherever they stand; a character without an entry goes through the transform.
  std::vector<std::string> wide_first_;
  std::vector<uint8_t> wide_known_;
  std::vector<uint8_t> wide_codes_; // of each: the count of its codes
  size_t wide_most_ = 0;            // the most bytes of one's codes
};

// Whether LOCALE collates as its bytes compare (a code-point collation of UTF-8).
bool byteOrderCollation(locale_t locale);

} // namespace vlqn
