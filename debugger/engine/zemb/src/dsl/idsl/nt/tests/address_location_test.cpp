// Locations, ranges and the address space above raw memory, over an address
// space whose memory is a byte map.
#include "cul/cul_buffer.hpp"
#include "cul/cul_exception.hpp"
#include "idsl/address_location.hpp"
#include "idsl/address_range.hpp"
#include "idsl/address_space.hpp"
#include "idsl/module.hpp"
#include "idsl/section.hpp"
#include "idsl/watchpoint_manager.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Checks locations, ranges and module sections against an address space whose memory is a byte map
// inside the test. Each test builds its own Map_Address_Space, so nothing carries over between
// tests. Reads and writes made through the base class end in read_raw and write_raw, where the
// test sees exactly what reached raw memory. A location keeps a pointer to the space it was made
// with, and that pointer decides whether two locations can be ordered or subtracted, so the space
// has to outlive them. Failing calls are checked down to the code, file and line their exception
// carries.
class Map_Address_Space : public Address_Space {
public:
  Map_Address_Space() : Address_Space(nullptr, IString("map"), CUL_Buffer(1, 0xCC), nullptr) {}

  Watchpoint_Manager *watchpoint_manager() override { return nullptr; }
  Unsigned_Bits &os_page_size(Unsigned_Bits &out) override { return out = Unsigned_Bits(4096u); }
  // Gives the unbroken run of mapped bytes and stops at the first gap, so a short count means a
  // partial read. With 0x2000 to 0x2003 mapped, four bytes asked for at 0x2002 give two bytes and
  // the count 2.
  uint32_t read_raw(CUL_Buffer &buffer, const Unsigned_Bits &address, uint32_t length) override {
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < length; ++i) {
      // The map key is 32 bits wide, so a read that runs past 0xFFFFFFFF goes on at address 0.
      auto at = memory.find(address.low_word() + i);
      if (at == memory.end())
        break;
      bytes.push_back(at->second);
    }
    buffer = CUL_Buffer(bytes.data(), uint32_t(bytes.size()));
    return uint32_t(bytes.size());
  }
  uint32_t write_raw(const CUL_Buffer &buffer, const Unsigned_Bits &address,
                     uint32_t length) override {
    // Recorded before the refusal check, so refused attempts are listed too. LENGTH bytes are
    // copied whatever the buffer's size, so a short buffer has to be filled up before it gets
    // here.
    writes.push_back(std::vector<uint8_t>(buffer.bytes(), buffer.bytes() + length));
    if (refuse_writes)
      return 0;
    for (uint32_t i = 0; i < length; ++i)
      memory[address.low_word() + i] = buffer.bytes()[i];
    return length;
  }

  std::map<uint32_t, uint8_t> memory;
  std::vector<std::vector<uint8_t>> writes;
  bool refuse_writes = false;
};

// Passes only if the call throws a CUL_Exception with this code, file and line. ADD_FAILURE does
// not throw, so a call that returns adds one failure and the test goes on; an exception of another
// type is not caught here.
template <class F> void expect_thrown(F call, const char *file, uint32_t line, uint16_t code) {
  try {
    call();
    ADD_FAILURE() << "nothing thrown, expected line " << line;
  } catch (const CUL_Exception &e) {
    EXPECT_EQ(e.code(), code);
    EXPECT_EQ(e.file(), file);
    EXPECT_EQ(e.line(), line);
  }
}

TEST(Address_Location_Test, TextIsEightUpperCaseDigits) {
  Map_Address_Space space;
  struct Case {
    uint32_t address;
    const char *text;
  };
  for (const Case &c : {Case{0x1F, "0x0000001F"}, Case{0x40100A, "0x0040100A"},
                        Case{0, "0x00000000"}, Case{0xFFFFFFFF, "0xFFFFFFFF"}}) {
    // The text starts as "x" to show that to_text replaces the old content instead of appending,
    // and the pointer check shows that it returns its own argument.
    IString text("x");
    EXPECT_EQ(&Address_Location(&space, Unsigned_Bits(c.address)).to_text(text), &text);
    EXPECT_EQ(text, IString(c.text));
  }
}

