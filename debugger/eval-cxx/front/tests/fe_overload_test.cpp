// Overload resolution over hand-made overload sets: the choices against clang's on the same sets,
// the tie-breaks, and the messages of a failed choice.
#include "fakes/fe_defined_types.h"
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_check.h"
#include "fe/fe_conversion.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_overload.h"
#include "fe/fe_scope.h"
#include "fe/fe_special_names.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

using testing::RecordingDiagnostics;

constexpr uint32_t kReportBoth = kFeResolveReportNoMatch | kFeResolveReportAmbiguity;
const FeSrcPos kAt{1, 0, 7, 3};

// One declaration of an overload set.
struct Candidate {
  const char *tag;
  std::vector<FeType *> params;
  uint8_t qualifiers = 0; // of a member function
  bool varargs = false;
  int defaults = 0; // trailing parameters with a default argument
  bool frontEnd = false;
};

class Overloads : public ::testing::Test {
protected:
  void SetUp() override {
    savedCompat = feCompatLevel();
    feCompatLevel() = false;
    feConversionCacheClear();
    a = makeClass("A");
    b = makeClass("B");
    d = makeClass("D");
    b->bases.push_back(FeBaseEntry{a});
    d->bases.push_back(FeBaseEntry{b});
  }
  void TearDown() override {
    feCompatLevel() = savedCompat;
    sets.clear();
    classes.clear();
    enums.clear();
    feConversionCacheClear();
    feFunctionTypesClear();
    feBuiltinTypeCacheClear();
  }
  FeClassType *makeClass(const char *name) {
    return testing::definedClass(classes, name);
  }
  FeEnumType *makeEnum(const char *name) {
    return testing::enumeration(enums, name);
  }
  // The overload set NAME of CANDIDATES in SCOPE (a class makes member functions); the tags of
  // its declarations go into `tags`.
  FeFunctionDecl *declare(const char *name, const std::vector<Candidate> &candidates,
                          FeScope *scope = nullptr, FeIdent *ident = nullptr) {
    FeFunctionDecl *head = nullptr;
    FeFunctionDecl **tail = &head;
    for (const Candidate &c : candidates) {
      auto *decl = new FeFunctionDecl(ident ? ident : identLookup(name, -1, true), scope);
      FeFunctionType *fn = feNewFunctionType(feBuiltinType('v'));
      for (size_t i = 0; i < c.params.size(); ++i) {
        FeParamEntry p;
        p.type = c.params[i];
        if (i + c.defaults >= c.params.size())
          p.defaultText = "0";
        fn->params.push_back(std::move(p));
      }
      fn->varargs = c.varargs;
      fn->qualifiers = c.qualifiers;
      decl->type = fn;
      decl->storage = scope ? 99 : 0;
      if (c.frontEnd)
        decl->flags |= kFeDeclImplicit;
      tags[decl] = c.tag;
      *tail = decl;
      tail = &decl->nextOverload;
    }
    sets.emplace_back(head); // the first declaration owns the rest
    return head;
  }
  static FeExpr *value(FeType *type) {
    FeExpr *e = makeTypedLeafExpr(nullptr, kAt, type);
    e->flags = (e->flags & ~kFeExprGenerated) | kFeExprChecked | kFeExprLvalue;
    return e;
  }
  static void fill(FeExprList &list, const std::vector<FeType *> &types) {
    for (FeType *t : types)
      list.append(value(t));
  }
  // The tag of the choice, "builtin", "ambiguous" or "none".
  std::string outcome(FeDecl *chosen, int winners) const {
    if (winners > 1)
      return "ambiguous";
    if (winners == 0)
      return "none";
    return chosen ? tags.at(chosen) : "builtin";
  }
  // Resolves a call of SET with arguments of TYPES (on an object of OBJECTTYPE, when given).
  std::string call(FeDecl *set, const std::vector<FeType *> &types, FeType *objectType = nullptr,
                   uint32_t report = 0) {
    FeExprList arguments;
    fill(arguments, types);
    feAddFunctionCandidates(set, false, static_cast<int>(types.size()));
    int winners = -1;
    FeDecl *chosen = feResolveOverload(&arguments, report, 0, objectType, false, set, nullptr,
                                       nullptr, &kAt, nullptr, &winners);
    EXPECT_EQ(feCandidateList(), nullptr);
    return outcome(chosen, winners);
  }
  // As clang names the outcome: with viable candidates but no single best, "ambiguous".
  std::string choice(std::string outcome) {
    const std::vector<int> said = diags.numbers();
    diags.clear();
    if (outcome == "none" && !said.empty() && said.front() == 3231)
      return "ambiguous";
    return outcome;
  }
  // Resolves `l + r` over the non-member operator set SET and the built-in addition.
  std::string add(FeDecl *set, FeType *l, FeType *r, uint32_t report = 0) {
    FeExprRef node(makeBinary<FeAddExpr>(nullptr, kAt, value(l), value(r)));
    auto *plus = static_cast<FeBinaryExpr *>(node.node);
    FeExprList arguments;
    arguments.append(plus->left);
    arguments.append(plus->right);
    feAddFunctionCandidates(set, false, 2);
    feAddBuiltinCandidate(plus, 2);
    int winners = -1;
    FeDecl *chosen = feResolveOverload(&arguments, report, 0, nullptr, false, nullptr, set, nullptr,
                                       &kAt, nullptr, &winners);
    return outcome(chosen, winners);
  }

