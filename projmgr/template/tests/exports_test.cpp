// The library exports its classes: checked with nm on the built library.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Runs nm on the built shared library and searches its output for the symbols that other programs
// link against. The helper returns the complete listing as one string, and the test looks up each
// expected name in it. The directory comes from ORX_BIN_DIR, or is the current one when the
// variable is not set.
std::string exportedSymbols() {
  const char *bin = std::getenv("ORX_BIN_DIR");
  // The names are demangled, so they can be compared as C++ signatures. Error output is merged in,
  // so that a missing library or tool shows up in the returned text. The quotes keep a path with
  // blanks together.
  std::string command =
      std::string("nm -DC --defined-only '") + (bin ? bin : ".") + "/ORXWTDE1.so' 2>&1";
  std::string out;
  // pclose runs on every return. It is not called for a null pointer, so a failed popen just gives
  // an empty string.
  std::unique_ptr<FILE, int (*)(FILE *)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe)
    return out;
  std::array<char, 4096> buffer;
  size_t n;
  // The buffer has no terminating zero, so exactly the bytes read are appended.
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0)
    out.append(buffer.data(), n);
  return out;
}

TEST(Exports, ClassesAndFunctionsAreExported) {
  const std::string symbols = exportedSymbols();
  // Stops at once when the listing is unusable and prints its start, instead of reporting every
  // symbol below as missing.
  ASSERT_NE(symbols.find("TTemplate::TTemplate()"), std::string::npos) << symbols.substr(0, 400);
  // Each entry must match the demangled spelling to the letter, with const after the type as in
  // "IString const&". The vtable entries check that the class itself is exported, not just single
  // methods.
  const char *wanted[] = {
      "TTemplate::parse(IString const&)",
      "TTemplate::parse(IString const&, IString const&)",
      "TTemplate::addMacro(IString const&, IString)",
      "TTemplate::clearMacro(IString const&)",
      "TTemplate::emit()",
      "TTemplate::emit(IString const&)",
      "TTemplate::walk(TTplWalker&)",
      "TTemplate::getOutput() const",
      "TTemplate::setMacroDelimiters(char, char, char)",
      "TTemplate::setExprDelimiters(char, char)",
      "TTemplate::setControlDelimiters(char, char)",
      "TTemplate::TTemplate(TTemplate const&)",
      "TTemplate::operator=(TTemplate const&)",
      "TTemplate::~TTemplate()",
      "TTplParser::TTplParser(TTplTokenState*)",
      "TTplParser::parse(TTplCode&, IString const&)",
      "TTplParser::setControlDelimeters(char, char)",
      "TTplParser::setMacroDelimeters(char, char, char)",
      "TTplParser::setExprDelimiters(char, char)",
      "TTplParser::getFullPath(IString&)",
      "TTplParser::createRightPar()",
      "TTplParser::TMissingFileException::TMissingFileException(IString const&)",
      "TTplTokenStateSGMLLiteral::handleCharacter(TTplParser&, char) const",
      "TTplPart::getArguments() const",
      "TTplPartCode::adoptPart(TTplPart*)",
      "TTplPartOutfile::getMode() const",
      "TTplPartGetMacro::getTransformation() const",
      "vtable for TTplPartIf",
      "vtable for TTplPartElse",
      "vtable for TTplPartRepeat",
      "vtable for TTplPartDefineMacro",
      "vtable for TTplPartScope",
      "vtable for TTplPartExpr",
      "vtable for TTplPartInclude",
      "vtable for TTplPartText",
      "vtable for TTplPartClear",
      "TTplCode::locate(IString const&, int) const",
      "TTplMacros::locateMacros(IString const&)",
      "TTplPartVisitorExpand::visitExpr(TTplPartExpr const&)",
      "TTplPartVisitorExpand::visitDefault()",
      "TTplPartWalker::walkRepeat(TTplPartRepeat&)",
      "TTplPartVisitorDelete::destroy()",
      "vtable for TTplPartVisitor",
      "vtable for TTplWalker",
      "TTplTransform::transform(IString const&, int, int) const",
      "TTplTransform::TTplTransform(char const*)",
      "munge(IString, int, int)",
      "TArguments::getName() const",
  };
  // EXPECT lets the loop go on, so one run names all missing symbols.
  for (const char *symbol : wanted)
    EXPECT_NE(symbols.find(symbol), std::string::npos) << symbol;
}

} // namespace
