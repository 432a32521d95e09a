// Crafted and mutated image files: the readers return 0 and read nothing outside the file.
#include "image_test_support.h"

#include <cstring>
#include <random>

namespace orxpcnv::test {
namespace {

// Feeds the readers good files, cut-off files, hand-damaged files and randomly changed ones. The
// inputs are loaded once for the suite and stay untouched: each test changes its own copy and
// passes it to readWith, either through a MemoryFile or a file on disk. A refusal means a null
// buffer together with a count of 0, while an accepted file must have records that stay inside the
// returned buffer.
struct Input {
  std::string name;
  int want;
  std::string bytes;
};

// The input list is shared by all tests through static pointers, while lib_ is a plain member and
// so is opened anew for each test.
class Malformed : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // Made at build time by make_inputs.py.
    dir_ = new std::filesystem::path(ORXPCNV_INPUT_DIR);
    inputs_ = new std::vector<Input>;
    std::ifstream list(*dir_ / "inputs.txt");
    std::string name;
    int want;
    // Rows are a name without blanks and the reader to use; loading stops at the first row that
    // does not parse.
    while (list >> name >> want)
      inputs_->push_back({name, want, readBytes(*dir_ / name)});
  }
  static void TearDownTestSuite() {
    delete inputs_;
    delete dir_;
  }

  // A failed assertion here keeps the test body from running. Without the check for an empty list,
  // the loops over the inputs would pass with nothing tested, and the mutation test would take a
  // remainder by zero.
  void SetUp() override {
    ASSERT_NE(lib_.handle, nullptr) << ::dlerror();
    ASSERT_FALSE(inputs_->empty());
  }

  // The reference points into the shared list, so callers copy the bytes before changing them.
  const Input &input(const std::string &name) {
    for (const Input &i : *inputs_)
      if (i.name == name)
        return i;
    throw std::runtime_error("no input " + name);
  }

  // Both readers (the icon reader both ways) refuse the file.
  void expectRefused(const std::filesystem::path &path, const std::string &what) {
    for (int want : {-1, 1, 0}) {
      ReadResult r = readWith(lib_, path, want);
      EXPECT_FALSE(r.ok) << what << " (want " << want << ")";
      EXPECT_EQ(r.count, 0) << what << " (want " << want << ")";
    }
  }

  static std::filesystem::path *dir_;
  static std::vector<Input> *inputs_;
  Library lib_;
};

std::filesystem::path *Malformed::dir_ = nullptr;
std::vector<Input> *Malformed::inputs_ = nullptr;

// Stores the value lowest byte first, over bytes that must already exist: 17 becomes 11 00 00 00
// in hex.
void put32(std::string &bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    bytes[at + i] = static_cast<char>(v >> (8 * i));
}

