// Source views, contexts and line breakpoints through the engine library's
// entry points only. The debuggee is scripted: its CREATE_PROCESS names m.exe
// (m.c compiled by clang, its PDB grafted into the image as HLL data), its
// pages hold the image as the loader maps it, and m.c stays where the debug
// data names it. sed, grep, llvm-pdbutil, llvm-symbolizer and objdump judge
// the replies; every reply and change packet goes through the packet checker.
#include "codec/epdc_return_codes.hpp"
#include "m_image_oracles.hpp"
#include "road_test.hpp"

#include <win32/debug_script.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using epdc_client::Bytes;
using epdc_client::Reader;

namespace {

using namespace m_image;

using road_test::changed_breakpoints;
using road_test::changed_modules;
using road_test::changed_parts;

using road_test::items_of;

// What a part item of the part packet says.
struct Part_Item {
  // Zero means no part yet: the fixture's set-up relies on this to notice a second part with
  // lines.
  uint16_t identifier = 0;
  // Bit 0x02 is the one the fixture uses to pick the part that has lines.
  uint8_t flags = 0;
  // Matched against the identifier in the module packet to find the module's name.
  uint32_t module = 0;
  std::string name;
  // Stays empty when the packet gives no offset for it.
  std::string unit_name;
  // Bit 0x40 says that the source file was found.
  uint8_t first_file_flags = 0;
  uint32_t listing_lines = 0;
};

// Flattens the part items of the packets into one list, in packet order. Text offsets inside an
// item count from the start of the packet, not of the item, so one Reader over the whole packet
// serves both.
std::vector<Part_Item> parts_of(const std::vector<Bytes> &packets) {
  std::vector<Part_Item> out;
  for (const Bytes &packet : packets)
    for (size_t at : items_of(packet)) {
      Reader r(packet);
      Part_Item p;
      p.identifier = r.u16(at);
      p.flags = r.u8(at + 2);
      p.name = r.text(r.u32(at + 8));
      // A zero offset stands for an absent name; following it would read the packet's header as
      // text.
      if (r.u32(at + 12) != 0)
        p.unit_name = r.text(r.u32(at + 12));
      p.module = r.u32(at + 20);
      // The source block (6 bytes, then one 22-byte entry a file or one
      // empty entry), then the listing block with its one entry.
      const uint32_t files = std::max<uint32_t>(r.u16(at + 24), 1);
      // The first file entry starts at 24 + 6 = 30, and its flags are the byte at 20 within it. An
      // item without files still has the empty entry, so this read stays inside the block.
      p.first_file_flags = r.u8(at + 30 + 20);
      // The listing block moves with the number of files: with none or one the count is read at 30
      // + 22 + 6 + 8 = 66 bytes into the item, with two at 88.
      p.listing_lines = r.u32(at + 30 + 22 * files + 6 + 8);
      EXPECT_FALSE(r.overrun);
      out.push_back(p);
    }
  return out;
}

// The address a disassembly-view line text shows: its first word of "0x"
// and eight hexadecimal digits.
uint32_t address_in(const std::string &text) {
  // Lower-case digits do not match, so a word like 0x0040100a is passed over.
  std::istringstream words(text);
  for (std::string word; words >> word;)
    if (word.size() == 10 && word.compare(0, 2, "0x") == 0 &&
        word.find_first_not_of("0123456789ABCDEF", 2) == std::string::npos)
      return uint32_t(std::stoul(word.substr(2), nullptr, 16));
  // The failure is recorded but the caller goes on, with 0 as an address that should match no
  // instruction.
  ADD_FAILURE() << "no address in \"" << text << "\"";
  return 0;
}

// The line records of a PFGET reply: attribute byte and text.
std::vector<std::pair<uint8_t, std::string>> pfget_lines(const Bytes &reply) {
  // The reply holds its line count at 24. The overrun flag is checked after the loop, so a
  // truncated reply fails the calling test even if its first lines read well.
  Reader r(reply);
  std::vector<std::pair<uint8_t, std::string>> out;
  const uint32_t n = r.u32(24);
  // The overrun check ends the loop early when the count promises more records than the reply
  // holds.
  for (uint32_t k = 0; k < n && !r.overrun; ++k) {
    // A single record stands directly at 28. Several are reached through a table of offsets there:
    // for three lines the offsets are at 28, 32 and 36.
    const uint32_t record = n == 1 ? 28 : r.u32(28 + 4 * k);
    // The record is packed: the text's offset follows the attribute byte with no padding.
    out.emplace_back(r.u8(record), r.text(r.u32(record + 1)));
  }
  EXPECT_FALSE(r.overrun);
  return out;
}

// One m.exe for every test: grafted and mapped once, in a folder that goes
// when the tests end.
struct M_Exe {
  // Receives the image and is also handed to the mapping step as its folder.
  std::string folder;
  std::string image;
  Mapped_Image mapped;
};

// The process id keeps test processes that run side by side out of each other's folder. This must
// stay above the registration below, since both are initialised in order before main.
const std::string m_exe_folder = ::testing::TempDir() + "source_road_" + std::to_string(getpid());

// GoogleTest calls this TearDown once, after the last test, and owns the registered object, so
// nothing here deletes it. The pointer that keeps the registration's result exists only to make
// the call run before main.
class Remove_M_Exe_Folder : public ::testing::Environment {
  void TearDown() override {
    // With an error code the removal does not throw, and a folder that was never made is no
    // failure.
    std::error_code error;
    std::filesystem::remove_all(m_exe_folder, error);
  }
};
::testing::Environment *const remove_m_exe_folder =
    ::testing::AddGlobalTestEnvironment(new Remove_M_Exe_Folder);

// The function's static is built on the first call, so the graft and the mapping run once and
// later tests reuse the result. Callers get a reference and must not expect a fresh image.
const M_Exe &m_exe() {
  static const M_Exe made = [] {
    M_Exe m;
    m.folder = m_exe_folder;
    std::filesystem::create_directories(m.folder);
    m.image = m.folder + "/m.exe";
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this lambda
    // must return one.
    EXPECT_EQ(graft_hll(m.image), 0);
    m.mapped = map_image(m.image, m.folder);
    return m;
  }();
  return made;
}

// A scripted m.exe stopped at its first breakpoint: one thread at the entry
// point with a stack page, the image's pages as mapped.
void install_m_script() {
  // The entry address appears three times below, as start address, as Eip and as the place of the
  // breakpoint exception. They have to agree for the debuggee to look stopped at its entry.
  const M_Exe &m = m_exe();
  win32::script::Script script;
  script.program = "m.exe";
  script.image_file = m.image;
  script.process_info.lpBaseOfImage = m.mapped.base;
  script.process_info.lpStartAddress = m.mapped.entry;
  constexpr uint32_t stack = 0x00200000;
  win32::script::Thread thread;
  thread.context.Eip = m.mapped.entry;
  // The stack page starts at 0x00200000, so this pointer is 0x00200F00: 0xF00 bytes below it are
  // free for pushes and 0x100 above it can still be read as callers' data.
  thread.context.Esp = stack + 0xF00;
  thread.context.Ebp = stack + 0xF00;
  script.threads = {thread};
  for (size_t at = 0; at < m.mapped.bytes.size(); at += 4096) {
    win32::script::Page page;
    page.address = m.mapped.base + uint32_t(at);
    // The last page may be partly filled. An image of 0x2100 bytes gives three pages, and the
    // third copies only 0x100 bytes; the rest keeps the page's initial content.
    const size_t end = std::min(at + 4096, m.mapped.bytes.size());
    std::copy(m.mapped.bytes.begin() + long(at), m.mapped.bytes.begin() + long(end),
              page.bytes.begin());
    script.pages.push_back(std::move(page));
  }
  win32::script::Page stack_page;
  stack_page.address = stack;
  script.pages.push_back(std::move(stack_page));
  // The script has no exit event: these tests look at the debuggee where it first stops and do not
  // run it on.
  win32::script::Event breakpoint;
  breakpoint.event.dwDebugEventCode = EXCEPTION_DEBUG_EVENT;
  breakpoint.event.u.Exception.ExceptionRecord.ExceptionCode = EXCEPTION_BREAKPOINT;
  breakpoint.event.u.Exception.ExceptionRecord.ExceptionAddress = m.mapped.entry;
  script.events.push_back(breakpoint);
  win32::script::install(script);
}

// Gives each test a prepared m.exe, the one part that has lines, its module's name and the address
// that the PDB's offsets count from. A failed assertion in the set-up keeps the test body from
// running on half-filled members.
class Source_Road : public road_test::Road_Test {
protected:
  Source_Road() : Road_Test("source_road_") {}
  void SetUp() override {
    Road_Test::SetUp();
    ASSERT_FALSE(m_exe().mapped.bytes.empty());
    // The script has to be installed before the prepare request, which starts the debuggee from
    // it.
    install_m_script();
    initialize();
    Bytes reply = round_trip(epdc_client::prepare_request(m_exe().image));
    ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(52);
    // Modules and parts are read before any further request, because the change lists belong to
    // the last reply only.
    ASSERT_EQ(changes_of(changed_modules).size(), 1u);
    for (const Part_Item &p : parts_of(changes_of(changed_parts)))
      if ((p.flags & 0x02) != 0) {
        // A second part with the flag fails here instead of silently replacing the first.
        ASSERT_EQ(part_.identifier, 0) << "one part with lines";
        part_ = p;
      }
    ASSERT_NE(part_.identifier, 0);
    // The name the module packet gives the part's module.
    const Bytes modules = changes_of(changed_modules)[0];
    // Module items are packed too: the identifier sits one byte in and the name's offset right
    // after it, at 5.
    for (size_t at : items_of(modules))
      if (Reader(modules).u32(at + 1) == part_.module)
        module_name_ = Reader(modules).text(Reader(modules).u32(at + 5));
    ASSERT_FALSE(module_name_.empty());
    // Tool offsets are relative to the first section. An offset of 0x10 in the PDB listing is
    // compared as text_base_ + 0x10.
    text_base_ = m_exe().mapped.section_address(1);
    ASSERT_NE(text_base_, 0u);
  }
  // The change packets of the list with BIT that came with the last reply.
  std::vector<Bytes> changes_of(uint32_t bit) { return last_changes[bit]; }
  // The view comes first here and the file index last, unlike in the request itself, since nearly
  // all callers want file 1.
  Bytes pfget(uint16_t view, uint32_t first, uint32_t count, uint32_t index = 1) {
    return round_trip(epdc_client::pfget_request(part_.identifier, view, index, first, count));
  }
  // The instruction addresses of the disassembly view, line by line.
  std::vector<uint32_t> listing_addresses() {
    // The largest count asks for the whole view without knowing its length; the engine stops at
    // the last line.
    Bytes reply = round_trip(epdc_client::pfget_request(part_.identifier, 2, 1, 1, 0xFFFFFFFFu));
    EXPECT_EQ(Reader(reply).u32(4), 0u);
    std::vector<uint32_t> out;
    for (const auto &[attribute, text] : pfget_lines(reply))
      out.push_back(address_in(text));
    return out;
  }
  // Returns 0 unless exactly one line came back, so a comparison with a real address then fails.
  uint32_t listing_address(uint32_t line) {
    std::vector<std::pair<uint8_t, std::string>> got = pfget_lines(pfget(2, line, 1));
    return got.size() == 1 ? address_in(got[0].second) : 0;
  }
  // The entry identifiers of the part, by name.
  std::map<std::string, uint32_t> entries() {
    // Makes a round trip of its own, which replaces the change lists of the reply before it.
    // Should two entries share a name, the later one is kept.
    Bytes reply = round_trip(epdc_client::getentrys_request(part_.identifier));
    Reader r(reply);
    std::map<std::string, uint32_t> out;
    const uint32_t n = r.u32(24);
    for (uint32_t k = 0; k < n; ++k) {
      // Same layout as the line records: one record stands at 28 itself, several go through an
      // offset table.
      const uint32_t record = n == 1 ? 28 : r.u32(28 + 4 * k);
      out[r.text(r.u32(record + 4))] = r.u32(record);
    }
    EXPECT_FALSE(r.overrun);
    return out;
  }

