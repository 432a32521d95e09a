// Store queries, changes and errors; the project-file functions.
#include "test_files.h"

#include <gtest/gtest.h>

#include "iphexcpt.hpp"
#include "iphpjapi.h"
#include "iphpjio.hpp"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace {

// The store's functions take char pointers, so this only removes const; a literal passed through
// it must not be written to.
char *s(const char *text) { return const_cast<char *>(text); }

// E is caught before the common base, so an exception of another class comes back marked "wrong
// class" and can't match the expected text.
template <class E> std::string raisedText(const std::function<void()> &action) {
  try {
    action();
  } catch (const E &e) {
    return std::string(e.name()) + ": " + e.text();
  } catch (const IException &e) {
    return std::string("wrong class ") + e.name() + ": " + e.text();
  }
  return "nothing raised";
}

TEST(SectionKeyStore, NameListsAndLengths) {
  const std::string file = folder() + "/q.pxp";
  writeBytes(file, "-X\r\n+k1=v\r\n* c\r\n+k22=w\r\n\x1A");
  IPHPjio store(file.c_str(), 2, 100, 100);
  // Deferred changes are already visible to the queries below, although the file doesn't hold them
  // yet.
  store.writeProjectData(s("A"), s("a"), s("1"), 1, 1);
  store.writeProjectData(s("B"), s("b"), s("\n\n\n"), 3, 1);
  IPH_ULONG length = 0;
  store.queryProjectDataLen(nullptr, nullptr, &length);
  // Three one-letter names with a NUL each make 6 bytes, and the NUL that closes the list makes 7.
  EXPECT_EQ(length, 7u);
  char buffer[32];
  // On input the length is the room in the buffer, on output the number of bytes used.
  length = sizeof buffer;
  EXPECT_EQ(store.queryProjectData(nullptr, nullptr, buffer, &length), 0);
  EXPECT_EQ(std::string(buffer, length), std::string("X\0A\0B\0\0", 7));
  store.queryProjectDataLen(s("X"), nullptr, &length);
  // "k1" and "k22" with their NULs take 3 and 4 bytes, plus the closing one. The comment line
  // between them isn't listed.
  EXPECT_EQ(length, 8u);
  // Names are never split: "k1" and the closing NUL use 4 bytes, while "k22" would bring the total
  // to 8, so it is left out and the call returns 1.
  length = 6; // room for "k1" only, with the final NUL
  EXPECT_EQ(store.queryProjectData(s("X"), nullptr, buffer, &length), 1);
  EXPECT_EQ(std::string(buffer, length), std::string("k1\0\0", 4));

  // A value of three line feeds: escaped length 6.
  store.queryProjectDataLen(s("B"), s("b"), &length);
  // The length query counts the escaped form plus a NUL, so it may ask for more room than the
  // value needs. The read itself then reports 3, without the NUL.
  EXPECT_EQ(length, 7u);
  length = 7;
  EXPECT_EQ(store.queryProjectData(s("B"), s("b"), buffer, &length), 0);
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(std::string(buffer, 4), std::string("\n\n\n\0", 4));
  // Room for two characters and the NUL: the value is cut, the length says 2 and the result is 1.
  length = 3;
  EXPECT_EQ(store.queryProjectData(s("B"), s("b"), buffer, &length), 1);
  EXPECT_EQ(length, 2u);
  EXPECT_EQ(std::string(buffer, 3), std::string("\n\n\0", 3));

  // An unknown section or key isn't an error. The length query gives 0, yet the read returns 0
  // with an empty string and a length of 1, so the two calls don't report it alike.
  for (auto [app, key] : {std::pair{"none", "b"}, std::pair{"B", "none"}}) {
    length = 9;
    store.queryProjectDataLen(s(app), s(key), &length);
    EXPECT_EQ(length, 0u);
    length = sizeof buffer;
    std::strcpy(buffer, "junk");
    EXPECT_EQ(store.queryProjectData(s(app), s(key), buffer, &length), 0);
    EXPECT_EQ(length, 1u);
    EXPECT_STREQ(buffer, "");
  }
  IString names = "pre";
  store.queryProjectData(s("X"), nullptr, names);
  // For a list of names the string version appends to what is already there and adds no closing
  // NUL: 3 + 3 + 4 = 10 bytes.
  EXPECT_EQ(names.str(), std::string("prek1\0k22\0", 10));
}