// The cast to unsigned char matters: a plain char of 0xFF could widen to -1 and set all the higher
// bits.
std::uint32_t get32(const std::string &bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

// The counterpart to the refusal tests, which a library that refused everything would also pass.
TEST_F(Malformed, ValidInputsAreRead) {
  for (const Input &in : *inputs_) {
    ReadResult r = readWith(lib_, *dir_ / in.name, in.want);
    EXPECT_TRUE(r.ok) << in.name;
    EXPECT_EQ(r.problem, "") << in.name;
  }
}

// Holds only for inputs whose last byte is needed, so a new input must not carry spare bytes at
// its end.
TEST_F(Malformed, EveryPrefixIsRefused) {
  MemoryFile file;
  ASSERT_TRUE(file.valid());
  for (const Input &in : *inputs_) {
    for (std::size_t length = 0; length < in.bytes.size(); ++length) {
      file.set(std::string_view(in.bytes).substr(0, length));
      for (int want : {-1, 1, 0}) {
        ReadResult r = readWith(lib_, file.path(), want);
        ASSERT_FALSE(r.ok) << in.name << " cut to " << length << " (want " << want << ")";
        ASSERT_EQ(r.count, 0) << in.name << " cut to " << length;
      }
    }
  }
}

TEST_F(Malformed, CraftedFilesAreRefused) {
  auto work = tempDir("crafted");
  struct Craft {
    const char *what;
    std::string bytes;
  };
  std::vector<Craft> crafts;
  // Works on a copy of the named input, so several cases can start from the same file.
  auto modified = [&](const char *what, const std::string &name, auto change) {
    std::string bytes = input(name).bytes;
    change(bytes);
    crafts.push_back({what, bytes});
  };
  modified("BMP bits offset past the end", "p8.bmp",
           [](std::string &b) { put32(b, 10, static_cast<std::uint32_t>(b.size()) + 4); });
  // The bits start after the headers, so an image size equal to the whole file runs past its end.
  modified("BMP image size past the end", "rgb24.bmp",
           [](std::string &b) { put32(b, 34, static_cast<std::uint32_t>(b.size())); });
  modified("BMP colours used 0x7FFFFFFF", "p8.bmp",
           [](std::string &b) { put32(b, 46, 0x7FFFFFFF); });
  modified("BMP colours used beyond its bit count", "x4.bmp",
           [](std::string &b) { put32(b, 46, 17); });
  // The pixel count is 2^32, which wraps to 0 in 32 bits. The zero image size makes the reader
  // judge by the dimensions, here 12884901888 bytes.
  modified("BMP of 65536 x 65536 x 24", "rgb24.bmp", [](std::string &b) {
    put32(b, 18, 65536);
    put32(b, 22, 65536);
    put32(b, 34, 0);
  });
  modified("BMP with bit count 3", "p8.bmp", [](std::string &b) { b[28] = 3; });
  modified("BMP with compression 1", "p8.bmp", [](std::string &b) { put32(b, 30, 1); });
  modified("Kavos bits offset past the end", "ci64.ico",
           [](std::string &b) { put32(b, 10, static_cast<std::uint32_t>(b.size())); });
  modified("Kavos image size past the end", "ci64.ico",
           [](std::string &b) { put32(b, 14 + 20, static_cast<std::uint32_t>(b.size())); });
  modified("Kavos colours used 0x7FFFFFFF", "ci64.ico",
           [](std::string &b) { put32(b, 86 + 14 + 32, 0x7FFFFFFF); });
  modified("Kavos width x height x bit count past 2^31", "ba64.bmp", [](std::string &b) {
    put32(b, 28 + 4, 0x10000);
    put32(b, 28 + 8, 0x10000);
    put32(b, 28 + 20, 0);
  });
  modified("Kavos header with compression 1", "ba64.bmp",
           [](std::string &b) { put32(b, 28 + 16, 1); });
  modified("Kavos colour header with compression 1", "cp64.ptr",
           [](std::string &b) { put32(b, 86 + 14 + 16, 1); });
  modified("BA next entry pointing back", "ba64.bmp", [](std::string &b) {
    std::uint32_t second = get32(b, 6);
    put32(b, second + 6, 1);
  });
  // Simply following this link would never end.
  modified("BA next entry pointing at itself", "ba64.bmp", [](std::string &b) {
    std::uint32_t second = get32(b, 6);
    put32(b, second + 6, second);
  });
  modified("BA next entry past the end", "ba64.bmp",
           [](std::string &b) { put32(b, 6, static_cast<std::uint32_t>(b.size()) + 100); });
  // The offset itself is inside the file, but no header fits there.
  modified("BA next entry at the last byte", "ba12.bmp",
           [](std::string &b) { put32(b, 6, static_cast<std::uint32_t>(b.size()) - 1); });
  // Offset 34 lies in the second directory entry, so the first image stays good and the file must
  // be refused for the second alone.
  modified("ICO entry past the end", "m.ico",
           [](std::string &b) { put32(b, 6 + 16 + 12, static_cast<std::uint32_t>(b.size())); });
  modified("ICO entry size past the end", "m.ico",
           [](std::string &b) { put32(b, 6 + 8, static_cast<std::uint32_t>(b.size())); });
  modified("ICO image header of 41 bytes", "m.ico",
           [](std::string &b) { put32(b, get32(b, 6 + 12), 41); });
  // The explicit length is needed because the literal contains zero bytes and would otherwise end
  // at the first one.
  crafts.push_back(
      {"ICO directory of 65535 entries in 6 bytes", std::string("\0\0\1\0\xff\xff", 6)});
  crafts.push_back(
      {"CUR directory of 65535 entries in 6 bytes", std::string("\0\0\2\0\xff\xff", 6)});
  // Must stay out of inputs.txt, whose files ValidInputsAreRead expects to be accepted.
  crafts.push_back({"ICO with PNG frames", readBytes(*dir_ / "png.ico")});
  crafts.push_back({"zero-length file", ""});
  crafts.push_back({"Kavos file header alone", std::string("BM\x4e\0\0\0", 6)});
  int n = 0;
  for (const Craft &craft : crafts) {
    auto path = work / ("c" + std::to_string(n++));
    writeBytes(path, craft.bytes);
    expectRefused(path, craft.what);
  }
  // On Linux a folder can be opened for reading and fails only at the read, so this takes another
  // path than the missing file.
  expectRefused(work, "a folder");
  expectRefused(work / "missing", "a missing file");
}

TEST_F(Malformed, SeededMutationsStayInsideTheBuffer) {
  MemoryFile file;
  ASSERT_TRUE(file.valid());
  // The fixed seed repeats the same sequence on every run, so the number in a failure message
  // identifies the mutation. An extra random() call or a changed input list shifts the ones that
  // follow.
  std::mt19937 random(20240601);
  const std::uint32_t interesting[] = {
      0, 1, 2, 12, 40, 64, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFF, 0x10000, 255, 256, 1000};
  int accepted = 0;
  for (int i = 0; i < 20000; ++i) {
    const Input &in = (*inputs_)[random() % inputs_->size()];
    std::string bytes = in.bytes;
    std::size_t at = random() % bytes.size();
    // The size test also protects the subtraction of 4 in the other branch.
    if (random() % 2 == 0 || bytes.size() < 4) {
      bytes[at] = static_cast<char>(random() % 256);
    } else {
      // Rounds down to an even offset, then pulls back so four bytes fit: with 100 bytes, 99
      // becomes 98 and then 96.
      at = std::min(at & ~std::size_t{1}, bytes.size() - 4);
      std::uint32_t value = interesting[random() % std::size(interesting)];
      // One time in four the value lands around the file size instead: 96 to 103 for 100 bytes.
      if (random() % 4 == 0)
        value = static_cast<std::uint32_t>(bytes.size() + random() % 8) - 4;
      put32(bytes, at, value);
    }
    file.set(bytes);
    for (int want : {-1, in.want}) {
      ReadResult r = readWith(lib_, file.path(), want);
      if (r.ok)
        ++accepted;
      else
        ASSERT_EQ(r.count, 0) << in.name << " mutation " << i;
      ASSERT_EQ(r.problem, "") << in.name << " mutation " << i;
    }
  }
  // Counted over 40000 reads, two per mutation. It shows that the record checks really ran and
  // that not everything was refused.
  EXPECT_GT(accepted, 1000); // most mutations of pixel bytes leave a readable file
}

} // namespace
} // namespace orxpcnv::test
