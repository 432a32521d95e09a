/*
 * Checks the byte-order helpers, the file-name prefix, the names made from it, and the environment
 * lookup that puts a prefixed variable before the plain one. The prefix and the environment belong
 * to the whole process, so a test that changes them puts the default prefix back and removes its
 * variables. One test also loads the built library under its fabricated name, and the last one
 * calls the functions from several threads.
 */
#include "orxdunf1.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// Notes each name it sets and unsets them when the test's scope ends, also when a failed ASSERT
// returns early. A name set twice is unset twice, which does no harm.
struct EnvGuard {
  std::vector<std::string> names;
  void set(const char *name, const char *value) {
    names.emplace_back(name);
    ::setenv(name, value, 1);
  }
  ~EnvGuard() {
    for (const auto &name : names)
      ::unsetenv(name.c_str());
  }
};

TEST(Orxdunf1, ByteReverse) {
  struct Case {
    uint32_t in, out;
  };
  for (auto c : {Case{0x12345678u, 0x78563412u}, Case{0, 0},
                 Case{0xff000000u, 0xffu}, Case{0x01020304u, 0x04030201u}}) {
    EXPECT_EQ(byte_reverse4(c.in), c.out);
    EXPECT_EQ(byte_reverse4(byte_reverse4(c.in)), c.in);
  }
  EXPECT_EQ(byte_reverse2(0x1234), 0x3412);
  EXPECT_EQ(byte_reverse2(0x00ff), 0xff00);
  for (uint32_t v : {0u, 1u, 0xabcdu, 0xffffu})
    EXPECT_EQ(byte_reverse2(byte_reverse2(static_cast<uint16_t>(v))), v);
}

TEST(Orxdunf1, PrefixIsStableText) {
  const char *prefix = getFilenamePrefix(0);
  ASSERT_NE(prefix, nullptr);
  EXPECT_STREQ(prefix, "ORX");
  // Mixed case on purpose: the prefix is given back as it was set, and upper case is applied only
  // when an environment name is built.
  orx_set_filename_prefix("Abc");
  EXPECT_STREQ(getFilenamePrefix(0), "Abc");
  EXPECT_STREQ(prefix, "ORX"); // an earlier answer stays valid
  orx_set_filename_prefix("");
  ASSERT_NE(getFilenamePrefix(0), nullptr);
  EXPECT_STREQ(getFilenamePrefix(0), "");
  orx_set_filename_prefix(nullptr);
  EXPECT_STREQ(getFilenamePrefix(0), "ORX");
}

TEST(Orxdunf1, FabricateName) {
  struct Case {
    const char *suffix, *name;
  };
  for (auto c : {Case{"ddle", "ORXDDLE1"}, Case{"ddew", "ORXDDEW1"},
                 Case{"dfer", "ORXDFER1"}, Case{"", "ORX1"},
                 Case{"abcdefghijklmnopqrstuvwxyz", "ORXABCDEFGHIJKLMN"}}) {
    char buffer[18];
    // Filled with a character other than NUL, so that a terminator left out would not go
    // unnoticed.
    std::memset(buffer, 'X', sizeof buffer);
    fabricateName(buffer, c.suffix);
    EXPECT_STREQ(buffer, c.name) << c.suffix;
    EXPECT_LE(std::strlen(buffer), 17u);
  }
  // The guard byte after an 18-byte buffer is never touched.
  char guarded[19];
  std::memset(guarded, '#', sizeof guarded);
  // The 23-letter suffix makes 27 characters. After the cut to 17 the NUL lands at index 17, the
  // last one allowed.
  fabricateName(guarded, "averyveryverylongsuffix");
  EXPECT_EQ(guarded[18], '#');
}

TEST(Orxdunf1, FabricatedNameIsTheDeliveredLibraryName) {
  // This library is delivered as ORXDUNF1.so: its fabricated name, beside
  // the linked copy, must load it and offer the entry points by name.
  Dl_info info{};
  // Asks the loader which file the running fabricateName came from, so the test needs the library
  // linked as a shared object.
  ASSERT_NE(::dladdr(reinterpret_cast<void *>(&fabricateName), &info), 0);
  std::string linked = info.dli_fname;
  // Without a slash, rfind gives npos and adding 1 wraps to 0, so the folder is empty and the name
  // stays relative.
  std::string folder = linked.substr(0, linked.rfind('/') + 1);
  char name[18];
  fabricateName(name, "dunf");
  std::string path = folder + name + ".so";
  EXPECT_EQ(path, linked);
  void *library = ::dlopen(path.c_str(), RTLD_NOW);
  ASSERT_NE(library, nullptr) << path << ": " << ::dlerror();
  // Opening a file that is already loaded gives the same object again, so the looked-up address
  // must equal the linked one.
  EXPECT_EQ(::dlsym(library, "fabricateName"),
            reinterpret_cast<void *>(&fabricateName));
  EXPECT_NE(::dlsym(library, "get_prefixed_env"), nullptr);
  ::dlclose(library);
}

TEST(Orxdunf1, PrefixedEnvironment) {
  EnvGuard env;
  EXPECT_EQ(get_prefixed_env("ORXDUNF1_TEST_UNSET"), nullptr);
  EXPECT_EQ(get_prefixed_env(nullptr), nullptr);

  env.set("ORXDUNF1_TEST_A", "plain");
  EXPECT_STREQ(get_prefixed_env("ORXDUNF1_TEST_A"), "plain");
  env.set("ORX_DBG_ORXDUNF1_TEST_A", "prefixed");
  EXPECT_STREQ(get_prefixed_env("ORXDUNF1_TEST_A"), "prefixed");
  // An empty prefixed variable counts as unset.
  env.set("ORX_DBG_ORXDUNF1_TEST_A", "");
  EXPECT_STREQ(get_prefixed_env("ORXDUNF1_TEST_A"), "plain");
  // Only the prefixed one set.
  env.set("ORX_DBG_ORXDUNF1_TEST_B", "only");
  EXPECT_STREQ(get_prefixed_env("ORXDUNF1_TEST_B"), "only");
  // The prefix is used in upper case.
  orx_set_filename_prefix("qa");
  env.set("QA_DBG_ORXDUNF1_TEST_A", "qa-value");
  // The plain variable still holds "plain" here, so this answer can only come from the name built
  // with "QA".
  EXPECT_STREQ(get_prefixed_env("ORXDUNF1_TEST_A"), "qa-value");
  // Later tests in the same process expect "ORX".
  orx_set_filename_prefix(nullptr);
}

TEST(Orxdunf1, CallableFromSeveralThreads) {
  std::vector<std::thread> threads;
  // The threads only count mismatches; the one assertion runs after they are joined.
  std::atomic<int> bad{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&bad] {
      for (int i = 0; i < 2000; ++i) {
        char buffer[18];
        fabricateName(buffer, "ddle");
        if (std::strcmp(buffer, "ORXDDLE1") != 0 ||
            byte_reverse4(0x11223344u) != 0x44332211u)
          ++bad;
      }
    });
  for (auto &thread : threads)
    thread.join();
  EXPECT_EQ(bad.load(), 0);
}

} // namespace