  testing::ScopedIdentTables tables;
  RecordingDiagnostics diags;
  std::vector<std::unique_ptr<FeClassType>> classes;
  std::vector<std::unique_ptr<FeEnumType>> enums;
  std::vector<std::unique_ptr<FeFunctionDecl>> sets;
  std::map<const FeDecl *, std::string> tags;
  FeClassType *a = nullptr, *b = nullptr, *d = nullptr;
  bool savedCompat = false;
};

FeType *t(char letter) { return feBuiltinType(letter); }
FeType *ptr(FeType *type) { return FeType::pointerTo(type, nullptr); }

// What clang chose for each case of the overloads file.
std::map<std::string, std::string> clangChoices() {
  const char *env = std::getenv("FE_OVERLOAD_DIR");
  const std::string dir = env ? env : ".";
  const std::string command =
      "python3 " + dir + "/clang_callees.py " + dir + "/overloads.cpp 2>/dev/null";
  std::map<std::string, std::string> out;
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe)
    return out;
  std::array<char, 256> line{};
  while (fgets(line.data(), line.size(), pipe)) {
    std::istringstream words(line.data());
    std::string name, choice;
    if (words >> name >> choice)
      out[name] = choice;
  }
  pclose(pipe);
  return out;
}

// The sets and calls of overloads.cpp, built in the front end: each choice is clang's.
TEST_F(Overloads, ChoicesAgreeWithClang) {
  const std::map<std::string, std::string> expected = clangChoices();
  ASSERT_EQ(expected.size(), 15u) << "the oracle did not run";
  std::map<std::string, std::string> ours;
  ours["promote"] =
      choice(call(declare("f", {{"promote.int", {t('i')}}, {"promote.long", {t('l')}}}), {t('s')},
                  nullptr, kReportBoth));
  ours["crossed"] = choice(
      call(declare("f", {{"crossed.il", {t('i'), t('l')}}, {"crossed.li", {t('l'), t('i')}}}),
           {t('i'), t('i')}, nullptr, kReportBoth));
  FeClassType *s = makeClass("S");
  FeDecl *m = declare("m", {{"constness.plain", {}}, {"constness.const", {}, kFeKindConst}}, s);
  ours["constness.onconst"] =
      choice(call(m, {}, FeType::qualifiedVariant(true, false, s), kReportBoth));
  ours["constness.onplain"] = choice(call(m, {}, s, kReportBoth));
  ours["derived"] = choice(call(declare("g", {{"derived.b", {ptr(b)}}, {"derived.a", {ptr(a)}}}),
                                {ptr(d)}, nullptr, kReportBoth));
  ours["voidptr"] =
      choice(call(declare("p", {{"voidptr.void", {ptr(t('v'))}}, {"voidptr.a", {ptr(a)}}}),
                  {ptr(d)}, nullptr, kReportBoth));
  ours["twoconversions"] = choice(
      call(declare("f", {{"twoconversions.double", {t('d')}}, {"twoconversions.long", {t('l')}}}),
           {t('i')}, nullptr, kReportBoth));
  ours["exact"] = choice(call(declare("f", {{"exact.char", {t('c')}}, {"exact.int", {t('i')}}}),
                              {t('c')}, nullptr, kReportBoth));
  ours["floating"] =
      choice(call(declare("f", {{"floating.double", {t('d')}}, {"floating.int", {t('i')}}}),
                  {t('f')}, nullptr, kReportBoth));
  ours["ellipsis"] =
      choice(call(declare("f", {{"ellipsis.int", {t('i')}}, {"ellipsis.dots", {}, 0, true}}),
                  {t('d')}, nullptr, kReportBoth));
  ours["defaults"] = choice(call(
      declare("h", {{"defaults.two", {t('i'), t('i')}, 0, false, 1}, {"defaults.one", {t('i')}}}),
      {t('i')}, nullptr, kReportBoth));
  FeIdent *plus = feOperatorIdent(166);
  ASSERT_STREQ(feSpecialName(166), "__pl");
  FeEnumType *e = makeEnum("E");
  FeEnumType *f = makeEnum("F");
  ours["enumop"] = choice(
      add(declare("", {{"enumop.user", {e, t('i')}}}, nullptr, plus), e, t('i'), kReportBoth));
  ours["enumtie"] = choice(
      add(declare("", {{"enumtie.user", {e, t('l')}}}, nullptr, plus), e, t('i'), kReportBoth));
  ours["enumbuiltin"] = choice(
      add(declare("", {{"enumbuiltin.user", {f, t('i')}}}, nullptr, plus), e, t('i'), kReportBoth));
  FeClassType *v = makeClass("V");
  ours["classop"] =
      choice(add(declare("", {{"classop.user", {v, v}}}, nullptr, plus), v, v, kReportBoth));
  EXPECT_EQ(ours, expected);
}

