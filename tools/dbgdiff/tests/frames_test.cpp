// The script's breakpoint conditions and frame lines, and the judge of frames: a backtrace differs
// from gdb's at its first frame of another function or line, or in length.
#include "compare.hpp"
#include "stop_script.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using dbgdiff::Action;

std::string script_file(const std::string &name, const std::string &text) {
  const std::filesystem::path path = std::filesystem::path(std::getenv("ORX_TEST_TMPDIR")) / name;
  std::ofstream(path) << text;
  return path.string();
}

TEST(DbgdiffScript, StepsAreAStopWithFramesAndLocalsAfterEachStep) {
  std::string error;
  const dbgdiff::Stop_Script script = dbgdiff::read_stop_script(
      script_file("steps.stops", "break main\ncontinue\nstop at\nsteps next 2 walk\nframe 1\n"
                                 "print n\nbacktrace\n"),
      error);
  ASSERT_EQ(error, "");
  const std::vector<std::pair<Action::Kind, std::string>> expected = {
      {Action::Kind::breakpoint, "main"}, {Action::Kind::run, ""},
      {Action::Kind::stop, "at"},         {Action::Kind::next, ""},
      {Action::Kind::stop, "walk.1"},     {Action::Kind::backtrace, ""},
      {Action::Kind::locals, ""},         {Action::Kind::next, ""},
      {Action::Kind::stop, "walk.2"},     {Action::Kind::backtrace, ""},
      {Action::Kind::locals, ""},         {Action::Kind::frame, "1"},
      {Action::Kind::print, "n"},         {Action::Kind::backtrace, ""}};
  ASSERT_EQ(script.actions.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(script.actions[i].kind, expected[i].first) << i;
    EXPECT_EQ(script.actions[i].text, expected[i].second) << i;
    // Only the steps of "steps" run nothing once the program has ended.
    EXPECT_EQ(script.actions[i].until_end, i == 3 || i == 7) << i;
  }
}

TEST(DbgdiffScript, BadFrameAndStepsLinesAreRefusedWithTheirLine) {
  const struct {
    const char *text, *error;
  } cases[] = {
      {"steps over 2 walk\n", ":1: steps next|step N LABEL"},
      {"steps next 0 walk\n", ":1: steps next|step N LABEL"},
      {"steps next 2\n", ":1: steps next|step N LABEL"},
      {"stop walk.2\nsteps step 3 walk\n", ":2: a second stop named walk.N"},
      {"frame one\n", ":1: frame N"},
      {"backtrace 2\n", ":1: not a command: backtrace 2"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const std::string path = script_file("bad.stops", c.text);
    dbgdiff::read_stop_script(path, error);
    EXPECT_EQ(error, path + c.error);
  }
}

dbgdiff::Session_Result<dbgdiff::Engine_Stop>
engine_frames(const std::vector<dbgdiff::Frame_Place> &frames) {
  dbgdiff::Session_Result<dbgdiff::Engine_Stop> result;
  dbgdiff::Engine_Stop &stop = result.stops["s"];
  stop.place = {false, "clamp", "frames.h", 9, 0x100, 2};
  stop.frames_asked = true;
  stop.frames = frames;
  return result;
}

TEST(DbgdiffFrames, ABacktraceIsJudgedFrameByFrame) {
  dbgdiff::Stop_Script script;
  script.actions = {{Action::Kind::stop, "s"}, {Action::Kind::backtrace, ""}};
  dbgdiff::Session_Result<dbgdiff::Gdb_Stop> gdb;
  dbgdiff::Gdb_Stop &stop = gdb.stops["s"];
  stop.place = {false, "clamp", "frames.h", 9, 0x100, 2};
  stop.frames_asked = true;
  stop.frames = {{"clamp", 9}, {"main", 10}};
  const struct {
    std::vector<dbgdiff::Frame_Place> engine;
    std::string detail; // empty: the same
  } cases[] = {
      {{{"clamp", 9}, {"main", 10}}, ""},
      {{{"clamp", 9}, {"main", 11}}, "frame 1"},
      {{{"main", 10}}, "frame 0"},
      {{{"clamp", 9}}, "1 frames where gdb lists 2"},
      {{{"clamp", 9}, {"main", 10}, {"main", 10}}, "3 frames where gdb lists 2"},
  };
  for (const auto &c : cases) {
    const std::vector<dbgdiff::Difference> found =
        dbgdiff::compare_sessions(script, engine_frames(c.engine), gdb);
    if (c.detail.empty()) {
      EXPECT_TRUE(found.empty());
      continue;
    }
    ASSERT_EQ(found.size(), 1u) << c.detail;
    EXPECT_EQ(found[0].key, "(frames)");
    EXPECT_EQ(found[0].detail, c.detail);
    EXPECT_EQ(found[0].gdb, "clamp:9 < main:10");
  }
}

// A stack the engine could not walk further ends with its row: it is gdb's as far as it goes,
// and what gdb lists past it (its guess of a caller) is a difference of its own.
TEST(DbgdiffFrames, AStackCutByTheEngineIsGdbsAsFarAsItGoes) {
  dbgdiff::Stop_Script script;
  script.actions = {{Action::Kind::stop, "s"}, {Action::Kind::backtrace, ""}};
  const std::string cut = "The call stack could not be read completely.";
  const struct {
    std::vector<dbgdiff::Frame_Place> engine, gdb;
    std::vector<std::string> keys; // the differences found, in order
  } cases[] = {
      {{{"twice", 9}, {"apply", 0}}, {{"twice", 9}, {"apply", 0}}, {}},
      {{{"twice", 9}, {"apply", 0}}, {{"twice", 9}, {"apply", 0}, {"", 0}}, {"(past the walk)"}},
      {{{"twice", 9}, {"apply", 0}},
       {{"twice", 9}, {"apply", 1}, {"", 0}},
       {"(past the walk)", "(frames)"}},
      {{{"twice", 9}, {"apply", 0}}, {{"twice", 9}}, {"(where)", "(frames)"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.gdb.size());
    dbgdiff::Session_Result<dbgdiff::Engine_Stop> engine = engine_frames(c.engine);
    dbgdiff::Engine_Stop &ours = engine.stops["s"];
    ours.place.depth = uint32_t(c.engine.size());
    ours.place.cut = cut;
    ours.frames_cut = cut;
    dbgdiff::Session_Result<dbgdiff::Gdb_Stop> gdb;
    dbgdiff::Gdb_Stop &theirs = gdb.stops["s"];
    theirs.place = ours.place;
    theirs.place.cut.clear();
    theirs.place.depth = uint32_t(c.gdb.size());
    theirs.frames_asked = true;
    theirs.frames = c.gdb;
    const std::vector<dbgdiff::Difference> found = dbgdiff::compare_sessions(script, engine, gdb);
    std::vector<std::string> keys;
    for (const dbgdiff::Difference &d : found)
      keys.push_back(d.key);
    EXPECT_EQ(keys, c.keys);
    for (const dbgdiff::Difference &d : found)
      if (d.key == "(frames)")
        EXPECT_EQ(d.engine, "twice:9 < apply:0 < [" + cut + "]");
  }
}

// A step of "steps" that stands still outside the code with lines runs on to the program's
// end on both sides; where it stood is judged at the stop after it.
TEST(DbgdiffSteps, WhereAStepLeftTheCodeWithLinesIsJudged) {
  dbgdiff::Stop_Script script;
  script.actions = {{Action::Kind::next, "", "", "", true}, {Action::Kind::stop, "over.6"}};
  const struct {
    uint32_t engine, gdb;
    const char *engine_text; // empty: no difference
  } cases[] = {
      {0x8049bc7, 0x8049bc7, ""},
      {0, 0, ""},
      {0, 0x8049bc7, "(no stop outside the code with lines)"},
      {0x8049bca, 0x8049bc7, "stopped outside the code with lines at 0x8049bca"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.engine_text);
    dbgdiff::Session_Result<dbgdiff::Engine_Stop> engine;
    engine.stops["over.6"].place.exited = true;
    engine.stops["over.6"].place.left_at = c.engine;
    dbgdiff::Session_Result<dbgdiff::Gdb_Stop> gdb;
    gdb.stops["over.6"].place.exited = true;
    gdb.stops["over.6"].place.left_at = c.gdb;
    const std::vector<dbgdiff::Difference> found = dbgdiff::compare_sessions(script, engine, gdb);
    if (*c.engine_text == 0) {
      EXPECT_TRUE(found.empty());
      continue;
    }
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].key, "(left the lines)");
    EXPECT_EQ(found[0].engine, c.engine_text);
    EXPECT_EQ(found[0].gdb, "stopped outside the code with lines at 0x8049bc7");
  }
}

