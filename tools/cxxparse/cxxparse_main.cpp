// cxxparse: reads C++ expressions from standard input, one a line, and prints each one's tree
// fully parenthesised, then (unless --syntax) the checked root's type and constant value.
#include "fe_fixture_symbols.h"
#include "fe_recording_steps.h"
#include "paren_text.h"

#include "driver/fe_driver.h"
#include "driver/fe_messages.h"
#include "fe/fe_check.h"
#include "fe/fe_decl_spec.h"
#include "fe/fe_declarator.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_fold.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_memberwise_assign.h"
#include "fe/fe_message_text.h"
#include "fe/fe_option_receiver.h"
#include "fe/fe_option_table.h"
#include "fe/fe_options.h"
#include "fe/fe_parse.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_token.h"
#include "fe/fe_type.h"
#include "pp/pp_input.h"
#include "pp/pp_storage.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace {

void usage(FILE *out) {
  std::fprintf(out, "usage: cxxparse [--syntax | --checked | --tsv] [--steps] [--fixture FILE]\n"
                    "                [--switch N]... [--no-generate] [--memberwise]\n"
                    "                [--option NAME[=TEXT]]...\n"
                    "                < expressions\n"
                    "  one expression a line; prints the parenthesised tree, and without\n"
                    "  --syntax a tab, the checked type, a tab and the constant value;\n"
                    "  --tsv prints per line the checked type, the flags (c constant,\n"
                    "  i integral constant expression, l lvalue), the constant's value and\n"
                    "  the messages as number(insert,...), separated by tabs;\n"
                    "  --switch N turns message switch N (0-63) on; --steps adds a tab and\n"
                    "  the evaluation steps of the checked root for its value; --checked\n"
                    "  prints the tree after the checks and rewrites, a tab and its type;\n"
                    "  with --tsv a line \"decl: DECLARATION\" prints each declared name,\n"
                    "  its storage class and its type, separated by tabs, then the messages;\n"
                    "  --no-generate checks each expression as a compiler does, with code\n"
                    "  generation off (operators that store are then accepted);\n"
                    "  --memberwise assigns class objects member by member, as the\n"
                    "  front end's member-wise assignment option asks;\n"
                    "  a line \"#pragma NAME(on|off|pop)\" pushes 1 or 0 on NAME's value stack\n"
                    "  or pops it, reads what that brings in and prints \"pragma\", a tab and\n"
                    "  the messages; --option applies the q-option NAME (with TEXT after '=')\n"
                    "  as the option receiver takes a user's option; at the end of input\n"
                    "  the release orders \"tovro\" asked for are written, and with --tsv a\n"
                    "  line \"end\", a tab and the messages of that step\n");
}

// Set by a message of level 8 or more and not cleared between lines, so one such message anywhere
// in the input makes the exit status 1.
bool gFailed = false;
// With --tsv the messages of a line are kept for its output line.
bool gCollect = false;
// run empties this before each line and before the end of the unit; printDiagnostic adds to it,
// and the output lines take their last column from it.
std::string gCollected;

// Messages as the number and its inserts.
void printDiagnostic(const orx::fe::FeDiagnostic &d) {
  if (d.level >= 8)
    gFailed = true;
  if (gCollect) {
    if (!gCollected.empty())
      gCollected += ' ';
    gCollected += std::to_string(d.number) + '(';
    bool first = true;
    // Inserts that are not set are skipped, and first turns false only once one is written, so
    // commas stand only between written ones: "a", an unset one and "b" after number 3090 give
    // 3090(a,b). A message without inserts keeps its empty brackets.
    for (const auto &insert : d.inserts) {
      if (!insert)
        continue;
      if (!first)
        gCollected += ',';
      first = false;
      gCollected += *insert;
    }
    gCollected += ')';
    return;
  }
  std::fprintf(stderr, "%d", d.number);
  for (const auto &insert : d.inserts)
    if (insert)
      std::fprintf(stderr, " [%s]", insert->c_str());
  std::fputc('\n', stderr);
  if (d.level >= 8)
    gFailed = true;
}

std::string typeText(orx::fe::FeType *t) { return t ? t->declText() : "-"; }

constexpr const char *kDeclPrefix = "decl:";

