// The template parser: builds parts from the characters the token states
// feed it, resolves template files and includes, and raises parse errors.
#pragma once

#include "iexcept.hpp"
#include "istring.hpp"
#include "tplstrings.hpp"

#include <memory>

class TTplCode;
class TTplTokenState;
class PTplParser;

class TTplParser {
public:
#define ORX_TPL_PARSER_EXCEPTION(Class)                                                            \
  class Class : public IException {                                                                \
  public:                                                                                          \
    Class();                                                                                       \
    Class(const Class &) = default;                                                                \
    ~Class() override;                                                                             \
    const char *name() const override;                                                             \
  }
#define ORX_TPL_PARSER_EXCEPTION_1(Class, Arg)                                                     \
  class Class : public IException {                                                                \
  public:                                                                                          \
    explicit Class(Arg);                                                                           \
    Class(const Class &) = default;                                                                \
    ~Class() override;                                                                             \
    const char *name() const override;                                                             \
  }
  ORX_TPL_PARSER_EXCEPTION(TUnexpectedEOLException);
  ORX_TPL_PARSER_EXCEPTION_1(TUnexpectedCharException, char character);
  ORX_TPL_PARSER_EXCEPTION(TIncompleteExpressionException);
  ORX_TPL_PARSER_EXCEPTION(TOperandExpectedException);
  ORX_TPL_PARSER_EXCEPTION(TOperatorExpectedException);
  ORX_TPL_PARSER_EXCEPTION_1(TUnknownOperatorException, const IString &op);
  ORX_TPL_PARSER_EXCEPTION_1(TInfiniteRecursionException, const IString &path);
  ORX_TPL_PARSER_EXCEPTION_1(TMissingFileException, const IString &name);
  ORX_TPL_PARSER_EXCEPTION_1(TOpenFileException, const IString &name);
  ORX_TPL_PARSER_EXCEPTION_1(TUnterminatedSectionsException, const IString &keyword);
  ORX_TPL_PARSER_EXCEPTION_1(TTooManySectionEndingsException, const IString &keyword);
#undef ORX_TPL_PARSER_EXCEPTION
#undef ORX_TPL_PARSER_EXCEPTION_1
  class TWrongSectionEndingException : public IException {
  public:
    TWrongSectionEndingException(const IString &sectionStart, const IString &sectionEnd);
    TWrongSectionEndingException(const TWrongSectionEndingException &) = default;
    ~TWrongSectionEndingException() override;
    const char *name() const override;
  };

  // Adopts INITIALSTATE, the state every parse starts in.
  explicit TTplParser(TTplTokenState *initialState);
  TTplParser(const TTplParser &other);
  TTplParser &operator=(const TTplParser &other);
  ~TTplParser();

  // The delimiters, shared by every parser and template in the process.
  static char fgControlStart, fgControlEnd;
  static char fgMacroStart, fgMacroMiddle, fgMacroEnd;
  static char fgExprStart, fgExprEnd;
  // Full paths of the files being included, newest first.
  static TStringSequence fIncludeStack;

  static void setControlDelimeters(char start, char end);
  static void setMacroDelimeters(char start, char middle, char end);
  static void setExprDelimiters(char start, char end);
  void setTokenizer(TTplTokenState *state);

  // Parses TEXT into CODE as the section "_DEFAULT_CODE_".
  void parse(TTplCode &code, const IString &text);
  // The same for the file FILENAME, searched along the directories listed
  // in the environment variable DIRVARIABLE.
  void parse(TTplCode &code, const IString &fileName, const IString &dirVariable);

  // Buffers, filled by the token states.
  void addToData(char character);
  void addToMacro(char character);
  void addToMacroTransformation(char character);
  void addToControl(char character);
  void addToControlData(char character);
  void addToLiteral(char character);
  void addToOp(char character);
  void setControlNegative();
  const IString &getData() const;
  const IString &getMacro() const;
  const IString &getMacroTransformation() const;
  const IString &getControl() const;
  const IString &getControlData() const;
  const IString &getLiteral() const;
  const IString &getOp() const;
  void clear();
  void clearData();
  void clearMacro();
  void clearControl();
  void clearLiteral();
  void clearOp();

  // Parts made from the buffers.
  void createData();
  void createMacro();
  void createControl();
  void createLiteral();
  void createMacroExpr();
  void createOp();
  void createLeftPar();
  void createRightPar();
  int isExprComplete() const;

  // Resolves NAME in place along the directory variable; 1 when found.
  int getFullPath(IString &name);

private:
  friend class PTplParser;
  std::unique_ptr<PTplParser> fImpl;
};