// Each loses a position: no winner, 3231 with the undominated viable candidates listed; a third
// candidate worse at every position is not listed.
TEST_F(Overloads, NoBestCandidateListsTheUndominatedOnes) {
  FeDecl *set =
      declare("f", {{"il", {t('i'), t('l')}}, {"li", {t('l'), t('i')}}, {"ll", {t('l'), t('l')}}});
  EXPECT_EQ(call(set, {t('i'), t('i')}, nullptr, kReportBoth), "none");
  ASSERT_EQ(diags.numbers(), (std::vector<int>{3231, 3232, 3232}));
  EXPECT_EQ(diags.insert(0, 0), "f");
  std::vector<std::string> listed{diags.insert(1, 0), diags.insert(2, 0)};
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"f(int,long)", "f(long,int)"}));
  for (const FeDiagnostic &r : diags.reports)
    EXPECT_EQ(static_cast<long>(r.position.line), kAt.line);
  // Without the report flag nothing is said.
  diags.clear();
  EXPECT_EQ(call(set, {t('i'), t('i')}), "none");
  EXPECT_TRUE(diags.reports.empty());
}

TEST_F(Overloads, TwoEqualCandidatesAreAnAmbiguity) {
  FeDecl *set = declare("f", {{"double", {t('d')}}, {"long", {t('l')}}});
  EXPECT_EQ(call(set, {t('i')}, nullptr, kReportBoth), "ambiguous");
  ASSERT_EQ(diags.numbers(), (std::vector<int>{3071, 3232, 3232}));
  EXPECT_EQ(diags.insert(0, 0), "f");
  diags.clear();
  EXPECT_EQ(call(set, {t('i')}, nullptr, kFeResolveReportNoMatch), "ambiguous");
  EXPECT_TRUE(diags.reports.empty());
}

