// The makefile script: run through the interpreter's programming interface
// and from the command line with byte-equal results (cmp), and the makefile
// it writes judged by GNU make building a C program with gcc.
#include "iph_output.hpp"
#include "orlop_fixture.h"

#include <iphfsys.hpp>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {
using orlop_test::EngineScope;
using orlop_test::WorkFolder;

// Both output streams come back in one string, since the command is run with stderr joined to
// stdout. The exit status is dropped, so callers judge a command by its text. If popen fails the
// result is empty, which looks the same as a command that printed nothing.
std::string shell(const std::string &command) {
  std::string output;
  FILE *pipe = popen((command + " 2>&1").c_str(), "r");
  char buffer[512];
  // fgets takes up to 511 characters at a time. A longer line arrives in pieces and is joined
  // again by the append.
  while (pipe != nullptr && fgets(buffer, sizeof buffer, pipe) != nullptr)
    output += buffer;
  if (pipe != nullptr)
    pclose(pipe);
  return output;
}

// Binary mode keeps the bytes as they are on disk, so the result can be compared exactly. A file
// that cannot be opened gives an empty string.
std::string readFile(const std::string &name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The tests mix relative names such as "a.c" with absolute names under folder for the same files,
// so the working directory must be folder while this scope lives. Both bases are constructed
// before the body runs, which therefore can use frontEnd and folder.
struct ScriptScope : EngineScope, WorkFolder {
  ScriptScope() : WorkFolder("orlop_script") {
    // ORX_BIN_DIR must be set in the environment, because a std::string cannot be built from the
    // null pointer that getenv gives for an unset name.
    script = std::string(getenv("ORX_BIN_DIR")) + "/IPHMMGEN.CMD";
    // script is a member and not a local of the constructor, so the pointer handed over here stays
    // valid as long as the scope does.
    frontEnd.setScript(script.data());
    dezoviruGlobal.frontEnd = &frontEnd;
    // main calls b, which is defined in the second source and prints the text. The program can
    // therefore print "built by make" only when both objects were compiled and linked.
    std::ofstream("a.c") << "int b(void);\nint main(void) { return b(); }\n";
    std::ofstream("b.c") << "#include <stdio.h>\nint b(void) { puts(\"built by make\"); "
                            "return 0; }\n";
    const std::string f = folder;
    // The link of prog carries its own action and command. The two objects have just a dependency
    // with its folder in braces, so their command must come from the .c.o rule. For a.c the rule's
    // command becomes gcc -c "folder/a.c" -o "folder/a".o.
    std::ofstream("records") << ":TARGET.SUFFIXES\n:DEPENDENCY..c .o \n:TARGET.all\n"
                                ":DEPENDENCY.\n"
                             << f
                             << "/prog\n:RULE..c.o\n:ACTION.Compile\n"
                                ":COMMAND.\ngcc -c %s -o %|dpfF.o\n:TARGET."
                             << f
                             << "/prog\n"
                                ":DEPENDENCY.\n"
                             << f << "/a.o\n"
                             << f
                             << "/b.o\n"
                                ":ACTION.Link\n:COMMAND.\ngcc -o "
                             << f << "/prog " << f << "/a.o " << f << "/b.o\n:TARGET." << f
                             << "/a.o\n"
                                ":DEPENDENCY.\n{"
                             << f << "}a.c\n:TARGET." << f
                             << "/b.o\n"
                                ":DEPENDENCY.\n{"
                             << f << "}b.c\n";
  }
  // The global points at a member of this object. The destructor body runs before the bases are
  // destroyed, so the pointer is cleared while its target still exists.
  ~ScriptScope() { dezoviruGlobal.frontEnd = nullptr; }
  // Runs the script through the writer on a copy of the records.
  int runThroughWriter(const char *record, const char *makefile, const char *depends) {
    // The run deletes its record file, so it gets a copy and "records" stays available for a
    // second run. copy_file throws when the destination exists, so a record name can be used again
    // only after it has been removed.
    std::filesystem::copy_file("records", record);
    // callRexxScript takes no arguments. The three names reach it through the global, so they have
    // to be set before the call.
    dezoviruSetName(dezoviruGlobal.scriptRecordName, record);
    dezoviruSetName(dezoviruGlobal.scriptMakefileName, makefile);
    dezoviruSetName(dezoviruGlobal.scriptDependencyName, depends);
    return writer.callRexxScript();
  }
  std::string script;
  IPHOutput writer;
};

// Each pass makes a new scope, so the second option starts without files from the first. The
// interface runs first, its results are moved aside, and the command line then works on the same
// records under the same names.
TEST(MakefileScript, SameOutputThroughTheInterfaceAndTheCommandLine) {
  for (IPHCommandOption depends : {IPHOptionOff, IPHOptionOn}) {
    ScriptScope scope;
    scope.frontEnd.setGenDepFile(depends);
    ASSERT_EQ(scope.runThroughWriter("ZZ00.$mm", "ZZ00.$mf", "ZZ00.$md"), 0);
    EXPECT_FALSE(std::filesystem::exists("ZZ00.$mm")); // removed after the run
    // Without the renames the second run would write over these files, and cmp would compare a
    // file with itself.
    std::filesystem::rename("ZZ00.$mf", "api.mf");
    if (depends == IPHOptionOn)
      std::filesystem::rename("ZZ00.$md", "api.md");
    std::filesystem::copy_file("records", "ZZ00.$mm");
    // On the command line the option is expressed by the number of names: the third one is given
    // only when a dependency file is wanted.
    const std::string names =
        depends == IPHOptionOn ? "ZZ00.$mm ZZ00.$mf ZZ00.$md" : "ZZ00.$mm ZZ00.$mf";
    // The single quotes keep the shell from expanding $mm, $mf and $md as variables, and pass the
    // names as one argument. The text is ignored here, because a failed run shows up in the
    // comparison.
    shell("regina " + scope.script + " '" + names + "'");
    // cmp returns 0 only for equal files. A difference and a missing file both give another
    // status, so this also shows that the command line wrote its makefile.
    EXPECT_EQ(std::system("cmp api.mf 'ZZ00.$mf'"), 0);
    if (depends == IPHOptionOn) {
      EXPECT_EQ(std::system("cmp api.md 'ZZ00.$md'"), 0);
    }
    // With the option off nothing was renamed to api.md, so a dependency file left by either of
    // the two runs would be found here.
    EXPECT_EQ(std::filesystem::exists("ZZ00.$md"), depends == IPHOptionOn);
  }
}

// Goes through the whole chain: records to makefile, makefile to program, then a dry run to see
// that make considers the result up to date, and another after one source has changed.
TEST(MakefileScript, MakeBuildsTheProgramAndThenNothing) {
  ScriptScope scope;
  ASSERT_EQ(scope.runThroughWriter("ZZ00.$mm", "ZZ00.$mf", "ZZ00.$md"), 0);
  // This moves the script's output into the writer's text and removes the file, as the next check
  // shows. The text must then be written out again under a name that make can use.
  ASSERT_EQ(scope.writer.readInFiles(), 0);
  EXPECT_FALSE(std::filesystem::exists("ZZ00.$mf"));
  std::ofstream("makefile") << scope.writer.makefileText.str();
  const std::string build = shell("make -f makefile");
  // The exit status of make is not available from shell, so a failed recipe is recognised by the
  // word "Error" that make prints for it.
  EXPECT_EQ(build.find("Error"), std::string::npos) << build;
  EXPECT_EQ(shell("./prog"), "built by make\n");
  // With -n make prints the commands it would run without running them, and -s suppresses the
  // "Nothing to be done" message. Empty output thus means that everything is up to date.
  EXPECT_EQ(shell("make -s -n -f makefile"), "");
  // One source changed: its compile and the link, nothing else.
  std::filesystem::last_write_time("a.c", std::filesystem::file_time_type::clock::now() +
                                              std::chrono::seconds(5));
  // The new time lies five seconds ahead, so a.c is newer than a.o even if the build and this step
  // fall within the same tick of the file system's clock.
  const std::string again = shell("make -s -n -f makefile");
  std::istringstream lines(again);
  std::vector<std::string> commands;
  // make may add warnings about a time stamp in the future, and shell merges them into the output.
  // Testing for "gcc" at position 0 keeps just the command lines.
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("gcc", 0) == 0)
      commands.push_back(line);
  // The quotes close before ".o", and the shell joins "folder/a" and .o into one word. The list
  // has no compile of b.c, whose object is still newer than its source.
  EXPECT_EQ(commands, (std::vector<std::string>{"gcc -c \"" + scope.folder + "/a.c\" -o \"" +
                                                    scope.folder + "/a\".o",
                                                "gcc -o " + scope.folder + "/prog " + scope.folder +
                                                    "/a.o " + scope.folder + "/b.o"}))
      << again;
}

