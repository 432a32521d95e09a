// The implementation record of TTplParser.
#pragma once

#include "tplcode.hpp"
#include "tplparser.hpp"
#include "tplparts.hpp"
#include "tpltokens.hpp"

#include <memory>
#include <string>
#include <vector>

class PTplParser {
public:
  explicit PTplParser(TTplTokenState *initialState);
  PTplParser(const PTplParser &other);
  PTplParser &operator=(const PTplParser &other);

  // The environment variable that lists the template directories.
  static IString fDirs;

  // Parse steps shared by texts, files, included files and output-file
  // names; each answers the section it created.
  TTplPartCode *parseText(TTplParser &self, TTplCode &code, const IString &text,
                          const IString &section);
  TTplPartCode *parseFile(TTplParser &self, TTplCode &code, const IString &fileName,
                          const IString &dirVariable, const IString &section);

  void append(TTplPart *part);
  void open(TTplPartCode *part, const char *keyword, bool append);
  void close(const char *keyword);
  void include(const IString &fileName);
  void parseOutfileName(TTplPartOutfile &part);

  std::unique_ptr<TTplTokenState> fInitialState;
  IString fData;
  int fPositive = 1;
  IString fControl;
  IString fControlData;
  IString fMacro;
  IString fMacroTransformation;
  IString fLiteral;
  IString fOp;
  std::vector<TTplPartCode *> fCodeStack; // top last
  std::vector<IString> fSectionStack;     // top last
  TTplPartCode *fCurrent = nullptr;
  std::vector<TTplPartExpr *> fGroupStack; // top last
  std::vector<IString> fTokenStack;        // top last
  TTplPartExpr *fGroup = nullptr;
  // The root of the expression being read; not yet in the tree.
  std::unique_ptr<TTplPartExpr> fRoot;
  int fComplete = 1;
  TTplParser *fParser = nullptr;
  TTplCode *fCode = nullptr;

private:
  TTplPartCode *begin(TTplParser &self, TTplCode &code, const IString &section);
  void run(TTplParser &self, std::string_view text, unsigned long &line);
  void end();
  void reset();
};
