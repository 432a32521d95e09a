// The evaluator's option receiver: stores options into the settings and the
// preprocessor block.
#include "driver/fe_driver.h"
#include "fe/fe_align_rule.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_option_receiver.h"
#include "fe/fe_option_records.h"
#include "fe/fe_options.h"
#include "tov/tov_release_order.h"
#include "tov/tov_state.h"

#include <cctype>
#include <string>
#include <string_view>

namespace orx::fe {

namespace {

std::string lowered(const char *text) {
  std::string out = text ? text : "";
  for (char &c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Severity letters of "flag" and "halt"; -1 for anything else.
int severityLetter(char c) {
  switch (c) {
  case 'i':
    return 0;
  case 'w':
    return 4;
  case 'e':
    return 8;
  case 's':
    return 12;
  case 'u':
    return 16;
  default:
    return -1;
  }
}

const char *orEmpty(const char *text) { return text ? text : ""; }

// The word of suboption list LIST whose value is V.
const char *subOptionWord(int32_t list, int32_t v) {
  for (const FeSubOption *s = feSubOptionTable() + list; s->text; ++s)
    if (s->value == v)
      return s->text;
  return "";
}

// Calls ADD for each non-empty piece of TEXT between SEPARATORs; answers the
// number of empty pieces.
template <class Add>
int forEachPiece(std::string_view text, char separator, Add add) {
  int empty = 0;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    std::string piece(
        text.substr(start, end == std::string_view::npos ? end : end - start));
    if (piece.empty())
      ++empty;
    else
      add(piece);
    if (end == std::string_view::npos)
      return empty;
    start = end + 1;
  }
}

} // namespace

void FeEvaluatorOptionReceiver::optB(const FeOptionArg &a) {
  if (a.text)
    s_.bText = a.text;
  else
    s_.bText.reset();
}
void FeEvaluatorOptionReceiver::optC(const FeOptionArg &a) { s_.c = a.on; }
void FeEvaluatorOptionReceiver::optDefine(const FeOptionArg &a) {
  if (a.text)
    feAddDefineText(a.text, a.entryValue != 0);
}
void FeEvaluatorOptionReceiver::optInclude(const FeOptionArg &a) {
  if (a.text && std::string_view(a.text).size() <= 256)
    feAddIncludeDir(a.text);
}
void FeEvaluatorOptionReceiver::optMakedep(const FeOptionArg &a) {
  s_.makedep = a.on;
}

void FeEvaluatorOptionReceiver::optOptimize(const FeOptionArg &a) {
  s_.optimize = a.on ? feGenOptimizeLevels().defaultLevel : 0;
}

void FeEvaluatorOptionReceiver::optOptimizeLevel(const FeOptionArg &a) {
  if (a.value < 0 || a.value > 4 || a.value > feGenOptimizeLevels().maxLevel) {
    std::string level = std::to_string(a.value);
    reportBadValue(level.c_str(), "optimize");
    return;
  }
  s_.optimize = static_cast<uint8_t>(a.value);
}

void FeEvaluatorOptionReceiver::optP(const FeOptionArg &) { s_.p = false; }
void FeEvaluatorOptionReceiver::optInline(const FeOptionArg &a) {
  s_.inlineMode = a.on ? 2 : 1;
}
void FeEvaluatorOptionReceiver::optA(const FeOptionArg &a) { s_.a = a.on; }
void FeEvaluatorOptionReceiver::optAe(const FeOptionArg &a) { s_.ae = a.on; }

void FeEvaluatorOptionReceiver::optAlias(const FeOptionArg &a) {
  for (const int32_t *v = a.list; v && *v; ++v) {
    if (*v == 6 || *v == -6) {
      s_.ansialias = *v > 0;
      continue;
    }
    FeSourcePosition pos = feCurrentPpPosition();
    feReportAtLine(3763, pos.fileIndex, pos.line,
                   subOptionWord(0, *v < 0 ? -*v : *v), "alias");
    return;
  }
}

void FeEvaluatorOptionReceiver::optAlign(const FeOptionArg &a) {
  uint8_t code;
  switch (a.value) {
  case 0:
  case 1:
  case 10:
    code = 2;
    break;
  case 2:
    code = 3;
    break;
  case 5:
  case 11:
    code = 1;
    break;
  case 6:
    code = 5;
    break;
  case 7:
  case 8:
    code = 13;
    break;
  case 9:
    if (fePragmaContext()) {
      reportBadValue(subOptionWord(6, a.value), "align");
      return;
    }
    code = 25;
    break;
  default:
    reportBadValue(subOptionWord(6, a.value), "align");
    return;
  }
  if (fePragmaContext())
    s_.targetAlignment = code;
  else
    s_.alignStack.top = feAlignRuleOp(code, s_.alignStack.top, nullptr);
}

void FeEvaluatorOptionReceiver::optAnsialias(const FeOptionArg &a) {
  s_.ansialias = a.on;
}
void FeEvaluatorOptionReceiver::optAttr(const FeOptionArg &a) {
  if (s_.attr != 2)
    s_.attr = a.on ? 1 : 0;
}
void FeEvaluatorOptionReceiver::optAttrFull(const FeOptionArg &) {
  s_.attr = 2;
}
void FeEvaluatorOptionReceiver::optAutoimported(const FeOptionArg &a) {
  if (feLayoutSettings)
    feLayoutSettings->autoimported = a.on;
}
void FeEvaluatorOptionReceiver::optAutothread(const FeOptionArg &a) {
  s_.autothread = a.on;
}
void FeEvaluatorOptionReceiver::optBitfields(const FeOptionArg &a) {
  s_.signedBitfields = a.value == 0;
}

void FeEvaluatorOptionReceiver::optBrowseFull(const FeOptionArg &) {
  s_.browseFull = true;
  s_.browse = true;
  s_.browseLevel = 2;
  s_.bText = "-qbrowsefull";
}

void FeEvaluatorOptionReceiver::optCplusplusMode(const FeOptionArg &a) {
  s_.cplusplus = a.on;
}
void FeEvaluatorOptionReceiver::optChars(const FeOptionArg &a) {
  s_.signedChars = a.value == 0;
}
void FeEvaluatorOptionReceiver::optCheck(const FeOptionArg &a) {
  s_.check[0] = s_.check[1] = s_.check[2] = a.on;
}

void FeEvaluatorOptionReceiver::optCincl(const FeOptionArg &a) {
  if (!a.text) {
    s_.cIncludeSwitch = a.on;
    return;
  }
  int empty = forEachPiece(a.text, ':', [](const std::string &dir) {
    feAddCIncludeDir(dir.c_str(), true);
  });
  for (int i = 0; i < empty; ++i)
    reportBadValue("", "cincl");
  s_.cIncludeSwitch = true;
}

void FeEvaluatorOptionReceiver::optCompattovmangling(const FeOptionArg &a) {
  s_.compattovmangling = a.on;
}
void FeEvaluatorOptionReceiver::optDbcs(const FeOptionArg &a) {
  s_.dbcs = a.on;
}
void FeEvaluatorOptionReceiver::optDbgunref(const FeOptionArg &a) {
  s_.dbgunref = a.on;
}
void FeEvaluatorOptionReceiver::optDigraph(const FeOptionArg &a) {
  s_.digraph = a.on;
}
void FeEvaluatorOptionReceiver::optDollar(const FeOptionArg &a) {
  s_.dollar = a.on;
}
void FeEvaluatorOptionReceiver::optEh(const FeOptionArg &a) { s_.eh = a.on; }
void FeEvaluatorOptionReceiver::optExppragma(const FeOptionArg &a) {
  s_.exppragma = a.on;
  pp_.exppragma = a.on;
}

void FeEvaluatorOptionReceiver::optFlag(const FeOptionArg &a) {
  std::string t = lowered(a.text);
  int first = t.size() >= 1 ? severityLetter(t[0]) : -1;
  int second = first;
  bool ok = first >= 0 && (t.size() == 1 || t.size() == 3);
  if (ok && t.size() == 3) {
    second = severityLetter(t[2]);
    ok = t[1] == ':' && second >= 0;
  }
  if (!ok) {
    reportBadValue(orEmpty(a.text), "flag");
    return;
  }
  s_.flagLevels[0] = static_cast<uint16_t>(first);
  s_.flagLevels[1] = static_cast<uint16_t>(second);
}

void FeEvaluatorOptionReceiver::optNoflag(const FeOptionArg &) {
  reportUnsupported("noflag");
}

void FeEvaluatorOptionReceiver::optG(const FeOptionArg &a) {
  s_.debug = a.on;
  if (a.on)
    s_.linedebug = true;
}

void FeEvaluatorOptionReceiver::optHalt(const FeOptionArg &a) {
  std::string t = lowered(a.text);
  int level = t.size() == 1 ? severityLetter(t[0]) : -1;
  if (level < 0) {
    reportBadValue(orEmpty(a.text), "halt");
    return;
  }
  if (level < s_.haltLevel)
    s_.haltLevel = static_cast<uint16_t>(level);
}

void FeEvaluatorOptionReceiver::optHeapdebug(const FeOptionArg &a) {
  s_.heapdebug = a.on;
}
void FeEvaluatorOptionReceiver::optIdirfirst(const FeOptionArg &a) {
  s_.idirfirst = a.on;
}
void FeEvaluatorOptionReceiver::optIfs(const FeOptionArg &a) { s_.ifs = a.on; }

void FeEvaluatorOptionReceiver::optIgnprag(const FeOptionArg &a) {
  for (const int32_t *v = a.list; v && *v; ++v) {
    if (*v == 3 || *v == 5)
      s_.honourDisjoint = false;
    if (*v == 4 || *v == 5)
      s_.honourIsolatedCall = false;
  }
}

void FeEvaluatorOptionReceiver::optImpi(const FeOptionArg &a) {
  s_.impi = a.on;
}

void FeEvaluatorOptionReceiver::optInfo(const FeOptionArg &a) {
  if (!fePragmaContext())
    feInfoPush(s_);
  FeInfoState &g = s_.infoStates.back();
  g.fill(a.on ? 1 : 0);
  if (a.on)
    g[35] = 0;
  feInfoApply(s_, pp_);
}

void FeEvaluatorOptionReceiver::optInfoReset(const FeOptionArg &) {
  if (!fePragmaContext())
    feInfoPop(s_);
  feInfoApply(s_, pp_);
}

void FeEvaluatorOptionReceiver::optInfoList(const FeOptionArg &a) {
  if (!fePragmaContext())
    feInfoPush(s_);
  if (!a.list || a.list[0] != 1)
    return;
  FeInfoState &g = s_.infoStates.back();
  g.fill(1);
  g[7] = 0;
  feInfoApply(s_, pp_);
}

void FeEvaluatorOptionReceiver::optLanglvl(const FeOptionArg &a) {
  if (!a.text)
    return;
  std::string t = lowered(a.text);
  if (t == "compat") {
    s_.languageLevel = kFeLevelCompat;
    s_.overload = true;
  } else if (t == "ansi") {
    s_.languageLevel = kFeLevelAnsi;
    s_.overload = false;
    pp_.dollar = false;
  } else if (t == "extended") {
    s_.languageLevel = kFeLevelExtended;
    s_.overload = false;
    pp_.dollar = true;
  } else {
    reportBadValue(a.text, "langlvl");
  }
}

void FeEvaluatorOptionReceiver::optLongdouble(const FeOptionArg &a) {
  s_.longdouble = a.on;
}
void FeEvaluatorOptionReceiver::optLibansi(const FeOptionArg &a) {
  s_.libansi = a.on;
}
void FeEvaluatorOptionReceiver::optLinedebug(const FeOptionArg &a) {
  s_.linedebug = a.on;
}
void FeEvaluatorOptionReceiver::optList(const FeOptionArg &a) {
  s_.list = a.on;
}
void FeEvaluatorOptionReceiver::optListopt(const FeOptionArg &a) {
  s_.listopt = a.on;
}
void FeEvaluatorOptionReceiver::optLonglong(const FeOptionArg &a) {
  s_.longlong = a.on;
}
void FeEvaluatorOptionReceiver::optMacpstr(const FeOptionArg &a) {
  s_.macpstr = a.on;
}
void FeEvaluatorOptionReceiver::optMapcr(const FeOptionArg &a) {
  s_.mapcr = a.on;
}
void FeEvaluatorOptionReceiver::optNoMaxerr(const FeOptionArg &) {
  s_.maxerrCount = 0;
}
void FeEvaluatorOptionReceiver::optMindebug(const FeOptionArg &a) {
  s_.mindebug = a.on;
}

void FeEvaluatorOptionReceiver::optNestinc(const FeOptionArg &a) {
  if (a.value <= 0) {
    std::string v = std::to_string(a.value);
    reportBadValue(v.c_str(), "nestinc");
    return;
  }
  pp_.includeNesting = static_cast<uint32_t>(a.value);
}

void FeEvaluatorOptionReceiver::optObjmodel(const FeOptionArg &a) {
  if (a.value == 0)
    s_.objectModel = 1;
  else if (a.value == 2)
    s_.objectModel = 3;
}

void FeEvaluatorOptionReceiver::optOnce(const FeOptionArg &a) {
  s_.once = a.on;
}
void FeEvaluatorOptionReceiver::optOodb(const FeOptionArg &a) {
  s_.oodb = a.on;
}
void FeEvaluatorOptionReceiver::optProfile(const FeOptionArg &a) {
  s_.profile = a.on;
}
void FeEvaluatorOptionReceiver::optPascal(const FeOptionArg &a) {
  s_.pascal = a.on;
}
void FeEvaluatorOptionReceiver::optPhsinfo(const FeOptionArg &a) {
  s_.phsinfo = a.on;
}
void FeEvaluatorOptionReceiver::optPponly(const FeOptionArg &a) {
  s_.pponly = a.on;
}
void FeEvaluatorOptionReceiver::optPrint(const FeOptionArg &a) {
  s_.print = a.on;
}
void FeEvaluatorOptionReceiver::optPrv(const FeOptionArg &a) { s_.prv = a.on; }
void FeEvaluatorOptionReceiver::optRo(const FeOptionArg &a) { s_.ro = a.on; }
void FeEvaluatorOptionReceiver::optRtti(const FeOptionArg &a) {
  s_.rttiMode = a.on ? 1 : 0;
}
void FeEvaluatorOptionReceiver::optRttiList(const FeOptionArg &a) {
  if (a.value >= 0 && a.value <= 2)
    s_.rttiMode = static_cast<uint8_t>(a.value + 1);
}
void FeEvaluatorOptionReceiver::optRwvftable(const FeOptionArg &a) {
  s_.rwvftable = a.on;
}
void FeEvaluatorOptionReceiver::optSoftcheck(const FeOptionArg &a) {
  s_.softcheck = a.on;
}
void FeEvaluatorOptionReceiver::optTov(const FeOptionArg &a) { s_.tov = a.on; }
void FeEvaluatorOptionReceiver::optTovearlyinit(const FeOptionArg &a) {
  s_.tovearlyinit = a.on;
}
void FeEvaluatorOptionReceiver::optTovgs(const FeOptionArg &a) {
  s_.tovgs = a.on;
}

void FeEvaluatorOptionReceiver::optTovincl(const FeOptionArg &a) {
  if (!a.on || !a.text) {
    reportBadValue(orEmpty(a.text), "tovinc");
    return;
  }
  int empty = forEachPiece(a.text, ';', [](const std::string &dir) {
    feAddTovIncludeDir(dir.c_str());
  });
  for (int i = 0; i < empty; ++i)
    reportBadValue("", "tovinc");
}

void FeEvaluatorOptionReceiver::optTovro(const FeOptionArg &a) {
  if (!a.text) {
    reportBadValue("", "tovro");
    return;
  }
  // Every class named is kept, in order; the driver writes them when the unit has been read.
  tovRequestReleaseOrder(tovState(), a.text);
}

void FeEvaluatorOptionReceiver::optTovvolattr(const FeOptionArg &a) {
  s_.tovvolattr = a.on;
}
void FeEvaluatorOptionReceiver::optSource(const FeOptionArg &a) {
  s_.source = a.on;
}
void FeEvaluatorOptionReceiver::optSrcmsg(const FeOptionArg &a) {
  s_.srcmsg = a.on;
}
void FeEvaluatorOptionReceiver::optStdinc(const FeOptionArg &a) {
  s_.stdincOff = !a.on;
}
void FeEvaluatorOptionReceiver::optSyntaxonly(const FeOptionArg &a) {
  s_.syntaxonly = a.on;
  s_.listingSuppress = !a.on;
}
void FeEvaluatorOptionReceiver::optTabsize(const FeOptionArg &a) {
  pp_.tabWidth = static_cast<uint32_t>(a.value);
}

void FeEvaluatorOptionReceiver::optTempinc(const FeOptionArg &a) {
  s_.tempinc = a.on;
  if (a.on && a.text)
    s_.tempincDir = a.text;
  else
    s_.tempincDir.reset();
}

void FeEvaluatorOptionReceiver::optTempmax(const FeOptionArg &a) {
  s_.tempmax = static_cast<uint32_t>(a.value);
}
void FeEvaluatorOptionReceiver::optFurtherSwitch(const FeOptionArg &a) {
  s_.furtherSwitch = a.on;
}
void FeEvaluatorOptionReceiver::optVftable(const FeOptionArg &a) {
  s_.vftable = a.on ? 1 : 2;
}
void FeEvaluatorOptionReceiver::optWin32s(const FeOptionArg &a) {
  feSharedGenerationSupport().win32s = a.on;
}

void FeEvaluatorOptionReceiver::optXref(const FeOptionArg &a) {
  if (s_.xref != 2)
    s_.xref = a.on ? 1 : 0;
  s_.crossReference = s_.xref != 0;
}
void FeEvaluatorOptionReceiver::optXrefFull(const FeOptionArg &) {
  s_.xref = 2;
  s_.crossReference = true;
}

void FeEvaluatorOptionReceiver::optMaxerrValue(const FeOptionArg &a) {
  s_.maxerrCount = static_cast<uint16_t>(a.value);
  s_.maxerrSeverity = static_cast<uint8_t>(a.value2);
}

} // namespace orx::fe