// With a dependency output, gcc writes the headers each compile reads and
// make, reading them through the dependency file, rebuilds exactly the
// sources that include a changed header: explicit and pattern rules alike,
// in a folder with blanks.
TEST(MakefileScript, AChangedHeaderRebuildsTheSourcesThatIncludeIt) {
  ScriptScope scope;
  scope.frontEnd.setGenDepFile(IPHOptionOn);
  // q opens a quotation mark and leaves it open, so each use has to add the closing one after the
  // file name, as in q + "/c.o\"".
  const std::string f = scope.folder + "/My Src", q = "\"" + f;
  std::filesystem::create_directories(f);
  // h.h is included by "a b.c" and d.c but not by c.c, which serves as the control that must stay
  // untouched when the header changes.
  std::ofstream(f + "/h.h") << "#define N 1\n";
  std::ofstream(f + "/a b.c") << "#include \"h.h\"\nint a = N;\n";
  std::ofstream(f + "/c.c") << "int c;\n";
  std::ofstream(f + "/d.c") << "#include \"h.h\"\nint d = N;\n";
  std::ofstream("records") << ":TARGET.SUFFIXES\n:DEPENDENCY..c .o \n:TARGET.all\n:DEPENDENCY.\n"
                           << q << "/a b.o\"\n"
                           << q << "/c.o\"\n"
                           << q << "/d.o\"\n"
                           << ":RULE..c.o\n:ACTION.Compile\n:COMMAND.\ngcc -c %s -o %|dpfF.o\n";
  // "a b" and "c" get explicit actions, while d below gets a dependency alone and falls to the
  // .c.o rule. Each stream is a temporary that closes at the end of its statement, so the next one
  // must append.
  for (const char *name : {"a b", "c"})
    std::ofstream("records", std::ios::app)
        << ":TARGET." << q << "/" << name << ".o\"\n:DEPENDENCY.\n"
        << q << "/" << name << ".c\"\n:ACTION.Compile\n:COMMAND.\ngcc -c " << q << "/" << name
        << ".c\" -o " << q << "/" << name << ".o\"\n";
  std::ofstream("records", std::ios::app)
      << ":TARGET." << q << "/d.o\"\n:DEPENDENCY.\n{" << q << "\"}d.c\n";
  // The name has to be set before the run and must match the file written below, since make finds
  // the header lists through it.
  dezoviruSetName(dezoviruGlobal.dependencyFileName, "deps.DEP");
  ASSERT_EQ(scope.runThroughWriter("ZZ00.$mm", "ZZ00.$mf", "ZZ00.$md"), 0);
  ASSERT_EQ(scope.writer.readInFiles(), 0);
  std::ofstream("makefile") << scope.writer.makefileText.str();
  std::ofstream("deps.DEP") << scope.writer.dependencyText.str();
  const std::string built = shell("make -f makefile 2>&1");
  ASSERT_TRUE(std::filesystem::exists(f + "/d.o")) << built;
  ASSERT_EQ(shell("make -s -n -f makefile"), "") << scope.writer.makefileText.str();
  // A dry run changes nothing, so this can be called repeatedly. A source is added for each line
  // that names it, in the order of the commands, so the exact comparisons below also show that no
  // source is compiled twice.
  const auto compiled = [&] {
    std::vector<std::string> sources;
    std::istringstream lines(shell("make -s -n -f makefile"));
    for (std::string line; std::getline(lines, line);)
      for (const char *name : {"a b.c", "c.c", "d.c"})
        if (line.find("/" + std::string(name)) != std::string::npos)
          sources.push_back(name);
    return sources;
  };
  // Only the header becomes newer than the objects. No source has changed, so the two expected
  // compiles can come only from the recorded header lists.
  std::filesystem::last_write_time(f + "/h.h", std::filesystem::file_time_type::clock::now() +
                                                   std::chrono::seconds(5));
  EXPECT_EQ(compiled(), (std::vector<std::string>{"a b.c", "d.c"}))
      << scope.writer.makefileText.str() << scope.writer.dependencyText.str();
  // The dry run above rebuilt nothing, so "a b.c" and d.c are still due and c.c joins them.
  std::filesystem::last_write_time(f + "/c.c", std::filesystem::file_time_type::clock::now() +
                                                   std::chrono::seconds(5));
  EXPECT_EQ(compiled(), (std::vector<std::string>{"a b.c", "c.c", "d.c"}));
  // An object whose headers are not known (compiled by hand, without its
  // list) is made again, by an explicit or a pattern rule.
  for (const char *name : {"/h.h", "/a b.c", "/c.c", "/d.c"})
    std::filesystem::last_write_time(f + name, std::filesystem::file_time_type::clock::now() -
                                                   std::chrono::seconds(60));
  // The inputs are now a minute old. With the future times set earlier, even a freshly built
  // object would still count as out of date.
  shell("make -s -f makefile");
  ASSERT_EQ(compiled(), std::vector<std::string>{});
  // Removing the lists changes no time of a source or object. "a b" covers the explicit rule and d
  // the pattern rule, while c keeps its list and must not be compiled.
  for (const char *name : {"/a b.o.d", "/d.o.d"})
    std::filesystem::remove(f + name);
  EXPECT_EQ(compiled(), (std::vector<std::string>{"a b.c", "d.c"}));
}

