// Projects and options against another process that holds their files.
#include "child_support.h"
#include "project_files.h"
#include "test_support.h"
#include "trace_capture.h"

#include <iph_project.hpp>
#include <iph_solution.hpp>
#include <iph_types.hpp>
#include <iph_walker.hpp>
#include <iphexcpt.hpp>
#include <iphmsg.hpp>
#include <iphprjio.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

// Takes the list by value, so the caller's sections stay as they are and EXTRA comes last in the
// returned copy.
std::vector<Section> withSection(std::vector<Section> sections, const Section &extra) {
  sections.push_back(extra);
  return sections;
}

// The fixed waits at 3 % of their length while a test runs.
class HeldFiles : public ::testing::Test {
protected:
  // The scale outlives a single test, so TearDown puts back 100 even when an ASSERT has ended the
  // test early. At 3, a wait of 1000 ms would last 30 ms.
  void SetUp() override { iphSetWaitScale(3); }
  void TearDown() override { iphSetWaitScale(100); }
};

TEST_F(HeldFiles, FindFailsWhileAnotherProcessWritesTheProjectFile) {
  ProjectFixture fixture;
  // Taken before the failing find, to show later that the failure leaves no half-opened project in
  // the table.
  const auto before = IPHProject::openProjects();
  {
    Child holder({"hold", fixture.project, "2"});
    // The child reports only once it has the file. Without this wait the find could open the file
    // first and succeed.
    ASSERT_EQ(holder.line(), "ready");
    TraceCapture capture(3);
    EXPECT_EQ(exceptionText([&] { IPHProject::find(fixture.project.c_str()); }),
              "IPHError: " + IPHMessageText(16414, fixture.project.c_str()).str());
    // The order matters here: two timed-out attempts, then the last one that gives up and leads to
    // the exception.
    EXPECT_TRUE(inOrder(capture.lines(),
                        {"First open timeout", "Second open timeout", "Final open failed"}));
    EXPECT_EQ(IPHProject::openProjects(), before);
    holder.kill();
    // The process must be gone before the find below. That find then shows that the earlier
    // failure was not remembered for this file name.
    holder.wait();
  }
  IPHProject::Ptr project = IPHProject::find(fixture.project.c_str());
  EXPECT_EQ(project->name().str(), "Payroll");
}

TEST_F(HeldFiles, ASetterThatCannotWriteKeepsTheOldValue) {
  ProjectFixture fixture;
  // Loaded before the child takes the file, because find has to read it too.
  IPHProject::Ptr project = IPHProject::find(fixture.project.c_str());
  Child holder({"hold", fixture.project, "2"});
  ASSERT_EQ(holder.line(), "ready");
  EXPECT_EQ(exceptionText([&] { project->target("other.exe"); }),
            "IPHWriteError: " + IPHMessageText(16403, fixture.project.c_str()).str());
  // A failed write must not show in the object: the getter still answers what the file holds.
  EXPECT_EQ(project->target().str(), "pay.exe");
  // Lets the child end by itself, so its exit status can be checked. The same setter call then
  // goes through on the same object.
  holder.release();
  EXPECT_EQ(holder.wait(), 0);
  project->target("other.exe");
  EXPECT_EQ(project->target().str(), "other.exe");
}