// `#pragma NAME(WORD)` with WORD on, off or pop: NAME and WORD; false for any other text.
bool splitValuePragma(const std::string &line, std::string &name, std::string &word) {
  // i is the one reading position, moved on by both lambdas below. NAME and WORD may already be
  // overwritten when the answer is false, so the caller uses them only on true.
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line.compare(i, 7, "#pragma") != 0)
    return false;
  auto blanks = [&] {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
      ++i;
  };
  auto identifier = [&](std::string &out) {
    const size_t start = i;
    while (i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_'))
      ++i;
    out = line.substr(start, i - start);
    return !out.empty();
  };
  i += 7;
  const size_t afterPragma = i;
  blanks();
  if (i == afterPragma || !identifier(name))
    return false;
  blanks();
  // The bound is tested before the character is read and stepped over, so a line that ends early
  // is refused.
  if (i >= line.size() || line[i++] != '(')
    return false;
  blanks();
  if (!identifier(word) || (word != "on" && word != "off" && word != "pop"))
    return false;
  blanks();
  if (i >= line.size() || line[i++] != ')')
    return false;
  blanks();
  return i == line.size();
}

// A value-stack pragma as the front end's pragma reader takes it: the push or pop happens while
// the directive's end is still unread, then what the pragma brought in (the object model's header)
// is read as declarations. Answers the messages.
std::string pragmaText(orx::fe::FeTokenList &list, const std::string &name,
                       const std::string &word) {
  using namespace orx::fe;
  // A newline token stands for the directive's unread end. It takes its position from the source
  // when the source has a hook for that.
  orx::pp::PpTok end;
  end.kind = orx::pp::PpTokKind::Punct;
  end.text = "\n";
  if (list.source && list.source->stampPosition)
    list.source->stampPosition(end);
  orx::pp::ppPrimeTokenizer();
  orx::pp::ppUngetTokens(&end, 1);
  if (word == "pop")
    fePragmaStacks().pop(name);
  else
    fePragmaStacks().push(name, word == "on" ? 1 : 0, true);
  feFreeTokenList(list);
  feFetchTokens(list);
  feParserContext().inConditional = false;
  feCancelPendingMessage();
  // Stops when no statement is left or at the first declaration that fails. What is then unread is
  // drained by run's loop after this call.
  while (feSkipStatementSeparators()) {
    if (!feDeclareNextStatement())
      break; // the rest is dropped by the caller
  }
  return "pragma\t" + gCollected;
}

// The storage class a declaration's specifiers give, as its keyword.
std::string storageText(const orx::fe::FeDeclSpec *spec) {
  // typedef is a flag of the specifiers and not a storage class here, so it is tested first; "-"
  // stands for no specifiers or no storage class.
  if (!spec)
    return "-";
  if (spec->flags & orx::fe::kFeSpecTypedef)
    return "typedef";
  return spec->storageClass ? orx::fe::feKindSpelling(spec->storageClass) : "-";
}

// TEXT becomes the token list the parsers read.
void feedText(orx::fe::FeTokenList &list, const std::string &text) {
  // Replaces whatever the list still holds. declarationText relies on this to parse a declaration
  // and then its initializer as two separate inputs. The conditional flag and the pending message
  // are reset so that nothing of the previous input carries over.
  orx::pp::ppPrimeTokenizer();
  orx::pp::ppInsertText("\n");
  orx::pp::ppInsertText(text.c_str());
  orx::fe::feFreeTokenList(list);
  orx::fe::feFetchTokens(list);
  orx::fe::feParserContext().inConditional = false;
  orx::fe::feCancelPendingMessage();
}

// A declaration of one declarator with an initializer (`const int c = 1;`): the declaration up
// to `=` with its `;`, and the initializer; false for any other text.
bool splitInitializer(const std::string &text, std::string &declaration, std::string &initializer) {
  int depth = 0;
  size_t equals = std::string::npos;
  // Takes the first = outside all brackets that is not part of ==, !=, <= or >=. The default
  // argument in int f(int a = 1); lies at depth 1 and is passed over, so that text has no
  // initializer. A comma at depth 0 counts only after the =, so int a, b = 1; is still split.
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '(' || c == '[' || c == '{')
      ++depth;
    else if (c == ')' || c == ']' || c == '}')
      --depth;
    else if (depth == 0 && c == ',' && equals != std::string::npos)
      return false; // a second declarator after the initializer
    else if (depth == 0 && c == '=' && equals == std::string::npos &&
             (i + 1 >= text.size() || text[i + 1] != '=') &&
             (i == 0 || !std::strchr("=!<>", text[i - 1])))
      equals = i;
  }
  if (equals == std::string::npos)
    return false;
  // The last semicolon ends the initializer; without one after the = the text is not split.
  const size_t end = text.find_last_of(';');
  if (end == std::string::npos || end < equals)
    return false;
  // For const int c = 1; the = is at 12 and the semicolon at 15, which gives "const int c ;" and "
  // 1". The semicolon is put back because the cut took it off.
  declaration = text.substr(0, equals) + ";";
  initializer = text.substr(equals + 1, end - equals - 1);
  return true;
}