  Part_Item part_;
  std::string module_name_;
  uint32_t text_base_ = 0;
};

TEST_F(Source_Road, PartOpenFindsThePartBySourceNameAndStem) {
  // The second name is the stem in the other case, so the lookup must ignore both the extension
  // and the case.
  for (const std::string name : {"m.c", "M"}) {
    SCOPED_TRACE(name);
    Bytes reply = round_trip(epdc_client::part_open_request(0, name));
    Reader r(reply);
    EXPECT_EQ(r.u32(4), 0u);
    ASSERT_EQ(reply.size(), 28u);
    EXPECT_EQ(r.u16(24), 1u);
    EXPECT_EQ(r.u16(26), part_.identifier);
  }
  // An unknown name is not an error code: the reply succeeds with a count of 0, and the message
  // starts at 26, right behind that 16-bit count.
  Bytes reply = round_trip(epdc_client::part_open_request(0, "nowhere.c"));
  Reader r(reply);
  EXPECT_EQ(r.u32(4), 0u);
  EXPECT_EQ(r.u16(24), 0u);
  EXPECT_EQ(r.u32(12), 26u);
  EXPECT_EQ(r.text(26), road_test::catalog_message(173));
}

TEST_F(Source_Road, SourceLinesAreSedsLinesFlaggedWherePdbutilHasCode) {
  const std::vector<std::string> lines = file_lines(source_file);
  ASSERT_GE(lines.size(), 10u);
  const std::map<uint32_t, std::vector<uint32_t>> code = pdb_lines();
  // The whole file, a stretch from its middle and a single line, the last because its reply has a
  // different layout.
  struct Range {
    uint32_t first, count;
  } ranges[] = {{1, uint32_t(lines.size())}, {3, 4}, {5, 1}};
  for (const Range &range : ranges) {
    SCOPED_TRACE(range.first);
    Bytes reply = pfget(1, range.first, range.count);
    ASSERT_EQ(Reader(reply).u32(4), 0u);
    const std::vector<std::pair<uint8_t, std::string>> got = pfget_lines(reply);
    ASSERT_EQ(got.size(), range.count);
    std::istringstream sed(tool_output("sed -n '" + std::to_string(range.first) + "," +
                                       std::to_string(range.first + range.count - 1) + "p' '" +
                                       source_file + "'"));
    for (uint32_t k = 0; k < range.count; ++k) {
      const uint32_t line = range.first + k;
      std::string text;
      std::getline(sed, text);
      // The engine's prefix: the number in five columns and a blank; a blank ends the line.
      char number[8];
      std::snprintf(number, sizeof number, "%5u ", line);
      EXPECT_EQ(got[k].second, number + text + " ") << line;
      EXPECT_EQ(got[k].first, code.count(line) != 0 ? 0x80 : 0) << line;
    }
    if (range.count == 1) {
      // The record is at 28: one attribute byte, then the four-byte offset at 29, so the text
      // itself begins at 33.
      EXPECT_EQ(Reader(reply).u32(29), 33u) << "no offset table";
    }
  }
}

TEST_F(Source_Road, DisassemblyLinesAreObjdumpsInstructionsOfThePart) {
  // The part packet gives the listing's length once the part is loaded.
  round_trip(epdc_client::validity_request(part_.identifier, 1));
  const std::vector<Part_Item> loaded = parts_of(changes_of(changed_parts));
  ASSERT_EQ(loaded.size(), 1u);
  const uint32_t lines = loaded[0].listing_lines;
  ASSERT_NE(lines, 0u);
  Bytes reply = pfget(2, 1, lines);
  ASSERT_EQ(Reader(reply).u32(4), 0u);
  const std::vector<std::pair<uint8_t, std::string>> got = pfget_lines(reply);
  ASSERT_EQ(got.size(), lines);
  std::vector<uint32_t> listed;
  for (const auto &[attribute, text] : got) {
    EXPECT_EQ(attribute, 0x80) << text;
    listed.push_back(address_in(text));
  }
  std::vector<uint32_t> oracle;
  // The tool lists the whole image, so its addresses are cut to the span from the first to the
  // last listed line. Inside that span a skipped or an invented instruction makes the lists
  // differ.
  for (uint32_t address : objdump_addresses(m_exe().image))
    if (address >= listed.front() && address <= listed.back())
      oracle.push_back(address);
  EXPECT_EQ(listed, oracle);
  EXPECT_EQ(listed, listing_addresses()) << "a count past the end stops at the last line";
}

TEST_F(Source_Road, SearchFindsGrepsNextHitWrapsOnceAndSaysWhenNotFound) {
  const std::vector<std::string> lines = file_lines(source_file);
  const uint32_t count = uint32_t(lines.size());
  std::vector<uint32_t> hits;
  std::istringstream grep(tool_output("grep -n 'return' '" + source_file + "' | cut -d: -f1"));
  for (uint32_t line; grep >> line;)
    hits.push_back(line);
  // Two hits are needed so that a start just behind the first still has one ahead of it.
  ASSERT_GE(hits.size(), 2u);
  // From the first line, from between two hits, and from past the last hit,
  // which wraps to the first.
  for (uint32_t from : {1u, hits[0] + 1, hits.back() + 1}) {
    SCOPED_TRACE(from);
    epdc_client::Search search;
    search.part = part_.identifier;
    search.first = from;
    // A count of all lines lets a search from any start go round the file once.
    search.count = count;
    search.text = "return";
    Bytes reply = round_trip(epdc_client::search_request(search));
    Reader r(reply);
    ASSERT_EQ(r.u32(4), 0u);
    // The first hit stands as the answer for a start past the last one; the loop replaces it when
    // a hit lies at or after the start.
    uint32_t expected = hits.front();
    for (uint32_t hit : hits)
      if (hit >= from) {
        expected = hit;
        break;
      }
    EXPECT_EQ(r.u32(24), expected);
    // Columns count in the line's text after its number, which starts with a blank.
    EXPECT_EQ(r.u32(28), uint32_t((" " + lines[expected - 1]).find("return") + 1));
  }
  epdc_client::Search search;
  search.part = part_.identifier;
  // Starting in the middle makes the search pass the end and come round before it gives up. Line
  // and column are then 0, and the message follows them at 32.
  search.first = count / 2;
  search.count = count;
  search.text = "no such text";
  Bytes reply = round_trip(epdc_client::search_request(search));
  Reader r(reply);
  EXPECT_EQ(r.u32(4), 0u);
  EXPECT_EQ(r.u32(24), 0u);
  EXPECT_EQ(r.u32(28), 0u);
  EXPECT_EQ(r.u32(12), 32u);
  EXPECT_EQ(r.text(32), road_test::catalog_message(127));
}

TEST_F(Source_Road, EntriesArePdbutilsProceduresEachWithItsThreePlaces) {
  Bytes reply = round_trip(epdc_client::getentrys_request(part_.identifier));
  Reader r(reply);
  ASSERT_EQ(r.u32(4), 0u);
  const std::vector<Procedure> procedures = pdb_procedures();
  const uint32_t n = r.u32(24);
  ASSERT_EQ(n, procedures.size());
  // More than one entry guarantees the offset table that the loop reads without a case for a
  // single record.
  ASSERT_GT(n, 1u);
  for (uint32_t k = 0; k < n; ++k) {
    // Entries are compared by position, so the engine must report them in the order the PDB lists
    // them.
    const Procedure &p = procedures[k];
    SCOPED_TRACE(p.name);
    const uint32_t record = r.u32(28 + 4 * k);
    EXPECT_EQ(r.text(r.u32(record + 4)), p.name);
    EXPECT_EQ(r.u16(record + 16), part_.identifier);
    Bytes places = round_trip(epdc_client::word_request(43, r.u32(record)));
    Reader g(places);
    // A header of 28 bytes and three places of 12 make 64.
    ASSERT_EQ(places.size(), 64u);
    EXPECT_EQ(g.u32(24), 3u);
    for (uint32_t v = 0; v < 3; ++v) {
      EXPECT_EQ(g.u16(28 + 12 * v), part_.identifier);
      EXPECT_EQ(g.u16(30 + 12 * v), v + 1);
    }
    // The second place starts at 28 + 12 = 40 and its line is 8 bytes in. That listing line must
    // show an address inside the procedure, the end excluded.
    const uint32_t address = listing_address(g.u32(48));
    EXPECT_GE(address, text_base_ + p.offset);
    EXPECT_LT(address, text_base_ + p.offset + p.size);
  }
  EXPECT_FALSE(r.overrun);
}

TEST_F(Source_Road, ContextOfEveryInstructionIsLlvmSymbolizersFunctionAndLine) {
  const std::vector<uint32_t> addresses = objdump_addresses(m_exe().image);
  ASSERT_FALSE(addresses.empty());
  std::string command = "llvm-symbolizer-14 --obj='" + m_exe().image + "' --output-style=GNU";
  for (uint32_t a : addresses)
    command += " " + std::to_string(a);
  // One run answers for all addresses, with two output lines for each: the function, then file and
  // line. Both must be read in each round, or later addresses get the wrong answer.
  std::istringstream in(tool_output(command));
  uint32_t with_lines = 0;
  for (uint32_t a : addresses) {
    std::string function, where;
    ASSERT_TRUE(std::getline(in, function) && std::getline(in, where));
    const uint32_t line = uint32_t(std::stoul(where.substr(where.rfind(':') + 1)));
    Bytes reply = round_trip(epdc_client::word_request(212, a));
    if (line == 0)
      continue; // padding between functions
    ++with_lines;
    SCOPED_TRACE(a);
    Reader r(reply);
    ASSERT_EQ(r.u32(4), 0u);
    EXPECT_NE(r.u32(24), 0u);
    // The location takes the 12 bytes from 36 to 47 and the function's name follows at 48.
    EXPECT_EQ(r.u32(28), 36u);
    EXPECT_EQ(r.u32(32), 48u);
    EXPECT_EQ(r.u16(36), part_.identifier);
    EXPECT_EQ(r.u16(38), 1u);
    EXPECT_EQ(r.u32(40), 1u);
    EXPECT_EQ(r.u32(44), line);
    EXPECT_EQ(r.text(48), function);
  }
  EXPECT_GT(with_lines, 0u);
  // An address without a context fails, and the reply ends at 36 with its identifier and both
  // offsets zero.
  Bytes reply = round_trip(epdc_client::word_request(212, 0x100));
  Reader r(reply);
  EXPECT_EQ(r.u32(4), EPDC_RC_FAILED);
  ASSERT_EQ(reply.size(), 36u);
  EXPECT_EQ(r.u32(24), 0u);
  EXPECT_EQ(r.u32(28), 0u);
  EXPECT_EQ(r.u32(32), 0u);
}

TEST_F(Source_Road, ConvertGoesToAListingLineOfPdbutilsAddressAndBack) {
  const std::map<uint32_t, std::vector<uint32_t>> code = pdb_lines();
  ASSERT_FALSE(code.empty());
  for (const auto &[line, offsets] : code) {
    SCOPED_TRACE(line);
    Bytes reply = round_trip(epdc_client::context_convert_request(part_.identifier, 1, 1, line, 2));
    Reader r(reply);
    ASSERT_EQ(r.u32(4), 0u);
    EXPECT_EQ(r.u16(24), part_.identifier);
    EXPECT_EQ(r.u16(26), 2u);
    EXPECT_EQ(r.u32(28), 1u);
    const uint32_t address = listing_address(r.u32(32));
    // A line can have code in several places, and the listing line may show whichever of them the
    // engine picked.
    EXPECT_NE(std::find(offsets.begin(), offsets.end(), address - text_base_), offsets.end())
        << std::hex << address;
    // Goes back from the listing line just received, not from the source line, so both directions
    // have to agree.
    Bytes back =
        round_trip(epdc_client::context_convert_request(part_.identifier, 2, 1, r.u32(32), 1));
    EXPECT_EQ(Reader(back).u16(26), 1u);
    EXPECT_EQ(Reader(back).u32(28), 1u);
    EXPECT_EQ(Reader(back).u32(32), line);
  }
  // A file index of 2 in the listing view is refused. The location is zeroed and the message
  // follows its 12 bytes at 36.
  Bytes reply = round_trip(epdc_client::context_convert_request(part_.identifier, 2, 2, 3, 1));
  Reader r(reply);
  EXPECT_EQ(r.u32(4), EPDC_RC_NO_FILE);
  EXPECT_EQ(Bytes(reply.begin() + 24, reply.begin() + 36), Bytes(12, 0));
  EXPECT_EQ(r.u32(12), 36u);
  EXPECT_EQ(r.text(36), road_test::catalog_message(174));
  // Equal views echo the location.
  Bytes same = round_trip(epdc_client::context_convert_request(part_.identifier, 1, 1, 3, 1));
  epdc_client::Writer echo;
  echo.u16(part_.identifier);
  echo.u16(1);
  echo.u32(1);
  echo.u32(3);
  EXPECT_EQ(Reader(same).u32(4), 0u);
  EXPECT_EQ(Bytes(same.begin() + 24, same.end()), echo.bytes);
}

TEST_F(Source_Road, EntriesOfTheForLineAreItsFunctionTwice) {
  const std::vector<std::string> lines = file_lines(source_file);
  uint32_t for_line = 0;
  // The loop stops at the first match, since for_line is then no longer 0; lines count from 1,
  // hence k + 1.
  for (uint32_t k = 0; k < lines.size() && for_line == 0; ++k)
    if (lines[k].find("for (") != std::string::npos)
      for_line = k + 1;
  ASSERT_NE(for_line, 0u);
  // A loop's start and its test and step are usually compiled apart, which is what gives this line
  // two offsets.
  const std::vector<uint32_t> offsets = pdb_lines().at(for_line);
  ASSERT_EQ(offsets.size(), 2u) << "code in two places";
  std::string function;
  for (const Procedure &p : pdb_procedures())
    for (uint32_t offset : offsets)
      if (offset >= p.offset && offset < p.offset + p.size)
        function = p.name;
  // An unknown name makes the map insert 0, which the next assertion catches.
  const uint32_t identifier = entries()[function];
  ASSERT_NE(identifier, 0u) << function;
  Bytes reply = round_trip(epdc_client::cxtentrys_request(part_.identifier, 1, 1, for_line));
  Reader r(reply);
  EXPECT_EQ(r.u32(4), 0u);
  ASSERT_EQ(r.u32(24), 2u);
  // The identifiers start at 32, and two words end the reply at 40. The same function is listed
  // once for each place, not merged.
  EXPECT_EQ(r.u32(28), 32u);
  EXPECT_EQ(r.u32(32), identifier);
  EXPECT_EQ(r.u32(36), identifier);
  EXPECT_EQ(reply.size(), 40u);
}

TEST_F(Source_Road, ValidityReportsThePartWithItsFileFound) {
  Bytes reply = round_trip(epdc_client::validity_request(part_.identifier, 1));
  Reader r(reply);
  EXPECT_EQ(r.u32(4), 0u);
  EXPECT_EQ(reply.size(), 32u);
  EXPECT_EQ(r.u32(24), 0u);
  EXPECT_EQ(r.u32(28), 0u);
  // The part packet has to come with this very reply, or the list read next would be empty.
  ASSERT_NE(r.u32(8) & changed_parts, 0u);
  const std::vector<Part_Item> parts = parts_of(changes_of(changed_parts));
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].identifier, part_.identifier);
  EXPECT_EQ(parts[0].first_file_flags & 0x40, 0x40) << "the source file was found";
}

