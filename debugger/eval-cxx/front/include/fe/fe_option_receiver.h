// The option receiver: one operation per option the table names, and the
// evaluator's receiver.
#pragma once

#include "fe/fe_option_table.h"

#include <cstdint>

namespace orx::fe {

// Carries a matched command-line option from its table entry to the code that stores its effect.
// The parser fills an FeOptionArg and feInvokeOption adds the entry's value, then goes through
// either the entry's numbered member operation or its plain action function, which gets just the
// text. The base class gives operations 8 to 188 empty bodies, so a derived receiver overrides
// just what it supports. The evaluator's receiver writes through references to blocks owned
// elsewhere. Values kept in the settings reach the preprocessor block when feApplyOptions runs, so
// that call belongs after the options are parsed.
struct FeSettings;
struct FePpOptions;

// What one operation receives: a boolean, a value, a text or a zero-ended
// array.
struct FeOptionArg {
  // Starts true, so code that builds an argument for an option without a "no" form can leave it
  // alone.
  bool on = true;     // false for the "no" form
  // Its meaning depends on the entry that matched, so an operation has to know which of the three
  // kinds its option delivers.
  int32_t value = 0;  // entry value, numeric argument or suboption value
  int32_t value2 = 0; // second value (maxerr: severity code)
  // Null and an empty text are different cases. The struct borrows the pointer and frees nothing,
  // so an operation that keeps the text needs its own copy; FeSettings holds such texts as
  // std::string.
  const char *text = nullptr;    // text after "=" (null when none was given)
  // Borrowed as well, so the array has to outlive the call. Zero ends it and can't be a code, and
  // a negative code stands for the "no" form. For example, {1, -3, 0} given to feApplyValueList
  // sets the flags of the whole table, then clears the first one with code 3.
  const int32_t *list = nullptr; // suboption values, ended by 0
  // Kept apart from value so that the entry's own number is still available when value carries a
  // numeric argument or a suboption code.
  uint32_t entryValue = 0; // the entry's value field (set by feInvokeOption)
};

// Operations 8-188 in their order.
// clang-format off
#define FE_OPTION_OPERATIONS(X) \
  X(8, opt64bit) \
  X(9, optB) \
  X(10, optC) \
  X(11, optDefine) \
  X(12, optE) \
  X(13, optInclude) \
  X(14, optMakedep) \
  X(15, optOptimize) \
  X(16, optOptimizeLevel) \
  X(17, optP) \
  X(18, optInline) \
  X(19, optInlineLimit) \
  X(20, optInlineNames) \
  X(21, optS) \
  X(22, optWPass) \
  X(23, optA) \
  X(24, optAe) \
  X(25, optAlias) \
  X(26, optAlign) \
  X(27, optAlloca) \
  X(28, optAnsialias) \
  X(29, optArch) \
  X(30, optArchCommon) \
  X(31, optAssert) \
  X(32, optAssertList) \
  X(33, optAttr) \
  X(34, optAttrFull) \
  X(35, optAutoimported) \
  X(36, optAutothread) \
  X(37, optBitfields) \
  X(38, optBrowseFull) \
  X(39, optBrowse) \
  X(40, optCplusplusSuffix) \
  X(41, optCache) \
  X(42, optCplusplusMode) \
  X(43, optCflow) \
  X(44, optChars) \
  X(45, optCheck) \
  X(46, optCheckList) \
  X(47, optCincl) \
  X(48, optCompact) \
  X(49, optCompattovmangling) \
  X(50, optCpluscmt) \
  X(51, optCxref) \
  X(52, optLinkage) \
  X(53, optLinkageNames) \
  X(54, optDbcs) \
  X(55, optDbgunref) \
  X(56, optReserved56) \
  X(57, optDigraph) \
  X(58, optDollar) \
  X(59, optEh) \
  X(60, optEnum) \
  X(61, optExppragma) \
  X(62, optExtchk) \
  X(63, optQorv) \
  X(64, optFlag) \
  X(65, optNoflag) \
  X(66, optFloat) \
  X(67, optFlttrap) \
  X(68, optFlttrapList) \
  X(69, optFold) \
  X(70, optFplog) \
  X(71, optFullpath) \
  X(72, optFuncsect) \
  X(73, optG) \
  X(74, optGenidl) \
  X(75, optGenpcomp) \
  X(76, optGenproto) \
  X(77, optGenprotoList) \
  X(78, optGraphics) \
  X(79, optHalt) \
  X(80, optHeapdebug) \
  X(81, optHsflt) \
  X(82, optHssngl) \
  X(83, optIdirfirst) \
  X(84, optIfs) \
  X(85, optIgnerrno) \
  X(86, optIgnprag) \
  X(87, optImpi) \
  X(88, optIncludeEvents) \
  X(89, optInfo) \
  X(90, optInfoReset) \
  X(91, optInfoList) \
  X(92, optInitauto) \
  X(93, optInlglue) \
  X(94, optIpa) \
  X(95, optIsolatedCall) \
  X(96, optLanglvl) \
  X(97, optLongdouble) \
  X(98, optLibansi) \
  X(99, optLimit) \
  X(100, optLinedebug) \
  X(101, optLinedir) \
  X(102, optLint) \
  X(103, optList) \
  X(104, optListopt) \
  X(105, optLonglong) \
  X(106, optMacpstr) \
  X(107, optMaf) \
  X(108, optMapcr) \
  X(109, optNoMaxerr) \
  X(110, optMindebug) \
  X(111, optMisalign) \
  X(112, optNans) \
  X(113, optNestinc) \
  X(114, optOutput) \
  X(115, optObjmodel) \
  X(116, optOffset) \
  X(117, optOnce) \
  X(118, optOodb) \
  X(119, optOs) \
  X(120, optProfile) \
  X(121, optPascal) \
  X(122, optPdf1) \
  X(123, optPdf2) \
  X(124, optPhsinfo) \
  X(125, optPic) \
  X(126, optPponly) \
  X(127, optPrint) \
  X(128, optPriority) \
  X(129, optProto) \
  X(130, optPrv) \
  X(131, optPt) \
  X(132, optRndflt) \
  X(133, optRndsngl) \
  X(134, optRo) \
  X(135, optRoconst) \
  X(136, optRrm) \
  X(137, optRtti) \
  X(138, optRttiList) \
  X(139, optRwvftable) \
  X(140, optShowinc) \
  X(141, optSoftcheck) \
  X(142, optTov) \
  X(143, optTovearlyinit) \
  X(144, optTovgs) \
  X(145, optTovidl) \
  X(146, optTovincl) \
  X(147, optTovro) \
  X(148, optTovvolattr) \
  X(149, optSource) \
  X(150, optSpill) \
  X(151, optSrcmsg) \
  X(152, optStatsym) \
  X(153, optStdinc) \
  X(154, optStrict) \
  X(155, optSymtab) \
  X(156, optSyntaxonly) \
  X(157, optTabsize) \
  X(158, optTbtable) \
  X(159, optTempincSwitch) \
  X(160, optTempinc) \
  X(161, optTempmax) \
  X(162, optFurtherSwitch) \
  X(163, optTocdata) \
  X(164, optTune) \
  X(165, optTuneCommon) \
  X(166, optTwolink) \
  X(167, optUnique) \
  X(168, optUnroll) \
  X(169, optUpconv) \
  X(170, optUsepcomp) \
  X(171, optUsepcompDir) \
  X(172, optVftable) \
  X(173, optVolatileparms) \
  X(174, optWarnings) \
  X(175, optWait) \
  X(176, optWin32s) \
  X(177, optXcall) \
  X(178, optXcoff) \
  X(179, optXflag) \
  X(180, optXph2) \
  X(181, optXref) \
  X(182, optXrefFull) \
  X(183, optReserved183) \
  X(184, optMaxmemValue) \
  X(185, optUnrollValue) \
  X(186, optInitautoValue) \
  X(187, optLinkageName) \
  X(188, optMaxerrValue)
// clang-format on

inline constexpr int kFeOptionOperationCount = 189;

// The parser reaches its receiver through this base, as a plain pointer in FeOptionParser.
// Operations 0 to 7 supply the tables and the reports, and the rest apply options. None of the
// functions is pure, so the base class can be used by itself and then ignores every option
// operation.
class FeOptionReceiver {
public:
  virtual ~FeOptionReceiver() = default;