TEST_F(HeldFiles, OptionsOfAHeldOptionsFile) {
  ProjectFixture fixture;
  writeBytes(fixture.dir + "/Mixed/Pay.PXO", "-File::A\r\n+data=x\r\n");
  IPHProject::Ptr project = IPHProject::find(fixture.project.c_str());
  const std::string options = fixture.dir + "/Mixed/Pay.PXO";
  // Only the options file is held. The project file stays free, so the errors below come from the
  // options alone.
  Child holder({"hold", fixture.dir + "/Mixed/Pay.PXO", "2"});
  ASSERT_EQ(holder.line(), "ready");
  TraceCapture capture(3);
  EXPECT_EQ(exceptionText([&] { project->setOptions("A", IPHProject::fileScope, "y"); }),
            "IPHError: " + IPHMessageText(16399, options.c_str()).str());
  // The write is tried again until the retries run out, and then the pending data is dropped. The
  // caller learns of it through the exception.
  EXPECT_TRUE(
      inOrder(capture.lines(), {"First open timed out", "Final open failed", "Write failure!",
                                "Retry count exceeded, discarding data!"}));
  IString value;
  // Reading a held options file fails as well, with a message number of its own: 16395 here
  // against 16399 for the write.
  EXPECT_EQ(exceptionText([&] { project->getOptions("A", IPHProject::fileScope, value); }),
            "IPHError: " + IPHMessageText(16395, options.c_str()).str());
}

} // namespace