// The implicit object: a const object drops non-const members; on a plain object a const member
// ranks 17, is weak, and counts only while no candidate that is not weak came.
TEST_F(Overloads, ImplicitObjectQualifiers) {
  FeClassType *s = makeClass("S");
  FeType *constS = FeType::qualifiedVariant(true, false, s);
  FeDecl *onlyPlain = declare("m", {{"plain", {}}}, s);
  EXPECT_EQ(call(onlyPlain, {}, constS), "none");
  FeDecl *onlyConst = declare("m", {{"const", {}, kFeKindConst}}, s);
  EXPECT_EQ(call(onlyConst, {}, s), "const");
  // Both orders of the set: the plain one wins on a plain object.
  EXPECT_EQ(call(declare("m", {{"const", {}, kFeKindConst}, {"plain", {}}}, s), {}, s), "plain");
  EXPECT_EQ(call(declare("m", {{"plain", {}}, {"const", {}, kFeKindConst}}, s), {}, s), "plain");
  // Losing position 0 only by the odd step keeps the const candidate: better at the argument,
  // it is the one winner.
  EXPECT_EQ(call(declare("m", {{"const-int", {t('i')}, kFeKindConst}, {"plain-long", {t('l')}}}, s),
                 {t('i')}, s),
            "const-int");
  // Ignoring the object's qualifiers keeps a non-const member for a const object.
  FeExprList none;
  feAddFunctionCandidates(onlyPlain, false, 0);
  int winners = 0;
  EXPECT_EQ(feResolveOverload(&none, 0, 0, constS, true, onlyPlain, nullptr, nullptr, &kAt, nullptr,
                              &winners),
            onlyPlain);
  EXPECT_EQ(winners, 1);
}

// No viable member on a qualified object: 3070, then 3520 with the object's qualifiers spelled.
TEST_F(Overloads, QualifiedObjectWithoutAViableMember) {
  FeClassType *s = makeClass("S");
  FeDecl *set = declare("m", {{"plain", {}}}, s);
  struct Row {
    bool isConst, isVolatile, isUnaligned;
    const char *words;
  } rows[] = {
      {false, true, false, "volatile"},
      {true, true, true, "const volatile __unaligned"},
      {true, false, true, "const __unaligned"},
  };
  for (const Row &r : rows) {
    diags.clear();
    FeType *object = FeType::qualifiedVariant(r.isConst, r.isVolatile, s, nullptr, r.isUnaligned);
    EXPECT_EQ(call(set, {}, object, kReportBoth), "none") << r.words;
    ASSERT_EQ(diags.numbers(), (std::vector<int>{3070, 3520})) << r.words;
    EXPECT_EQ(diags.insert(0, 0), "S::m");
    EXPECT_EQ(diags.insert(1, 0), r.words);
    EXPECT_EQ(diags.insert(1, 1), "S::m");
  }
  // The plain no-match message may be suppressed; a plain object gets no 3520.
  diags.clear();
  EXPECT_EQ(call(declare("m", {{"int", {t('i')}}}, s), {}, s, kReportBoth), "none");
  EXPECT_EQ(diags.numbers(), std::vector<int>{3070});
  diags.clear();
  EXPECT_EQ(call(set, {}, FeType::qualifiedVariant(false, true, s),
                 kReportBoth | kFeResolveNoPlainNoMatch),
            "none");
  EXPECT_TRUE(diags.reports.empty());
}

// A tie of operator new between the user's and a front-end-declared one goes to the user's; two
// front-end-declared winners go to the first whose first parameter is not volatile.
TEST_F(Overloads, TieBreaksOfFrontEndDeclaredFunctions) {
  FeIdent *opNew = feOperatorIdent(203);
  ASSERT_NE(opNew, nullptr);
  EXPECT_STREQ(feSpecialName(203), "__nw");
  for (bool userFirst : {true, false}) {
    std::vector<Candidate> set{{"user", {t('U')}}, {"made", {t('U')}, 0, false, 0, true}};
    if (!userFirst)
      std::swap(set[0], set[1]);
    EXPECT_EQ(call(declare("", set, nullptr, opNew), {t('i')}), "user") << userFirst;
  }
  // Another name keeps the tie.
  EXPECT_EQ(
      call(declare("n", {{"user", {t('U')}}, {"made", {t('U')}, 0, false, 0, true}}), {t('i')}),
      "ambiguous");
  FeType *volatileInt = FeType::qualifiedVariant(false, true, t('i'));
  for (bool volatileFirst : {true, false}) {
    std::vector<Candidate> set{{"volatile", {ptr(volatileInt)}, 0, false, 0, true},
                               {"plain", {ptr(t('i'))}, 0, false, 0, true}};
    if (!volatileFirst)
      std::swap(set[0], set[1]);
    EXPECT_EQ(call(declare("copy", set), {ptr(t('i'))}), "plain") << volatileFirst;
  }
}

