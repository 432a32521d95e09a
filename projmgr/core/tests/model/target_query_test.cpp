// The target query of actions without an options library and the resource
// script scan.
#include "project_files.h"

#include <iph_builtin_target_query.hpp>
#include <iph_project.hpp>
#include <iph_solution.hpp>
#include <iph_tool.hpp>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Unpacks names stored back to back, each ended by a zero byte. For "PROG.obj\0lib.obj\0" with a
// count of 2, the pointer moves on by 9 bytes after the first name. The count alone ends the loop,
// so it must not be larger than the number of names in the buffer.
std::vector<std::string> names(const char *buffer, IPH_ULONG count) {
  std::vector<std::string> out;
  for (IPH_ULONG i = 0; i < count; ++i) {
    out.emplace_back(buffer);
    buffer += out.back().size() + 1;
  }
  return out;
}

// A project whose solution "btq.slx" holds ACTIONS over COBOL, RC and OBJ files.
struct QueryFixture {
  // Declared before the project so that it is destroyed after it: members go in reverse order.
  ProjectFixture fixture;
  IPHProject::Ptr project;

  // The order matters: the solution file is written first, then the project file that names it,
  // and only then is the project looked up.
  explicit QueryFixture(const std::vector<Section> &actions) {
    std::vector<Section> solution = {{"Types::COBOL", {{"mask", "*.cbl;*.CBL"}}},
                                     {"Types::RC", {{"mask", "*.rc"}}},
                                     {"Types::OBJ", {{"mask", "*.obj;*.o"}}}};
    // The caller's sections follow the three types and need not be actions; the C compiler test
    // passes a type of its own this way.
    solution.insert(solution.end(), actions.begin(), actions.end());
    writeBytes(fixture.dir + "/Config/btq.slx", sectionKeyText(minimalSolution(solution)));
    std::vector<Section> sections = fixture.common();
    // Relies on the layout of common(): the second key of the first section has to be the one that
    // names the solution file.
    sections[0].keys[1].second = "btq.slx";
    writeBytes(fixture.project, sectionKeyText(sections));
    project = IPHProject::find(fixture.project.c_str());
  }
  // NAME is the part after "FileTools::". The result of find() is followed unchecked, so the
  // action must be in the solution. The cast holds because only the file tool kind is asked for.
  const IPHFileTool &action(const char *name) const {
    return static_cast<const IPHFileTool &>(
        *project->solution()->toolSet()->find(IString(name), IPHTool::fileTool));
  }
  std::string home() const { return project->defaultDir().str(); }
};

// Builds the source list in one byte buffer whose entries point into the strings of this object.
// The strings must stay unchanged while the list is in use, and the object is passed by reference,
// since a copy's list would still point into the original.
struct Sources {
  std::vector<std::string> files;
  std::vector<unsigned char> bytes;
  LIST_OF_SOURCE *list;
  explicit Sources(std::vector<std::string> names) : files(std::move(names)) {
    // Room for the header and one entry per file. The new bytes are zero, so the count of valid
    // sources starts at 0.
    bytes.resize(sizeof(LIST_OF_SOURCE) + files.size() * sizeof(LIST_OF_SOURCE_ENTRY));
    list = reinterpret_cast<LIST_OF_SOURCE *>(bytes.data());
    list->count = static_cast<uint32_t>(files.size());
    for (size_t i = 0; i < files.size(); ++i)
      list->entry[i] = {0, files[i].c_str()};
  }
};

// Holds what a query hands back, and may be filled beforehand to see what the query replaces. The
// destructor frees only the command line, because the other pointers can refer to the test's own
// local variables.
struct Answer {
  IPH_ULONG rc = 0;
  IPH_PSZ cmdLine = nullptr, searchPath = nullptr;
  LIST_OF_TARGET *targets = nullptr;
  LIST_OF_DEPEND *depends = nullptr;
  ~Answer() { IphFreeMemory(cmdLine); }
};

// Passes the address of each answer pointer, so the query can replace a preset value. With OPTIONS
// null, the action's own "parm" is the base of the command line; otherwise the stored text is.
void query(const QueryFixture &f, const char *action, Sources &sources, Answer &answer,
           const char *options = nullptr) {
  answer.rc =
      iphBuiltinTargetQuery(*f.project, f.action(action), options, &answer.cmdLine,
                            &answer.searchPath, sources.list, &answer.targets, &answer.depends);
}

