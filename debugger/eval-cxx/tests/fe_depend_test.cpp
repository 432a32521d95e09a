// The dependency file over the driver's file services: its names, its lines, and the file that
// cannot be opened.
#include "driver/fe_driver.h"

#include "../front/tests/fakes/fe_recording_diagnostics.h"
#include "driver/fe_file.h"
#include "fe/fe_depend.h"
#include "fe/fe_option_receiver.h"
#include "fe/fe_token.h"
#include "pp/pp_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using orx::fe::FeDependFile;

// Binary mode keeps line ends as they are on disk, so the tests compare exact bytes. A file that
// cannot be opened reads as empty text.
std::string readAll(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each test gets an empty directory, a new driver and its own dependency file, and compares what
// lands on disk with the messages recorded.
class DependFile : public ::testing::Test {
protected:
  void SetUp() override {
    // ORX_TEST_TMPDIR has to be set, as a path cannot be built from a null pointer.
    dir = fs::path(std::getenv("ORX_TEST_TMPDIR")) / "depend";
    // Clears what an earlier test left, such as the directory called b.u, which would otherwise
    // stay in the way.
    fs::remove_all(dir);
    fs::create_directories(dir);
    driver_ = feCreateDriver();
  }
  void TearDown() override {
    // Closes while the driver still exists. Most tests have closed the file already, so this also
    // relies on a second close being harmless.
    orx::fe::feDependClose(depend);
    driver_.reset();
  }
  std::string at(const char *name) { return (dir / name).string(); }

  fs::path dir;
  std::unique_ptr<FeDriver> driver_;
  FeDependFile depend;
  orx::fe::testing::RecordingDiagnostics messages;
};

TEST_F(DependFile, SourceNameGivesTargetAndFile) {
  const std::string source = at("a.cpp");
  orx::fe::feDependOpen(depend, nullptr, source.c_str());
  ASSERT_TRUE(depend.target);
  EXPECT_EQ(*depend.target, at("a.obj"));
  orx::fe::feDependWriteLine(depend, "inc\\one.h");
  orx::fe::feDependWriteLine(depend, "two.h");
  orx::fe::feDependClose(depend);
  EXPECT_FALSE(depend.target);
  EXPECT_FALSE(depend.file);
  // One line per written name, each repeating the target, then a colon and a tab. The target ends
  // in .obj, the file in .u.
  EXPECT_EQ(readAll(dir / "a.u"), at("a.obj") + ":\tinc\\one.h\n" + at("a.obj") + ":\ttwo.h\n");
  EXPECT_TRUE(messages.numbers().empty());
}

// A given target wins over the source name: it appears unchanged in the lines, and the file takes
// its path with .u in place of .o.
TEST_F(DependFile, GivenTargetNamesTheLinesAndTheFile) {
  const std::string target = at("out.o");
  orx::fe::feDependOpen(depend, target.c_str(), "ignored.cpp");
  orx::fe::feDependWriteLine(depend, "x.h");
  orx::fe::feDependClose(depend);
  EXPECT_EQ(readAll(dir / "out.u"), target + ":\tx.h\n");
  EXPECT_FALSE(fs::exists("ignored.u"));
}

TEST_F(DependFile, NothingIsWrittenWithoutAnOpenFile) {
  orx::fe::feDependWriteLine(depend, "x.h");
  // With neither a target nor a source there is no name to derive, so the file stays closed and no
  // message is given.
  orx::fe::feDependOpen(depend, nullptr, nullptr);
  orx::fe::feDependWriteLine(depend, "x.h");
  EXPECT_FALSE(depend.file);
  EXPECT_TRUE(messages.numbers().empty());
}

// Opening again closes the first file, which keeps its lines.
TEST_F(DependFile, ReopeningClosesTheFirstFile) {
  const std::string first = at("first.c"), second = at("second.c");
  orx::fe::feDependOpen(depend, nullptr, first.c_str());
  orx::fe::feDependWriteLine(depend, "1.h");
  orx::fe::feDependOpen(depend, nullptr, second.c_str());
  orx::fe::feDependWriteLine(depend, "2.h");
  orx::fe::feDependClose(depend);
  EXPECT_EQ(readAll(dir / "first.u"), at("first.obj") + ":\t1.h\n");
  EXPECT_EQ(readAll(dir / "second.u"), at("second.obj") + ":\t2.h\n");
}

// A file that cannot be opened is reported once with its path; its lines are dropped.
TEST_F(DependFile, UnopenableFileIsReportedWithItsPath) {
  // A directory already bearing the file's name makes the open fail.
  fs::create_directories(dir / "b.u");
  const std::string source = at("b.cpp");
  orx::fe::feDependOpen(depend, nullptr, source.c_str());
  EXPECT_FALSE(depend.file);
  orx::fe::feDependWriteLine(depend, "x.h");
  orx::fe::feDependWriteLine(depend, "y.h");
  // One failed open and two writes give a single 3015: the writes add no message of their own.
  ASSERT_EQ(messages.numbers(), std::vector<int>{3015});
  EXPECT_EQ(messages.insert(0, 0), at("b.u"));
  EXPECT_TRUE(fs::is_directory(dir / "b.u"));
}

// The driver opens the file at the source begin when "makedep" is given, the include step
// writes a line for each file it opens, and the driver's end closes it.
TEST_F(DependFile, TheDriverAndTheIncludeStep) {
  // The unnamed streams are destroyed at the end of each statement, so both files are complete
  // before the driver reads them.
  std::ofstream(dir / "h.h") << "int h;\n";
  std::ofstream(dir / "m.c") << "#include \"h.h\"\n#include \"h.h\"\nint m;\n";
  orx::fe::FeOptionArg on;
  // Has to come before feBeginSource, which is where the option takes effect.
  driver_->receiverHolder.receiver->optMakedep(on);
  orx::fe::FeTokenList list;
  const std::string source = at("m.c");
  ASSERT_TRUE(feBeginSource(list, source.c_str()));
  // The includes are processed only as the input is drained; the text itself is not needed.
  orx::pp::ppDrainInput([](std::string_view) {});
  orx::pp::ppTerminate();
  orx::fe::feFreeTokenList(list);
  // Ending the driver closes the file, so it must happen before the file is read back.
  driver_.reset();
  const std::string text = readAll(dir / "m.u");
  const std::string prefix = at("m.obj") + ":\t";
  ASSERT_EQ(text.rfind(prefix, 0), 0u) << text;
  // Looks just for the end of the name, leaving open which directory the include step puts before
  // it.
  EXPECT_NE(text.find("h.h\n"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text; // opened twice
  EXPECT_FALSE(orx::fe::feDependFile().file);
}

} // namespace
