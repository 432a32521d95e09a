// ListingLineAnalyser: picks names and expressions out of view lines for the
// languages whose words the delimiter set cannot find: fixed-column RPG in
// its two forms (language codes 5 and 8), COBOL (6) and PL/I (9) words.
// Positions count the line from 1, prefix included; columns count the
// source text from 0 after the prefix. A line shorter than a column reads
// as blanks there.
#pragma once

#include <cstdint>
#include <string>

class ListingLineAnalyser {
public:
  enum Language : int { rpgDefinitions = 5, cobol = 6, rpgExtensions = 8, pli = 9 };
  // Whether LANGUAGE has rules here (the others keep the delimiter set).
  static bool handles(int language);

  explicit ListingLineAnalyser(int32_t prefixLength) : prefix_(prefixLength) {}

  struct Field {
    enum Kind { none, comment, field } kind = none;
    int32_t first = 0, last = 0; // columns, both inclusive
    bool indicator = false;
  };
  // The RPG field at COLUMN (code 5 or 8).
  Field findRpgField(int language, const std::string &line, int32_t column) const;
  // The name at POSITION: START and END (one past the last character).
  bool findRpgName(int language, const std::string &line, int32_t position, int32_t &start,
                   int32_t &end) const;
  // Rewrites TEXT, selected from START_POSITION, as the expression the
  // monitors take.
  void makeRpgExpression(int language, const std::string &line, int32_t startPosition,
                         std::string &text) const;
  // Class 0 ends a word (codes 6 and 9).
  static int charClass(int language, char c);
  // The word of non-zero class around POSITION, never into the prefix.
  bool findWord(int language, const std::string &line, int32_t position, int32_t &start,
                int32_t &end) const;

private:
  char at(const std::string &line, int32_t column) const;
  Field extendedFactor2(const std::string &line, int32_t column, int32_t shift,
                        bool &decided) const;
  int32_t prefix_;
};