// The two actions differ in their parameters: "%a" takes every source that matches the input type,
// and without it only the first match is taken.
TEST(TargetQuery, AllSourcesOrTheFirstAndTargetsFromTheOutputType) {
  QueryFixture f({{"FileTools::All",
                   {{"title", "All"},
                    {"program", "cc"},
                    {"input", "COBOL"},
                    {"output", "OBJ"},
                    {"parm", "-c %a %z"}}},
                  {"FileTools::One",
                   {{"title", "One"},
                    {"program", "cc"},
                    {"input", "COBOL"},
                    {"output", "OBJ"},
                    {"parm", "-c"}}}});
  // The dots in the directory names and in "v1.2" check that only the last extension is replaced,
  // and "notes.txt" matches no mask, so it must stay out of the targets and the command line.
  Sources all({"C:\\A.B\\PROG.CBL", "notes.txt", "lib.cbl", "/x.y/v1.2.cbl"});
  Answer a;
  query(f, "All", all, a);
  ASSERT_EQ(a.rc, 0u);
  EXPECT_EQ(all.list->validCount, 3u);
  EXPECT_EQ(all.list->entry[0].valid, 1u);
  EXPECT_EQ(all.list->entry[1].valid, 0u);
  EXPECT_EQ(all.list->entry[2].valid, 1u);
  EXPECT_EQ(all.list->entry[3].valid, 1u);
  ASSERT_NE(a.targets, nullptr);
  EXPECT_EQ(names(a.targets->cBuffer, a.targets->ulNumOfEntries),
            (std::vector<std::string>{"C:\\A.B\\PROG.obj", "lib.obj", "/x.y/v1.2.obj"}));
  // The size counts the zero byte after each name: 15 + 1, 7 + 1 and 13 + 1, 38 in all.
  EXPECT_EQ(a.targets->ulBufferSize, 16u + 8u + 14u);
  EXPECT_EQ(a.searchPath, nullptr);
  EXPECT_EQ(std::string(a.cmdLine),
            "-c " + std::string(IString(all.files[0]).str()) + " lib.cbl /x.y/v1.2.cbl")
      << a.cmdLine;

  // The first file does not match, so the one chosen must be the first that does. "lib.cbl"
  // matches as well but stays unmarked, because one source is enough for this action.
  Sources one({"notes.txt", "PROG.CBL", "lib.cbl"});
  Answer b;
  query(f, "One", one, b);
  ASSERT_EQ(b.rc, 0u);
  EXPECT_EQ(one.list->validCount, 1u);
  EXPECT_EQ(one.list->entry[1].valid, 1u);
  EXPECT_EQ(one.list->entry[2].valid, 0u);
  ASSERT_NE(b.targets, nullptr);
  EXPECT_EQ(names(b.targets->cBuffer, b.targets->ulNumOfEntries),
            std::vector<std::string>{"PROG.obj"});
  EXPECT_STREQ(b.cmdLine, "-c");

  // Having no matching source is not an error: the result code is still 0, so a caller has to look
  // at the targets pointer before using it.
  Sources none({"notes.txt"});
  Answer c;
  query(f, "One", none, c);
  EXPECT_EQ(c.rc, 0u);
  EXPECT_EQ(none.list->validCount, 0u);
  EXPECT_EQ(c.targets, nullptr);
}

TEST(TargetQuery, StoredParametersTheHomeDirectoryAndAFixedTarget) {
  QueryFixture f({{"FileTools::Fixed",
                   {{"title", "Fixed"},
                    {"program", "cc"},
                    {"input", "COBOL"},
                    {"output", "OBJ"},
                    {"target", "%f.exe"}}}});
  const std::string home = f.home();
  // The home directory appears twice, once with more path behind it and once at the very end. Both
  // places must turn into ".", giving "-I./inc -L.".
  const std::string stored = "-I" + home + "/inc -L" + home;
  Sources sources({"a.cbl"});
  Answer a;
  query(f, "Fixed", sources, a, stored.c_str());
  ASSERT_EQ(a.rc, 0u);
  EXPECT_STREQ(a.cmdLine, "-I./inc -L.");
  ASSERT_NE(a.targets, nullptr);
  // A target given in the action wins over the output type, and it comes back as written, with
  // "%f" still in it.
  EXPECT_EQ(names(a.targets->cBuffer, a.targets->ulNumOfEntries),
            std::vector<std::string>{"%f.exe"});
}