  // Operations 0-7.
  virtual FeOptionEntry *optionTable();
  // Const, unlike the option table, because the parser writes minLength, givenPositive and
  // specified into option entries but nothing into suboptions. An entry's subList is an index into
  // this table, and a null text ends each list. The evaluator's receiver overrides none of
  // operations 0 to 7, so these base versions serve it too.
  virtual const FeSubOption *subOptionTable();
  virtual void reportNotHere(const char *name);
  // The offending text comes first and the option's name second. Both have the same type, so
  // swapped arguments would still compile.
  virtual void reportBadValue(const char *text, const char *name);
  virtual void reportNeedsValue(const char *name);
  virtual void reportUnsupported(const char *name);
  virtual void reportNotInPragma(const char *name);
  virtual void reportRestricted(const char *name);

  // Operations 8-188; a receiver applies what it knows and ignores the rest.
#define FE_DECLARE_OPERATION(n, name)                                          \
  virtual void name(const FeOptionArg &) {}
  // Expands to one virtual function with an empty body for each row of the list. The row number is
  // dropped here, so declaration order follows the rows and not their numbers. The 181 rows and
  // the eight functions above make up the 189 of kFeOptionOperationCount, so a new row has to
  // change that constant as well.
  FE_OPTION_OPERATIONS(FE_DECLARE_OPERATION)
#undef FE_DECLARE_OPERATION
};

using FeOptionOperation = void (FeOptionReceiver::*)(const FeOptionArg &);
// Operation N (8-188); null outside that range.
FeOptionOperation feOptionOperation(int n);
// Applies ENTRY with ARG (and the entry's value): its operation, or its action
// with ARG's text.
void feInvokeOption(FeOptionReceiver &receiver, const FeOptionEntry &entry,
                    const FeOptionArg &arg);

// The actions that stand in the table instead of operations.
void feMaxerrAction(FeOptionReceiver &receiver, const char *text);
// Has the signature of FeOptionAction, so its address can stand in a table entry whose operation
// is kFeOptionAction (-1). An action sees neither the "no" flag nor the entry's value, so
// everything it needs has to be in the text.
void feMaxmemAction(FeOptionReceiver &receiver, const char *text);
void feUnrollAction(FeOptionReceiver &receiver, const char *text);
void feInitautoAction(FeOptionReceiver &receiver, const char *text);
// Splits a ":"-separated list of names and gives each to operation 187 with
// VALUE.
void feParseLinkageNames(FeOptionReceiver &receiver, const char *text,
                         int32_t value, const char *optionName);

// The receiver the evaluator uses: it stores into SETTINGS and the preprocessor
// block.
class FeEvaluatorOptionReceiver : public FeOptionReceiver {
public:
  // Stores references and copies nothing, so both blocks must outlive the receiver. The reference
  // members also make the class non-assignable.
  FeEvaluatorOptionReceiver(FeSettings &settings, FePpOptions &pp)
      : s_(settings), pp_(pp) {}

