// The compile cache: a kept object comes back only for the same compiler,
// command and text, and what it comes back as is what the compile made.
#include "cgtest/object_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Compiles small C sources through compile_cached and tells a kept object from a fresh compile by
// three signs: the count of compiler runs, the entries in the cache folder and the bytes of
// main.o. The compiler is a shell script that notes each compile and then hands over to gcc, so
// the tests need sh and a gcc that accepts -m32. Each test works in a folder named after itself,
// made anew before it and removed after it. Several tests change the cache folder by hand between
// compiles to imitate another process or a damaged entry.
std::string read(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write(const fs::path &path, const std::string &text) {
  // The stream is a temporary, so the file is written out and closed by the end of the statement;
  // old content is replaced.
  std::ofstream(path, std::ios::binary) << text;
}

class ObjectCache : public ::testing::Test {
protected:
  void SetUp() override {
    const char *tmp = std::getenv("ORX_TEST_TMPDIR");
    root = fs::path(tmp ? tmp : "/tmp") /
           ("object_cache_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what a run that ended early may have left, since an old entry or run log would upset
    // the counts.
    fs::remove_all(root);
    fs::create_directories(root / "work");
    // Only named here, not created, so a test can check whether the cache made it.
    cache = (root / "cache").string();
    work = (root / "work").string();
    // gcc, counting its compiles (not the preprocessor's runs).
    compiler = (root / "cc").string();
    // The spaces around $* let -c match only as a whole word. The log lies beside the script,
    // whatever folder the compile runs in.
    write(compiler,
          "#!/bin/sh\ncase \" $* \" in *\" -c \"*) echo run >> \"$(dirname \"$0\")/runs\";; "
          "esac\nexec gcc \"$@\"\n");
    fs::permissions(compiler, fs::perms::owner_all);
  }
  void TearDown() override { fs::remove_all(root); }

  // Before the first compile there is no log; read then gives an empty string and the count is 0.
  int runs() const {
    std::string log = read(root / "runs");
    return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
  }
  cgtest::RunResult compile(cgtest::CacheKey key = cgtest::CacheKey::source,
                            const std::string &dir = "", const std::string &source = "main.c") {
    // The output name is relative, so main.o lands in the folder of the compile even when the
    // source is given by its full path.
    return cgtest::compile_cached(cache, key, {compiler, "-m32", "-c", source, "-o", "main.o"},
                                  dir.empty() ? work : dir);
  }
  // Lock and part files are not counted, and a missing cache folder gives an empty list. The
  // folder's order is not fixed, so entries().at(0) is meaningful only while there is one entry.
  std::vector<fs::path> entries() const {
    std::vector<fs::path> found;
    if (fs::exists(cache))
      for (const fs::directory_entry &e : fs::directory_iterator(cache))
        if (e.path().extension() == ".entry")
          found.push_back(e.path());
    return found;
  }

  fs::path root;
  std::string cache, work, compiler;
};

TEST_F(ObjectCache, TheSameCompileGivesTheKeptObjectAndOutputWithoutCompiling) {
  // The #warning makes a compile that succeeds print something, so the kept output can be compared
  // as well as the object.
  write(work + "/main.c", "#warning kept\nint f(void) { return 42; }\n");
  cgtest::RunResult first = compile();
  ASSERT_EQ(first.exit_code, 0) << first.out;
  EXPECT_NE(first.out.find("kept"), std::string::npos) << first.out;
  std::string object = read(work + "/main.o");
  ASSERT_FALSE(object.empty());
  // With the object gone, the next one can come only from the cache or from a second compile,
  // which runs() would show.
  fs::remove(work + "/main.o");

  cgtest::RunResult again = compile();
  EXPECT_EQ(again.exit_code, 0);
  EXPECT_EQ(again.out, first.out);
  EXPECT_EQ(read(work + "/main.o"), object);
  EXPECT_EQ(runs(), 1);
  EXPECT_EQ(entries().size(), 1u);
  // No lock or part left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(cache), fs::directory_iterator()), 1);
}

TEST_F(ObjectCache, AnotherTextOrCommandCompilesAgain) {
  write(work + "/main.c", "int f(void) { return 1; }\n");
  ASSERT_EQ(compile().exit_code, 0);
  write(work + "/main.c", "int f(void) { return 2; }\n");
  ASSERT_EQ(compile().exit_code, 0);
  EXPECT_EQ(runs(), 2);
  cgtest::RunResult optimised =
      cgtest::compile_cached(cache, cgtest::CacheKey::source,
                             {compiler, "-m32", "-O2", "-c", "main.c", "-o", "main.o"}, work);
  ASSERT_EQ(optimised.exit_code, 0);
  EXPECT_EQ(runs(), 3);
  // Changed text and changed options each add an entry beside the older ones.
  EXPECT_EQ(entries().size(), 3u);
}

TEST_F(ObjectCache, APreprocessedKeyFollowsIncludedFilesAndNotFolders) {
  write(work + "/main.c", "#include \"value.h\"\nint f(void) { return VALUE; }\n");
  write(work + "/value.h", "#define VALUE 1\n");
  ASSERT_EQ(compile(cgtest::CacheKey::preprocessed).exit_code, 0);
  std::string one = read(work + "/main.o");
  // main.c stays the same, so a key made from its text alone would bring back the object with
  // VALUE 1.
  write(work + "/value.h", "#define VALUE 2\n");
  ASSERT_EQ(compile(cgtest::CacheKey::preprocessed).exit_code, 0);
  EXPECT_EQ(runs(), 2);
  EXPECT_NE(read(work + "/main.o"), one);

  // The same texts in another folder, the source named by its full path.
  fs::path other = root / "other";
  fs::create_directories(other);
  fs::copy_file(work + "/main.c", other / "main.c");
  // VALUE is 1 again, as in the first compile, so that compile's object is expected although
  // folder and source path differ.
  write(other / "value.h", "#define VALUE 1\n");
  ASSERT_EQ(compile(cgtest::CacheKey::preprocessed, other.string(), (other / "main.c").string())
                .exit_code,
            0);
  EXPECT_EQ(runs(), 2);
  EXPECT_EQ(read(other / "main.o"), one);
  // The preprocessed text must not be left beside the object.
  EXPECT_FALSE(fs::exists(other / "main.o.cc-cache.i"));
}

TEST_F(ObjectCache, AnEntryKeptUnderAnotherKeyIsNotTaken) {
  write(work + "/main.c", "int f(void) { return 1; }\n");
  ASSERT_EQ(compile().exit_code, 0);
  std::string entry_one = read(entries().at(0));
  // Leaves the second compile's entry as the only one, so at(0) below is sure to be that one.
  fs::remove(entries().at(0));
  write(work + "/main.c", "int f(void) { return 2; }\n");
  ASSERT_EQ(compile().exit_code, 0);
  std::string two = read(work + "/main.o");
  // The entry of the second text now holds the first text's key and object,
  // as a hash both keys share would leave it.
  write(entries().at(0), entry_one);
  ASSERT_EQ(compile().exit_code, 0);
  // Two compiles made the entries; the third shows that the key inside the entry is compared, not
  // just its file name.
  EXPECT_EQ(runs(), 3);
  EXPECT_EQ(read(work + "/main.o"), two);
  // A cut entry is not taken either.
  std::string whole = read(entries().at(0));
  // One byte short at the end, so the key at hand still fits but the content is incomplete.
  write(entries().at(0), whole.substr(0, whole.size() - 1));
  ASSERT_EQ(compile().exit_code, 0);
  EXPECT_EQ(runs(), 4);
  EXPECT_EQ(read(work + "/main.o"), two);
}

TEST_F(ObjectCache, ACompileOfTheSameElsewhereIsWaitedFor) {
  write(work + "/main.c", "int f(void) { return 1; }\n");
  ASSERT_EQ(compile().exit_code, 0);
  std::string object = read(work + "/main.o");
  fs::path entry = entries().at(0);
  std::string kept = read(entry);
  fs::remove(entry);
  fs::remove(work + "/main.o");
  // Another process holds the lock and keeps its entry a moment later.
  fs::path lock = fs::path(entry).replace_extension(".lock");
  write(lock, "");
  std::thread other([&] {
    // Long enough for the compile below to start and meet the lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    write(entry.string() + ".part", kept);
    // The rename shows the entry whole or not at all, and the lock goes only after it, so a waiter
    // that sees the lock vanish finds the entry.
    fs::rename(entry.string() + ".part", entry);
    fs::remove(lock);
  });
  cgtest::RunResult r = compile();
  other.join();
  EXPECT_EQ(r.exit_code, 0);
  // The one run is the compile that made the entry at the start; the second call waited and took
  // the kept object.
  EXPECT_EQ(runs(), 1);
  EXPECT_EQ(read(work + "/main.o"), object);
}

TEST_F(ObjectCache, ALockLeftByAnEndedCompileIsPassedOver) {
  write(work + "/main.c", "int f(void) { return 1; }\n");
  ASSERT_EQ(compile().exit_code, 0);
  fs::path entry = entries().at(0);
  fs::remove(entry);
  fs::path lock = fs::path(entry).replace_extension(".lock");
  write(lock, "");
  // The file is empty, so its age is the only sign that its owner is gone; two minutes back has to
  // count as too old.
  fs::last_write_time(lock, fs::file_time_type::clock::now() - std::chrono::minutes(2));
  ASSERT_EQ(compile().exit_code, 0);
  EXPECT_EQ(runs(), 2);
  EXPECT_FALSE(fs::exists(lock));
  EXPECT_EQ(entries().size(), 1u);
}

TEST_F(ObjectCache, AFailedCompileKeepsNothing) {
  write(work + "/main.c", "int f(void) { return }\n");
  cgtest::RunResult r = compile();
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.out.find("error"), std::string::npos) << r.out;
  // The same failing compile must reach the compiler again rather than repeat a kept failure,
  // hence two runs.
  EXPECT_NE(compile().exit_code, 0);
  EXPECT_EQ(runs(), 2);
  EXPECT_TRUE(entries().empty());
}

TEST_F(ObjectCache, WithoutAFolderEveryCompileRuns) {
  write(work + "/main.c", "int f(void) { return 1; }\n");
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(cgtest::compile_cached("", cgtest::CacheKey::source,
                                     {compiler, "-m32", "-c", "main.c", "-o", "main.o"}, work)
                  .exit_code,
              0);
  EXPECT_EQ(runs(), 2);
  // An empty folder name turns the cache off, so nothing is written either.
  EXPECT_FALSE(fs::exists(cache));
}

} // namespace