namespace {

// Points the utilities' child starter at the model's child while it starts.
struct ModelProgram {
  // The old value is copied in the initialiser, before the body overwrites the variable.
  // ORX_UTIL_CHILD must be set beforehand, since a string is built from it.
  explicit ModelProgram(const char *program) : utility(std::getenv("ORX_UTIL_CHILD")) {
    ::setenv("ORX_UTIL_CHILD", program, 1);
  }
  void restore() { ::setenv("ORX_UTIL_CHILD", utility.c_str(), 1); }
  std::string utility;
};

// Bases are built in the order they are listed, so ModelProgram has changed the variable by the
// time Child starts the process. Swapping the two would start the wrong program.
class ModelChild : private ModelProgram, public Child {
public:
  explicit ModelChild(const std::vector<std::string> &args,
                      const char *program = std::getenv("ORX_MODEL_CHILD"))
      : ModelProgram(program), Child(args) {
    // The process is running by now. Putting the variable back lets a plain Child, as in the tests
    // above, start the utilities' program again.
    restore();
  }
};

TEST_F(HeldFiles, TwoProcessesSetTheSameProject) {
  // Both children must get through; on a loaded machine one child's write can outlast the
  // shortened waits of the other, so they wait as long as in use.
  ::setenv("ORX_MODEL_WAIT_SCALE", "100", 1);
  // A destructor removes the variable on every way out, including an ASSERT that returns early, so
  // that later children do not inherit the long waits.
  struct Restore {
    ~Restore() { ::unsetenv("ORX_MODEL_WAIT_SCALE"); }
  } restore;
  ProjectFixture fixture;
  std::vector<Section> sections = fixture.common();
  // Read back at the end, to see that the writes of the two children did not lose a section.
  sections.push_back({"Extra", {{"keep", "me"}}});
  writeBytes(fixture.project, sectionKeyText(sections));
  writeBytes(fixture.dir + "/Mixed/Pay.PXO", "");
  {
    ModelChild first({"setters", fixture.project, "a", "50"});
    // Both children are started before either is waited for, so that their writes can overlap.
    ModelChild second({"setters", fixture.project, "b", "50"});
    EXPECT_EQ(first.line(), "done");
    EXPECT_EQ(second.line(), "done");
    EXPECT_EQ(first.wait(), 0);
    EXPECT_EQ(second.wait(), 0);
  }
  {
    ModelChild first({"options", fixture.project, "One"});
    // Each child sets the options of a file of its own, so here both results must survive, not
    // just the later one.
    ModelChild second({"options", fixture.project, "Two"});
    EXPECT_EQ(first.line(), "done");
    EXPECT_EQ(second.line(), "done");
    EXPECT_EQ(first.wait(), 0);
    EXPECT_EQ(second.wait(), 0);
  }
  // Reads the file itself, not a project object that might answer from memory.
  IPHProjectIO io(fixture.project.c_str(), 100, 100);
  ASSERT_EQ(io.open(), 1);
  const std::string target = io.read("BuildInfo", "target").str();
  // Either child may write last. With 50 rounds counted from 0 the last value is a49 or b49, and
  // anything else means a lost or mixed write.
  EXPECT_TRUE(target == "a49" || target == "b49") << target;
  const std::string run = io.read("BuildInfo", "runOptions").str();
  EXPECT_TRUE(run == "a49-run" || run == "b49-run") << run;
  EXPECT_EQ(io.read("Extra", "keep").str(), "me");
  EXPECT_EQ(io.read("ProjectInfo", "name").str(), "Payroll");
  EXPECT_EQ(io.read("LocationInfo", "dirs").str(), fixture.dir + "/Mixed/Src");
  io.close();
  IPHProjectIO optionsIo((fixture.dir + "/Mixed/Pay.PXO").c_str(), 100, 100);
  ASSERT_EQ(optionsIo.open(), 1);
  EXPECT_EQ(optionsIo.read("File::One", "data").str(), "One-data");
  EXPECT_EQ(optionsIo.read("File::Two", "data").str(), "Two-data");
  optionsIo.close();
}

// Runs CALL on a thread while CHILD holds a lock; asks the child to let go
// and answers whether CALL ended only after the child wrote MARKER.
bool waitsForTheHolder(ModelChild &child, const std::string &marker,
                       const std::function<void()> &call) {
  // Stays false if CALL comes back before the marker is there, which is how a call that ignored
  // the lock shows up.
  std::atomic<bool> sawMarker{false};
  std::thread caller([&] {
    call();
    // Looked up on the calling thread right after CALL returns. After the join it would be too
    // late, as the child may have written the marker in the meantime.
    sawMarker = std::filesystem::exists(marker);
  });
  child.release();
  caller.join();
  return sawMarker;
}

TEST_F(HeldFiles, FindWaitsForTheLocksOfOtherProcesses) {
  ProjectFixture fixture;
  for (const char *name : {"/SEM32/ORXW1/findprj", "/SEM32/ORXW1/findsoln"}) {
    // The character at index 19 is passed as a number: 'j' of findprj gives marker106 and 'l' of
    // findsoln gives marker108, so the two rounds never share a marker.
    const std::string marker = fixture.dir + "/marker" + std::to_string(name[19]);
    ModelChild holder({"lock", name, marker});
    ASSERT_EQ(holder.line(), "ready");
    EXPECT_TRUE(waitsForTheHolder(holder, marker, [&] {
      // Each lock is tried with the call that has to wait for it: the project lock with the
      // project's find, the other with the solution's.
      if (std::string(name).ends_with("findprj"))
        IPHProject::find(fixture.project.c_str());
      else
        IPHSolutionConfig::find("proj.slx");
    })) << name;
    EXPECT_EQ(holder.wait(), 0);
  }
  // A holder that dies frees the lock.
  ModelChild holder({"lock", "/SEM32/ORXW1/findprj", fixture.dir + "/never"});
  ASSERT_EQ(holder.line(), "ready");
  // Killed without a release, so the child has no chance to give the lock back itself.
  holder.kill();
  holder.wait();
  EXPECT_EQ(IPHProject::find(fixture.project.c_str())->name().str(), "Payroll");
}

TEST_F(HeldFiles, WalkersOfEquallyNamedProjectsExcludeEachOther) {
  ProjectFixture a({}, folder() + "/a");
  // Cuts the two characters of "/a" from the first folder and adds "/b", so that both projects lie
  // side by side under one root.
  ProjectFixture b({}, a.dir.substr(0, a.dir.size() - 2) + "/b");
  // Both copies are called pay.pxp and differ only in their folder. The child locks the one in a,
  // the walker below the one in b.
  std::filesystem::copy_file(a.project, a.dir + "/pay.pxp");
  std::filesystem::copy_file(b.project, b.dir + "/pay.pxp");
  IPHProjectWalker walker(IPHProject::find((b.dir + "/pay.pxp").c_str()));
  {
    const std::string marker = a.dir + "/walked";
    ModelChild holder({"walklock", a.dir + "/pay.pxp", marker});
    ASSERT_EQ(holder.line(), "ready");
    // A lock belongs to the thread that took it.
    EXPECT_TRUE(waitsForTheHolder(holder, marker, [&] {
      walker.lock();
      walker.unlock();
    }));
    EXPECT_EQ(holder.wait(), 0);
  }
  ModelChild holder({"walklock", a.dir + "/pay.pxp", a.dir + "/never"});
  ASSERT_EQ(holder.line(), "ready");
  holder.kill();
  holder.wait();
  // Returns only if the killed child's lock has been freed. It is taken and given back on this one
  // thread.
  walker.lock();
  walker.unlock();
  // No marker means that the child was never released, so it was its death that freed the lock.
  EXPECT_FALSE(std::filesystem::exists(a.dir + "/never"));
}

TEST_F(HeldFiles, TheMainProgramKeepsTheEnvironmentInMemory) {
  ProjectFixture fixture;
  writeBytes(fixture.project, sectionKeyText(withSection(
                                  fixture.common(), Section{"Environment", {{"var1", "A=1"}}})));
  const std::string bin = fixture.dir + "/bin";
  std::filesystem::create_directories(bin);
  // The same program under two names, so any difference between the children comes from the name
  // they run under.
  std::filesystem::copy_file(std::getenv("ORX_MODEL_CHILD"), bin + "/phprep");
  std::filesystem::copy_file(std::getenv("ORX_MODEL_CHILD"), bin + "/other");
  ModelChild main({"environment", fixture.project}, (bin + "/phprep").c_str());
  ModelChild other({"environment", fixture.project}, (bin + "/other").c_str());
  // Each child answers with the number of entries it sees. Waiting for both answers makes sure
  // they have read the file before it changes.
  EXPECT_EQ(main.line(), "1");
  EXPECT_EQ(other.line(), "1");
  IPHProjectIO io(fixture.project.c_str(), 100, 100);
  // Adds a second entry behind the children's backs, while both wait to be released for another
  // look.
  io.write("Environment", "var2", "B=2");
  ASSERT_EQ(io.writeAll(), 1);
  main.release();
  other.release();
  EXPECT_EQ(main.line(), "1") << "the main program keeps its list";
  EXPECT_EQ(other.line(), "2") << "another program reads the file again";
  EXPECT_EQ(main.wait(), 0);
  EXPECT_EQ(other.wait(), 0);
}

TEST_F(HeldFiles, AWriterKilledMidWriteLeavesAWholeSolution) {
  // The writer holds readers off while it writes; on a loaded machine one write
  // can outlast the shortened waits, so the readers wait as long as in use.
  iphSetWaitScale(100);
  ProjectFixture fixture;
  const std::string file = fixture.dir + "/Config/proj.slx";
  {
    ModelChild writer({"rewrite", file});
    ASSERT_EQ(writer.line(), "ready");
    // Let the child write a few times while this process reads.
    for (int i = 0; i < 20; ++i) {
      IPHSolutionConfig reader(file.c_str(), 1);
      ASSERT_TRUE(reader.loaded()) << i;
    }
    // The kill can fall at any point of a write, so the checks below must hold whether the last
    // write was finished or not.
    writer.kill();
    writer.wait();
  }
  IPHSolutionConfig after(file.c_str(), 1);
  ASSERT_TRUE(after.loaded());
  EXPECT_EQ(after.name().str(), "Test solution");
  ASSERT_NE(after.types()->find("Any"), nullptr);
  const std::string text = readBytes(file);
  // A file cut off in the middle would hardly end in a full line end, nor still hold the complete
  // section looked for next.
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_NE(text.find("-CorvaneConfig::BuildKenning\r\n+optionsDll=\r\n"), std::string::npos);
}

} // namespace
