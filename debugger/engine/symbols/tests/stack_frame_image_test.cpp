// Stack frames over a loaded pefix image: the debug module and function entry
// of the code address, found once.
#include "hll_fixture.hpp"
#include "program/stack_frame.hpp"
#include "program_debuggee_fakes.hpp"
#include "readers/debug_module.hpp"

namespace {

using pefix::Bytes;
namespace hll = pefix::hll;

class Stack_Frame_Image_Test : public Image_Fixture {
protected:
  void SetUp() override {
    Image_Fixture::SetUp();
    uint16_t l = 4;
    Bytes symbols = hll::join({
        hll::procedure(l, 0x01, 0x10, 0x30, "first"),
        hll::symbol_record(l, 0x02, {}),
        hll::procedure(l, 0x01, 0x50, 0x10, "last"),
        hll::symbol_record(l, 0x02, {}),
    });
    pefix::Image image = two_sections();
    pefix::add_debug_content(
        image, 1,
        pefix::nb_data("NB04", pefix::Layout::hll,
                       {{0x101, 1, pefix::hll_module(0, 0, 4, {{1, 0, 0x80}}, "u", false)},
                        {0x104, 1, symbols}}));
    image_ = factory_.make_owned_file(IString(write("frames.exe", pefix::build(image))), nullptr);
    Address_Space *space = process_.address_space();
    auto *module = new Module(space, image_.get(), 0, base - 0x1000);
    module->add_section(new Section(space, 1, IString(".text"), 1, 0x20, 0x1000, base, 0));
    module->add_section(new Section(space, 2, IString(".data"), 2, 0x20, 0x1000, base + 0x1000, 0));
    process_.space().add_module(module);
  }
  void TearDown() override {
    process_.space().remove_module(process_.space().modules().at(0));
    image_.reset();
    Image_Fixture::TearDown();
  }
  Stack_Frame frame_at(uint32_t code) {
    Stack_Frame frame;
    frame.set(process_.address_space(), Unsigned_Bits(1u), Unsigned_Bits(code), Unsigned_Bits(2u),
              Unsigned_Bits(3u), 0, 1);
    return frame;
  }
  static constexpr uint32_t base = 0x401000;
  std::unique_ptr<Image_File> image_;
  Scripted_Process process_{"8"};
};

TEST_F(Stack_Frame_Image_Test, EntryHoldingOrNearestBeforeInTheSameSection) {
  struct Case {
    const char *name;
    uint32_t code;
    bool module;
    const char *entry;
  } cases[] = {
      {"inside the first", base + 0x14, true, "first"},
      {"between the two", base + 0x45, true, "first"},
      {"inside the last", base + 0x50, true, "last"},
      {"before the first entry", base + 0x05, true, nullptr},
      {"past the unit's range", base + 0x90, false, nullptr},
      {"in the other section", base + 0x1010, false, nullptr},
      {"outside every module", 0x10000, false, nullptr},
  };
  for (const Case &c : cases) {
    Stack_Frame frame = frame_at(c.code);
    Entry_Record *entry = frame.function_entry();
    EXPECT_EQ(frame.debug_module() != nullptr, c.module) << c.name;
    if (c.entry == nullptr) {
      EXPECT_EQ(entry, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(entry, nullptr) << c.name;
    EXPECT_EQ(entry->name.str(), c.entry) << c.name;
  }
}

TEST_F(Stack_Frame_Image_Test, LookedUpOnceOnFirstUse) {
  Stack_Frame frame = frame_at(base + 0x14);
  Debug_Module *module = frame.debug_module();
  ASSERT_NE(module, nullptr);
  Entry_Record *entry = frame.function_entry();
  ASSERT_NE(entry, nullptr);
  // A copy keeps the answers; asking again gives the same objects.
  Stack_Frame copy;
  copy = frame;
  EXPECT_EQ(copy.debug_module(), module);
  EXPECT_EQ(copy.function_entry(), entry);
  EXPECT_EQ(frame.function_entry(), entry);
}

} // namespace
