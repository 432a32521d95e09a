// The store between real processes.
#include "test_files.h"

#include <gtest/gtest.h>

#include "child_support.h"
#include "iphexcpt.hpp"
#include "iphpjapi.h"
#include "iphpjio.hpp"

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// Turns the exception into its class name and text, so one comparison checks both. Exceptions not
// derived from IException pass through and fail the test.
std::string raised(const std::function<void()> &action) {
  try {
    action();
  } catch (const IException &e) {
    return std::string(e.name()) + ": " + e.text();
  }
  return "nothing raised";
}

TEST(StoreAcrossProcesses, NoLostUpdates) {
  const std::string file = folder() + "/race.pxp";
  writeBytes(file, "-Keys\r\n\x1A");
  // Both children are started before either is waited for, so their updates can overlap on the
  // same file.
  Child a({"cycles", file, "a", "50"}), b({"cycles", file, "b", "50"});
  EXPECT_EQ(a.wait(), 0);
  EXPECT_EQ(b.wait(), 0);
  IPHPjio store(file.c_str(), 0, 100, 100);
  IString keys;
  store.queryProjectData(const_cast<char *>("Keys"), nullptr, keys);
  // Each name in the list ends with a NUL, so two children with 50 keys each must give 100; a lost
  // update would lower the count.
  EXPECT_EQ(keys.occurrencesOf('\0'), 100u);
  for (const char *tag : {"a", "b"})
    for (int i = 0; i < 50; ++i) {
      const std::string key = tag + std::to_string(i);
      IString value;
      store.queryProjectData(const_cast<char *>("Keys"), const_cast<char *>(key.c_str()), value);
      EXPECT_EQ(value, IString(i)) << key;
    }
}

TEST(StoreAcrossProcesses, AWriterHoldingTheFile) {
  const std::string file = folder() + "/held.pxp";
  writeBytes(file, "-S\r\n\x1A");
  Child holder({"hold", file, "2"});
  // Waiting for this line ensures that the child has the file open before the attempts below
  // start.
  ASSERT_EQ(holder.line(), "ready");
  EXPECT_EQ(raised([&] { IPHPjio(file.c_str(), 0, 100, 100); }), "IPHPJIOFileBusy: File is busy");
  EXPECT_EQ(raised([&] { IPHPjio(file.c_str(), 2, 100, 100); }),
            "IPHPJIOFileBusy: Write Semaphore could not be obtained");
  // Three attempts of 2500 ms each.
  EXPECT_EQ(IPHOpenProject(0, const_cast<char *>(file.c_str()), 0), 0u);
  holder.kill();
  // A killed child reports -1, not an exit code.
  EXPECT_EQ(holder.wait(), -1);
  // The dead holder's mutex is free and the event is posted again.
  { IPHPjio reader(file.c_str(), 0, 100, 100); }
  { IPHPjio writer(file.c_str(), 2, 100, 100); }
}

TEST(StoreAcrossProcesses, AReaderKeepsWritersOut) {
  const std::string file = folder() + "/read.pxp";
  writeBytes(file, "-S\r\n\x1A");
  Child holder({"hold", file, "0"});
  ASSERT_EQ(holder.line(), "ready");
  EXPECT_EQ(raised([&] { IPHPjio(file.c_str(), 2, 100, 100); }), "IPHPJIOFileBusy: File is busy");
  // The refused writer left the event posted.
  { IPHPjio reader(file.c_str(), 0, 100, 100); }
  // A second reader gets in while the first still holds the file. Both must be released and ended
  // before the writer below can open it.
  Child second({"hold", file, "0"});
  EXPECT_EQ(second.line(), "ready");
  holder.release();
  second.release();
  EXPECT_EQ(holder.wait(), 0);
  EXPECT_EQ(second.wait(), 0);
  { IPHPjio writer(file.c_str(), 2, 100, 100); }
}

} // namespace