TEST(Address_Location_Test, ComparisonsWithinOneSpaceAndAcrossTwo) {
  Map_Address_Space space, other_space;
  const Address_Location low(&space, Unsigned_Bits(0x100u)),
      low_again(&space, Unsigned_Bits(0x100u));
  const Address_Location high(&space, Unsigned_Bits(0x200u));
  struct Case {
    const Location *left;
    const Location *right;
    bool less, less_equal, greater, greater_equal, equal;
  };
  // low and low_again are two objects with one address, so the first row fails if equality is
  // taken from object identity.
  const Case cases[] = {
      {&low, &low_again, false, true, false, true, true},
      {&low, &high, true, true, false, false, false},
      {&high, &low, false, false, true, true, false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(*c.left < *c.right, c.less);
    EXPECT_EQ(*c.left <= *c.right, c.less_equal);
    EXPECT_EQ(*c.left > *c.right, c.greater);
    EXPECT_EQ(*c.left >= *c.right, c.greater_equal);
    EXPECT_EQ(*c.left == *c.right, c.equal);
    EXPECT_EQ(*c.left != *c.right, !c.equal);
  }
  // Same address 0x100, other space. Equality simply answers false here, while ordering, distance
  // and assignment throw.
  Address_Location foreign(&other_space, Unsigned_Bits(0x100u));
  EXPECT_FALSE(low == foreign);
  EXPECT_TRUE(low != foreign);
  const char *file = "zemb/src/dsl/idsl/idcabloc";
  // The 7 here and the 0x300 below are marks: both are read again after the throws, to show that a
  // failed distance or assign leaves its target as it was.
  Unsigned_Bits out(7u);
  Address_Location target(&space, Unsigned_Bits(0x300u));
  // Pairs each call with the line its exception must report. assign and the assignment operator
  // share 216, so both have to fail at the same place.
  const std::vector<std::pair<std::function<void()>, uint32_t>> throwing = {
      {[&] { (void)(low < foreign); }, 235},      {[&] { (void)(low <= foreign); }, 249},
      {[&] { (void)(low > foreign); }, 263},      {[&] { (void)(low >= foreign); }, 277},
      {[&] { low.distance(out, foreign); }, 147}, {[&] { target.assign(foreign); }, 216},
      {[&] { target = foreign; }, 216},
  };
  for (const auto &[call, line] : throwing)
    expect_thrown(call, file, line, CUL_ADDRESS_KIND_MISMATCH);
  EXPECT_EQ(out.low_word(), 7u);
  EXPECT_EQ(target.address().low_word(), 0x300u);
  EXPECT_EQ(target.address_space(), &space);
}

TEST(Address_Location_Test, ArithmeticStaysInItsSpace) {
  Map_Address_Space space;
  Address_Location at(&space, Unsigned_Bits(0x1000u));
  // plus and minus return new locations and leave the first at 0x1000. So minus computes 0x1000 -
  // 0x1001, which wraps to 0xFFFFFFFF.
  std::unique_ptr<Location> plus = at.plus(Unsigned_Bits(0x10u));
  std::unique_ptr<Location> minus = at.minus(Unsigned_Bits(0x1001u));
  EXPECT_EQ(plus->address().low_word(), 0x1010u);
  EXPECT_EQ(minus->address().low_word(), 0xFFFFFFFFu);
  EXPECT_EQ(plus->address_space(), &space);
  Unsigned_Bits distance;
  // The distance is the receiver less the argument: 0x1010 - 0x1000 is 0x10, and the other way
  // round it wraps to 0xFFFFFFF0.
  EXPECT_EQ(plus->distance(distance, at).low_word(), 0x10u);
  EXPECT_EQ(at.distance(distance, *plus).low_word(), 0xFFFFFFF0u);
  at += Unsigned_Bits(4u);
  EXPECT_EQ(at.address().low_word(), 0x1004u);
  at -= Unsigned_Bits(8u);
  EXPECT_EQ(at.address().low_word(), 0xFFCu);
  // The clone must not follow its source: at moves on to 0xFFD while the copy stays at 0xFFC,
  // until assign brings at back.
  std::unique_ptr<Location> copy = at.clone();
  at += Unsigned_Bits(1u);
  EXPECT_EQ(copy->address().low_word(), 0xFFCu);
  at.assign(*copy);
  EXPECT_TRUE(at == *copy);
}

TEST(Address_Location_Test, SectionIsAskedForUntilFound) {
  Map_Address_Space space;
  Address_Location at(&space, Unsigned_Bits(0x401010u));
  // Asked before any module exists. This null must not be kept, or the lookup after add_module
  // would still find nothing.
  EXPECT_EQ(at.section(), nullptr);
  auto *module = new Module(&space, nullptr, 0, 0x400000);
  // The section begins at base 0x400000 plus offset 0x1000 and is 0x1000 long, so 0x401010 lies
  // 0x10 bytes into it.
  module->add_section(new Section(&space, 1, IString(".text"), 1, 0x20, 0x1000, 0x400000, 0x1000));
  space.add_module(module);
  Section *found = at.section();
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->number(), 1u);
  // Once found it is kept: the address space is not asked again.
  space.sections().remove_at(0);
  space.forget_section(found);
  // Section 2 covers the same addresses as section 1 did. A location that asked again would get
  // number 2, as fresh does below.
  auto *other = new Module(&space, nullptr, 0, 0x400000);
  other->add_section(new Section(&space, 2, IString("alias"), 1, 0x20, 0x1000, 0x400000, 0x1000));
  space.add_module(other);
  EXPECT_EQ(at.section(), found);
  Address_Location fresh(&space, Unsigned_Bits(0x401010u));
  ASSERT_NE(fresh.section(), nullptr);
  EXPECT_EQ(fresh.section()->number(), 2u);
  // The copy shares what was found.
  Address_Location copy(at);
  EXPECT_EQ(copy.section(), found);
}

