/*
 * Exercises how system and C library errors become IAccessError, how IReference counts owners, and
 * how IDynamicLinkLibrary finds strings, entries and icons. The library tests write their resource
 * files under ORX_TEST_TMPDIR or open W32TestLib from ORX_BIN_DIR, so both variables must be set.
 * Load counts are read through a raw handle that outlives the library objects.
 */
#include <gtest/gtest.h>

#include "icon_resources.h"
#include "idll.hpp"
#include "ierrinfo.hpp"
#include "irefcnt.hpp"

#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

TEST(ErrorInfo, SystemErrorBecomesAnAccessError) {
  ISystemErrorInfo info(ERROR_FILE_NOT_FOUND, "FindNextFile");
  EXPECT_TRUE(info.isAvailable());
  EXPECT_EQ(info.errorId(), 2u);
  EXPECT_NE(std::string(info.text()), "");
  try {
    ITHROWSYSTEMERROR(258, "OpenEventSem");
    // Reached when nothing was thrown; without it a macro that does nothing would pass.
    FAIL();
  } catch (const IAccessError &e) {
    EXPECT_EQ(e.errorId(), 258u);
    EXPECT_EQ(e.severity(), IException::recoverable);
    // rfind with position 0 can match only at the start, so this is a prefix test; the system's
    // wording after it is left open.
    EXPECT_EQ(std::string(e.text()).rfind("OpenEventSem: ", 0), 0u) << e.text();
    ASSERT_EQ(e.locationCount(), 1u);
    EXPECT_STREQ(e.name(), "IAccessError");
  }
}

TEST(ErrorInfo, RunTimeErrorText) {
  ICLibErrorInfo info(ENOENT, "_mkdir");
  EXPECT_EQ(info.errorId(), static_cast<unsigned long>(ENOENT));
  EXPECT_STREQ(info.text(), "No such file or directory");
  try {
    info.throwError(IEXCEPTION_LOCATION());
    FAIL();
  } catch (const IAccessError &e) {
    EXPECT_STREQ(e.text(), "_mkdir: No such file or directory");
  }
}

// Reports its own destruction by raising the caller's counter, which must therefore outlive it.
struct Counted : IRefCounted {
  explicit Counted(int &gone) : gone_(gone) {}
  ~Counted() override { ++gone_; }
  int &gone_;
};

TEST(RefCounted, LastReferenceDestroys) {
  int gone = 0;
  {
    IReference<Counted> a(new Counted(gone));
    EXPECT_EQ(a->useCount(), 1u);
    {
      IReference<Counted> b = a;
      EXPECT_EQ(a->useCount(), 2u);
    }
    EXPECT_EQ(gone, 0);
    // A move hands the reference over: the count stays 1 and a is left empty, so a must not be
    // dereferenced from here on.
    IReference<Counted> c(std::move(a));
    EXPECT_FALSE(a.valid());
    EXPECT_EQ(c->useCount(), 1u);
  }
  EXPECT_EQ(gone, 1);
}

TEST(DynamicLinkLibrary, StringsAndMissingOnes) {
  const std::string dir = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/dll";
  std::filesystem::create_directories(dir);
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // resource compiler reads it.
  std::ofstream(dir + "/StrLib.rc") << "STRINGTABLE\nBEGIN\n 1 \"Title\"\n 16386 \"C++ %1\"\nEND\n";
  ASSERT_EQ(std::system(("cd '" + dir + "' && llvm-rc-14 /FO StrLib.res StrLib.rc").c_str()), 0);
  // A message library stands for the library file; the strings sit beside it.
  std::ofstream(dir + "/StrLib.msg") << "; no messages\n";
  IDynamicLinkLibrary lib((dir + "/StrLib").c_str());
  EXPECT_EQ(lib.loadString(1), IString("Title"));
  // The .msg file holds just a comment, so this text comes from the string table, with %1 left as
  // it stands.
  EXPECT_EQ(lib.loadMessage(16386), IString("C++ %1"));
  EXPECT_THROW(lib.loadString(2), IAccessError);
  EXPECT_THROW(IDynamicLinkLibrary("NoSuchLibraryAnywhere"), IAccessError);
}

TEST(DynamicLinkLibrary, EntriesByExactNameAttachingAndLoadCounts) {
  const std::string name = std::string(std::getenv("ORX_BIN_DIR")) + "/W32TestLib";
  HINSTANCE__ *handle = nullptr;
  {
    IDynamicLinkLibrary lib(name.c_str());
    // Kept outside the block so the load count can still be asked for once lib is gone.
    handle = lib.handle();
    EXPECT_EQ(OrxModuleLoadCount(handle), 1);
    auto answer = reinterpret_cast<int (*)()>(lib.procAddress("fixture_answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_THROW(lib.procAddress("FIXTURE_ANSWER"), IAccessError);
    EXPECT_THROW(lib.procAddress("no_such_entry"), IAccessError);
    {
      IDynamicLinkLibrary second(name.c_str());
      EXPECT_EQ(OrxModuleLoadCount(handle), 2);
      // Attaching to a handle takes no load count. When the block ends the count drops from 2 to
      // 1, so second gives its load back and attached gives back nothing.
      IDynamicLinkLibrary attached(handle);
      EXPECT_EQ(OrxModuleLoadCount(handle), 2);
      EXPECT_EQ(attached.procAddress("fixture_answer"), reinterpret_cast<void *>(answer));
    }
    EXPECT_EQ(OrxModuleLoadCount(handle), 1);
  }
  EXPECT_EQ(OrxModuleLoadCount(handle), 0);
  EXPECT_THROW(IDynamicLinkLibrary(static_cast<HINSTANCE__ *>(nullptr)), IAccessError);
}

TEST(DynamicLinkLibrary, IconsByIdAndMissingOnes) {
  const std::string dir = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/dllicons";
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(orx_test::compileIconResources(dir, "IcoLib", {{120, {{32, 32}}}, {7, {{16, 16}}}}));
  std::ofstream(dir + "/IcoLib.msg") << "; no messages\n";
  IDynamicLinkLibrary lib((dir + "/IcoLib").c_str());
  const IPointerHandle icon = lib.loadIcon(120);
  ASSERT_NE(icon, IPointerHandle());
  int width = 0, height = 0;
  ASSERT_TRUE(OrxGetIconSize(reinterpret_cast<HICON>(icon.value()), &width, &height));
  EXPECT_EQ(width, 32);
  // Loading the same id again yields the same handle.
  EXPECT_EQ(lib.loadIcon(120), icon);
  EXPECT_NE(lib.loadIcon(7), icon);
  // 0x10078 is 0x10000 + 120: an id cut to 16 bits would wrongly find icon 120. A missing icon
  // gives an empty handle, where a missing string throws.
  for (unsigned long missing : {0ul, 8ul, 0x10078ul})
    EXPECT_EQ(lib.loadIcon(missing), IPointerHandle()) << missing;
}

} // namespace