// "break WHERE if COND" is a breakpoint at WHERE that stops when COND holds; a breakpoint
// without "if" has no condition, and one with an empty side is refused.
TEST(DbgdiffStopScript, ABreakpointMayHaveACondition) {
  std::string error;
  const dbgdiff::Stop_Script script = dbgdiff::read_stop_script(
      script_file("conditions.stops", "break values.c:64 if f->on == -1\nbreak flags\n"), error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(script.actions.size(), 2u);
  EXPECT_EQ(script.actions[0].kind, dbgdiff::Action::Kind::breakpoint);
  EXPECT_EQ(script.actions[0].text, "values.c:64");
  EXPECT_EQ(script.actions[0].condition, "f->on == -1");
  EXPECT_EQ(script.actions[1].text, "flags");
  EXPECT_EQ(script.actions[1].condition, "");
  for (const char *wrong : {"break values.c:64 if  \n", "break  if x\n"}) {
    SCOPED_TRACE(wrong);
    error.clear();
    dbgdiff::read_stop_script(script_file("wrong.stops", wrong), error);
    EXPECT_NE(error, "");
  }
}

// "break WHERE in LIBRARY" is a breakpoint in a shared library that may load later, with or
// without a condition; a library of no name or of several words is refused.
TEST(DbgdiffStopScript, ABreakpointMayNameItsLibrary) {
  std::string error;
  const dbgdiff::Stop_Script script = dbgdiff::read_stop_script(
      script_file("libraries.stops", "break plug_twice in libplug.so if value > 1\n"
                                     "break plug.c:6 in libplug.so\nbreak plug\n"),
      error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(script.actions.size(), 3u);
  EXPECT_EQ(script.actions[0].text, "plug_twice");
  EXPECT_EQ(script.actions[0].library, "libplug.so");
  EXPECT_EQ(script.actions[0].condition, "value > 1");
  EXPECT_EQ(script.actions[1].text, "plug.c:6");
  EXPECT_EQ(script.actions[1].library, "libplug.so");
  EXPECT_EQ(script.actions[1].condition, "");
  EXPECT_EQ(script.actions[2].library, "");
  for (const char *wrong : {"break in libplug.so\n", "break plug in \n", "break plug in a b\n"}) {
    SCOPED_TRACE(wrong);
    error.clear();
    dbgdiff::read_stop_script(script_file("wrong.stops", wrong), error);
    EXPECT_NE(error, "");
  }
}

} // namespace
