// Runs the Python oracle over the library and checks its export table.
#include "image_test_support.h"

#include <array>
#include <cstdio>
#include <set>

namespace orxpcnv::test {
namespace {

std::string run(const std::string &command, int &status) {
  std::string output;
  FILE *pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return output;
  }
  std::array<char, 4096> chunk;
  std::size_t got;
  while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
    output.append(chunk.data(), got);
  status = ::pclose(pipe);
  return output;
}

TEST(Oracle, ReadersAndWritersAgreeWithPillowIcotoolAndImageMagick) {
  auto work = tempDir("oracle");
  std::string preload;
#ifdef ORXPCNV_SANITIZED
  // Python itself is not instrumented: the sanitizer runtime must come first.
  int found = 0;
  std::string asan = run("gcc -print-file-name=libasan.so", found);
  while (!asan.empty() && (asan.back() == '\n' || asan.back() == ' '))
    asan.pop_back();
  preload = "LD_PRELOAD=" + asan + " ASAN_OPTIONS=detect_leaks=0 ";
#endif
  int status = 0;
  std::string output = run(preload + "/usr/bin/python3 " ORXPCNV_ORACLE_DIR "/image_oracle.py " +
                               (binDir() / "ORXPCnv.so").string() + " " + work.string(),
                           status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("failures: 0"), std::string::npos) << output;
  // The verdicts each tool gave: at least nine in ten of the images the oracle judges (60 pixel
  // comparisons with Pillow, 10 listings by icotool, 10 readings by ImageMagick).
  int pillow = -1, icotool = -1, magick = -1;
  auto at = output.rfind("judged: ");
  ASSERT_NE(at, std::string::npos) << output;
  ASSERT_EQ(std::sscanf(output.c_str() + at, "judged: pillow %d icotool %d imagemagick %d", &pillow,
                        &icotool, &magick),
            3)
      << output;
  EXPECT_GE(pillow * 10, 60 * 9) << output;
  EXPECT_GE(icotool * 10, 10 * 9) << output;
  EXPECT_GE(magick * 10, 10 * 9) << output;
}

TEST(Oracle, ExportsExactlyTheFourteenEntryPoints) {
  int status = 0;
  std::string output = run("nm -D --defined-only " + (binDir() / "ORXPCnv.so").string(), status);
  ASSERT_EQ(status, 0) << output;
  std::set<std::string> names;
  std::istringstream lines(output);
  std::string address, type, name;
  while (lines >> address >> type >> name)
    names.insert(name);
  std::set<std::string> expected = {
      "SaveKavosBitmap",      "SaveKavosIcon",      "SaveKavosPointer",      "SaveWinBitmap",
      "SaveWinIcon",          "SaveWinPointer",     "SaveWinGroupIcon",      "SaveWinGroupPointer",
      "SaveKavosGroupBitmap", "SaveKavosGroupIcon", "SaveKavosGroupPointer", "pbGetBitmap",
      "pbGetIconPointer",     "FreeImage"};
  EXPECT_EQ(names, expected) << output;
  // C linkage: plain names, so dlsym finds each of them.
  Library lib;
  ASSERT_NE(lib.handle, nullptr);
  for (const std::string &n : expected)
    EXPECT_NE(::dlsym(lib.handle, n.c_str()), nullptr) << n;
}

} // namespace
} // namespace orxpcnv::test
