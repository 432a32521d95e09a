// The unit options' debug requests: line-number tables declare the DWARF
// sections of an ELF object; the debug-information bit runs the HLL set-up
// on every target.
#include "cgtest/support.h"

#include "driver/options.h"
#include "objout/elf_writer.h"
#include "objout/object_writer.h"
#include "select/debug_operators.h"
#include "select/translate.h"
#include "wcode/interpreter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>

namespace {

void *marker(IlNode *) { return reinterpret_cast<void *>(intptr_t{1}); }

// The 18-byte options block: option bits, processor 1, floating-point model
// 1 and the output flags.
std::array<uint8_t, 18> options_block(uint32_t bits, uint8_t output_flags) {
  std::array<uint8_t, 18> b{};
  for (int i = 0; i < 4; ++i)
    b[i] = uint8_t(bits >> (8 * i));
  b[5] = 1;
  b[7] = 1;
  b[9] = output_flags;
  return b;
}

class DebugOptions : public ::testing::Test {
protected:
  void SetUp() override {
    cgtest::reset_all();
    fake.install();
    std::copy(std::begin(il_translate_table), std::end(il_translate_table), saved.begin());
    for (int op : debug_operators)
      il_translate_table[op] = marker;
  }
  void TearDown() override {
    std::copy(saved.begin(), saved.end(), std::begin(il_translate_table));
    object_writer = nullptr;
    cgtest::reset_all();
  }
  bool debug_prologue_ran() const {
    return std::count(fake.calls.begin(), fake.calls.end(), "emit_debug_prologue") != 0;
  }

  cgtest::RecordingServices fake;
  std::array<TranslateHandler, 133> saved{};
};

// Without the debug-information bit the debug operators make nothing on an
// ELF target.
TEST_F(DebugOptions, ElfTargetsWithoutDebugInformationSkipTheDebugOperators) {
  backend_options.target = 3;
  auto b = options_block(0x00000000, 0x03);
  wc_unit_options(b.data(), b.size());
  EXPECT_FALSE(debug_prologue_ran());
  for (int op : debug_operators) {
    SCOPED_TRACE(op);
    ASSERT_NE(il_translate_table[op], marker);
    EXPECT_EQ(il_translate_table[op](nullptr), nullptr);
  }
}

// OMF and ELF objects alike carry the HLL records.
TEST_F(DebugOptions, EveryTargetKeepsTheHllSetUp) {
  for (uint8_t target : {1, 2, 3}) {
    fake.calls.clear();
    backend_options.target = target;
    auto b = options_block(0x00000001, 0x03);
    wc_unit_options(b.data(), b.size());
    EXPECT_TRUE(debug_prologue_ran()) << int(target);
    for (int op : debug_operators)
      EXPECT_EQ(il_translate_table[op], marker) << op;
  }
}

TEST_F(DebugOptions, LineNumberBitDeclaresTheDwarfSections) {
  std::string dir = cgtest::temp_dir() + "/debug_options";
  std::filesystem::create_directories(dir);
  backend_options.target = 3;
  for (uint8_t flags : {0x00, 0x01}) {
    std::unique_ptr<ObjectWriter> w = elf_writer_create((dir + "/u.o").c_str());
    object_writer = w.get();
    int32_t before = w->sectionCount();
    auto b = options_block(0, flags);
    wc_unit_options(b.data(), b.size());
    EXPECT_EQ(w->sectionCount(), before + (flags & 1 ? 2 : 0)) << int(flags);
    if (flags & 1) {
      uint16_t length = 0;
      const char *name = nullptr;
      w->sectionName(before, &length, &name);
      EXPECT_EQ(std::string(name, length), ".debug_line");
      w->sectionName(before + 1, &length, &name);
      EXPECT_EQ(std::string(name, length), ".debug_info");
    }
    object_writer = nullptr;
  }
}

} // namespace
