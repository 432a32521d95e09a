// The built-in default block.
#include "ph_act_options_util.hpp"

#include <algorithm>
#include <cstring>

namespace orxvcopt {

const char kSignature[] = "Dravenic COBOL Compiler Options Version 4.0";

namespace {
template <size_t N> void put(char (&field)[N], const char *text) {
  const size_t length = std::min(std::strlen(text), N - 1);
  std::memcpy(field, text, length);
  field[length] = '\0';
}
} // namespace

void PhActOptionsUtil::SetDefaultOptions(COBOL_OPTIONS *block, IWindow *) {
  put(block->szSignature, kSignature);
  put(block->szXY, "XY");
  block->ulWidth = 620;
  block->ulHeight = 460;
  block->ulX = 10;
  block->ulY = 10;
  SetDefaultsFromHeader(block);
}

void PhActOptionsUtil::SetDefaultsFromHeader(COBOL_OPTIONS *block) {
  put(block->szInclude, "INCLUDE(EXT('INC','CPY','MAC'))");
  put(block->szIncafter, "INCAFTER(PROCESS(\" \"))");
  put(block->szLanglvlext, "NOEXT");
  put(block->szLanglvlptf, "KUB2");
  put(block->szLimitsext, "100");
  put(block->szLimitsfix, "15");
  put(block->szLimitsname, "100");
  put(block->szLimitsbin, "31");
  put(block->szAggregate, "NOAGGREGATE");
  put(block->szAttributes, "NOATTRIBUTES");
  put(block->szFlag, "WARNING");
  put(block->szFlag2, "250");
  put(block->szSource, "NOSOURCE");
  put(block->szInsource, "NOINSOURCE");
  put(block->szLinecount, "60");
  put(block->szMargini, " ");
  put(block->szOptions, "NOOPTIONS");
  put(block->szXref, "NOXREF");
  put(block->szNest, "NONEST");
  put(block->szOptimize, "OPTIMIZE(0)");
  put(block->szCompile, "NOCOMPILE(S)");
  put(block->szProceed, "NOPROCEED(S)");
  put(block->szSemantic, "NOSEMANTIC(S)");
  put(block->szSyntax, "SYNTAX");
  put(block->szAddext, "ADDEXT");
  put(block->szGonumber, "NOGONUMBER");
  put(block->szProfile, "NOPROFILE");
  put(block->szSnap, "NOSNAP");
  put(block->szTest, "NOTEST");
  put(block->szGraphic, "NOGRAPHIC");
  put(block->szMargins, "2");
  put(block->szMargins2, "72");
  put(block->szNames, "#@$");
  put(block->szNames2, "#@$");
  put(block->szNot, "^");
  put(block->szOr, "|");
  put(block->szRules, "ORX");
  put(block->szLaxif, "LAXIF");
  put(block->szLaxdcl, "LAXDCL");
  put(block->szLaxqual, "LAXQUAL");
  put(block->szGoto, "GOTO");
  put(block->szLaxlink, "LAXLINK");
  put(block->szLaxbif, "NOLAXBIF");
  put(block->szLaxcomment, "NOLAXCOMMENT");
  put(block->szSystem, "WINDOWS");
  put(block->szSystem2, "S486");
  put(block->szDefault,
      "ORX ASSIGNABLE NOINITFILL NONCONNECTED DESCRIPTOR DESCLIST DUMMY(ALIGNED) ORDINAL(MIN) "
      "BYADDR RETURNS(BYVALUE) LINKAGE(OPTLINK) NOINLINE ORDER NOOVERLAP NONRECURSIVE NULLSYS "
      "EVENDEC NORETCODE ASCII IEEE NATIVE NATIVEADDR");
  put(block->szExit, "NOEXIT");
  put(block->szExitopts, "");
  put(block->szImprecise, "IMPRECISE");
  put(block->szPrefix, "PREFIX(CONVERSION FIXEDOVERFLOW INVALIDOP OVERFLOW NOSIZE NOSTRINGRANGE "
                       "NOSTRINGSIZE NOSUBSCRIPTRANGE UNDERFLOW ZERODIVIDE)");
  put(block->szTiled, "NOTILED");
  put(block->szRespect, "");
  put(block->szTrack, "");
  put(block->szWindow, "1950");
  put(block->szCheck, "NOSTORAGE");
  put(block->szList, "NOLIST");
  put(block->szMdeck, "NOMDECK");
  put(block->szOffset, "NOOFFSET");
  put(block->szPptrace, "NOPPTRACE");
  put(block->szObject, "OBJECT");
  put(block->szTerminal, "TERMINAL");
  put(block->szLibs, "SINGLE DYNAMIC");
  put(block->szNatlang, "ENU");
  put(block->szXinfo, "NODEF");
  put(block->szXinfo2, "NOSYN");
  put(block->szProbe, "PROBE");
  put(block->szDllinit, "NODLLINIT");
  put(block->szPp, "NOPP");
  put(block->szMacro, "NOMACRO");
  put(block->szMacroopts, "");
  put(block->szSql, "NOSQL");
  put(block->szQuil, "NOQUIL");
  put(block->szPpopts, "");
  put(block->szDbpwd, "");
  put(block->szCurrency, "$");
  block->bSql = 0;
  put(block->szSqlopts, "");
  block->bQuil = 0;
  put(block->szQuilopts, "DECK PRINT");
  put(block->szMsg, "*");
  put(block->szMulticlose, "MULTICLOSE");
  put(block->szByname, "BYNAME");
  block->ulSize = kOptionsSize;
}

void PhActOptionsUtil::FreeDefaultOptionsDLL() {}

int PhActOptionsUtil::is_empty(const char *text) {
  for (int i = 0; i < 8; ++i)
    if (text[i] != ' ')
      return 1;
  return 0;
}

unsigned PhActOptionsUtil::bin_to_int(unsigned char byte) { return byte; }

} // namespace orxvcopt