// A simple declaration at the current token (TEXT's when it has an initializer), declared: name,
// storage class and type of each declarator, then the messages.
std::string declarationText(orx::fe::FeTokenList &list, const std::string &text) {
  std::string declaration, initializer;
  // Without an initializer the tokens run has already fetched from the line are used as they are;
  // with one they are replaced by those of the declaration alone.
  const bool initialized = splitInitializer(text, declaration, initializer);
  if (initialized)
    feedText(list, declaration);
  orx::fe::FeDeclSpec *spec = nullptr;
  orx::fe::FeDeclItem *item = orx::fe::feParseSimpleDeclaration(&spec, false, 0, false);
  std::string out;
  // A failed parse may have left its message pending; the flush brings it into gCollected before
  // that is added at the end. Three dashes keep the columns for name, storage class and type.
  if (!item) {
    orx::fe::feFlushPendingMessage();
    out = "-\t-\t-";
  } else {
    if (initialized) {
      // The initializer is read, never compiled: it only tells that there is one.
      feedText(list, initializer);
      orx::fe::feStoreExpr(item->initializer, orx::fe::feParseExpression(0));
      orx::fe::feFlushPendingMessage();
    }
    // Comes after the initializer is stored, so that declaring the name can see that there is one.
    if (item->declarator)
      item->declare();
    // Each declarator adds three columns to the same line, so two of them give six before the
    // messages.
    for (const auto &d : item->declaredList) {
      if (!out.empty())
        out += '\t';
      out += std::string(d.name ? d.name->text : "-") + '\t' + storageText(item->specifiers) +
             '\t' + typeText(d.type);
    }
    // Nothing was declared, but the specifiers may still give a storage class.
    if (out.empty())
      out = "-\t" + storageText(item->specifiers) + "\t-";
    // Names, types and specifiers are read through item, so out has to be complete before this.
    orx::fe::feRelease(item);
  }
  orx::fe::feReleaseDeclSpec(&spec);
  return out + '\t' + gCollected;
}

// The value of a checked constant root ("-" for any other).
std::string valueText(const orx::fe::FeExpr *e, bool checked) {
  using namespace orx::fe;
  // The flags and the type count only after a check that succeeded; the type is tested too, since
  // it may still be null.
  const bool constant = checked && e->type && (e->flags & kFeExprConstant);
  if (constant && feIsIntegralType(e->type)) {
    // The value comes as signed 64 bits and is printed by the type's sign: with all bits set it is
    // -1 for a signed type and 18446744073709551615 for an unsigned one.
    const int64_t v = e->integerValue();
    return e->type->isUnsignedType() ? std::to_string(static_cast<uint64_t>(v)) : std::to_string(v);
  }
  if (constant && feIsFloatingType(e->type)) {
    char buf[64];
    // 21 significant digits are enough to tell any two 80-bit extended values apart.
    std::snprintf(buf, sizeof buf, "%.21Lg", e->floatingValue());
    return buf;
  }
  return "-";
}

// The tab-separated answer of --tsv for a checked root: type, flags, value and messages.
std::string tsvText(const orx::fe::FeExpr *e, bool checked) {
  using namespace orx::fe;
  std::string type = checked && e->type ? e->type->declText() : "-";
  std::string flags;
  const bool constant = checked && e->type && (e->flags & kFeExprConstant);
  // i asks for more than c: the type must be integral and the flag that denies a constant
  // expression unset. A floating constant therefore shows c without i.
  const bool integral = constant && feIsIntegralType(e->type);
  if (constant)
    flags += 'c';
  if (integral && !(e->flags & kFeExprNotConstantExpr))
    flags += 'i';
  if (checked && (e->flags & kFeExprLvalue))
    flags += 'l';
  if (flags.empty())
    flags = "-";
  // run prints gCollected after these three columns, and after the steps have been traced.
  return type + '\t' + flags + '\t' + valueText(e, checked);
}