TEST_F(Source_Road, SearchTextsLearnAValidatedPathsDirectoryOnce) {
  auto search_texts = [&] {
    Bytes reply = round_trip(epdc_client::fe_search_info_request(part_.identifier, 1, 1));
    Reader r(reply);
    EXPECT_EQ(r.u32(4), 0u);
    EXPECT_EQ(r.u32(28), 32u);
    std::vector<std::string> out;
    size_t at = 32;
    for (uint32_t k = 0; k < r.u32(24); ++k) {
      out.push_back(r.text(at));
      // A text is a 16-bit length and its characters: one of 5 characters at 32 puts the next at
      // 39. The final position must equal the reply's size, so nothing may trail the list.
      at += 2 + out.back().size();
    }
    EXPECT_EQ(at, reply.size());
    return out;
  };
  const std::vector<std::string> before = search_texts();
  // The unit's directory, when its name has one, leads the list.
  const size_t separator = part_.unit_name.find_last_of("\\/");
  if (separator != std::string::npos) {
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before.front(), part_.unit_name.substr(0, separator + 1));
  }
  const std::string folder = m_exe().folder + "/found";
  epdc_client::Validity_FE validity;
  validity.part = part_.identifier;
  validity.width = 100;
  validity.count = 3;
  validity.path = folder + "/m.c";
  validity.name = "m.c";
  validity.flags = 0xD0;
  // The same path is sent twice, and the list may grow by one text only.
  for (int k = 0; k < 2; ++k) {
    Bytes reply = round_trip(epdc_client::validity_fe_request(validity));
    EXPECT_EQ(Reader(reply).u32(4), 0u);
    EXPECT_EQ(reply.size(), 24u);
  }
  const std::vector<std::string> after = search_texts();
  ASSERT_EQ(after.size(), before.size() + 1);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
  // The directory is added at the end, with its closing slash, and leaves the earlier texts in
  // their order.
  EXPECT_EQ(after.back(), folder + "/");
}

} // namespace

