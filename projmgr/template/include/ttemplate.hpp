// TTemplate: parses template texts and files and expands their sections.
#pragma once

#include "istring.hpp"

#include <memory>

class TTplWalker;
class PTemplate;

class TTemplate {
public:
  TTemplate();
  TTemplate(const TTemplate &other);
  TTemplate &operator=(const TTemplate &other);
  ~TTemplate();

  // Parses TEXT into a new section "_DEFAULT_CODE_".
  void parse(const IString &text);
  // Parses the file FILENAME, searched along the directories listed in the
  // environment variable DIRVARIABLE.
  void parse(const IString &fileName, const IString &dirVariable);

  void addMacro(const IString &name, const IString value);
  void clearMacro(const IString &name);

  // Expands "_DEFAULT_CODE_" (or SECTION) into the output.
  void emit();
  void emit(const IString &section);
  void walk(TTplWalker &walker);
  IString getOutput() const;

  static void setMacroDelimiters(char start, char middle, char end);
  static void setExprDelimiters(char start, char end);
  static void setControlDelimiters(char start, char end);

private:
  std::unique_ptr<PTemplate> fImpl;
};