// The steps of generating a checked root for its value, one word a step.
std::string stepTrace(orx::fe::FeExpr *root, bool checked) {
  if (!checked || !root->type)
    return "-";
  // generate is not handed the recorder, so it has to exist before the call and stay alive until
  // its text is read.
  orx::fe::testing::RecordingSteps recorder;
  root->generate(1);
  return recorder.text();
}

int run(int argc, char **argv) {
  // When several output forms are asked for, the branches in the reading loop decide: --tsv goes
  // before --checked, and --checked before --syntax.
  bool syntaxOnly = false;
  bool steps = false;
  bool checkedTree = false;
  bool generate = true;
  std::string fixtureFile;
  // Kept until the driver exists, since an option is applied through the driver's receiver.
  std::vector<std::string> options;
  // Static because feMessageGroups keeps its address, which must stay valid after run has
  // returned.
  static orx::fe::FeMessageGroups switches;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      usage(stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--syntax") == 0) {
      syntaxOnly = true;
    } else if (std::strcmp(argv[i], "--checked") == 0) {
      checkedTree = true;
    } else if (std::strcmp(argv[i], "--no-generate") == 0) {
      generate = false;
    } else if (std::strcmp(argv[i], "--memberwise") == 0) {
      orx::fe::feMemberwiseAssignment() = true;
    } else if (std::strcmp(argv[i], "--steps") == 0) {
      steps = true;
    } else if (std::strcmp(argv[i], "--tsv") == 0) {
      gCollect = true;
    } else if (std::strcmp(argv[i], "--switch") == 0 && i + 1 < argc) {
      char *end = nullptr;
      const long n = std::strtol(argv[++i], &end, 10);
      // Text after the digits, as in 12x, is refused. A number too big for a long comes back from
      // strtol as the largest or smallest long and fails the range test, which must hold before n
      // is used as an index.
      if (!end || *end || n < 0 || n >= 64) {
        std::fprintf(stderr, "cxxparse: --switch takes a number from 0 to 63, not %s\n", argv[i]);
        return 2;
      }
      switches.switches[n] = 1;
      orx::fe::feMessageGroups() = &switches;
    } else if (std::strcmp(argv[i], "--fixture") == 0 && i + 1 < argc) {
      fixtureFile = argv[++i];
    } else if (std::strcmp(argv[i], "--option") == 0 && i + 1 < argc) {
      options.emplace_back(argv[++i]);
    } else {
      // These three reach this branch only as the last argument, with no value after them, and so
      // get a message of their own.
      const bool known = std::strcmp(argv[i], "--switch") == 0 ||
                         std::strcmp(argv[i], "--fixture") == 0 ||
                         std::strcmp(argv[i], "--option") == 0;
      std::fprintf(stderr, "cxxparse: %s %s\n",
                   known               ? "a value is needed after"
                   : argv[i][0] == '-' ? "unknown option"
                                       : "unexpected argument",
                   argv[i]);
      usage(stderr);
      return 2;
    }
  }
  std::string fixtureText;
  if (!fixtureFile.empty()) {
    std::ifstream in(fixtureFile);
    if (!in) {
      std::fprintf(stderr, "cxxparse: cannot read the fixture %s: %s\n", fixtureFile.c_str(),
                   std::strerror(errno));
      return 2;
    }
    std::ostringstream all;
    all << in.rdbuf();
    fixtureText = all.str();
  }
  // Installed before the fixture is built, and declared before it so that it is destroyed after
  // it.
  orx::fe::FeIdentTables tables;
  orx::fe::feSetIdentTables(&tables);
  std::unique_ptr<orx::fe::testing::FixtureSymbols> fixture;
  try {
    // Without --fixture the text is empty and the symbols are built from that. A text it refuses
    // ends the run with status 2, like a bad argument.
    fixture = std::make_unique<orx::fe::testing::FixtureSymbols>(fixtureText);
  } catch (const orx::fe::testing::FixtureError &e) {
    std::fprintf(stderr, "cxxparse: %s: %s\n", fixtureFile.c_str(), e.what());
    return 2;
  }

  orx::fe::feSetDiagnosticSink(printDiagnostic);
  feUseCatalogMessages();
  std::unique_ptr<FeDriver> driver = feCreateDriver();
  // The evaluator's settings come first, then C++ mode, then the user's options in the order
  // given, so that a later one works on what the earlier ones left. They are applied as a whole
  // only after the loop.
  orx::fe::feEvaluatorOptions(driver->settings, driver->ppOptions);
  orx::fe::FeOptionArg on;
  on.on = true;
  driver->receiverHolder.receiver->optCplusplusMode(on);
  for (const std::string &option : options) {
    // Split at the first =, so TEXT may hold others. Without one, substr up to npos takes the
    // whole option as the name.
    const size_t equals = option.find('=');
    const std::string name = option.substr(0, equals);
    const orx::fe::FeOptionEntry *entry = orx::fe::feLookupOption(name, true);
    if (!entry) {
      std::fprintf(stderr, "cxxparse: no q-option %s\n", name.c_str());
      return 2;
    }
    const std::string text = equals == std::string::npos ? "" : option.substr(equals + 1);
    orx::fe::FeOptionArg arg;
    // Null says that no = was given, while NAME= passes an empty text. The pointer leads into
    // text, which lives until the option has been invoked.
    arg.text = equals == std::string::npos ? nullptr : text.c_str();
    orx::fe::feInvokeOption(*driver->receiverHolder.receiver, *entry, arg);
  }
  orx::fe::feApplyOptions(driver->settings, driver->ppOptions);
  orx::fe::feOptionsDone(driver->settings);
  // Done only once the options are applied and closed.
  if (!fixture->declareFunctions()) {
    std::fprintf(stderr, "cxxparse: a function of the fixture %s has a type that does not decode\n",
                 fixtureFile.c_str());
    return 2;
  }

  orx::fe::FeTokenList list;
  feBeginSource(list, nullptr);
  feConnectObjectModel(list);
  orx::fe::FeParserContext &context = orx::fe::feParserContext();
  context.tokens = &list;
  // The hook holds a reference to the local list and the context a pointer to it; both are cleared
  // before run returns.
  orx::fe::feDiagnosticServices().currentToken = [&list] { return list.cursor; };

  std::string line;
  // A line too long for the memory left, or a read that fails, ends the run, not the input.
  std::cin.exceptions(std::ios::badbit);
  while (std::getline(std::cin, line)) {
    gCollected.clear();
    std::string pragmaName, pragmaWord;
    // Looked for only with --tsv; otherwise such a line is parsed as an expression. The same holds
    // for the decl: prefix below.
    if (gCollect && splitValuePragma(line, pragmaName, pragmaWord)) {
      std::printf("%s\n", pragmaText(list, pragmaName, pragmaWord).c_str());
      while (list.cursor && list.cursor->kind != orx::fe::kFeEndOfInput) {
        list.cursor = list.tail;
        if (list.cursor->kind != orx::fe::kFeEndOfInput)
          orx::fe::feFetchTokens(list);
      }
      std::fflush(stdout);
      continue;
    }
    const bool declaration = gCollect && line.rfind(kDeclPrefix, 0) == 0;
    if (declaration)
      line.erase(0, std::strlen(kDeclPrefix));
    orx::pp::ppPrimeTokenizer();
    orx::pp::ppInsertText("\n");
    orx::pp::ppInsertText(line.c_str());
    orx::fe::feFreeTokenList(list);
    orx::fe::feFetchTokens(list);
    context.inConditional = false;
    orx::fe::feCancelPendingMessage();
    // As the evaluator's driver does, the switch is set again before each expression.
    orx::fe::generateEnabled() = generate;
    // Stays null for a declaration, which declarationText parses by itself; storing null into it
    // at the end of the round then changes nothing.
    orx::fe::FeExpr *root = nullptr;
    if (!declaration)
      orx::fe::feStoreExpr(root, orx::fe::feParseExpression(0));
    if (declaration) {
      std::printf("%s\n", declarationText(list, line).c_str());
    } else if (!root) {
      // Brings out the message the parser may have left pending, before the answer is printed with
      // it.
      orx::fe::feFlushPendingMessage();
      if (gCollect)
        std::printf("-\t-\t-\t%s\n", gCollected.c_str());
      else
        std::printf("error\n");
    } else if (list.cursor->kind != orx::fe::kFeEndOfInput) {
      // The expression ended before the line did: "a b" stops with the cursor on b, and b's text
      // becomes the message's last insert. Such a root is neither checked nor printed.
      orx::fe::feReportAtToken(3090, orx::fe::feMessageText(3017), list.cursor->text().c_str());
      if (gCollect)
        std::printf("-\t-\t-\t%s\n", gCollected.c_str());
      else
        std::printf("error\n");
    } else if (gCollect) {
      const bool checked = root->check(0, root);
      // Taken before the steps are generated, so that type, flags and value are those the check
      // left.
      const std::string answer = tsvText(root, checked);
      const std::string trace = steps ? "\t" + stepTrace(root, checked) : "";
      // gCollected is read only here, so messages raised while the steps were generated are
      // printed too.
      std::printf("%s\t%s%s\n", answer.c_str(), gCollected.c_str(), trace.c_str());
    } else if (checkedTree) {
      // The tree is written after the check in both cases, so a failed check shows it as far as it
      // was rewritten.
      if (root->check(0, root))
        std::printf("%s\t%s\n", cxxparse::parenText(root).c_str(), typeText(root->type).c_str());
      else
        std::printf("%s\terror\n", cxxparse::parenText(root).c_str());
    } else if (syntaxOnly) {
      std::printf("%s\n", cxxparse::parenText(root).c_str());
    } else {
      // Written before the check, because the check may rewrite the tree and this form shows it as
      // parsed.
      const std::string tree = cxxparse::parenText(root);
      if (root->check(0, root)) {
        const std::string trace = steps ? "\t" + stepTrace(root, true) : "";
        std::printf("%s\t%s\t%s%s\n", tree.c_str(), typeText(root->type).c_str(),
                    valueText(root, true).c_str(), trace.c_str());
      } else
        std::printf("%s\terror\n", tree.c_str());
    }
    orx::fe::feStoreExpr(root, nullptr);
    // What is left of the line (after an error) is read and dropped.
    while (list.cursor && list.cursor->kind != orx::fe::kFeEndOfInput) {
      list.cursor = list.tail;
      if (list.cursor->kind != orx::fe::kFeEndOfInput)
        orx::fe::feFetchTokens(list);
    }
    // Puts each answer out before the next line is read, so a program that feeds lines one at a
    // time can wait for it, and a later stop does not lose it.
    std::fflush(stdout);
  }
  // The end of the unit: what it writes, then with --tsv a line "end", a tab and its messages.
  gCollected.clear();
  // Ending the source may raise messages of its own; gCollected was emptied just before, so the
  // "end" line holds these alone and is left out when there are none.
  feEndSource();
  if (gCollect && !gCollected.empty())
    std::printf("end\t%s\n", gCollected.c_str());
  std::fflush(stdout);
  orx::fe::feFreeTokenList(list);
  orx::fe::feTearDownFileLevel();
  orx::fe::feDebugTypesClear();
  orx::fe::feFunctionTypesClear();
  orx::fe::feBuiltinTypeCacheClear();
  // The list is local to run, so no global may point to it once run returns.
  orx::fe::feParserContext().tokens = nullptr;
  orx::fe::feDiagnosticServices().currentToken = nullptr;
  return gFailed ? 1 : 0;
}

} // namespace