namespace {

// What the scripted back end logged since the last call: the writes into
// the debuggee, as address and size.
class Log_Reader {
public:
  // Each call hands out only what came since the one before and moves the mark, so a caller sees a
  // write once. Writes that failed are left out.
  std::vector<std::pair<uint32_t, uint32_t>> writes() {
    std::vector<win32::script::LogEntry> log = win32::script::log();
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (size_t k = seen_; k < log.size(); ++k)
      if (log[k].call == "WriteProcessMemory" && log[k].result != 0)
        out.emplace_back(uint32_t(std::stoul(log[k].argument("address"), nullptr, 16)),
                         uint32_t(std::stoul(log[k].argument("size"))));
    seen_ = log.size();
    return out;
  }
  // The debuggee's process id, from the first event delivered.
  static DWORD pid() {
    // Returns 0 when no delivered event carries a process id.
    for (const win32::script::LogEntry &entry : win32::script::log())
      if (entry.call == "WaitForDebugEvent" && !entry.argument("pid").empty())
        return DWORD(std::stoul(entry.argument("pid")));
    return 0;
  }

private:
  size_t seen_ = 0;
};

// The texts and places a breakpoint item carries.
struct Breakpoint_Item {
  uint16_t type = 0;
  // Bit 0x4000 marks a deferred breakpoint.
  uint16_t attributes = 0;
  std::string function, module, part, file;
  uint16_t location_part = 0, location_view = 0;
  uint32_t location_file = 0, location_line = 0;
  uint32_t listing_line = 0; // of the three views' locations, the second
};

Breakpoint_Item breakpoint_item(const Bytes &packet) {
  Reader r(packet);
  Breakpoint_Item b;
  // Takes the last item; the packet must hold at least one, as back() on an empty list is
  // undefined.
  const size_t at = items_of(packet).back();
  b.type = r.u16(at + 6);
  b.attributes = r.u16(at + 12);
  // The order is that of the four offsets from 26 to 38 in the item. A zero offset leaves the text
  // empty.
  std::string *texts[] = {&b.function, &b.module, &b.part, &b.file};
  for (int k = 0; k < 4; ++k)
    if (r.u32(at + 26 + 4 * k) != 0)
      *texts[k] = r.text(r.u32(at + 26 + 4 * k));
  b.location_part = r.u16(at + 58);
  b.location_view = r.u16(at + 60);
  b.location_file = r.u32(at + 62);
  b.location_line = r.u32(at + 66);
  EXPECT_EQ(r.u16(at + 82), 3u);
  EXPECT_EQ(r.u16(at + 96 + 2), 2u);
  b.listing_line = r.u32(at + 96 + 8);
  EXPECT_FALSE(r.overrun);
  return b;
}

class Line_Breakpoint_Road : public Source_Road {
protected:
  // The set request's reply and the item its breakpoint packet carries.
  std::pair<Bytes, Breakpoint_Item> set(const epdc_client::Breakpoint_Set &request) {
    Bytes reply = round_trip(epdc_client::breakpoint_set_request(request));
    Breakpoint_Item item;
    const std::vector<Bytes> &packets = changes_of(changed_breakpoints);
    // A set that succeeds reports one breakpoint packet and a refused one reports none, so callers
    // need not check this again.
    EXPECT_EQ(packets.size(), Reader(reply).u32(4) == 0 ? 1u : 0u);
    if (!packets.empty())
      item = breakpoint_item(packets.back());
    return {reply, item};
  }
  // Uses up the logged writes, so the log must have been drained before the set and this can be
  // called once for each set. 0xCC is the x86 breakpoint instruction, read back from the scripted
  // memory rather than through the engine.
  void expect_breakpoint_at(uint32_t address) {
    EXPECT_EQ(log_.writes(), (std::vector<std::pair<uint32_t, uint32_t>>{{address, 1}}));
    const std::optional<std::vector<uint8_t>> byte =
        win32::script::memory(Log_Reader::pid(), address, 1);
    ASSERT_TRUE(byte.has_value());
    EXPECT_EQ((*byte)[0], 0xCC);
  }

