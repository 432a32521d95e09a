// The compiler's parameter string: the options that differ from the
// defaults, in their fixed order, behind the scope's tail and inside the
// response-file markers.
#include "ph_act_options_util.hpp"

#include <iphtrace.hpp>

#include <cctype>
#include <cstdio>
#include <cstring>

namespace orxvcopt {

namespace {

// The resource word of a listing option; the option words are fixed.
std::string word(unsigned long id) { return resourceText(id).str(); }

struct Builder {
  const COBOL_OPTIONS &b;
  std::string out;

  template <size_t N> std::string_view f(const char (&field)[N]) const { return fieldText(field); }
  template <size_t N> bool differs(const char (&field)[N], std::string_view value) const {
    return fieldText(field) != value;
  }
  template <size_t N> void whole(const char (&field)[N], std::string_view value) {
    if (differs(field, value))
      (out += f(field)) += ' ';
  }
  template <size_t N>
  void resource(const char (&field)[N], std::string_view value, unsigned long id) {
    if (differs(field, value))
      (out += word(id)) += ' ';
  }
  template <size_t N>
  void symbols(const char *keyword, const char (&field)[N], std::string_view value) {
    if (!differs(field, value))
      return;
    const std::string_view text = f(field);
    out += keyword;
    if (text.find_first_of("Xx") != std::string_view::npos)
      out.append(text);
    else
      ((out += '"') += text) += '"';
    out += ") ";
  }
  template <size_t N> void wrapped(const char *keyword, const char (&field)[N]) {
    const std::string_view text = stripped(f(field));
    if (!text.empty())
      ((out += keyword) += text) += ") ";
  }
};

void appendPp(Builder &s) {
  const COBOL_OPTIONS &b = s.b;
  if (fieldText(b.szPp) == "NOPP")
    return;
  const bool macro = fieldText(b.szMacro) == "MACRO";
  const std::string_view ppopts = stripped(fieldText(b.szPpopts));
  if (b.bSql == 0 && b.bQuil == 0 && ppopts.empty() && !macro)
    return;
  std::string &out = s.out;
  out += "PP(";
  if (macro) {
    if (!stripped(fieldText(b.szMacroopts)).empty())
      ((out += "MACRO ('") += fieldText(b.szMacroopts)) += "')"
                                                           " ";
    else
      out += "MACRO ";
  }
  if (b.bSql != 0) {
    std::string sql(stripped(fieldText(b.szSqlopts)));
    if (sql.empty()) {
      out += " SQL ";
    } else {
      for (char &c : sql)
        if (c == '\r' || c == '\n')
          c = ' ';
      ((out += "SQL('") += sql) += ' ';
      if (!stripped(fieldText(b.szDbpwd)).empty())
        ((out += "dbpwd ( ") += fieldText(b.szDbpwd)) += " )";
      out += "') ";
    }
  }
  if (b.bQuil != 0) {
    const std::string_view quil = stripped(fieldText(b.szQuilopts));
    if (quil.empty())
      out += " QUIL ";
    else
      ((out += "QUIL('") += quil) += "') ";
  }
  (out += ppopts) += ") ";
}

std::string optionList(const COBOL_OPTIONS &b) {
  Builder s{b, {}};
  std::string &out = s.out;
  if (s.differs(b.szCurrency, "$")) {
    out += "CURRENCY(x'";
    for (unsigned char c : stripped(s.f(b.szCurrency))) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", c);
      out += hex;
    }
    out += "') ";
  }
  s.whole(b.szInclude, "INCLUDE(EXT('INC','CPY','MAC'))");
  s.whole(b.szIncafter, "INCAFTER(PROCESS(\" \"))");
  if (s.differs(b.szLanglvlptf, "KUB2") || s.differs(b.szLanglvlext, "NOEXT"))
    ((((out += "LANGLVL(") += s.f(b.szLanglvlptf)) += ",") += s.f(b.szLanglvlext)) += ") ";
  if (s.differs(b.szLimitsext, "100") || s.differs(b.szLimitsfix, "15") ||
      s.differs(b.szLimitsname, "100") || s.differs(b.szLimitsbin, "31"))
    ((((((((out += "LIMITS(EXTNAME(") += s.f(b.szLimitsext)) += "),FIXEDDEC(") +=
         s.f(b.szLimitsfix)) += "),NAME(") += s.f(b.szLimitsname)) += "),FIXEDBIN(") +=
     s.f(b.szLimitsbin)) += "))  ";
  s.resource(b.szAggregate, "NOAGGREGATE", 1455);
  s.resource(b.szAttributes, "NOATTRIBUTES", 1458);
  if (s.differs(b.szFlag, "WARNING") || s.differs(b.szFlag2, "250")) {
    const std::string_view flag = stripped(s.f(b.szFlag));
    out += "FLAG(";
    if (!flag.empty())
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(flag[0])));
    ((out += ",") += stripped(s.f(b.szFlag2))) += ") ";
  }
  if (s.differs(b.szLinecount, "60"))
    ((out += "LINECOUNT(") += stripped(s.f(b.szLinecount))) += ") ";
  if (!stripped(s.f(b.szMargini)).empty())
    ((out += "MARGINI('") += stripped(s.f(b.szMargini))) += "') ";
  s.resource(b.szSource, "NOSOURCE", 1470);
  s.resource(b.szInsource, "NOINSOURCE", 1473);
  s.resource(b.szOptions, "NOOPTIONS", 1481);
  s.resource(b.szNest, "NONEST", 1487);
  s.resource(b.szXref, "NOXREF", 1484);
  s.whole(b.szOptimize, "OPTIMIZE(0)");
  s.whole(b.szCompile, "NOCOMPILE(S)");
  s.whole(b.szProceed, "NOPROCEED(S)");
  s.whole(b.szSemantic, "NOSEMANTIC(S)");
  s.whole(b.szSyntax, "SYNTAX");
  s.whole(b.szAddext, "ADDEXT");
  s.whole(b.szGonumber, "NOGONUMBER");
  s.whole(b.szProfile, "NOPROFILE");
  s.whole(b.szSnap, "NOSNAP");
  s.whole(b.szTest, "NOTEST");
  s.whole(b.szGraphic, "NOGRAPHIC");
  if (s.differs(b.szMargins, "2") || s.differs(b.szMargins2, "72"))
    ((((out += "MARGINS(") += s.f(b.szMargins)) += ",") += s.f(b.szMargins2)) += ") ";
  if (s.differs(b.szNames, "#@$") || s.differs(b.szNames2, "#@$"))
    ((((out += "NAMES('") += s.f(b.szNames)) += "','") += s.f(b.szNames2)) += "') ";
  s.symbols("NOT(", b.szNot, "^");
  s.symbols("OR(", b.szOr, "|");
  if (s.differs(b.szRules, "ORX") || s.differs(b.szLaxif, "LAXIF") ||
      s.differs(b.szLaxdcl, "LAXDCL") || s.differs(b.szLaxqual, "LAXQUAL") ||
      s.differs(b.szLaxcomment, "NOLAXCOMMENT") || s.differs(b.szLaxlink, "LAXLINK") ||
      s.differs(b.szLaxbif, "NOLAXBIF") || s.differs(b.szGoto, "GOTO") ||
      s.differs(b.szByname, "BYNAME") || s.differs(b.szMulticlose, "MULTICLOSE")) {
    out += "RULES(";
    for (std::string_view w :
         {s.f(b.szRules), s.f(b.szLaxif), s.f(b.szLaxdcl), s.f(b.szLaxqual), s.f(b.szLaxcomment),
          s.f(b.szLaxlink), s.f(b.szLaxbif), s.f(b.szGoto), s.f(b.szByname)})
      (out += w) += ' ';
    (out += s.f(b.szMulticlose)) += ") ";
  }
  if (s.differs(b.szSystem, "WINDOWS") || s.differs(b.szSystem2, "S486"))
    ((((out += "SYSTEM(") += s.f(b.szSystem)) += " ") += s.f(b.szSystem2)) += ") ";
  if (s.differs(b.szDefault, fieldText(PhActOptionsUtil::defaults().szDefault)))
    ((out += "DEFAULT(") += s.f(b.szDefault)) += ") ";
  if (s.differs(b.szExit, "NOEXIT")) {
    const std::string_view exitopts = stripped(s.f(b.szExitopts));
    if (!exitopts.empty())
      ((out += "EXIT ('") += exitopts) += "') ";
    else
      (out += s.f(b.szExit)) += ' ';
  }
  s.whole(b.szImprecise, "IMPRECISE");
  s.whole(b.szPrefix, fieldText(PhActOptionsUtil::defaults().szPrefix));
  s.wrapped("RESPECT(", b.szRespect);
  s.wrapped("TRACK(", b.szTrack);
  if (stripped(s.f(b.szWindow)) != "1950")
    ((out += "WINDOW(") += stripped(s.f(b.szWindow))) += ") ";
  if (stripped(s.f(b.szCheck)) != "NOSTORAGE")
    ((out += "CHECK(") += stripped(s.f(b.szCheck))) += ") ";
  s.whole(b.szList, "NOLIST");
  s.whole(b.szMdeck, "NOMDECK");
  s.whole(b.szOffset, "NOOFFSET");
  s.whole(b.szPptrace, "NOPPTRACE");
  s.whole(b.szObject, "OBJECT");
  s.whole(b.szTerminal, "TERMINAL");
  s.whole(b.szProbe, "PROBE");
  s.whole(b.szDllinit, "NODLLINIT");
  if (s.differs(b.szLibs, "SINGLE DYNAMIC")) {
    const std::string_view libs = s.f(b.szLibs);
    if (libs == "NOLIBS")
      out += "NOLIBS ";
    else if (libs == "MULTI DYNAMIC" || libs == "MULTI STATIC" || libs == "SINGLE STATIC")
      ((out += "LIBS(") += libs) += ") ";
    // Another text is not one the pages write: it gives no option.
  }
  if (s.differs(b.szNatlang, "ENU"))
    out += "NATLANG(JPN) ";
  if (s.differs(b.szMsg, "*"))
    out += "MSG(kzw) ";
  if (s.differs(b.szXinfo, "NODEF") || s.differs(b.szXinfo2, "NOSYN"))
    ((((out += "XINFO(") += s.f(b.szXinfo)) += " ") += s.f(b.szXinfo2)) += ") ";
  appendPp(s);
  return out;
}

} // namespace