TEST(Location_Range_Test, HoldsBothEndsAndWrapsWhenEmpty) {
  Map_Address_Space space;
  struct Case {
    uint32_t start, length;
    std::vector<std::pair<uint32_t, bool>> addresses;
  };
  // The last address is start + length - 1 in 32 bits. For 0x100 and length 0 it is 0xFF, below
  // the start, so nothing is held; for 0 and length 0 it wraps to 0xFFFFFFFF, so every address is
  // held.
  const Case cases[] = {
      {0x100, 1, {{0xFF, false}, {0x100, true}, {0x101, false}}},
      {0x100, 0, {{0xFF, false}, {0x100, false}, {0x101, false}, {0, false}}},
      {0, 0, {{0, true}, {0x100, true}, {0xFFFFFFFF, true}}},
      {0x100, 0x10, {{0x100, true}, {0x10F, true}, {0x110, false}, {0xFF, false}}},
  };
  for (const Case &c : cases) {
    const Location_Range range(Address_Location(&space, Unsigned_Bits(c.start)),
                               Unsigned_Bits(c.length));
    for (const auto &[address, held] : c.addresses) {
      EXPECT_EQ(range.contains_address(Unsigned_Bits(address)), held)
          << c.start << "+" << c.length << " " << address;
      EXPECT_EQ(range.contains_location(Address_Location(&space, Unsigned_Bits(address))), held);
    }
  }
  const Location_Range a(Address_Location(&space, Unsigned_Bits(0x100u)), Unsigned_Bits(4u));
  Location_Range b(Address_Location(&space, Unsigned_Bits(0x100u)), Unsigned_Bits(8u));
  EXPECT_TRUE(a != b);
  std::unique_ptr<Location_Range_Interface> copy = a.clone();
  EXPECT_TRUE(*copy == a);
  b = a;
  EXPECT_TRUE(b == a);
  EXPECT_EQ(b.last().low_word(), 0x103u);
  // Equal ranges must still own separate start objects; sharing one would tie the two ranges
  // together.
  EXPECT_NE(b.start(), a.start());
  // Self-assignment has to keep the start intact, which fails if the old start is dropped before
  // it is copied.
  b = b;
  EXPECT_TRUE(b == a);
}

TEST(Address_Space_Test, ParsesTypedAddresses) {
  Map_Address_Space space;
  struct Case {
    const char *text;
    uint32_t radix;
    bool parsed;
    uint32_t value;
  };
  // The radix is never guessed from the text: "0x" is accepted with radix 16 only, and radix 8 is
  // refused even for "17". Blanks around the digits are allowed, blanks between them are not.
  // Values too large for 32 bits stop at 0xFFFFFFFF, so 4294967296 does not wrap to 0.
  const Case cases[] = {
      {"0x1F", 10, false, 0},
      {"0x1F", 16, true, 0x1F},
      {"0X1f", 16, true, 0x1F},
      {"1F", 10, false, 0},
      {"1F", 16, true, 0x1F},
      {" 101 ", 2, true, 5},
      {"102", 2, false, 0},
      {"1:2", 16, false, 0},
      {"1:2", 10, false, 0},
      {" 1 : 2 ", 2, false, 0},
      {"4294967296", 10, true, 0xFFFFFFFF},
      {"4294967295", 10, true, 0xFFFFFFFF},
      {"99999999999999999999", 10, true, 0xFFFFFFFF},
      {"17", 8, false, 0},
      {"", 16, false, 0},
      {"   ", 10, false, 0},
      {"0x", 16, false, 0},
      {"12 34", 10, false, 0},
      {"-1", 10, false, 0},
      {"401000", 10, true, 401000},
  };
  for (const Case &c : cases) {
    std::unique_ptr<Address_Location> at = space.parse_address(IString(c.text), c.radix);
    EXPECT_EQ(at != nullptr, c.parsed) << '"' << c.text << "\" radix " << c.radix;
    // The EXPECT above does not end the test, so a text that wrongly fails to parse must not be
    // dereferenced here.
    if (at != nullptr && c.parsed) {
      EXPECT_EQ(at->address().low_word(), c.value) << c.text;
      EXPECT_EQ(at->address_space(), &space);
    }
  }
}