TEST(SectionKeyStore, RemovalsAndWhenTheFileIsWritten) {
  const std::string file = folder() + "/w.pxp";
  const std::string original = "-X\r\n+k=v\r\n\x1A";
  writeBytes(file, original);
  {
    IPHPjio store(file.c_str(), 2, 100, 100);
    // Removing a key or section that doesn't exist changes nothing, so the store stays clean and
    // no write falls due.
    store.writeProjectData(s("X"), s("missing"), nullptr, 0, 1);
    store.writeProjectData(s("Nope"), s("k"), nullptr, 0, 1);
    EXPECT_FALSE(store.isDirty());
    store.writeProjectData(s("X"), s("new"), s("1"), 1, 1);
    EXPECT_TRUE(store.isDirty());
    EXPECT_EQ(readBytes(file), original); // deferred: nothing yet
    EXPECT_EQ(store.rewriteCount(), 0u);
  }
  // Read after the block because the destructor does the deferred write.
  EXPECT_EQ(readBytes(file), "-X\r\n+k=v\r\n+new=1\r\n\x1A");
  {
    IPHPjio store(file.c_str(), 2, 100, 100);
    store.writeProjectData(s("X"), s("k"), nullptr, 0, 0);
    // The final argument 0 wrote at once, so the counter rises and the store is no longer dirty
    // while it is still open.
    EXPECT_EQ(store.rewriteCount(), 1u);
    EXPECT_FALSE(store.isDirty());
    EXPECT_EQ(readBytes(file), "-X\r\n+new=1\r\n\x1A");
  }
}

TEST(SectionKeyStore, ErrorsWithTheirClassesAndTexts) {
  const std::string dir = folder();
  // The content equals that of ok.pxp, so it is the file name that gets this one refused, for
  // reading and for writing.
  writeBytes(dir + "/notes.txt", "-X\r\n");
  writeBytes(dir + "/ok.pxp", "-X\r\n");
  const std::string missing = dir + "/missing.pxp";
  EXPECT_EQ(raisedText<IPHPJIOInvalidFilename>(
                [&] { IPHPjio((dir + "/notes.txt").c_str(), 0, 100, 100); }),
            "IPHPJIOInvalidFilename: File is not PH Project File.");
  EXPECT_EQ(raisedText<IPHPJIOInvalidFilename>(
                [&] { IPHPjio((dir + "/notes.txt").c_str(), 2, 100, 100); }),
            "IPHPJIOInvalidFilename: File is not PH Project File.");
  EXPECT_EQ(raisedText<IPHPJIOInvalidFilename>([&] { IPHPjio(nullptr, 2, 100, 100); }),
            "IPHPJIOInvalidFilename: Null File Name Ptr.");
  EXPECT_EQ(raisedText<IPHPJIOGeneralWriteFail>([&] { IPHPjio(missing.c_str(), 2, 100, 100); }),
            "IPHPJIOGeneralWriteFail: File can't be located and can't be created in this "
            "environment");
  EXPECT_EQ(raisedText<IPHPJIOGeneralReadError>([&] { IPHPjio(missing.c_str(), 0, 100, 100); }),
            "IPHPJIOGeneralReadError: Read File could not be opened");
  // The failed open for writing must not leave a new file behind.
  EXPECT_FALSE(std::filesystem::exists(missing));
  // Opening succeeds without an end byte in the file. Both ways of writing are then refused,
  // because a reader has no output file.
  IPHPjio reader((dir + "/ok.pxp").c_str(), 0, 100, 100);
  EXPECT_EQ(raisedText<IPHPJIOFileNotOpen>(
                [&] { reader.writeProjectData(s("X"), s("k"), s("v"), 1, 1); }),
            "IPHPJIOFileNotOpen: Output file never opened");
  EXPECT_EQ(raisedText<IPHPJIOFileNotOpen>([&] { reader.writeOutFile(); }),
            "IPHPJIOFileNotOpen: Output file never opened");
}

TEST(SectionKeyStore, NullKeyOnAWriter) {
  const std::string file = folder() + "/n.pxp";
  writeBytes(file, "-X\r\n");
  IPHPjio writer(file.c_str(), 2, 100, 100);
  EXPECT_EQ(raisedText<IPHPJIOGeneralWriteFail>(
                [&] { writer.writeProjectData(s("X"), nullptr, s("v"), 1, 1); }),
            "IPHPJIOGeneralWriteFail: Input Parms are invalid");
}

TEST(SectionKeyStore, TwoWritersInTwoThreadsExcludeEachOther) {
  const std::string file = folder() + "/t.pxp";
  writeBytes(file, "-X\r\n");
  // Held by pointer so that the writer can be closed in the middle of the test.
  auto first = std::make_unique<IPHPjio>(file.c_str(), 2, 50, 50);
  std::string seen;
  std::thread other(
      [&] { seen = raisedText<IPHPJIOFileBusy>([&] { IPHPjio(file.c_str(), 2, 50, 50); }); });
  // The join must come before the check, since the other thread fills the string without any lock.
  other.join();
  EXPECT_EQ(seen, "IPHPJIOFileBusy: Write Semaphore could not be obtained");
  // A reader in this process waits for the event the writer reset.
  EXPECT_EQ(raisedText<IPHPJIOFileBusy>([&] { IPHPjio(file.c_str(), 0, 50, 50); }),
            "IPHPJIOFileBusy: File is busy");
  // Closing the first writer lets a writer in another thread open, and after that one has gone, a
  // reader here.
  first.reset();
  std::thread again([&] { IPHPjio(file.c_str(), 2, 50, 50); });
  again.join();
  IPHPjio reader(file.c_str(), 0, 50, 50);
}

