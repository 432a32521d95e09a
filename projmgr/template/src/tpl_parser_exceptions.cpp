// The parse and expansion errors of the template language.
#include "tplparser.hpp"

#include <string>

namespace {

std::string withName(const char *before, const IString &name, const char *after) {
  return std::string(before) + name.str() + after;
}

} // namespace

#define ORX_TPL_EXCEPTION_BASICS(Class)                                                            \
  TTplParser::Class::~Class() = default;                                                           \
  const char *TTplParser::Class::name() const { return #Class; }

TTplParser::TUnexpectedEOLException::TUnexpectedEOLException()
    : IException("Unexpected end of line") {}
ORX_TPL_EXCEPTION_BASICS(TUnexpectedEOLException)

TTplParser::TUnexpectedCharException::TUnexpectedCharException(char character)
    : IException((std::string("Unexpected character: ") + character).c_str()) {}
ORX_TPL_EXCEPTION_BASICS(TUnexpectedCharException)

TTplParser::TIncompleteExpressionException::TIncompleteExpressionException()
    : IException("Incomplete expression") {}
ORX_TPL_EXCEPTION_BASICS(TIncompleteExpressionException)

TTplParser::TOperandExpectedException::TOperandExpectedException()
    : IException("Missing operand") {}
ORX_TPL_EXCEPTION_BASICS(TOperandExpectedException)

TTplParser::TOperatorExpectedException::TOperatorExpectedException()
    : IException("Missing operator") {}
ORX_TPL_EXCEPTION_BASICS(TOperatorExpectedException)

TTplParser::TUnknownOperatorException::TUnknownOperatorException(const IString &op)
    : IException(withName("Unknown operator: ", op, "").c_str()) {}
ORX_TPL_EXCEPTION_BASICS(TUnknownOperatorException)

TTplParser::TInfiniteRecursionException::TInfiniteRecursionException(const IString &path)
    : IException(withName("Cyclic inclusion of template files starting at: ", path, "").c_str()) {}
ORX_TPL_EXCEPTION_BASICS(TInfiniteRecursionException)

TTplParser::TMissingFileException::TMissingFileException(const IString &name)
    : IException(withName("File ", name, " cannot be found.").c_str()) {}
ORX_TPL_EXCEPTION_BASICS(TMissingFileException)

TTplParser::TOpenFileException::TOpenFileException(const IString &name)
    : IException(withName("File ", name, " cannot be opened").c_str()) {}
ORX_TPL_EXCEPTION_BASICS(TOpenFileException)

TTplParser::TUnterminatedSectionsException::TUnterminatedSectionsException(const IString &keyword)
    : IException(withName("Section ending expected: </", keyword, ">").c_str()) {}
ORX_TPL_EXCEPTION_BASICS(TUnterminatedSectionsException)

TTplParser::TTooManySectionEndingsException::TTooManySectionEndingsException(const IString &keyword)
    : IException(withName("Unexpected section ending: </", keyword, ">").c_str()) {}
ORX_TPL_EXCEPTION_BASICS(TTooManySectionEndingsException)

TTplParser::TWrongSectionEndingException::TWrongSectionEndingException(const IString &sectionStart,
                                                                       const IString &sectionEnd)
    : IException((withName("Section end: <", sectionEnd, "> differs from section start: <") +
                  sectionStart.str() + ">")
                     .c_str()) {}
ORX_TPL_EXCEPTION_BASICS(TWrongSectionEndingException)