TEST(Address_Space_Test, WritesFillShortBuffersAndPatchesStayHidden) {
  Map_Address_Space space;
  const uint8_t given[] = {0x12, 0x34};
  // Two bytes are given for a length of four, so the last argument fills the rest and write_raw
  // receives 12 34 90 90 in one call.
  EXPECT_EQ(space.write(CUL_Buffer(given, 2), Unsigned_Bits(0x2000u), 4, 0x90), 4u);
  ASSERT_EQ(space.writes.size(), 1u);
  EXPECT_EQ(space.writes[0], (std::vector<uint8_t>{0x12, 0x34, 0x90, 0x90}));
  CUL_Buffer read;
  EXPECT_EQ(space.read(read, Unsigned_Bits(0x2000u), 4), 4u);
  EXPECT_EQ(std::vector<uint8_t>(read.bytes(), read.bytes() + 4),
            (std::vector<uint8_t>{0x12, 0x34, 0x90, 0x90}));
  // A longer buffer gives only its first LENGTH bytes.
  const uint8_t more[] = {1, 2, 3, 4, 5};
  EXPECT_EQ(space.write(CUL_Buffer(more, 5), Unsigned_Bits(0x3000u), 3, 0), 3u);
  EXPECT_EQ(space.writes.back(), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(space.memory.count(0x3003), 0u);
  space.refuse_writes = true;
  // A refusal by raw memory comes back through the location as the count 0, not as an exception.
  EXPECT_EQ(Address_Location(&space, Unsigned_Bits(0x2000u)).write(CUL_Buffer(given, 2), 2, 0), 0u);
  CUL_Buffer nothing;
  EXPECT_EQ(space.read(nothing, Unsigned_Bits(0x9000u), 4), 0u);
  Unsigned_Bits page;
  EXPECT_EQ(space.page_size(page).low_word(), 4096u);
  // What this space cannot answer comes back as null or zero, so callers have to check the result.
  EXPECT_EQ(space.readable_range(Address_Location(&space, Unsigned_Bits(0x2000u))), nullptr);
  EXPECT_EQ(space.make_segmented_location(
                Address_Range(Unsigned_Bits(uint16_t(1)), Unsigned_Bits(uint16_t(2)))),
            nullptr);
  EXPECT_EQ(space.zero_query(), 0u);
  EXPECT_EQ(space.watchpoint_kinds().count(), 0u);
}

TEST(Address_Space_Test, SectionsOfModulesAreFoundAndForgotten) {
  Map_Address_Space space;
  auto *module = new Module(&space, nullptr, 1, 0x10000000);
  // The sections span 0x10001000 to 0x100010FF and 0x10002000 to 0x1000207F. The lookups below try
  // the byte before the first, the last byte of each and the byte after the second.
  module->add_section(new Section(&space, 1, IString(".text"), 1, 0x20, 0x100, 0x10000000, 0x1000));
  module->add_section(new Section(&space, 2, IString(".data"), 2, 0, 0x80, 0x10000000, 0x2000));
  space.add_module(module);
  ASSERT_EQ(space.sections().count(), 2u);
  EXPECT_EQ(space.find_section(Unsigned_Bits(0x10000FFFu)), nullptr);
  Section *text = space.find_section(Unsigned_Bits(0x100010FFu));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->number(), 1u);
  EXPECT_EQ(text->code_width(), 2);
  EXPECT_EQ(text->module(), module);
  EXPECT_EQ(space.find_section(Unsigned_Bits(0x1000207Fu))->name(), IString(".data"));
  EXPECT_EQ(space.find_section(Unsigned_Bits(0x10002080u)), nullptr);
  // A removed module's sections are gone from the list and not remembered.
  space.remove_module(module);
  EXPECT_EQ(space.sections().count(), 0u);
  EXPECT_EQ(space.modules().count(), 0u);
  // This address lay in .text, which was found earlier, so an answer remembered from then would
  // show up here.
  EXPECT_EQ(space.find_section(Unsigned_Bits(0x10001000u)), nullptr);
  // Never added to the space: removing an unknown module must throw rather than pass silently.
  Module stranger(&space, nullptr, 0, 0);
  expect_thrown([&] { space.remove_module(&stranger); }, "zemb/src/dsl/idsl/idcas", 482,
                CUL_ENTRY_NOT_FOUND);
}

} // namespace