// Positions past the record's own room, an ellipsis and defaults.
TEST_F(Overloads, ArgumentCountsAndManyPositions) {
  const std::vector<FeType *> six(6, t('i'));
  std::vector<FeType *> sixLong(6, t('l'));
  FeDecl *set = declare("f", {{"ints", six}, {"longs", sixLong}, {"dots", {t('i')}, 0, true}});
  EXPECT_EQ(call(set, six), "ints");
  sixLong[5] = t('i');
  EXPECT_EQ(call(set, sixLong), "none"); // ints loses five positions, longs one
  EXPECT_EQ(call(set, {t('i'), t('d'), t('d')}), "dots");
  EXPECT_EQ(call(set, {}), "none");
  FeDecl *defaults = declare("g", {{"two", {t('i'), t('i')}, 0, false, 1}});
  EXPECT_EQ(call(defaults, {t('i')}), "two");
  EXPECT_EQ(call(defaults, {t('i'), t('i'), t('i')}), "none");
}

// A member operator counts the object as its first argument: its address converts to a pointer
// to the member's class, qualified like the member.
TEST_F(Overloads, ObjectAsFirstArgument) {
  FeClassType *s = makeClass("S");
  FeDecl *set = declare("", {{"plain", {t('i')}}, {"const", {t('l')}, kFeKindConst}}, s,
                        feOperatorIdent(166));
  FeExprList arguments;
  fill(arguments, {FeType::qualifiedVariant(true, false, s), t('i')});
  feAddFunctionCandidates(set, true, 2);
  int count = 0;
  for (FeOverloadCandidate *c = feCandidateList(); c; c = c->next, ++count) {
    EXPECT_EQ(c->count, 3);
    EXPECT_TRUE(c->flags & FeOverloadCandidate::kObjectFirst);
  }
  EXPECT_EQ(count, 2);
  int winners = 0;
  FeDecl *chosen = feResolveOverload(&arguments, 0, 0, nullptr, false, set, nullptr, nullptr, &kAt,
                                     nullptr, &winners);
  EXPECT_EQ(winners, 1);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(tags.at(chosen), "const"); // a const object does not convert to S*
}

TEST_F(Overloads, BuiltinCandidateRefusedByItsOperatorIsNotAdded) {
  FeClassType *v = makeClass("V");
  FeExprRef node(makeBinary<FeAddExpr>(nullptr, kAt, value(v), value(v)));
  feAddBuiltinCandidate(node.node, 2);
  EXPECT_EQ(feCandidateList(), nullptr);
  FeEnumType *e = makeEnum("E");
  FeExprRef plain(makeBinary<FeAddExpr>(nullptr, kAt, value(t('i')), value(t('s'))));
  feAddBuiltinCandidate(plain.node, 2); // plain arithmetic is not the operand rules' to decide
  EXPECT_EQ(feCandidateList(), nullptr);
  FeExprRef sum(makeBinary<FeAddExpr>(nullptr, kAt, value(t('i')), value(e)));
  feAddBuiltinCandidate(sum.node, 2);
  FeOverloadCandidate *c = feCandidateList();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->function, nullptr);
  EXPECT_TRUE(c->flags & FeOverloadCandidate::kBuiltin);
  EXPECT_EQ(c->ranks[1], 18);
  EXPECT_EQ(c->ranks[2], 14);
  FeExprList arguments;
  arguments.append(static_cast<FeBinaryExpr *>(sum.node)->left);
  arguments.append(static_cast<FeBinaryExpr *>(sum.node)->right);
  int winners = 0;
  EXPECT_EQ(feResolveOverload(&arguments, kReportBoth, 0, nullptr, false, nullptr, nullptr, nullptr,
                              &kAt, nullptr, &winners),
            nullptr);
  EXPECT_EQ(winners, 1); // the built-in operator wins but is never the chosen function
  EXPECT_TRUE(diags.reports.empty());
}

} // namespace
} // namespace orx::fe