TEST(SectionKeyStore, ReadersShareAndKeepWritersOut) {
  const std::string dir = folder();
  writeBytes(dir + "/r.pxp", "-X\r\n");
  // Both readers stay open to the end of the test, so the writer is refused because of them and
  // not because of another writer.
  IPHPjio one((dir + "/r.pxp").c_str(), 0, 50, 50);
  IPHPjio two((dir + "/r.pxp").c_str(), 0, 50, 50);
  EXPECT_EQ(raisedText<IPHPJIOFileBusy>([&] { IPHPjio((dir + "/r.pxp").c_str(), 2, 50, 50); }),
            "IPHPJIOFileBusy: File is busy");
  // The refused writer posted the event again: a third reader opens.
  IPHPjio three((dir + "/r.pxp").c_str(), 0, 50, 50);
  // An exclusive reader is refused while others read.
  EXPECT_EQ(raisedText<IPHPJIOFileBusy>([&] { IPHPjio((dir + "/r.pxp").c_str(), 0x30, 50, 50); }),
            "IPHPJIOFileBusy: File is busy");
  // Files of one name in other folders share the named objects.
  std::filesystem::create_directories(dir + "/other");
  writeBytes(dir + "/other/r.pxp", "-Y\r\n");
  // Opens although r.pxp still has readers, because readers leave the shared event posted.
  IPHPjio elsewhere((dir + "/other/r.pxp").c_str(), 0, 50, 50);
}

TEST(ProjectFileFunctions, HandlesAndResults) {
  const std::string dir = folder();
  const std::string file = dir + "/f.pxp";
  writeBytes(file, "-S\r\n+k=abcdef\r\n\x1A");
  // Failure to open shows only as handle 0, for reading and for writing alike.
  EXPECT_EQ(IPHOpenProject(0, s((dir + "/none.pxp").c_str()), 0), 0u);
  EXPECT_EQ(IPHOpenProject(0, s((dir + "/none.pxp").c_str()), 2), 0u);
  const IPH_LHANDLE reader = IPHOpenProject(0, s(file.c_str()), 0);
  ASSERT_NE(reader, 0u);
  EXPECT_EQ(IPHWriteProjectData(reader, s("S"), s("k"), s("x"), 1), 0u);
  // A missing key sets the length to 0 but the call still returns 1, so callers must look at the
  // length and not at the result.
  IPH_ULONG length = 5;
  EXPECT_EQ(IPHQueryProjectDataLen(reader, s("S"), s("missing"), &length), 1u);
  EXPECT_EQ(length, 0u);
  char buffer[8] = "zzzzzzz";
  // Room for three characters and the NUL. A cut value also returns 1 here, whereas the store's
  // own query uses 1 to signal the cut and 0 for a complete value.
  length = 4;
  EXPECT_EQ(IPHQueryProjectData(reader, s("S"), s("k"), buffer, &length), 1u);
  EXPECT_STREQ(buffer, "abc");
  // A length of 0 is refused and the buffer keeps the text of the call before.
  length = 0;
  EXPECT_EQ(IPHQueryProjectData(reader, s("S"), s("k"), buffer, &length), 0u);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(IPHCloseProject(reader), 1u);
  // A closed or unknown handle is refused, not used.
  EXPECT_EQ(IPHCloseProject(reader), 0u);
  EXPECT_EQ(IPHQueryProjectDataLen(reader, s("S"), s("k"), &length), 0u);
  EXPECT_EQ(IPHWriteProjectData(12345, s("S"), s("k"), s("x"), 1), 0u);
  EXPECT_EQ(IPHCloseProject(0), 0u);

  // The reader above had to be closed first, since an open reader keeps writers out.
  const IPH_LHANDLE writer = IPHOpenProject(0, s(file.c_str()), 2);
  ASSERT_NE(writer, 0u);
  EXPECT_EQ(IPHWriteProjectData(writer, s("S"), s("one"), s("1"), 1), 1u);
  EXPECT_EQ(IPHWriteProjectData(writer, s("T"), s("two"), s("2"), 1), 1u);
  EXPECT_EQ(IPHQueryProjectDataLen(writer, nullptr, nullptr, &length), 1u);
  // "S" and the still unwritten "T" with their NULs make 4 bytes, plus the closing one.
  EXPECT_EQ(length, 5u);
  EXPECT_EQ(readBytes(file), "-S\r\n+k=abcdef\r\n\x1A"); // written once, at close
  EXPECT_EQ(IPHCloseProject(writer), 1u);
  // Closing wrote both changes: "one" went to the end of section S, and the unknown section T was
  // created behind it.
  EXPECT_EQ(readBytes(file), "-S\r\n+k=abcdef\r\n+one=1\r\n-T\r\n+two=2\r\n\x1A");
}

} // namespace