TEST(TargetQuery, ResourceScriptsNameTheirFiles) {
  QueryFixture f({{"FileTools::Resource Precompiler",
                   {{"title", "RC"}, {"program", "rc"}, {"input", "RC"}, {"output", "OBJ"}}}});
  const std::string dir = f.fixture.dir + "/Res";
  std::filesystem::create_directories(dir);
  // Mixes quoted and bare file names, a repeated include, and lines that must add nothing: the
  // include in angle brackets, the MENU line and the single word at the end.
  writeBytes(dir + "/main.rc", "#include \"x.h\"\n#include <windows.h>\n1 ICON \"app.ico\"\n"
                               "2 BITMAP bare.bmp\n3 FONT \"f.fnt\"\n4 CURSOR c.cur\n"
                               "5 MENU m.mnu\n#include \"x.h\"\nlone\n");
  // The header includes itself, so the scan ends only if it does not enter a file twice.
  writeBytes(dir + "/x.h", "#include \"x.h\"\n6 ICON \"x.ico\"\n");
  Sources sources({dir + "/main.rc"});
  LIST_OF_DEPEND callerDepends{};
  char callerPath[] = "caller";
  Answer a;
  a.depends = &callerDepends;
  a.searchPath = callerPath;
  query(f, "Resource Precompiler", sources, a);
  ASSERT_EQ(a.rc, 0u);
  ASSERT_NE(a.depends, &callerDepends);
  // What an included file names comes right after that file: "x.ico" from the header stands ahead
  // of "app.ico" from the script itself.
  EXPECT_EQ(names(a.depends->cBuffer, a.depends->ulNumOfEntries),
            (std::vector<std::string>{"x.h", "x.ico", "app.ico", "bare.bmp", "f.fnt", "c.cur"}));
  EXPECT_EQ(std::string(a.searchPath), f.home() + ";$(INCLUDE);");
  // Both lists are read through their struct types, so their addresses must be multiples of the
  // alignment.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a.depends) % alignof(LIST_OF_DEPEND), 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a.targets) % alignof(LIST_OF_TARGET), 0u);

  // Without a dependency list to fill: no scan, the caller's path stays.
  Answer b;
  LIST_OF_DEPEND *noList = nullptr;
  b.searchPath = callerPath;
  b.rc = iphBuiltinTargetQuery(*f.project, f.action("Resource Precompiler"), nullptr, &b.cmdLine,
                               &b.searchPath, sources.list, &b.targets, &noList);
  EXPECT_EQ(b.rc, 0u);
  EXPECT_EQ(b.searchPath, callerPath);
  EXPECT_EQ(noList, nullptr);
}

// C sources of a compiler that does not tell the headers it reads: the files
// their includes name, found as the compiler finds them, each once; a compiler
// of the gcc family writes them itself and gets no scan.
TEST(TargetQuery, CSourcesOfOtherCompilersNameTheFilesTheyInclude) {
  std::vector<Section> actions;
  // Each program text is also the name of its action, which is how the rows below find it. The set
  // covers a version suffix, a target prefix, quotes around a path and a path with a blank in it.
  for (const char *program : {"/opt/my tools/cc-wrap", "gcc", "x86_64-linux-gnu-gcc-12",
                              "clang-14", "\"/usr/bin/clang++\"", "tcc"})
    actions.push_back({std::string("FileTools::") + program,
                       {{"title", "C"},
                        {"program", program},
                        {"input", "C"},
                        {"output", "OBJ"},
                        {"parm", "-c %f -I inc -I\"" + std::string("other dir") + "\""}}});
  // The fixture has no type for C sources, so the input type "C" of the actions is supplied here.
  actions.push_back({"Types::C", {{"mask", "*.c"}}});
  QueryFixture f(actions);
  const std::string dir = f.home();
  std::filesystem::create_directories(dir + "/inc");
  std::filesystem::create_directories(dir + "/other dir");
  std::filesystem::create_directories(dir + "/sub");
  // Two includes name files that are not in the searched directories and are left out. "no.h" does
  // exist, so only the comment marks before its include keep it off the list.
  writeBytes(dir + "/main.c", "#include \"sub/a.h\"\n  #  include <lib.h>\n#include <stdio.h>\n"
                              "#include \"missing.h\"\n#include \"sub/a.h\"\n// #include \"no.h\"\n");
  // "b.h" lies beside this header, while "c.h" is found only through "-I inc".
  writeBytes(dir + "/sub/a.h", "#include \"b.h\"\n#include \"c.h\"\n");
  writeBytes(dir + "/sub/b.h", "#include \"a.h\"\n"); // beside its includer, and back
  writeBytes(dir + "/inc/c.h", "");
  writeBytes(dir + "/other dir/lib.h", "");
  writeBytes(dir + "/no.h", "");
  const struct {
    const char *action;
    bool scanned;
  } rows[] = {{"/opt/my tools/cc-wrap", true}, {"gcc", false},    {"x86_64-linux-gnu-gcc-12", false},
              {"clang-14", false},             {"\"/usr/bin/clang++\"", false}, {"tcc", true}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.action);
    // The source is given with a backslash before its name, although the file was written with a
    // slash; the scan has to find it all the same.
    Sources sources({dir + "\\main.c"});
    LIST_OF_DEPEND callerDepends{};
    char callerPath[] = "caller";
    Answer a;
    a.depends = &callerDepends;
    a.searchPath = callerPath;
    query(f, row.action, sources, a);
    ASSERT_EQ(a.rc, 0u);
    // Here the caller's search path stays even when the source is scanned, unlike for resource
    // scripts.
    EXPECT_EQ(a.searchPath, callerPath);
    if (!row.scanned) {
      EXPECT_EQ(a.depends, &callerDepends);
      continue;
    }
    ASSERT_NE(a.depends, &callerDepends);
    // Each header is followed by what it includes, so "b.h" and "c.h" come before "lib.h". The
    // home directory is shown as ".".
    EXPECT_EQ(names(a.depends->cBuffer, a.depends->ulNumOfEntries),
              (std::vector<std::string>{"./sub/a.h", "./sub/b.h", "./inc/c.h", "./other dir/lib.h"}));
  }
}

} // namespace