  Log_Reader log_;
};

TEST_F(Line_Breakpoint_Road, ALineOfMainPlantsAtPdbutilsAddress) {
  Procedure main_procedure;
  for (const Procedure &p : pdb_procedures())
    if (p.name == "main")
      main_procedure = p;
  ASSERT_NE(main_procedure.size, 0u);
  uint32_t tried = 0;
  // Drops the writes logged during the set-up, which would otherwise count as the first
  // breakpoint's.
  log_.writes();
  for (const auto &[line, offsets] : pdb_lines()) {
    // Only lines with a single address inside main are tried, as a line with two would leave open
    // where the byte belongs.
    if (offsets.size() != 1 || offsets.front() < main_procedure.offset ||
        offsets.front() >= main_procedure.offset + main_procedure.size)
      continue;
    SCOPED_TRACE(line);
    ++tried;
    epdc_client::Breakpoint_Set request;
    request.part = part_.identifier;
    request.line = line;
    const auto [reply, item] = set(request);
    ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(24);
    expect_breakpoint_at(text_base_ + offsets.front());
    EXPECT_EQ(item.type, 0u);
    EXPECT_EQ(item.location_part, part_.identifier);
    EXPECT_EQ(item.location_view, 1u);
    EXPECT_EQ(item.location_file, 1u);
    EXPECT_EQ(item.location_line, line);
    EXPECT_EQ(item.function, "main");
    EXPECT_EQ(item.part, part_.name);
    EXPECT_EQ(item.file, "m.c");
    EXPECT_EQ(item.module, module_name_);
    EXPECT_EQ(item.attributes & 0x4000, 0);
    // The item's listing line must lead back to the planted address.
    EXPECT_EQ(listing_address(item.listing_line), text_base_ + offsets.front());
  }
  // Without this the loop could skip every line and still pass.
  EXPECT_GE(tried, 2u);
}

TEST_F(Line_Breakpoint_Road, AListingLineReportsTypeOneAtItsAddress) {
  log_.writes();
  // The first, the fifth and the last listing line, so both ends of the view are covered.
  for (uint32_t line : {1u, 5u, uint32_t(listing_addresses().size())}) {
    SCOPED_TRACE(line);
    const uint32_t address = listing_address(line);
    epdc_client::Breakpoint_Set request;
    request.part = part_.identifier;
    request.view = 2;
    request.line = line;
    const auto [reply, item] = set(request);
    ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(24);
    expect_breakpoint_at(address);
    // The type follows from the view: the request leaves its own type unset, and a source line set
    // the same way reports 0.
    EXPECT_EQ(item.type, 1u);
    EXPECT_EQ(item.listing_line, line);
  }
}

TEST_F(Line_Breakpoint_Road, ADeferredLineInAModuleNotLoadedWaits) {
  log_.writes();
  epdc_client::Breakpoint_Set request;
  request.attributes = 0x4000;
  request.line = 11;
  // The texts are indexed as in the packet: 1 is the module, 2 the part and 3 the file.
  request.texts[1] = "OTHER";
  request.texts[2] = "other.c";
  request.texts[3] = "other.c";
  const auto [reply, item] = set(request);
  EXPECT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(24);
  EXPECT_EQ(item.attributes & 0x4000, 0x4000);
  // The module keeps its name, in the form the library search would use.
  EXPECT_EQ(item.module.substr(0, item.module.find('.')), "OTHER") << item.module;
  EXPECT_EQ(item.location_line, 11u);
  EXPECT_TRUE(log_.writes().empty());
  // Without a part name or without a file name it is refused.
  for (int missing : {2, 3}) {
    SCOPED_TRACE(missing);
    // Starts from the full request in each round, so exactly one name is missing.
    epdc_client::Breakpoint_Set unnamed = request;
    unnamed.texts[missing].clear();
    const auto [refused, none] = set(unnamed);
    EXPECT_EQ(Reader(refused).u32(4), EPDC_RC_NOT_FOUND);
    EXPECT_TRUE(log_.writes().empty());
  }
}

} // namespace
