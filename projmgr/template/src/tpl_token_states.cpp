// The token states of the template language.
#include "tpltokens.hpp"

#include "tpl_quoted_flag.hpp"
#include "tplparser.hpp"

#include <cctype>
#include <cstdio>

namespace {

TTplTokenStateSGML gLineStart;
TTplTokenStateSGMLNormal gNormal;
TTplTokenStateSGMLMaybe gMaybe;
TTplTokenStateSGMLAlmostComment gAlmostComment;
TTplTokenStateSGMLComment gComment;
TTplTokenStateSGMLControlStart gControlStart;
TTplTokenStateSGMLControl gControl;
TTplTokenStateSGMLControlSpace gControlSpace;
TTplTokenStateSGMLControlData gControlData;
TTplTokenStateSGMLControlAfter gControlAfter;
TTplTokenStateSGMLMacro gMacro;
TTplTokenStateSGMLTransformation gTransformation;
TTplTokenStateSGMLExpr gExpr;
TTplTokenStateSGMLMacroExpr gMacroExpr;
TTplTokenStateSGMLTransformationExpr gTransformationExpr;
TTplTokenStateSGMLLiteral gLiteral;
TTplTokenStateSGMLOp gOp;
TTplTokenStateSGMLEscape gEscape;

bool gQuoted = false;

// The "C" classification, whatever the process locale.
bool isWs(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool isNameChar(char c) { return isAlnum(c) || c == '_'; }
bool isOpStart(char c) { return c == '!' || c == '<' || c == '=' || c == '>'; }
bool isOpSingle(char c) { return c == '&' || c == '|'; }

TTplTokenState *afterRightPar(TTplParser &parser) {
  parser.createRightPar();
  if (parser.isExprComplete())
    return &gControlData;
  return &gExpr;
}

} // namespace

bool &tpl_detail::quotedLiteral() { return gQuoted; }

TTplTokenState::TTplTokenState() = default;
TTplTokenState::~TTplTokenState() = default;
TTplTokenStateSGML *TTplTokenState::clone() const { return new TTplTokenStateSGML(); }

TTplTokenState *TTplTokenStateSGML::handleCharacter(TTplParser &parser, char c) const {
  parser.clear();
  if (c == TTplParser::fgControlStart)
    return &gControlStart;
  if (c == TTplParser::fgMacroStart)
    return &gMacro;
  if (c == '\n') {
    parser.addToData(c);
    parser.createData();
    return &gLineStart;
  }
  if (c == '-')
    return &gAlmostComment;
  if (c == '\\')
    return &gMaybe;
  parser.addToData(c);
  return &gNormal;
}

TTplTokenState *TTplTokenStateSGMLNormal::handleCharacter(TTplParser &parser, char c) const {
  if (c == TTplParser::fgMacroStart) {
    parser.createData();
    return &gMacro;
  }
  if (c == '\n') {
    parser.addToData(c);
    parser.createData();
    return &gLineStart;
  }
  if (c == '\\')
    return &gMaybe;
  parser.addToData(c);
  return &gNormal;
}

TTplTokenState *TTplTokenStateSGMLMaybe::handleCharacter(TTplParser &parser, char c) const {
  if (c == TTplParser::fgControlStart) {
    if (parser.getData().isEmpty() || parser.getData().isWhiteSpace())
      parser.clearData();
    else
      parser.createData();
    return &gControlStart;
  }
  parser.addToData('\\');
  if (c == '\\')
    return &gMaybe;
  return gNormal.handleCharacter(parser, c);
}

TTplTokenState *TTplTokenStateSGMLAlmostComment::handleCharacter(TTplParser &parser, char c) const {
  if (c == TTplParser::fgMacroStart) {
    parser.addToData('-');
    parser.createData();
    return &gMacro;
  }
  if (c == '-')
    return &gComment;
  parser.addToData('-');
  parser.addToData(c);
  if (c == '\n') {
    parser.createData();
    return &gLineStart;
  }
  return &gNormal;
}

TTplTokenState *TTplTokenStateSGMLComment::handleCharacter(TTplParser &, char c) const {
  if (c == '\n')
    return &gLineStart;
  return &gComment;
}

TTplTokenState *TTplTokenStateSGMLControlStart::handleCharacter(TTplParser &parser, char c) const {
  if (c == TTplParser::fgControlEnd) {
    parser.createControl();
    return &gControlAfter;
  }
  if (c == '/') {
    parser.setControlNegative();
    return &gControl;
  }
  if (isWs(c))
    return &gControlSpace;
  parser.addToControl(c);
  return &gControl;
}

TTplTokenState *TTplTokenStateSGMLControl::handleCharacter(TTplParser &parser, char c) const {
  if (c == TTplParser::fgControlEnd) {
    parser.createControl();
    return &gControlAfter;
  }
  if (c == TTplParser::fgExprStart) {
    parser.createLeftPar();
    return &gExpr;
  }
  if (isWs(c))
    return &gControlSpace;
  parser.addToControl(c);
  return &gControl;
}

TTplTokenState *TTplTokenStateSGMLControlSpace::handleCharacter(TTplParser &parser, char c) const {
  if (c == TTplParser::fgControlEnd) {
    parser.createControl();
    return &gControlAfter;
  }
  if (c == TTplParser::fgExprStart) {
    parser.createLeftPar();
    return &gExpr;
  }
  if (isWs(c))
    return &gControlSpace;
  parser.addToControlData(c);
  return &gControlData;
}

TTplTokenState *TTplTokenStateSGMLControlData::handleCharacter(TTplParser &parser, char c) const {
  if (c == TTplParser::fgControlEnd) {
    parser.createControl();
    return &gControlAfter;
  }
  if (c == '\n')
    throw TTplParser::TUnexpectedEOLException();
  parser.addToControlData(c);
  return &gControlData;
}

TTplTokenState *TTplTokenStateSGMLControlAfter::handleCharacter(TTplParser &parser, char c) const {
  if (c == '\n')
    return &gLineStart;
  if (isWs(c)) {
    parser.addToData(c);
    return &gControlAfter;
  }
  return gNormal.handleCharacter(parser, c);
}

TTplTokenState *TTplTokenStateSGMLMacro::handleCharacter(TTplParser &parser, char c) const {
  if (c == TTplParser::fgMacroEnd) {
    parser.createMacro();
    return &gNormal;
  }
  if (c == TTplParser::fgMacroMiddle)
    return &gTransformation;
  if (c == '\n') {
    if (!parser.getMacro().isEmpty())
      throw TTplParser::TUnexpectedEOLException();
    parser.addToData(TTplParser::fgMacroStart);
    parser.addToData(c);
    parser.clearMacro();
    return &gNormal;
  }
  if (isNameChar(c)) {
    parser.addToMacro(c);
    return &gMacro;
  }
  parser.addToData(TTplParser::fgMacroStart);
  for (char m : parser.getMacro().view())
    parser.addToData(m);
  parser.addToData(c);
  parser.clearMacro();
  return &gNormal;
}

TTplTokenState *TTplTokenStateSGMLTransformation::handleCharacter(TTplParser &parser,
                                                                  char c) const {
  if (c == TTplParser::fgMacroEnd) {
    parser.createMacro();
    return &gNormal;
  }
  if (c == '\n')
    throw TTplParser::TUnexpectedEOLException();
  parser.addToMacroTransformation(c);
  return &gTransformation;
}

TTplTokenState *TTplTokenStateSGMLExpr::handleCharacter(TTplParser &parser, char c) const {
  if (c == '\\')
    return &gEscape;
  if (isWs(c))
    return &gExpr;
  if (c == TTplParser::fgMacroStart)
    return &gMacroExpr;
  if (isAlnum(c) || c == '"') {
    parser.addToLiteral(c);
    return &gLiteral;
  }
  if (c == TTplParser::fgExprStart) {
    parser.createLeftPar();
    return &gExpr;
  }
  if (c == TTplParser::fgExprEnd)
    return afterRightPar(parser);
  if (isOpStart(c)) {
    parser.addToOp(c);
    return &gOp;
  }
  if (isOpSingle(c)) {
    parser.addToOp(c);
    parser.createOp();
    return &gExpr;
  }
  std::fputc(c, stderr);
  std::fputc('\n', stderr);
  return &gExpr;
}

TTplTokenState *TTplTokenStateSGMLMacroExpr::handleCharacter(TTplParser &parser, char c) const {
  if (c == TTplParser::fgMacroEnd) {
    parser.createMacroExpr();
    return &gExpr;
  }
  if (c == TTplParser::fgMacroMiddle)
    return &gTransformationExpr;
  if (c == '\n')
    throw TTplParser::TUnexpectedEOLException();
  if (!isNameChar(c)) {
    parser.clearMacro();
    throw IException("Invalid macro name");
  }
  parser.addToMacro(c);
  return &gMacroExpr;
}

TTplTokenState *TTplTokenStateSGMLTransformationExpr::handleCharacter(TTplParser &parser,
                                                                      char c) const {
  if (c == TTplParser::fgMacroEnd) {
    parser.createMacroExpr();
    return &gExpr;
  }
  if (c == '\n')
    throw TTplParser::TUnexpectedEOLException();
  parser.addToMacroTransformation(c);
  return &gTransformationExpr;
}

TTplTokenState *TTplTokenStateSGMLLiteral::handleCharacter(TTplParser &parser, char c) const {
  if (parser.getLiteral() == "\"") {
    gQuoted = true;
    parser.clearLiteral();
  }
  if (gQuoted) {
    if (c == '"') {
      gQuoted = false;
      parser.createLiteral();
      return &gExpr;
    }
    if (c == '\n')
      throw TTplParser::TUnexpectedEOLException();
    parser.addToLiteral(c);
    return &gLiteral;
  }
  if (isWs(c)) {
    parser.createLiteral();
    return &gExpr;
  }
  if (c == TTplParser::fgExprStart) {
    parser.createLiteral();
    parser.createLeftPar();
    return &gExpr;
  }
  if (c == TTplParser::fgExprEnd) {
    parser.createLiteral();
    return afterRightPar(parser);
  }
  if (isOpStart(c)) {
    parser.createLiteral();
    parser.addToOp(c);
    return &gOp;
  }
  if (isOpSingle(c)) {
    parser.createLiteral();
    parser.addToOp(c);
    parser.createOp();
    return &gExpr;
  }
  if (c == '\\')
    return &gEscape;
  parser.addToLiteral(c);
  return &gLiteral;
}

TTplTokenState *TTplTokenStateSGMLOp::handleCharacter(TTplParser &parser, char c) const {
  if (c == '=') {
    parser.addToOp(c);
    parser.createOp();
    return &gExpr;
  }
  parser.createOp();
  if (c == TTplParser::fgMacroStart)
    return &gMacroExpr;
  if (c == TTplParser::fgExprStart) {
    parser.createLeftPar();
    return &gExpr;
  }
  if (c == '\\')
    return &gEscape;
  if (c == '\n')
    throw TTplParser::TUnexpectedEOLException();
  if (isWs(c))
    return &gExpr;
  if (isNameChar(c)) {
    parser.addToLiteral(c);
    return &gLiteral;
  }
  throw TTplParser::TUnexpectedCharException(c);
}

TTplTokenState *TTplTokenStateSGMLEscape::handleCharacter(TTplParser &, char c) const {
  if (c == '\n')
    return &gExpr;
  throw TTplParser::TUnexpectedCharException('\\');
}