const COBOL_OPTIONS &PhActOptionsUtil::defaults() {
  static const COBOL_OPTIONS block = [] {
    COBOL_OPTIONS made{};
    PhActOptionsUtil().SetDefaultOptions(&made, nullptr);
    return made;
  }();
  return block;
}

std::string PhActOptionsUtil::parameterString(const COBOL_OPTIONS &block) const {
  const std::string tail = bFileScope != 0 ? " %a %z " : " %p";
  const std::string options = optionList(block);
  if (options.find_first_not_of(' ') == std::string::npos)
    return tail + options;
  return "@\xFF\x02" + tail + "( " + options + "\xFF\x02";
}

std::string PhActOptionsUtil::maskedForTrace(std::string text, const COBOL_OPTIONS &block) {
  const std::string password(fieldText(block.szDbpwd));
  if (stripped(password).empty())
    return text;
  const std::string part = "dbpwd ( " + password + " )";
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
    text.replace(at, part.size(), "dbpwd ( ******** )");
  return text;
}

unsigned long PhActOptionsUtil::CheckCmdLineBuffer(const COBOL_OPTIONS *block,
                                                   const COBOL_OPTIONS *, IPH_REALLOC *realloc,
                                                   IWindow *owner, IPH_PSZ *buffer,
                                                   IPH_ULONG bufferSize, unsigned long) {
  IPHTrace trace("PhActOptionsUtil::CheckCmdLineBuffer", 3, "ORXVCOPT");
  const std::string text = parameterString(*block);
  trace.write(maskedForTrace(text, *block).c_str());
  const IPH_ULONG needed = static_cast<IPH_ULONG>(text.size() + 1);
  if (bufferSize < needed) {
    *buffer = static_cast<IPH_PSZ>(realloc(*buffer, needed));
    if (*buffer == nullptr) {
      if (owner != nullptr)
        showMessage(owner, 445, resourceText(465));
      return 8;
    }
  }
  std::memcpy(*buffer, text.c_str(), needed);
  return 0;
}

int PhActOptionsUtil::DoesPercentAZExit(const IString &text) {
  return orxvopt::holdsPercentAZ(text);
}

} // namespace orxvcopt