// The preprocessor's stop when its storage runs out.
constexpr int kPpNoStorage = 79;

int main(int argc, char **argv) {
  try {
    // The preprocessor is shut down only after run has returned; an exception passes that step by
    // and goes to the handlers below.
    const int rc = run(argc, argv);
    orx::pp::ppTerminate();
    return rc;
  } catch (const orx::fe::FeStopException &) {
    // The output forms have no line for a stop, so it is told on the error stream, and the line
    // being read gets no answer.
    std::fprintf(stderr, "cxxparse: stopped after an unrecoverable message\n");
    return 1;
  } catch (const FeFatalStop &stop) {
    std::fprintf(stderr, "cxxparse: stopped (%d)\n", stop.reason());
    return FeFatalStop::code();
  } catch (const orx::pp::PpFatalStop &stop) {
    std::fprintf(stderr, "cxxparse: stopped (%d)\n", stop.code);
    // The preprocessor's storage ran out (message 3088 told so): as below.
    return stop.code == kPpNoStorage ? 1 : FeFatalStop::code();
  } catch (const std::bad_alloc &) {
    // Answers already printed go out ahead of the message. A line too long for memory ends here as
    // well: with badbit among cin's exceptions, getline passes the bad_alloc on instead of just
    // ending the loop.
    std::fflush(stdout);
    std::fprintf(stderr, "cxxparse: 3088: %s\n", feStorageMessageText().c_str());
    return 1;
  } catch (const std::ios_base::failure &failure) {
    // Reached when a read from standard input fails, since run asked cin to throw on badbit; a
    // plain end of input sets no badbit and ends the loop normally.
    std::fflush(stdout);
    std::fprintf(stderr, "cxxparse: cannot read the expressions: %s\n",
                 failure.code().message().c_str());
    return 1;
  }
}
