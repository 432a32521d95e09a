// The makefile writer: records of the worked example (against its golden file), the
// command block's macros and markers, rules, targets and the target list.
#include "iph_output.hpp"
#include "orlop_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <string>
#include <vector>

namespace {
using orlop_test::EngineScope;
using orlop_test::Selection;

// A detail of an action token, with the lists the writer reads.
class DetailMaker {
public:
  // Puts the new detail at the head of the owner's list, so the detail added last is the first one
  // the writer meets. The strings and blocks belong to this object, which has to outlive the use
  // of the token's details.
  ORLOP_DETAIL *add(ORLOP_ACTION_TOKEN *owner, const std::string &cmdLine,
                    const std::vector<std::string> &sources,
                    const std::vector<std::string> &targets,
                    const std::vector<std::string> &depends = {}) {
    // Elements of a std::list do not move when more are added, so the address linked into the
    // token and returned below stays valid.
    ORLOP_DETAIL &d = details_.emplace_back();
    d.pActTok = owner;
    d.pszCmdLine = text(cmdLine);
    // Both search path fields share one empty string.
    d.pszLiteralSearchPath = text("");
    d.pszSearchPath = d.pszLiteralSearchPath;
    // Header and entries form one block, with room for one entry for each source.
    auto &block = blocks_.emplace_back(sizeof(LIST_OF_SOURCE) +
                                       sources.size() * sizeof(LIST_OF_SOURCE_ENTRY));
    auto *list = reinterpret_cast<LIST_OF_SOURCE *>(block.data());
    list->count = list->validCount = static_cast<uint32_t>(sources.size());
    for (size_t i = 0; i < sources.size(); ++i)
      list->entry[i] = {1, text(sources[i])};
    d.pstSourceList = list;
    // The same helper builds both lists, since targets and dependencies have the same layout: two
    // counts followed by the names.
    d.pstTargetList = reinterpret_cast<LIST_OF_TARGET *>(names(targets));
    d.pstDependList = reinterpret_cast<LIST_OF_DEPEND *>(names(depends));
    d.pNext = owner->pDetail;
    owner->pDetail = &d;
    return &d;
  }

private:
  char *text(const std::string &s) {
    // The terminator is added before the address is taken, because push_back may move the
    // characters to a new buffer.
    auto &b = blocks_.emplace_back(s.begin(), s.end());
    b.push_back('\0');
    return b.data();
  }
  // For "a.o" and "b.o" the area is 8 bytes long, two names of three characters with a zero byte
  // each, and the entry count is 2. An empty list gives zero for both numbers.
  char *names(const std::vector<std::string> &list) {
    std::string area;
    for (const std::string &n : list)
      area.append(n).push_back('\0');
    auto &b = blocks_.emplace_back(9 + area.size() + 1, '\0');
    auto *head = reinterpret_cast<LIST_OF_TARGET *>(b.data());
    head->ulNumOfEntries = static_cast<IPH_ULONG>(list.size());
    head->ulBufferSize = static_cast<IPH_ULONG>(area.size());
    // The names begin at byte 8, right behind the two counts. The block is zeroed and longer than
    // its content, so zero bytes follow the last name.
    std::copy(area.begin(), area.end(), b.data() + 8);
    return b.data();
  }
  // Lists are used here because details and blocks are reached through raw pointers. A vector
  // could move its elements when it grows.
  std::list<ORLOP_DETAIL> details_;
  std::list<std::vector<char>> blocks_;
};

struct WriterScope : EngineScope {
  // Sets the global state the writer depends on and hands the writer and its four texts to the
  // callbacks through record. The home directory is the one that appears in braces before plain
  // source names, as in {C:\work}a.c.
  WriterScope() {
    dezoviruSetName(dezoviruGlobal.homeDirectory, "C:\\work");
    dezoviruSetName(dezoviruGlobal.makefileName, "makefile");
    // The global refers to a member of this scope, so the destructor has to clear it.
    dezoviruGlobal.directories = &directories;
    dezoviruGlobal.preferences.dependOnMakefile = 0;
    record.pvData = &writer;
    record.pstrText1 = &texts[0];
    record.pstrText2 = &texts[1];
    record.pstrText3 = &texts[2];
    record.pstrText4 = &texts[3];
  }
  ~WriterScope() { dezoviruGlobal.directories = nullptr; }
  // The engine's writing steps: records, header, final targets, texts.
  int write(Selection &s) {
    // The order matters. The action walk collects the rules in record.pRules, the header needs
    // them, and the file walk that follows adds to the text after the header. A non-zero result
    // ends the sequence and is passed on.
    if (int rc = OrlopUtil_Iterate(s.head(), 1, 3, 2, callAction, nullptr, &record))
      return rc;
    writer.initHeader(s.head(), record.pRules);
    if (int rc = OrlopUtil_Iterate(s.head(), 1, 3, 2, nullptr, callTargetFiles, &record))
      return rc;
    // texts[0] holds the rules, texts[1] the targets with their own commands and texts[2] the
    // targets that rely on a rule. They are appended in that order, after the header.
    writer.recordText += texts[0];
    writer.recordText += texts[1];
    if (!texts[2].isEmpty())
      writer.recordText += texts[2];
    return 0;
  }
  IString directories{"C:\\work;C:\\src"};
  IPHOutput writer;
  IString texts[4];
  ORLOP_ARG_RC record{};
  DetailMaker details;
  std::list<UI_FILENAME> files;
  std::list<ORLOP_FILENAMES_LIST> nodes;
  // Puts the file at the head of the token's list and keeps FilesNum in step. Files and nodes live
  // in std::list members, so the pointers stay valid as more are added.
  void addFile(ORLOP_FILE_TOKEN *f, const char *path) {
    UI_FILENAME &file = files.emplace_back();
    mSetFilePath(&file, path);
    f->lFiles = &nodes.emplace_back(ORLOP_FILENAMES_LIST{&file, f->lFiles, 0});
    ++f->FilesNum;
  }
};

// Returns count lines starting at line from, counted from 0, with their newlines. The text must
// hold at least from + count newlines, because a failed find gives npos and adding 1 takes the
// position back to 0.
std::string lines(const std::string &text, size_t from, size_t count) {
  size_t start = 0;
  for (size_t i = 0; i < from; ++i)
    start = text.find('\n', start) + 1;
  size_t end = start;
  for (size_t i = 0; i < count; ++i)
    end = text.find('\n', end) + 1;
  return text.substr(start, end - start);
}

TEST(OrlopWriter, WorkedExampleIsExactlyItsSeventeenLines) {
  WriterScope scope;
  Selection s;
  s.add("Compile", "c;", "obj;");
  ASSERT_EQ(scope.grow(s), 0);
  // The field is a pointer to writable characters, so the cast is needed for a literal. The text
  // must not be changed through it.
  s.entry(0)->pAction->pszCommand = const_cast<char *>("cc.exe");
  ORLOP_DETAIL *d =
      scope.details.add(s.token(0), "/c %f", {"hello.c"}, {"C:\\work\\hello.obj"}, {"hello.h"});
  scope.addFile(s.token(0)->apTFileTok[0], "C:\\work\\hello.obj");
  ASSERT_EQ(scope.write(s), 0);
  EXPECT_EQ(scope.writer.recordText.str(), orlop_test::golden("writer_example.txt"));
  EXPECT_EQ(d->fDepFile, 1);
  EXPECT_EQ(d->ulMLEInsertPoint, 0u);
  // The target list: the example's target and ".all".
  std::vector<std::string> targets;
  // New targets go to the front of the list. The object is entered during the action walk and
  // ".all" afterwards by the header, so ".all" comes first.
  for (auto *t = scope.writer.pTargets; t != nullptr; t = t->pNext)
    targets.push_back(t->pTarget.str());
  EXPECT_EQ(targets, (std::vector<std::string>{".all", "C:\\work\\hello.obj"}));
}

TEST(OrlopWriter, TwoSourcesAreWrittenWithTheirCommands) {
  WriterScope scope;
  Selection s;
  s.add("Compile", "c;", "obj;");
  ASSERT_EQ(scope.grow(s), 0);
  s.entry(0)->pAction->pszCommand = const_cast<char *>("cc.exe");
  // Two sources for one target cannot be served by a .c.obj rule, so the target gets its command
  // written out and no rule is made.
  scope.details.add(s.token(0), "/c %f", {"hello.c", "world.c"}, {"C:\\work\\hello.obj"},
                    {"hello.h"});
  ASSERT_EQ(scope.write(s), 0);
  EXPECT_EQ(scope.record.pRules, nullptr);
  // There is no rule and no file was attached to a token, so both header targets have empty
  // dependency lists.
  EXPECT_EQ(lines(scope.writer.recordText.str(), 0, 4),
            ":TARGET.SUFFIXES\n:DEPENDENCY.\n:TARGET.all\n:DEPENDENCY.\n");
  EXPECT_EQ(scope.texts[1].str(), ":TARGET.C:\\work\\hello.obj\n:DEPENDENCY.\n{C:\\work}hello.c\n"
                                  "{C:\\work}world.c\nhello.h\n:ACTION.Compile\n:COMMAND.\n"
                                  "cc.exe /c %s\n");
  EXPECT_TRUE(scope.texts[2].isEmpty());
}

struct BlockCase {
  const char *cmdLine;
  const char *command; // expected command line(s) after ":COMMAND."
  int usesMacros;
};

TEST(OrlopWriter, CommandBlockTable) {
  // %f becomes %s, the source as a whole, while %q and %n become its path and name parts; upper
  // case means the same. A pair of \xFF\x02 encloses inline text, where %f is already replaced by
  // the real name, so no macro remains. The literal before "echo" is split because the e would
  // otherwise be read as another hexadecimal digit of \x01.
  const BlockCase cases[] = {
      {"/c %f", "cc /c %s\n", 1},
      {"/c %F", "cc /c %s\n", 1},
      {"/Fo%q%n.obj", "cc /Fo%|dpfF.obj\n", 1},
      {"%q.lst", "cc %|dpF.lst\n", 1},
      {"%n", "cc %|fF\n", 1},
      {"%Q.x %N", "cc %|dpF.x %|fF\n", 1},
      {"-o x.o", "cc -o x.o\n", 0},
      {"-x\xFF\x03\xFF\x01"
       "echo done",
       "cc -x\necho done\n", 0},
      {"@\xFF\x02-opt %f\xFF\x02 -end", "cc @<<\n-opt a.c\n<< -end\n", 0},
  };
  for (const BlockCase &c : cases) {
    WriterScope scope;
    Selection s;
    s.add("Tool", "c;", "o;");
    ASSERT_EQ(scope.grow(s), 0);
    s.entry(0)->pAction->pszCommand = const_cast<char *>("cc");
    ORLOP_DETAIL *d = scope.details.add(s.token(0), c.cmdLine, {"a.c"}, {"a.o"});
    IString block;
    // Gathering collects the command with its markers still inside, and expandCmdLine then
    // rewrites the same block in place. Running them one after the other tests the expansion
    // without the rest of the writer.
    ASSERT_EQ(scope.writer.gatherCmdLines(s.token(0), 0, block, nullptr, 0), 0);
    // The start value is neither of the expected results, so a call that leaves it unset is
    // noticed.
    int uses = -1;
    ASSERT_EQ(scope.writer.expandCmdLine(d, block, uses), 0) << c.cmdLine;
    EXPECT_EQ(block.str(), std::string(":ACTION.Tool\n:COMMAND.\n") + c.command) << c.cmdLine;
    EXPECT_EQ(uses, c.usesMacros) << c.cmdLine;
  }
}

TEST(OrlopWriter, OneInlineMarkerFails) {
  WriterScope scope;
  Selection s;
  s.add("Tool", "c;", "o;");
  ASSERT_EQ(scope.grow(s), 0);
  // The marker that opens the inline text has no partner to close it, so the command cannot be
  // completed.
  scope.details.add(s.token(0), "@\xFF\x02-opt", {"a.c"}, {"a.o"});
  EXPECT_EQ(OrlopUtil_Iterate(s.head(), 1, 3, 2, callAction, nullptr, &scope.record), 17384);
  // The callback stores the error in the record as well as returning it, together with the inserts
  // for the message.
  EXPECT_EQ(scope.record.ulRC, 17384u);
  EXPECT_STREQ(scope.record.pszInsert1, "Tool");
  EXPECT_STREQ(scope.record.pszInsert3, "Tool");
  // The third insert is allocated memory, and pvInsertMem holds the address to release. Whoever
  // receives the record has to free it, as this test does next.
  EXPECT_EQ(scope.record.pvInsertMem, scope.record.pszInsert3);
  std::free(scope.record.pvInsertMem);
}

TEST(OrlopWriter, TargetsNewestFirstQuotedOnceEach) {
  WriterScope scope;
  Selection s;
  s.add("Tool", "c;", "o;");
  ASSERT_EQ(scope.grow(s), 0);
  s.entry(0)->pAction->pszCommand = const_cast<char *>("my tool");
  // The targets are written from last to first. A.O is dropped as a repetition of a.o in another
  // case. Names with a blank or a plus sign are quoted, and one that already has quotes gets no
  // second pair. Among the dependencies a.o is left out because it is itself a target, and d.h is
  // written once.
  scope.details.add(s.token(0), "-x", {"a.c"}, {"a.o", "b c.o", "A.O", "x+y.o", "\"q r.o\""},
                    {"a.o", "d.h", "d.h"});
  ASSERT_EQ(scope.write(s), 0);
  EXPECT_EQ(lines(scope.texts[1].str(), 0, 5),
            ":TARGET.\"q r.o\" \"x+y.o\" \"b c.o\" a.o\n:DEPENDENCY.\n{C:\\work}a.c\nd.h\n"
            ":ACTION.Tool\n");
  EXPECT_EQ(lines(scope.texts[1].str(), 6, 1), "\"my tool\" -x\n");
}

TEST(OrlopWriter, SameRuleAddsOnlyNewDirectoriesAndADifferentBlockIsExplicit) {
  WriterScope scope;
  Selection s;
  s.add("Compile", "c;", "obj;");
  s.add("Compile2", "c;", "obj;");
  s.add("Compile3", "c;", "obj;");
  ASSERT_EQ(scope.grow(s), 0);
  for (int i = 0; i < 3; ++i)
    s.entry(i)->pAction->pszCommand = const_cast<char *>("cc.exe");
  // The title is part of the block that is compared, so the second action needs the title of the
  // first to share its rule.
  s.entry(1)->pAction->pszActionTitle = const_cast<char *>("Compile");
  scope.details.add(s.token(0), "/c %f", {"a.c"}, {"a.obj"});
  // "/C %F" differs from the first command in case alone and must count as the same rule.
  scope.details.add(s.token(1), "/C %F", {"b.c"}, {"b.obj"});
  // This command really differs, so although the extensions are the same, c.obj cannot use the
  // rule and gets its own command in texts[1].
  scope.details.add(s.token(2), "/O2 %f", {"c.c"}, {"c.obj"});
  ASSERT_EQ(scope.write(s), 0);
  // Rules are written once, with the one directory other than the home.
  EXPECT_EQ(scope.texts[0].str(), ":RULE..c.obj\n:ACTION.Compile\n:COMMAND.\ncc.exe /c %s\n"
                                  ":RULE.{C:\\src}.c.obj\n:ACTION.Compile\n:COMMAND.\n"
                                  "cc.exe /c %s\n");
  EXPECT_NE(scope.texts[1].str().find("cc.exe /O2 %s"), std::string::npos);
  // Just the two targets that share the rule are listed here, without an action of their own.
  EXPECT_EQ(scope.texts[2].str(),
            ":TARGET.a.obj\n:DEPENDENCY.\n{C:\\work}a.c\n:TARGET.b.obj\n:DEPENDENCY.\n"
            "{C:\\work}b.c\n");
}

TEST(OrlopWriter, DisqualifiedByTargetNameOrRepeatGroup) {
  // Each command has one obstacle to a rule: the first contains the repeat group from %a to %z,
  // and the second is given a target without an extension.
  for (const char *cmdLine : {"%a %f %z", "/c %f"}) {
    WriterScope scope;
    Selection s;
    s.add("Compile", "c;", "obj;");
    ASSERT_EQ(scope.grow(s), 0);
    // The second character tells the two commands apart: 'a' in "%a %f %z" and 'c' in "/c %f".
    const bool repeat = cmdLine[1] == 'a';
    scope.details.add(s.token(0), cmdLine, {"a.c"}, {repeat ? "a.obj" : "noext"});
    ASSERT_EQ(scope.write(s), 0);
    EXPECT_EQ(scope.record.pRules, nullptr) << cmdLine;
    EXPECT_TRUE(scope.texts[2].isEmpty()) << cmdLine;
  }
}

TEST(OrlopWriter, MakefileLineWhenPreferred) {
  WriterScope scope;
  dezoviruGlobal.preferences.dependOnMakefile = 1;
  Selection s;
  s.add("Tool", "c;", "o;");
  ASSERT_EQ(scope.grow(s), 0);
  // Each source already carries a drive, a leading dot or a leading slash, so it is written
  // unchanged. A plain name would get {C:\work} in front.
  scope.details.add(s.token(0), "-x", {"c:\\a.c", ".\\b.c", "\\c.c", "/d.c"}, {"a.o"});
  ASSERT_EQ(scope.write(s), 0);
  // The preference is global, so it is switched off again once the text has been written.
  dezoviruGlobal.preferences.dependOnMakefile = 0;
  EXPECT_EQ(lines(scope.texts[1].str(), 1, 6),
            ":DEPENDENCY.\nc:\\a.c\n.\\b.c\n\\c.c\n/d.c\nmakefile\n");
}

TEST(OrlopWriter, TargetLinesInTheMakefileOrTheDependencyText) {
  IPHOutput writer;
  Selection none;
  // Called without a selection or rules, this still enters ".all", which therefore ends up last in
  // the list below.
  writer.initHeader(nullptr, nullptr);
  IString text;
  _IPHOUT_FILELIST b{const_cast<char *>("b.o"), nullptr};
  // The nodes are linked as q, a, b and entered in that order. Since each goes to the front, the
  // list reads b, a, q.
  _IPHOUT_FILELIST a{const_cast<char *>("a.o"), &b};
  _IPHOUT_FILELIST q{const_cast<char *>("q r.o"), &a};
  writer.outputTargets(text, &q);
  const char makefile[] = "a.o: a.c\n\tcc a.c\n\n\"q r.o\": x\n";
  const char depends[] = "\n\nb.o: b.h\n";
  // The lengths leave out the terminating zero that sizeof counts.
  writer.updateTargetList(makefile, sizeof makefile - 1, depends, sizeof depends - 1);
  std::vector<std::string> found;
  for (auto *t = writer.pTargets; t != nullptr; t = t->pNext)
    found.push_back(t->pTarget.str() + "@" + std::to_string(t->ulLine) + "/" +
                    std::to_string(t->fInDepText));
  EXPECT_EQ(found, (std::vector<std::string>{"b.o@2/1", "a.o@0/0", "q r.o@3/0", ".all@0/0"}));
  writer.clearTargets();
  EXPECT_EQ(writer.pTargets, nullptr);
}

// A target is found only as a whole target of a rule line: not inside a
// longer name, not in a recipe or a comment.
TEST(OrlopWriter, TargetLineIsTheWholeTargetOfARule) {
  struct Case {
    const char *makefile;
    const char *target;
    int line; // -1: not a target of the makefile
  };
  const Case cases[] = {
      {"ba.o: ba.c\n\ncc ba.c\na.o: a.c\n", "a.o", 3},
      {"ba.o: ba.c\n\tcc -o a.o: a.c\n# a.o: old\n", "a.o", -1},
      {"x.o a.o: a.c\n", "a.o", 0},
      {"\n\na.o x.o: a.c\n", "a.o", 2},
      {"all: a.o\n\na.o.bak: a.o\n", "a.o", -1},
      {"\"aq r.o\": y\n\n\"q r.o\" b.o: x\n", "q r.o", 2},
      {"\"aq r.o\": y\n", "q r.o", -1},
      {"C:\\work\\x\\hello.obj: a\nC:\\work\\hello.obj: hello.c\n", "C:\\work\\hello.obj", 1},
      // The makefile script writes a path's backslashes as slashes.
      {"all: ./prog\n/tmp/w/Src/a.o: /tmp/w/Src/a.c\n", "/tmp/w/Src\\a.o", 1},
      {"./prog: a.o\n", ".\\prog", 0},
      {"/tmp/w/Src/ba.o: x\n", "/tmp/w/Src\\a.o", -1},
  };
  for (const Case &c : cases) {
    IPHOutput writer;
    writer.initHeader(nullptr, nullptr);
    IString text;
    _IPHOUT_FILELIST t{const_cast<char *>(c.target), nullptr};
    writer.outputTargets(text, &t);
    // Not a target of the makefile: found on line 5 of the dependency text.
    const std::string name = std::strchr(c.target, ' ') != nullptr
                                 ? "\"" + std::string(c.target) + "\""
                                 : std::string(c.target);
    const std::string depends = "\n\n\n\n\n" + name + ": z\n";
    writer.updateTargetList(c.makefile, static_cast<long>(std::strlen(c.makefile)), depends.c_str(),
                            static_cast<long>(depends.size()));
    ASSERT_NE(writer.pTargets, nullptr);
    // The target was entered after ".all" and so stands at the head of the list, which is why the
    // checks look at the first entry alone.
    ASSERT_EQ(writer.pTargets->pTarget.str(), c.target);
    EXPECT_EQ(writer.pTargets->ulLine, c.line < 0 ? 5u : static_cast<IPH_ULONG>(c.line))
        << c.makefile;
    EXPECT_EQ(writer.pTargets->fInDepText, c.line < 0 ? 1u : 0u) << c.makefile;
    writer.clearTargets();
  }
}

// Types are extensions, so the linked output's consumer is found by the
// first target's name.
IPH_ULONG byExtension(const char *, const char *types, const char *name, const char *) {
  // Returns 0 for a match: "a.o" with the type "o" gives 0. The search starts from the last dot,
  // and a name without a dot matches no type.
  const char *dot = std::strrchr(name, '.');
  return dot != nullptr && std::string(dot + 1) == types ? 0 : 1;
}

TEST(OrlopWriter, LinkedOutputGathersItsConsumerAndCommentsOnce) {
  WriterScope scope;
  // Takes the usual query table and replaces just the object query. It has to be registered before
  // the graph is grown and written.
  IPHQueryEntries entries = orlop_test::TypeOracle::table();
  entries.queryObject = byExtension;
  iphRegisterQueryEntries(&entries);
  Selection s;
  s.add("Compile", "c;", "o;");
  s.add("Strip", "o;", "o;");
  ASSERT_EQ(scope.grow(s), 0);
  s.entry(0)->pAction->pszCommand = const_cast<char *>("cc");
  s.entry(1)->pAction->pszCommand = const_cast<char *>("strip");
  scope.details.add(s.token(0), "-c %f", {"a.c"}, {"a.o"});
  scope.details.add(s.token(1), "%f", {"a.o"}, {"a.o"});
  // Marks Compile as producing the linked file, so that its target can lead the writer on to
  // Strip, which works on the same type.
  s.token(0)->fEmitsLinkedFile = 1;
  // This pass sets fActiveLink on Strip and has to run before the records are written, since the
  // writer's result depends on that mark.
  ASSERT_EQ(OrlopUtil_Iterate(s.head(), 1, 3, 2, nullptr, OrlopChk_FixLinks, &scope.record), 0);
  ASSERT_EQ(s.token(1)->fActiveLink, 1);
  ASSERT_EQ(scope.write(s), 0);
  // One record for both; the consumer's command, run on another file, is
  // expanded to its own source and follows in the same block.
  EXPECT_EQ(scope.texts[2].str(), ":TARGET.a.o\n:DEPENDENCY.\n{C:\\work}a.c\n");
  EXPECT_EQ(lines(scope.texts[0].str(), 0, 7),
            ":RULE..c.o\n:ACTION.Compile\n:COMMAND.\ncc -c %s\n:ACTION.Strip\n:COMMAND.\n"
            "strip a.o\n");
  EXPECT_TRUE(scope.texts[1].isEmpty());
  // The comment lines go to makefileText, separate from the records. Strip is named once, although
  // it is both a consumer of Compile and an action of its own.
  ASSERT_EQ(OrlopUtil_Iterate(s.head(), 1, 3, 2, printAction, nullptr, &scope.record), 0);
  EXPECT_EQ(scope.writer.makefileText.str(), "#  Compile\n#  Strip\n");
}

TEST(OrlopWriter, CaseInsensitiveSearch) {
  const char text[] = "one Two three";
  EXPECT_EQ(mc_stristr(text, "TWO"), text + 4);
  // An empty text contains nothing to find, so the result is null and not the text itself.
  EXPECT_EQ(mc_stristr("", "x"), nullptr);
  EXPECT_EQ(mc_stristr(text, "four"), nullptr);
  // The number says how many search words follow and has to agree with them. The result is the
  // earliest place in the text, not the match of the first word: "THREE" is found at 8, "tw" at 4
  // and "o" at 0, so the start is returned.
  EXPECT_EQ(IPHOutput::mc_stristrs(text, 3, "THREE", "o", "tw"), text);
  EXPECT_EQ(IPHOutput::mc_stristrs(text, 2, "tw", "TWO"), text + 4);
}

// The writer's detail index is wider than 16 bits: an action with 65,536
// answers gets a rule for each, and the walk over them ends.
TEST(OrlopWriter, MoreDetailsThanSixteenBitsCountEachGetTheirRule) {
  // 65535 is the largest value of a 16-bit counter, and one more would wrap it to 0. Testing both
  // sides shows that nothing changes at the limit.
  for (const int n : {65535, 65536}) {
    SCOPED_TRACE(n);
    WriterScope scope;
    Selection s;
    s.add("Compile", "c;", "obj;");
    ASSERT_EQ(scope.grow(s), 0);
    s.entry(0)->pAction->pszCommand = const_cast<char *>("cc.exe");
    // Details go to the front of the list, so adding them from the last to the first leaves number
    // 0 at the head. Each command names its own output, so no two share a rule and each target is
    // written out in texts[1].
    for (int i = n - 1; i >= 0; --i)
      scope.details.add(s.token(0), "-o x" + std::to_string(i) + ".obj",
                        {"f" + std::to_string(i) + ".c"}, {"x" + std::to_string(i) + ".obj"});
    ASSERT_EQ(scope.write(s), 0);
    const std::string text = scope.texts[1].str();
    size_t rules = 0;
    // The search resumes one character past the last hit, so each record is counted once and the
    // loop ends at npos.
    for (size_t at = text.find(":TARGET."); at != std::string::npos;
         at = text.find(":TARGET.", at + 1))
      ++rules;
    EXPECT_EQ(rules, size_t(n));
    const std::string last = std::to_string(n - 1);
    // For 65536 details the last one is x65535.obj. Finding both its record and its command shows
    // that the walk reached the end of the list and paired the names correctly.
    EXPECT_NE(text.find(":TARGET.x" + last + ".obj\n:DEPENDENCY.\n{C:\\work}f" + last + ".c\n"),
              std::string::npos);
    EXPECT_NE(text.find("cc.exe -o x" + last + ".obj\n"), std::string::npos);
  }
}

} // namespace
