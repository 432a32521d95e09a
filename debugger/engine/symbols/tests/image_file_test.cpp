// Image files: parked streams counted through /proc/self/fd, reads, regions.
#include "images/file_region.hpp"
#include "images/image_file.hpp"

#include <gtest/gtest.h>

#include <dirent.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Counts what /proc/self/fd lists at the moment of the call. The iterator holds a descriptor of
// its own on that folder while it runs, so the number includes it each time; the tests compare two
// calls and let it cancel out.
int open_descriptors() {
  int count = 0;
  for (const auto &entry : fs::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

class Image_File_Test : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders.
    folder_ = fs::temp_directory_path() /
              ("h20_image_file_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string make_file(const std::string &name, const std::vector<uint8_t> &bytes) {
    fs::path path = folder_ / name;
    // The stream is closed when the method returns, which writes the bytes out and gives its
    // descriptor back before a test takes its first count.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }
  // Byte i is i * 7 + i / 256, cut to eight bits. Without the second term the pattern would repeat
  // every 256 bytes and a read 256 bytes off would look right: offset 39 gives 273, so 17, while
  // offset 295 gives 2066, so 18.
  std::string make_counting_file(const std::string &name, size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
      bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    return make_file(name, bytes);
  }
  static std::unique_ptr<Image_File> file(const std::string &path) {
    return std::make_unique<Image_File>(IString(path), IString(), nullptr, nullptr);
  }

  fs::path folder_;
};

TEST_F(Image_File_Test, AcquireReleaseAcquireOpensOnce) {
  auto a = file(make_counting_file("a.bin", 100));
  // Taken after the file is written and the object made, so the differences below come from
  // acquire, release and destruction alone.
  int before = open_descriptors();
  ASSERT_TRUE(a->acquire());
  EXPECT_EQ(open_descriptors(), before + 1);
  a->release();
  EXPECT_EQ(open_descriptors(), before + 1) << "parked, not closed";
  ASSERT_TRUE(a->acquire());
  EXPECT_EQ(open_descriptors(), before + 1) << "taken back from the park";
  a->release();
  a.reset();
  EXPECT_EQ(open_descriptors(), before) << "destroying a parked file closes it";
}

TEST_F(Image_File_Test, SixthReleaseClosesTheOldestAndReacquireReopens) {
  std::vector<std::unique_ptr<Image_File>> files;
  for (int i = 0; i < 6; ++i)
    files.push_back(file(make_counting_file("f" + std::to_string(i), 10)));
  int before = open_descriptors();
  // One file is in use at a time, so the first five releases park f0 to f4 and the sixth pushes
  // out f0, leaving f1 to f5.
  for (auto &f : files) {
    ASSERT_TRUE(f->acquire());
    f->release();
  }
  EXPECT_EQ(open_descriptors(), before + 5);
  EXPECT_EQ(Image_File::parked_count(), 5u);
  // The first one's stream was closed: acquiring it opens a new one, and
  // parking it again closes the oldest (the second file).
  ASSERT_TRUE(files[0]->acquire());
  // Five parked streams plus the one in use: a stream in use does not count against the park's
  // limit.
  EXPECT_EQ(open_descriptors(), before + 6);
  files[0]->release();
  EXPECT_EQ(open_descriptors(), before + 5);
  // The second file is no longer parked: taking it back needs an open.
  ASSERT_TRUE(files[1]->acquire());
  EXPECT_EQ(open_descriptors(), before + 6);
  files[1]->release();
  files.clear();
  EXPECT_EQ(open_descriptors(), before);
  // The count is static and covers the files of the whole process, so a test that expects an exact
  // number relies on earlier tests having destroyed their files.
  EXPECT_EQ(Image_File::parked_count(), 0u);
}

TEST_F(Image_File_Test, DestroyingAParkedFileKeepsTheOthersInOrder) {
  std::vector<std::unique_ptr<Image_File>> files;
  for (int i = 0; i < 5; ++i)
    files.push_back(file(make_counting_file("g" + std::to_string(i), 10)));
  int before = open_descriptors();
  for (auto &f : files) {
    ASSERT_TRUE(f->acquire());
    f->release();
  }
  EXPECT_EQ(open_descriptors(), before + 5);
  // Takes a file out of the middle of the park; g0, g1, g3 and g4 must keep that order for the
  // checks below.
  files[2].reset();
  EXPECT_EQ(open_descriptors(), before + 4);
  EXPECT_EQ(Image_File::parked_count(), 4u);
  // Park is full again with one more; the next release closes the oldest,
  // files[0], so it must be reopened while files[1] is not.
  auto extra1 = file(make_counting_file("x1", 10));
  auto extra2 = file(make_counting_file("x2", 10));
  ASSERT_TRUE(extra1->acquire());
  extra1->release();
  EXPECT_EQ(open_descriptors(), before + 5);
  ASSERT_TRUE(extra2->acquire());
  // extra1 was the fifth in the park, so this release closes g0 and leaves g1, g3, g4, x1 and x2.
  extra2->release();
  EXPECT_EQ(open_descriptors(), before + 5);
  int now = open_descriptors();
  ASSERT_TRUE(files[1]->acquire());
  EXPECT_EQ(open_descriptors(), now) << "files[1] is still parked";
  // Four are parked while files[1] is in use, so putting it back closes nothing, and the count
  // rises below only because files[0] is opened again.
  files[1]->release();
  ASSERT_TRUE(files[0]->acquire());
  EXPECT_EQ(open_descriptors(), now + 1) << "files[0] was closed as the oldest";
  files[0]->release();
  files.clear();
  extra1.reset();
  extra2.reset();
  EXPECT_EQ(open_descriptors(), before);
}

TEST_F(Image_File_Test, NestedAcquireAndOneReleaseKeepItOpen) {
  auto a = file(make_counting_file("n.bin", 10));
  int before = open_descriptors();
  ASSERT_TRUE(a->acquire());
  // Both acquires share one stream. The first release leaves one user, and only the second parks
  // the file.
  ASSERT_TRUE(a->acquire());
  a->release();
  EXPECT_EQ(Image_File::parked_count(), 0u) << "still in use, not parked";
  EXPECT_EQ(open_descriptors(), before + 1);
  a->release();
  EXPECT_EQ(Image_File::parked_count(), 1u);
}

TEST_F(Image_File_Test, ReadsSizesAndMissingFiles) {
  auto a = file(make_counting_file("r.bin", 300));
  int before = open_descriptors();
  uint8_t buffer[16] = {};
  EXPECT_EQ(a->read(buffer, 0, 0), 0u);
  EXPECT_EQ(open_descriptors(), before) << "a read of 0 bytes opens nothing";
  EXPECT_EQ(a->size(), 300u);
  ASSERT_EQ(a->read(buffer, 295, 16), 5u);
  EXPECT_EQ(buffer[0], static_cast<uint8_t>(295 * 7 + 1));
  EXPECT_EQ(a->read(buffer, 400, 16), 0u);
  // Starts at a value that no call here should give, which shows that read_block sets the count
  // itself, also when it returns null.
  uint32_t count = 99;
  Byte_Block block = a->read_block(290, 100, count);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(count, 10u);
  // The last byte of the file, at offset 299: 2093 + 1 is 2094, cut to 46.
  EXPECT_EQ(block[9], static_cast<uint8_t>(299 * 7 + 1));
  EXPECT_EQ(a->read_block(0, 0, count), nullptr);
  EXPECT_EQ(count, 0u);

  // The folder exists but the file does not. Only acquire reports the failure; size and read
  // answer 0, the same as for an empty file.
  auto missing = file((folder_ / "none").string());
  EXPECT_FALSE(missing->acquire());
  EXPECT_EQ(missing->size(), 0u);
  EXPECT_EQ(missing->read(buffer, 0, 4), 0u);
}

TEST_F(Image_File_Test, CompanionReadsAtTopBitOffsets) {
  auto image = file(make_counting_file("img", 64));
  std::string companion = make_file("comp", {9, 9, 9, 9, 'N', 'B', '0', '4', 1, 2, 3});
  image->make_companion(IString(companion), IString());
  uint8_t bytes[4] = {};
  // Companion offsets begin at 0x80000001 for byte 0, so 0x80000005 is byte 4, just past the four
  // 9s.
  ASSERT_EQ(image->read(bytes, 0x80000005u, 4), 4u);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(bytes), 4), "NB04");
  // Byte 8 of eleven, so only 1, 2 and 3 are left of the four bytes asked for.
  ASSERT_EQ(image->read(bytes, 0x80000005u + 4, 4), 3u);
  EXPECT_EQ(bytes[2], 3);
  uint32_t count = 0;
  Byte_Block block = image->read_block(0x80000001u, 0x1000, count);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(count, 11u);
  EXPECT_EQ(image->read(bytes, 1, 1), 1u) << "low offsets still read the image";
}