// Records as the writer gives them for a folder with blanks: quoted names,
// a rule using every part of its source, and an inline response file.
TEST(MakefileScript, NamesWithBlanksAndAnInlineFile) {
  ScriptScope scope;
  const std::string f = scope.folder + "/My Src";
  std::filesystem::create_directories(f);
  // The sources move to a subfolder while make still runs in the folder above it, so the makefile
  // has to reach them by their full names.
  std::filesystem::rename("a.c", f + "/a.c");
  std::filesystem::rename("b.c", f + "/b.c");
  const std::string q = "\"" + f;
  // Opening the file again truncates the records from the constructor. The second command of the
  // rule puts the source name together from its parts, and make stops if no such file exists. The
  // $1 in the inline text would be lost if make or the shell expanded it.
  std::ofstream("records") << ":TARGET.SUFFIXES\n:DEPENDENCY..c .o \n:TARGET.all\n:DEPENDENCY.\n"
                           << q << "/prog\"\n:RULE..c.o\n:ACTION.Compile\n:COMMAND.\n"
                           << "gcc -c %s -o %|dpF%|fF.o\n"
                           << "test -f \"%|dpfF.c\"\n"
                           << ":TARGET." << q << "/prog\"\n:DEPENDENCY.\n"
                           << q << "/a.o\"\n"
                           << q << "/b.o\"\n"
                           << ":ACTION.Link\n:COMMAND.\ngcc @<<\n-o " << q << "/prog\" -DCOST=$1\n"
                           << q << "/a.o\" " << q << "/b.o\"\n<<\n"
                           << ":TARGET." << q << "/a.o\"\n:DEPENDENCY.\n{" << q << "\"}a.c\n"
                           << ":TARGET." << q << "/b.o\"\n:DEPENDENCY.\n{" << q << "\"}b.c\n";
  ASSERT_EQ(scope.runThroughWriter("ZZ00.$mm", "ZZ00.$mf", "ZZ00.$md"), 0);
  ASSERT_EQ(scope.writer.readInFiles(), 0);
  std::ofstream("makefile") << scope.writer.makefileText.str();
  const std::string build = shell("make -f makefile");
  // The single quotes are needed because the path contains a blank. The build output is shown on
  // failure, as it usually holds the reason.
  EXPECT_EQ(shell("'" + f + "/prog'"), "built by make\n") << build;
  // The response file holds the inline text as it was, "$" included.
  EXPECT_EQ(readFile(f + "/prog.rsp"),
            "-o " + q + "/prog\" -DCOST=$1\n" + q + "/a.o\" " + q + "/b.o\"\n");
  EXPECT_EQ(shell("make -s -n -f makefile"), "") << scope.writer.makefileText.str();
}

