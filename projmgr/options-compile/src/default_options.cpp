// The built-in default block.
#include "ph_act_options_util.hpp"

#include <algorithm>
#include <cstring>

namespace orxvcopt {

const char kSignature[] = "Dravenic COBOL Compiler Options Version 4.0";

// Fills the block the dialog falls back on. The window argument is ignored and the block is
// written at once, so it must not be null. Fields not named here or in SetDefaultsFromHeader keep
// whatever bytes they had.
void PhActOptionsUtil::SetDefaultOptions(COBOL_OPTIONS *block, IWindow *) {
  orxvopt::putText(block->szSignature, kSignature);
  orxvopt::putText(block->szXY, "XY");
  // These four hold only until the dialog's storeGeometry writes the real place and size on OK or
  // Cancel.
  block->ulWidth = 620;
  block->ulHeight = 460;
  block->ulX = 10;
  block->ulY = 10;
  SetDefaultsFromHeader(block);
}

// Leaves the signature, szXY and the geometry alone, so calling it by itself resets the options
// without touching where the dialog sits.
void PhActOptionsUtil::SetDefaultsFromHeader(COBOL_OPTIONS *block) {
  orxvopt::putText(block->szInclude, "INCLUDE(EXT('INC','CPY','MAC'))");
  orxvopt::putText(block->szIncafter, "INCAFTER(PROCESS(\" \"))");
  orxvopt::putText(block->szLanglvlext, "NOEXT");
  orxvopt::putText(block->szLanglvlptf, "KUB2");
  // Numeric suboptions are kept as text, so this is the three characters 100. Only the geometry,
  // bSql, bQuil and ulSize are set as numbers.
  orxvopt::putText(block->szLimitsext, "100");
  orxvopt::putText(block->szLimitsfix, "15");
  orxvopt::putText(block->szLimitsname, "100");
  orxvopt::putText(block->szLimitsbin, "31");
  orxvopt::putText(block->szAggregate, "NOAGGREGATE");
  orxvopt::putText(block->szAttributes, "NOATTRIBUTES");
  orxvopt::putText(block->szFlag, "WARNING");
  orxvopt::putText(block->szFlag2, "250");
  orxvopt::putText(block->szSource, "NOSOURCE");
  orxvopt::putText(block->szInsource, "NOINSOURCE");
  orxvopt::putText(block->szLinecount, "60");
  orxvopt::putText(block->szMargini, " ");
  orxvopt::putText(block->szOptions, "NOOPTIONS");
  orxvopt::putText(block->szXref, "NOXREF");
  orxvopt::putText(block->szNest, "NONEST");
  orxvopt::putText(block->szOptimize, "OPTIMIZE(0)");
  orxvopt::putText(block->szCompile, "NOCOMPILE(S)");
  orxvopt::putText(block->szProceed, "NOPROCEED(S)");
  orxvopt::putText(block->szSemantic, "NOSEMANTIC(S)");
  orxvopt::putText(block->szSyntax, "SYNTAX");
  orxvopt::putText(block->szAddext, "ADDEXT");
  // The Debug page checks a box only when the whole field equals GONUMBER, PROFILE, SNAP or TEST,
  // so these four NO forms leave its boxes clear.
  orxvopt::putText(block->szGonumber, "NOGONUMBER");
  orxvopt::putText(block->szProfile, "NOPROFILE");
  orxvopt::putText(block->szSnap, "NOSNAP");
  orxvopt::putText(block->szTest, "NOTEST");
  orxvopt::putText(block->szGraphic, "NOGRAPHIC");
  orxvopt::putText(block->szMargins, "2");
  orxvopt::putText(block->szMargins2, "72");
  orxvopt::putText(block->szNames, "#@$");
  orxvopt::putText(block->szNames2, "#@$");
  orxvopt::putText(block->szNot, "^");
  orxvopt::putText(block->szOr, "|");
  orxvopt::putText(block->szRules, "ORX");
  orxvopt::putText(block->szLaxif, "LAXIF");
  orxvopt::putText(block->szLaxdcl, "LAXDCL");
  orxvopt::putText(block->szLaxqual, "LAXQUAL");
  orxvopt::putText(block->szGoto, "GOTO");
  orxvopt::putText(block->szLaxlink, "LAXLINK");
  orxvopt::putText(block->szLaxbif, "NOLAXBIF");
  orxvopt::putText(block->szLaxcomment, "NOLAXCOMMENT");
  orxvopt::putText(block->szSystem, "WINDOWS");
  orxvopt::putText(block->szSystem2, "S486");
  // The compiler joins the three literals into one. The blank ending each of the first two keeps
  // words apart; without it the text would read ORDINAL(MIN)BYADDR.
  orxvopt::putText(
      block->szDefault,
      "ORX ASSIGNABLE NOINITFILL NONCONNECTED DESCRIPTOR DESCLIST DUMMY(ALIGNED) ORDINAL(MIN) "
      "BYADDR RETURNS(BYVALUE) LINKAGE(OPTLINK) NOINLINE ORDER NOOVERLAP NONRECURSIVE NULLSYS "
      "EVENDEC NORETCODE ASCII IEEE NATIVE NATIVEADDR");
  orxvopt::putText(block->szExit, "NOEXIT");
  orxvopt::putText(block->szExitopts, "");
  orxvopt::putText(block->szImprecise, "IMPRECISE");
  // Holds the whole option with keyword and parentheses, because the Execution page shows and
  // saves this field as it stands.
  orxvopt::putText(block->szPrefix,
                   "PREFIX(CONVERSION FIXEDOVERFLOW INVALIDOP OVERFLOW NOSIZE NOSTRINGRANGE "
                   "NOSTRINGSIZE NOSUBSCRIPTRANGE UNDERFLOW ZERODIVIDE)");
  orxvopt::putText(block->szTiled, "NOTILED");
  orxvopt::putText(block->szRespect, "");
  orxvopt::putText(block->szTrack, "");
  // Only the suboption is stored; the Execution page wraps it as WINDOW(1950). That page repeats
  // 1950, and NOSTORAGE for szCheck, as fallbacks for an empty field, so change both places
  // together.
  orxvopt::putText(block->szWindow, "1950");
  orxvopt::putText(block->szCheck, "NOSTORAGE");
  orxvopt::putText(block->szList, "NOLIST");
  orxvopt::putText(block->szMdeck, "NOMDECK");
  orxvopt::putText(block->szOffset, "NOOFFSET");
  orxvopt::putText(block->szPptrace, "NOPPTRACE");
  orxvopt::putText(block->szObject, "OBJECT");
  orxvopt::putText(block->szTerminal, "TERMINAL");
  orxvopt::putText(block->szLibs, "SINGLE DYNAMIC");
  orxvopt::putText(block->szNatlang, "ENU");
  orxvopt::putText(block->szXinfo, "NODEF");
  orxvopt::putText(block->szXinfo2, "NOSYN");
  orxvopt::putText(block->szProbe, "PROBE");
  orxvopt::putText(block->szDllinit, "NODLLINIT");
  orxvopt::putText(block->szPp, "NOPP");
  orxvopt::putText(block->szMacro, "NOMACRO");
  orxvopt::putText(block->szMacroopts, "");
  orxvopt::putText(block->szSql, "NOSQL");
  orxvopt::putText(block->szQuil, "NOQUIL");
  orxvopt::putText(block->szPpopts, "");
  orxvopt::putText(block->szDbpwd, "");
  orxvopt::putText(block->szCurrency, "$");
  block->bSql = 0;
  orxvopt::putText(block->szSqlopts, "");
  block->bQuil = 0;
  orxvopt::putText(block->szQuilopts, "DECK PRINT");
  orxvopt::putText(block->szMsg, "*");
  orxvopt::putText(block->szMulticlose, "MULTICLOSE");
  orxvopt::putText(block->szByname, "BYNAME");
  // The same count the dialog's SaveOptions copies when it takes over the default block.
  block->ulSize = kOptionsSize;
}

// The defaults are built from literals above, so there is nothing to release.
void PhActOptionsUtil::FreeDefaultOptionsDLL() {}

// Gives 1 at the first byte that is not a blank and 0 when all eight are blanks. A NUL counts as
// not blank, so "" gives 1 and a shorter string is not read past its end.
int PhActOptionsUtil::is_empty(const char *text) {
  for (int i = 0; i < 8; ++i)
    if (text[i] != ' ')
      return 1;
  return 0;
}

// The unsigned parameter keeps the result within 0 to 255: 0xFF gives 255, with no sign extension.
unsigned PhActOptionsUtil::bin_to_int(unsigned char byte) { return byte; }

} // namespace orxvcopt