// A file whose block reads are counted and logged.
class Counting_File : public Image_File {
public:
  using Image_File::Image_File;
  // Logs the request before passing it on, so a read that fails or comes back short is recorded
  // with the length that was asked for.
  Byte_Block read_block(uint32_t offset, uint32_t length, uint32_t &count) override {
    reads.push_back({offset, length});
    return Image_File::read_block(offset, length, count);
  }
  std::vector<std::pair<uint32_t, uint32_t>> reads;
};

TEST_F(Image_File_Test, RegionWindows) {
  std::string path = make_counting_file("big", 100000 + 500);
  // The regions below keep a pointer to this file and read through it on demand, so it is declared
  // before them and outlives them.
  Counting_File source(IString(path), IString(), nullptr, nullptr);

  File_Region small(&source, 500, 100);
  uint8_t bytes[200] = {};
  ASSERT_EQ(small.read(10, 16, bytes), 16u);
  ASSERT_EQ(source.reads.size(), 1u);
  EXPECT_EQ(source.reads[0], std::make_pair(500u, 100u)) << "a small region is read whole";
  EXPECT_EQ(bytes[0], static_cast<uint8_t>(510 * 7 + 1));
  // 80 + 50 would pass the region's 100 bytes, so 20 are left. The file itself goes on, so the
  // region sets the limit here.
  EXPECT_EQ(small.read(80, 50, bytes), 20u) << "cut at the region's end";
  EXPECT_EQ(small.read(100, 1, bytes), 0u);
  EXPECT_EQ(source.reads.size(), 1u) << "later reads inside it read nothing more";

  // Forgets the small region's read, so the indexes below count the large region's reads from
  // zero.
  source.reads.clear();
  File_Region large(&source, 500, 100000);
  ASSERT_EQ(large.read(10000, 16, bytes), 16u);
  ASSERT_EQ(source.reads.size(), 1u);
  EXPECT_EQ(source.reads[0], std::make_pair(500u + 10000, 4096u));
  // The first window covers 10000 to 14096 of the region, and this read ends at 14016.
  ASSERT_EQ(large.read(14000, 16, bytes), 16u);
  EXPECT_EQ(source.reads.size(), 1u) << "inside the window";
  ASSERT_EQ(large.read(99000, 16, bytes), 16u);
  ASSERT_EQ(source.reads.size(), 2u);
  // An 8192-byte window starting at 99000 would run past the region's end, so it is moved back to
  // end there: 100000 - 8192 = 91808.
  EXPECT_EQ(source.reads[1], std::make_pair(500u + 91808, 8192u));
  EXPECT_EQ(bytes[0], static_cast<uint8_t>((500 + 99000) * 7 + ((500 + 99000) >> 8)));
  std::vector<uint8_t> wide(9000);
  ASSERT_EQ(large.read(20000, 9000, wide.data()), 9000u);
  EXPECT_EQ(source.reads.back(), std::make_pair(500u + 20000, 9000u)) << "large reads exactly";

  EXPECT_EQ(large.sub_region(100000, 4), nullptr);
  // Starts ten bytes before the end, so the 100 bytes asked for are cut to 10. A start at the end
  // itself gives null, as above.
  auto part = large.sub_region(99990, 100);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->base_offset(), 500u + 99990);
  EXPECT_EQ(part->region_size(), 10u);
  EXPECT_NE(part->contents(), nullptr);
}

TEST_F(Image_File_Test, TruncatedRegionAnswersWhatItGot) {
  std::string path = make_counting_file("short", 150);
  Image_File source(IString(path), IString(), nullptr, nullptr);
  File_Region region(&source, 100, 200);
  // The region claims 200 bytes from offset 100, but the file ends at 150. contents has no length
  // to report, so it answers null unless the region is complete; contents_and_length gives the 50
  // bytes there are.
  EXPECT_EQ(region.contents(), nullptr);
  uint32_t length = 0;
  const uint8_t *bytes = region.contents_and_length(length);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(length, 50u);
  EXPECT_EQ(bytes[49], static_cast<uint8_t>(149 * 7));
  uint8_t out[8];
  EXPECT_EQ(region.read(60, 8, out), 0u) << "past the bytes that exist";
  // Cut at the 50 bytes that were read, not at the 200 the region claims.
  EXPECT_EQ(region.read(45, 8, out), 5u);
}

} // namespace