TEST(MakefileScript, WrittenFileAndItsTimeStamp) {
  ScriptScope scope;
  int32_t stamp = 0;
  ASSERT_EQ(scope.writer.writeFile("out.txt", "two\nlines\n", &stamp), 0);
  EXPECT_NE(stamp, 0);
  std::ifstream in("out.txt");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "two\nlines\n");
  // The directory does not exist, so the write fails with its message number as the result. The
  // check that follows expects exactly one report, which also shows that the successful write
  // above reported nothing.
  EXPECT_EQ(scope.writer.writeFile("no/such/dir/x", "x"), 17388);
  ASSERT_EQ(scope.frontEnd.reports.size(), 1u);
  // The folder and the reason, as the system gives it.
  EXPECT_EQ(scope.frontEnd.thirdInserts[0], "no/such/dir: " + std::string(std::strerror(ENOENT)));
}

TEST(MakefileScript, TheSameTextLeavesTheFileAsItWas) {
  ScriptScope scope;
  namespace fs = std::filesystem;
  ASSERT_EQ(scope.writer.writeFile("out.txt", "same\n"), 0);
  // Moving the time 100 seconds back makes a rewrite visible, since writing the file again would
  // set it to the present.
  const fs::file_time_type past = fs::last_write_time("out.txt") - std::chrono::seconds(100);
  fs::last_write_time("out.txt", past);
  int32_t stamp = 0;
  ASSERT_EQ(scope.writer.writeFile("out.txt", "same\n", &stamp), 0);
  EXPECT_EQ(fs::last_write_time("out.txt"), past);
  // Although the file was not written, the caller still gets its time stamp, equal to the one the
  // file system class reads from disk.
  EXPECT_EQ(stamp, IPHFileSystem(IPHFileSystem::fullName("out.txt"), 0).timestamp(1));
  ASSERT_EQ(scope.writer.writeFile("out.txt", "other\n"), 0);
  EXPECT_NE(fs::last_write_time("out.txt"), past);
  std::ifstream in("out.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "other\n");
  // Nothing is left beside it.
  for (const auto &entry : fs::directory_iterator("."))
    EXPECT_EQ(entry.path().filename().string().find(".orx"), std::string::npos) << entry.path();
}

} // namespace