  // These overrides follow the operation numbers, but their order has no effect on dispatch, which
  // the base class fixes. The override keyword turns a name that has no row in the list into a
  // compile error.
  void optB(const FeOptionArg &a) override;
  void optC(const FeOptionArg &a) override;
  void optDefine(const FeOptionArg &a) override;
  void optInclude(const FeOptionArg &a) override;
  void optMakedep(const FeOptionArg &a) override;
  void optOptimize(const FeOptionArg &a) override;
  void optOptimizeLevel(const FeOptionArg &a) override;
  // The setting p starts true and this option clears it, the reverse of most switches in
  // FeSettings.
  void optP(const FeOptionArg &a) override;
  void optInline(const FeOptionArg &a) override;
  void optA(const FeOptionArg &a) override;
  void optAe(const FeOptionArg &a) override;
  void optAlias(const FeOptionArg &a) override;
  void optAlign(const FeOptionArg &a) override;
  void optAnsialias(const FeOptionArg &a) override;
  void optAttr(const FeOptionArg &a) override;
  void optAttrFull(const FeOptionArg &a) override;
  // The target is the layout code's record and not the settings. While feLayoutSettings is null
  // the option isn't stored.
  void optAutoimported(const FeOptionArg &a) override;
  void optAutothread(const FeOptionArg &a) override;
  void optBitfields(const FeOptionArg &a) override;
  void optBrowseFull(const FeOptionArg &a) override;
  void optCplusplusMode(const FeOptionArg &a) override;
  void optChars(const FeOptionArg &a) override;
  // The list form, operation 46, has no override in this class, so it falls to the empty base
  // body.
  void optCheck(const FeOptionArg &a) override;
  void optCincl(const FeOptionArg &a) override;
  void optCompattovmangling(const FeOptionArg &a) override;
  void optDbcs(const FeOptionArg &a) override;
  void optDbgunref(const FeOptionArg &a) override;
  void optDigraph(const FeOptionArg &a) override;
  void optDollar(const FeOptionArg &a) override;
  void optEh(const FeOptionArg &a) override;
  void optExppragma(const FeOptionArg &a) override;
  void optFlag(const FeOptionArg &a) override;
  void optNoflag(const FeOptionArg &a) override;
  // feOptionsDone checks g against linedebug once parsing is over, so the two options may come in
  // either order.
  void optG(const FeOptionArg &a) override;
  void optHalt(const FeOptionArg &a) override;
  void optHeapdebug(const FeOptionArg &a) override;
  void optIdirfirst(const FeOptionArg &a) override;
  void optIfs(const FeOptionArg &a) override;
  void optIgnprag(const FeOptionArg &a) override;
  void optImpi(const FeOptionArg &a) override;
  // The info groups live in the last element of infoStates. The preprocessor's message switches
  // follow them when feInfoApply or feApplyInfoState copies that state across.
  void optInfo(const FeOptionArg &a) override;
  void optInfoReset(const FeOptionArg &a) override;
  void optInfoList(const FeOptionArg &a) override;
  // The level also affects the language-level macros, which are defined when a source begins and
  // not when the option is read.
  void optLanglvl(const FeOptionArg &a) override;
  void optLongdouble(const FeOptionArg &a) override;
  void optLibansi(const FeOptionArg &a) override;
  void optLinedebug(const FeOptionArg &a) override;
  void optList(const FeOptionArg &a) override;
  void optListopt(const FeOptionArg &a) override;
  void optLonglong(const FeOptionArg &a) override;
  void optMacpstr(const FeOptionArg &a) override;
  void optMapcr(const FeOptionArg &a) override;
  void optNoMaxerr(const FeOptionArg &a) override;
  void optMindebug(const FeOptionArg &a) override;
  void optNestinc(const FeOptionArg &a) override;
  void optObjmodel(const FeOptionArg &a) override;
  void optOnce(const FeOptionArg &a) override;
  void optOodb(const FeOptionArg &a) override;
  void optProfile(const FeOptionArg &a) override;
  void optPascal(const FeOptionArg &a) override;
  void optPhsinfo(const FeOptionArg &a) override;
  // In the preprocessor's listing byte this switch is bit 0x20 and source is bit 0x01, so the two
  // together give 0x21.
  void optPponly(const FeOptionArg &a) override;
  void optPrint(const FeOptionArg &a) override;
  void optPrv(const FeOptionArg &a) override;
  void optRo(const FeOptionArg &a) override;
  void optRtti(const FeOptionArg &a) override;
  void optRttiList(const FeOptionArg &a) override;
  void optRwvftable(const FeOptionArg &a) override;
  void optSoftcheck(const FeOptionArg &a) override;
  void optTov(const FeOptionArg &a) override;
  void optTovearlyinit(const FeOptionArg &a) override;
  void optTovgs(const FeOptionArg &a) override;
  void optTovincl(const FeOptionArg &a) override;
  void optTovro(const FeOptionArg &a) override;
  void optTovvolattr(const FeOptionArg &a) override;
  void optSource(const FeOptionArg &a) override;
  void optSrcmsg(const FeOptionArg &a) override;
  // The setting is called stdincOff, so its sense is the opposite of the option's name.
  void optStdinc(const FeOptionArg &a) override;
  void optSyntaxonly(const FeOptionArg &a) override;
  void optTabsize(const FeOptionArg &a) override;
  void optTempinc(const FeOptionArg &a) override;
  void optTempmax(const FeOptionArg &a) override;
  void optFurtherSwitch(const FeOptionArg &a) override;
  void optVftable(const FeOptionArg &a) override;
  // Writes to the shared generation record, which isn't part of either block held here, so
  // separate receivers affect the same byte.
  void optWin32s(const FeOptionArg &a) override;
  void optXref(const FeOptionArg &a) override;
  void optXrefFull(const FeOptionArg &a) override;
  // The severity code arrives in value2. It isn't yet the limit that errors are compared with:
  // feOptionsDone later turns maxerrSeverity into severityLimit.
  void optMaxerrValue(const FeOptionArg &a) override;

private:
  FeSettings &s_;
  // Some switches, such as dollar, exist both here and in the settings. feApplyOptions copies the
  // settings' version over, so a change made just here to such a field can be overwritten.
  FePpOptions &pp_;
};

} // namespace orx::fe
