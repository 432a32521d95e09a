// The source-view and context requests over m.c compiled by clang: its PDB
// grafted into the image, the image loaded into a scripted process whose
// memory holds the image as mapped, the module's part built by the engine.
// sed, grep, llvm-pdbutil, llvm-symbolizer and objdump judge the replies.
#include "m_process_fixture.hpp"

#include "epdc/session/engine_capabilities.hpp"
#include "host/cul_os_services.hpp"
#include "model/parts/function_entry.hpp"
#include "model/views/epdc_file.hpp"

namespace {

using namespace m_image;

class Source_Request_Test : public M_Process_Fixture {
protected:
  // The line records of a PFGET reply: attribute and text.
  static std::vector<std::pair<uint8_t, std::string>> pfget_lines(const std::vector<uint8_t> &r) {
    std::vector<std::pair<uint8_t, std::string>> out;
    const uint32_t n = epdc_word(r, 24);
    for (uint32_t k = 0; k < n; ++k) {
      const uint32_t record = n == 1 ? 28 : epdc_word(r, 28 + 4 * k);
      out.emplace_back(r[record], epdc_text_at(r, epdc_word(r, record + 1)));
    }
    return out;
  }
  std::vector<uint8_t> pfget(uint16_t view, uint32_t index, uint32_t first, uint32_t count,
                             uint16_t part = 0) {
    return send(EPDC_Request_Builder(EPDC_PFGET)
                    .u16(part != 0 ? part : part_id())
                    .u16(view)
                    .u32(index)
                    .u32(first)
                    .u32(count)
                    .done());
  }
  std::vector<uint8_t> search(uint16_t view, uint32_t first, uint32_t count, uint32_t column,
                              const std::string &text, uint32_t exact = 1) {
    return send(EPDC_Request_Builder(EPDC_SEARCH)
                    .u16(part_id())
                    .u16(view)
                    .u32(1)
                    .u32(first)
                    .u32(36)
                    .u32(count)
                    .u32(column)
                    .u32(exact)
                    .text(text)
                    .done());
  }
  std::vector<uint8_t> convert(uint16_t part, uint16_t view, uint32_t index, uint32_t line,
                               uint16_t target) {
    return send(EPDC_Request_Builder(EPDC_CONTEXT_CONVERT)
                    .u16(part)
                    .u16(view)
                    .u32(index)
                    .u32(line)
                    .u16(target)
                    .done());
  }
};

TEST_F(Source_Request_Test, PartOpenFindsThePartBySourceNameOrStem) {
  struct Case {
    std::string name;
    bool found;
  } cases[] = {{"m.c", true},        {"m", true},         {"/any/where/m.c", true},
               {"nothere.c", false}, {"/x/m_hll", false}, {"", false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> r =
        send(EPDC_Request_Builder(EPDC_PART_OPEN).u32(0).u32(16).text(c.name).done());
    EXPECT_EQ(epdc_word(r, 4), 0u);
    if (c.found) {
      ASSERT_EQ(r.size(), 28u);
      EXPECT_EQ(u16_at(r, 24), 1);
      EXPECT_EQ(u16_at(r, 26), part_id());
      EXPECT_NE(part_->flags() & EPDC_Part::reported, 0);
    } else {
      EXPECT_EQ(u16_at(r, 24), 0);
      EXPECT_EQ(epdc_word(r, 12), 26u);
      EXPECT_EQ(epdc_text_at(r, 26), catalog(173));
    }
  }
  // A module that is not there finds nothing.
  std::vector<uint8_t> r =
      send(EPDC_Request_Builder(EPDC_PART_OPEN).u32(99).u32(16).text("m.c").done());
  EXPECT_EQ(u16_at(r, 24), 0);
}

TEST_F(Source_Request_Test, SourceLinesAreTheFilesLinesFlaggedWherePdbutilHasCode) {
  const std::vector<std::string> lines = file_lines(source_file);
  ASSERT_GE(lines.size(), 10u);
  const std::map<uint32_t, std::vector<uint32_t>> code = pdb_lines();
  struct Range {
    uint32_t first, count;
  } ranges[] = {{1, uint32_t(lines.size())}, {3, 4}, {5, 1}, {11, 0xFFFFFFF8u}};
  for (const Range &range : ranges) {
    SCOPED_TRACE(range.first);
    std::vector<uint8_t> r = pfget(1, 1, range.first, range.count);
    ASSERT_EQ(epdc_word(r, 4), 0u);
    std::vector<std::pair<uint8_t, std::string>> got = pfget_lines(r);
    const uint32_t expected =
        uint32_t(std::min<uint64_t>(range.count, lines.size() - range.first + 1));
    ASSERT_EQ(got.size(), expected);
    std::string sed =
        tool_output("sed -n '" + std::to_string(range.first) + "," +
                    std::to_string(range.first + expected - 1) + "p' '" + source_file + "'");
    std::istringstream oracle(sed);
    for (uint32_t k = 0; k < expected; ++k) {
      std::string text;
      std::getline(oracle, text);
      const uint32_t line = range.first + k;
      // The engine's prefix: the number in five columns and a blank; a blank ends it.
      char number[8];
      std::snprintf(number, sizeof number, "%5u ", line);
      EXPECT_EQ(got[k].second, number + text + " ") << line;
      EXPECT_EQ(got[k].first, code.count(line) != 0 ? 0x80 : 0) << line;
    }
    if (expected == 1) {
      EXPECT_EQ(epdc_word(r, 29), 33u) << "no offset table";
    }
  }
  // Past the end: no lines.
  std::vector<uint8_t> r = pfget(1, 1, uint32_t(lines.size()) + 5, 3);
  EXPECT_EQ(epdc_word(r, 4), EPDC_RC_NOT_FOUND);
  EXPECT_EQ(epdc_text_at(r, 24), catalog(147));
}

TEST_F(Source_Request_Test, DisassemblyLinesAreObjdumpsInstructionsOfThePart) {
  std::vector<uint32_t> listed = listing_addresses();
  ASSERT_FALSE(listed.empty());
  std::vector<uint8_t> r = pfget(2, 1, 1, uint32_t(listed.size()));
  ASSERT_EQ(epdc_word(r, 4), 0u);
  std::vector<std::pair<uint8_t, std::string>> got = pfget_lines(r);
  ASSERT_EQ(got.size(), listed.size());
  // A count near 2^32 ends at the last line, in every view.
  EXPECT_EQ(pfget_lines(pfget(2, 1, 2, 0xFFFFFFFFu)).size(), listed.size() - 1);
  const uint32_t mixed_lines = part_->view(1)->line_count();
  EXPECT_EQ(pfget_lines(pfget(3, 1, 2, 0xFFFFFFFFu)).size(),
            pfget_lines(pfget(3, 1, 2, mixed_lines)).size());
  std::vector<uint32_t> oracle;
  for (uint32_t a : objdump_addresses(image_))
    if (a >= listed.front() && a <= listed.back())
      oracle.push_back(a);
  EXPECT_EQ(listed, oracle);
  for (size_t k = 0; k < got.size(); ++k) {
    EXPECT_EQ(got[k].first, 0x80) << k;
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", listed[k]);
    EXPECT_NE(got[k].second.find(hex), std::string::npos) << got[k].second;
  }
}

TEST_F(Source_Request_Test, FailingLineRequestsAnswerTheirMessages) {
  struct Case {
    uint16_t part, view;
    uint32_t index;
    EPDC_Return_Code code;
    uint32_t message;
  } cases[] = {{0x7777, 1, 1, EPDC_RC_NO_PART, 131},
               {0, 1, 9, EPDC_RC_NO_FILE, 147},
               {0, 4, 1, EPDC_RC_BAD_VIEW, 130},
               {0, 0, 1, EPDC_RC_BAD_VIEW, 130}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    std::vector<uint8_t> r = pfget(c.view, c.index, 1, 5, c.part);
    EXPECT_EQ(epdc_word(r, 4), c.code);
    EXPECT_EQ(epdc_word(r, 12), 24u);
    EXPECT_EQ(epdc_text_at(r, 24), catalog(c.message));
  }
  // View 3 without that view: no lines and no failure.
  std::vector<uint8_t> r = pfget(3, 9, 1, 5);
  EXPECT_EQ(epdc_word(r, 4), 0u);
  EXPECT_EQ(epdc_word(r, 24), 0u);
  EXPECT_EQ(r.size(), 28u);
}

TEST_F(Source_Request_Test, SearchFindsGrepsNextHitAndWrapsOnce) {
  const std::vector<std::string> lines = file_lines(source_file);
  const uint32_t count = uint32_t(lines.size());
  std::vector<uint32_t> hits;
  std::istringstream grep(tool_output("grep -n 'int' '" + source_file + "' | cut -d: -f1"));
  for (uint32_t line; grep >> line;)
    hits.push_back(line);
  ASSERT_GE(hits.size(), 2u);
  // From the line after the second hit: the next hit, or the first after wrapping.
  for (uint32_t from = 1; from <= count; ++from) {
    SCOPED_TRACE(from);
    std::vector<uint8_t> r = search(1, from, count, 1, "int");
    ASSERT_EQ(epdc_word(r, 4), 0u);
    uint32_t expected = hits.front();
    for (uint32_t hit : hits)
      if (hit >= from) {
        expected = hit;
        break;
      }
    EXPECT_EQ(epdc_word(r, 24), expected);
    // Columns count in the line's text after its number, which starts with a blank.
    EXPECT_EQ(epdc_word(r, 28), uint32_t((" " + lines[expected - 1]).find("int") + 1));
  }
  // Letter case: exact misses, the other finds.
  EXPECT_EQ(epdc_word(search(1, 1, count, 1, "INT"), 24), 0u);
  EXPECT_EQ(epdc_word(search(1, 1, count, 1, "INT", 0), 24), hits.front());
  std::vector<uint8_t> r = search(1, 5, count, 1, "no such text");
  EXPECT_EQ(epdc_word(r, 24), 0u);
  EXPECT_EQ(epdc_word(r, 28), 0u);
  EXPECT_EQ(epdc_word(r, 12), 32u);
  EXPECT_EQ(epdc_text_at(r, 32), catalog(127));
  r = search(1, 1, 0, 1, "int");
  EXPECT_EQ(epdc_word(r, 24), 0u) << "no lines to search";
  r = search(3, 1, count, 1, "int");
  EXPECT_NE(epdc_word(r, 24), 0u) << "the mixed view";
  r = send(EPDC_Request_Builder(EPDC_SEARCH)
               .u16(0x7777)
               .u16(1)
               .u32(1)
               .u32(1)
               .u32(36)
               .u32(5)
               .u32(1)
               .u32(1)
               .text("int")
               .done());
  EXPECT_EQ(epdc_word(r, 4), EPDC_RC_NOT_SEARCHED);
  EXPECT_EQ(epdc_text_at(r, 24), catalog(127));
}

TEST_F(Source_Request_Test, EntriesArePdbutilsProceduresWithTheirThreePlaces) {
  std::vector<uint8_t> r =
      send(EPDC_Request_Builder(EPDC_GETENTRYS).u16(part_id()).u32(0).u32(0).u8(0).done());
  ASSERT_EQ(epdc_word(r, 4), 0u);
  const std::vector<Procedure> procedures = pdb_procedures();
  const uint32_t n = epdc_word(r, 24);
  ASSERT_EQ(n, procedures.size());
  ASSERT_GT(n, 1u);
  uint32_t text_base = 0;
  for (const auto &[number, base, size] : sections_)
    if (number == 1)
      text_base = base;
  std::map<std::string, uint32_t> identifiers;
  for (uint32_t k = 0; k < n; ++k) {
    const uint32_t record = epdc_word(r, 28 + 4 * k);
    const std::string name = epdc_text_at(r, epdc_word(r, record + 4));
    EXPECT_EQ(name, procedures[k].name);
    EXPECT_EQ(u16_at(r, record + 16), part_id());
    EXPECT_EQ(u16_at(r, record + 18), 1) << "view 1";
    identifiers[name] = epdc_word(r, record);
  }
  for (const Procedure &p : procedures) {
    SCOPED_TRACE(p.name);
    std::vector<uint8_t> g =
        send(EPDC_Request_Builder(EPDC_GETLINE_NO).u32(identifiers[p.name]).done());
    ASSERT_EQ(g.size(), 64u);
    EXPECT_EQ(epdc_word(g, 24), 3u);
    for (uint32_t v = 0; v < 3; ++v) {
      EXPECT_EQ(u16_at(g, 28 + 12 * v), part_id());
      EXPECT_EQ(u16_at(g, 30 + 12 * v), v + 1);
    }
    uint32_t address = 0;
    ASSERT_TRUE(part_->listing_address(epdc_word(g, 48), address));
    EXPECT_GE(address, text_base + p.offset);
    EXPECT_LT(address, text_base + p.offset + p.size);
  }
  // One by name: no offset table.
  r = send(EPDC_Request_Builder(EPDC_GETENTRYS).u16(0).u32(19).u32(0).u8(0).text("sum").done());
  ASSERT_EQ(epdc_word(r, 24), 1u);
  EXPECT_EQ(epdc_word(r, 28), identifiers["sum"]);
  EXPECT_EQ(epdc_text_at(r, epdc_word(r, 32)), "sum");
  r = send(EPDC_Request_Builder(EPDC_GETENTRYS).u16(0).u32(19).u32(0).u8(0).text("none").done());
  EXPECT_EQ(epdc_word(r, 24), 0u);
  EXPECT_EQ(epdc_word(r, 12), 28u);
  EXPECT_EQ(epdc_text_at(r, 28), catalog(189));
  r = send(EPDC_Request_Builder(EPDC_GETENTRYS).u16(0).u32(0).u32(0).u8(0).done());
  EXPECT_EQ(r.size(), 28u) << "all of part 0: nothing, no message";
  r = send(EPDC_Request_Builder(EPDC_GETENTRYS).u16(0x7777).u32(0).u32(0).u8(0).done());
  EXPECT_EQ(epdc_word(r, 4), EPDC_RC_NO_PART);
  EXPECT_EQ(epdc_text_at(r, 24), catalog(131));
  r = send(EPDC_Request_Builder(EPDC_GETLINE_NO).u32(0x7777).done());
  EXPECT_EQ(epdc_word(r, 4), EPDC_RC_NO_ENTRY);
  EXPECT_EQ(epdc_text_at(r, 24), catalog(148));
}

TEST_F(Source_Request_Test, ContextOfEveryAddressIsLlvmSymbolizersFunctionAndLine) {
  std::vector<uint32_t> addresses = listing_addresses();
  std::string command =
      "llvm-symbolizer-14 --obj='" + m_image::pe_dir + "/m.exe' --output-style=GNU";
  for (uint32_t a : addresses)
    command += " " + std::to_string(a);
  std::istringstream in(tool_output(command));
  for (uint32_t a : addresses) {
    std::string function, where;
    ASSERT_TRUE(std::getline(in, function) && std::getline(in, where));
    const uint32_t line = uint32_t(std::stoul(where.substr(where.rfind(':') + 1)));
    std::vector<uint8_t> r = send(EPDC_Request_Builder(EPDC_GET_CNTXT_FROM_ADDR).u32(a).done());
    if (line == 0) {
      continue; // padding after a function
    }
    SCOPED_TRACE(a);
    ASSERT_EQ(epdc_word(r, 4), 0u);
    EXPECT_NE(epdc_word(r, 24), 0u);
    EXPECT_EQ(epdc_word(r, 28), 36u);
    EXPECT_EQ(epdc_word(r, 32), 48u);
    EXPECT_EQ(u16_at(r, 36), part_id());
    EXPECT_EQ(u16_at(r, 38), 1);
    EXPECT_EQ(epdc_word(r, 40), 1u);
    EXPECT_EQ(epdc_word(r, 44), line);
    EXPECT_EQ(epdc_text_at(r, 48), function);
  }
  std::vector<uint8_t> r = send(EPDC_Request_Builder(EPDC_GET_CNTXT_FROM_ADDR).u32(0x100).done());
  EXPECT_EQ(epdc_word(r, 4), EPDC_RC_FAILED);
  ASSERT_EQ(r.size(), 36u);
  EXPECT_EQ(epdc_word(r, 24), 0u);
  EXPECT_EQ(epdc_word(r, 28), 0u);
  EXPECT_EQ(epdc_word(r, 32), 0u);
}

TEST_F(Source_Request_Test, ConvertGoesBetweenSourceAndListingLinesAsPdbutilMapsThem) {
  const std::map<uint32_t, std::vector<uint32_t>> code = pdb_lines();
  uint32_t text_base = 0;
  for (const auto &[number, base, size] : sections_)
    if (number == 1)
      text_base = base;
  for (const auto &[line, offsets] : code) {
    SCOPED_TRACE(line);
    std::vector<uint8_t> r = convert(part_id(), 1, 1, line, 2);
    ASSERT_EQ(epdc_word(r, 4), 0u);
    EXPECT_EQ(u16_at(r, 24), part_id());
    EXPECT_EQ(u16_at(r, 26), 2);
    EXPECT_EQ(epdc_word(r, 28), 1u);
    uint32_t address = 0;
    ASSERT_TRUE(part_->listing_address(epdc_word(r, 32), address));
    bool listed = false;
    for (uint32_t offset : offsets)
      listed = listed || address == text_base + offset;
    EXPECT_TRUE(listed) << std::hex << address;
    std::vector<uint8_t> back = convert(part_id(), 2, 1, epdc_word(r, 32), 1);
    EXPECT_EQ(u16_at(back, 26), 1);
    EXPECT_EQ(epdc_word(back, 28), 1u);
    EXPECT_EQ(epdc_word(back, 32), line);
  }
  // A line without code lands on the next line with code.
  uint32_t blank = 0;
  for (uint32_t line = 1; blank == 0 && line < 20; ++line)
    if (code.count(line) == 0 && code.upper_bound(line) != code.end())
      blank = line;
  ASSERT_NE(blank, 0u);
  std::vector<uint8_t> next = convert(part_id(), 1, 1, code.upper_bound(blank)->first, 2);
  EXPECT_EQ(epdc_word(convert(part_id(), 1, 1, blank, 2), 32), epdc_word(next, 32));
  // Equal views echo.
  std::vector<uint8_t> same = convert(part_id(), 1, 1, 3, 1);
  EXPECT_EQ(std::vector<uint8_t>(same.begin() + 24, same.end()),
            (std::vector<uint8_t>{0, uint8_t(part_id()), 0, 1, 0, 0, 0, 1, 0, 0, 0, 3}));
  struct Failure {
    uint16_t part, view;
    uint32_t index;
    uint16_t target;
    EPDC_Return_Code code;
    uint32_t message;
  } failures[] = {{part_id(), 2, 2, 1, EPDC_RC_NO_FILE, 174},
                  {part_id(), 1, 9, 2, EPDC_RC_NO_FILE, 174},
                  {part_id(), 4, 1, 2, EPDC_RC_BAD_VIEW, 130},
                  {part_id(), 1, 1, 0, EPDC_RC_BAD_VIEW, 130},
                  {0x7777, 1, 1, 2, EPDC_RC_NO_PART, 131}};
  for (const Failure &f : failures) {
    SCOPED_TRACE(f.code);
    std::vector<uint8_t> r = convert(f.part, f.view, f.index, 3, f.target);
    EXPECT_EQ(epdc_word(r, 4), f.code);
    EXPECT_EQ(std::vector<uint8_t>(r.begin() + 24, r.begin() + 36), std::vector<uint8_t>(12, 0));
    EXPECT_EQ(epdc_word(r, 12), 36u);
    EXPECT_EQ(epdc_text_at(r, 36), catalog(f.message));
  }
}

TEST_F(Source_Request_Test, ShortRequestsStillGetAReply) {
  for (uint32_t code :
       {EPDC_PART_OPEN, EPDC_PFGET, EPDC_SEARCH, EPDC_GETLINE_NO, EPDC_GETENTRYS,
        EPDC_GET_CNTXT_FROM_ADDR, EPDC_CONTEXT_CONVERT, EPDC_CXTENTRYS, EPDC_VALIDITY,
        EPDC_FE_SEARCH_INFO, EPDC_VALIDITY_FE, EPDC_EXCEPTION_STATUS}) {
    SCOPED_TRACE(code);
    std::vector<uint8_t> r = send(EPDC_Request_Builder(code).done());
    ASSERT_GE(r.size(), 24u);
    EXPECT_EQ(epdc_word(r, 0), code);
    // Offsets past the end read nothing.
    r = send(EPDC_Request_Builder(code).u32(0xFFFFFFFF).u32(0xFFFFFFFF).u32(0xFFFFFFFF).done());
    EXPECT_EQ(epdc_word(r, 0), code);
  }
}

} // namespace

namespace {

class Context_Request_Test : public Source_Request_Test {
protected:
  std::vector<uint8_t> cxtentrys(uint16_t part, uint16_t kind, uint32_t number, uint32_t line) {
    return send(
        EPDC_Request_Builder(EPDC_CXTENTRYS).u16(part).u16(kind).u32(number).u32(line).done());
  }
  std::vector<uint32_t> identifiers(const std::vector<uint8_t> &r) {
    std::vector<uint32_t> out;
    for (uint32_t k = 0; k < epdc_word(r, 24); ++k)
      out.push_back(epdc_word(r, 32 + 4 * k));
    return out;
  }
  uint32_t entry_named(const std::string &name) {
    for (EPDC_Entry *entry : part_->entries())
      if (entry->name().str() == name)
        return entry->identifier();
    return 0;
  }
  std::vector<uint8_t> validity_fe(uint16_t part, uint16_t kind, const std::string &path) {
    return send(EPDC_Request_Builder(EPDC_VALIDITY_FE)
                    .u16(part)
                    .u16(kind)
                    .u32(1)
                    .u32(100)
                    .u32(1)
                    .u32(3)
                    .u32(38)
                    .u32(uint32_t(40 + path.size()))
                    .u8(0xD0)
                    .u8(0)
                    .text(path)
                    .text("m.c")
                    .done());
  }
  std::vector<std::string> search_texts() {
    std::vector<uint8_t> r =
        send(EPDC_Request_Builder(EPDC_FE_SEARCH_INFO).u16(part_id()).u16(1).u32(1).done());
    EXPECT_EQ(epdc_word(r, 4), 0u);
    EXPECT_EQ(epdc_word(r, 28), 32u);
    std::vector<std::string> out;
    size_t at = 32;
    for (uint32_t k = 0; k < epdc_word(r, 24); ++k) {
      out.push_back(epdc_text_at(r, at));
      at += 2 + out.back().size();
    }
    EXPECT_EQ(at, r.size());
    return out;
  }
};

TEST_F(Context_Request_Test, EntriesOfTheForLineAreSumTwice) {
  const std::vector<std::string> lines = file_lines(source_file);
  uint32_t for_line = 0, main_line = 0;
  for (uint32_t k = 0; k < lines.size(); ++k) {
    if (lines[k].find("for (") != std::string::npos)
      for_line = k + 1;
    if (lines[k].find("sum(4)") != std::string::npos)
      main_line = k + 1;
  }
  ASSERT_NE(for_line, 0u);
  ASSERT_EQ(pdb_lines().at(for_line).size(), 2u) << "code in two places";
  const uint32_t sum = entry_named("sum");
  ASSERT_NE(sum, 0u);
  std::vector<uint8_t> r = cxtentrys(part_id(), 1, 1, for_line);
  EXPECT_EQ(epdc_word(r, 4), 0u);
  EXPECT_EQ(identifiers(r), (std::vector<uint32_t>{sum, sum}));
  EXPECT_EQ(epdc_word(r, 28), 32u);
  EXPECT_EQ(r.size(), 40u);
  r = cxtentrys(part_id(), 1, 1, main_line);
  EXPECT_EQ(identifiers(r), std::vector<uint32_t>{entry_named("main")});
  // A listing line: the entry of its instruction.
  Location_Record record = part_->location_record(1, 1, main_line);
  r = cxtentrys(part_id(), 2, 0, record.disassembly_line);
  EXPECT_EQ(identifiers(r), std::vector<uint32_t>{entry_named("main")});
  r = cxtentrys(part_id(), 3, 1, record.mixed_line);
  EXPECT_EQ(identifiers(r), std::vector<uint32_t>{entry_named("main")});
  // A line without code: none, and no failure.
  r = cxtentrys(part_id(), 1, 1, 2);
  EXPECT_EQ(epdc_word(r, 4), 0u);
  EXPECT_EQ(epdc_word(r, 24), 0u);
  EXPECT_EQ(epdc_word(r, 28), 0u);
  EXPECT_EQ(r.size(), 32u);
  struct Failure {
    uint16_t part, kind;
    uint32_t number;
    EPDC_Return_Code code;
  } failures[] = {{0x7777, 1, 1, EPDC_RC_NO_PART},
                  {part_id(), 1, 9, EPDC_RC_NO_FILE},
                  {part_id(), 3, 9, EPDC_RC_NO_FILE}};
  for (const Failure &f : failures) {
    SCOPED_TRACE(f.code);
    r = cxtentrys(f.part, f.kind, f.number, 3);
    EXPECT_EQ(epdc_word(r, 4), f.code);
    EXPECT_EQ(epdc_word(r, 24), 0u);
    EXPECT_EQ(epdc_word(r, 12), 32u);
    EXPECT_EQ(epdc_text_at(r, 32), catalog(131));
  }
}

TEST_F(Context_Request_Test, ValidityPreparesTheFileAndReportsThePart) {
  std::vector<uint8_t> r = send(EPDC_Request_Builder(EPDC_VALIDITY).u16(part_id()).u32(1).done());
  EXPECT_EQ(epdc_word(r, 4), 0u);
  EXPECT_EQ(r.size(), 32u);
  EXPECT_EQ(epdc_word(r, 24), 0u);
  EXPECT_EQ(epdc_word(r, 28), 0u);
  EXPECT_NE(part_->file(1)->flags() & EPDC_File::attempted, 0) << "found";
  EXPECT_NE(part_->flags() & EPDC_Part::reported, 0);
  r = send(EPDC_Request_Builder(EPDC_VALIDITY).u16(0x7777).u32(1).done());
  EXPECT_EQ(epdc_word(r, 4), EPDC_RC_BAD_VIEW);
  EXPECT_EQ(epdc_word(r, 12), 32u);
  EXPECT_EQ(epdc_text_at(r, 32), catalog(130));
  r = send(EPDC_Request_Builder(EPDC_FE_SEARCH_INFO).u16(0x7777).u16(1).u32(1).done());
  EXPECT_EQ(epdc_word(r, 4), EPDC_RC_BAD_VIEW);
  EXPECT_EQ(epdc_word(r, 28), 0u);
  EXPECT_EQ(epdc_text_at(r, 32), catalog(130));
}

TEST_F(Context_Request_Test, SearchTextsAreTheUnitsDirectoryThenTheListOnceLearned) {
  CUL_OS_Services *os = session_->os_services();
  std::vector<std::string> expected;
  IString directory;
  os->directory_of(directory, part_->name());
  if (!directory.isEmpty())
    expected.push_back(directory.str());
  for (const IString &each : os->directory_list())
    expected.push_back(each.str());
  EXPECT_EQ(search_texts(), expected);
  // A name the source search did not find goes alone, once.
  os->last_name_not_found() = IString("lost.c");
  EXPECT_EQ(search_texts(), std::vector<std::string>{"lost.c"});
  EXPECT_EQ(search_texts(), expected);
  os->last_name_not_found() = IString("lost.c");
  const std::string found = path("found/m.c");
  EXPECT_EQ(validity_fe(part_id(), 1, found).size(), 24u);
  EXPECT_TRUE(os->last_name_not_found().isEmpty());
  EXPECT_EQ(validity_fe(part_id(), 1, found).size(), 24u);
  IString learned;
  os->directory_of(learned, IString(found));
  expected.push_back(learned.str());
  EXPECT_EQ(search_texts(), expected) << "the path's directory once";
  EPDC_File *file = part_->file(1);
  EXPECT_EQ(file->flags(), 0xD0) << "the front end's flags";
  EXPECT_EQ(file->line_width(), 100u);
  EXPECT_EQ(file->path().str(), found);
  // An unknown part changes nothing; another kind only answers.
  EXPECT_EQ(epdc_word(validity_fe(0x7777, 1, path("other/x.c")), 4), EPDC_RC_BAD_VIEW);
  EXPECT_EQ(epdc_word(validity_fe(part_id(), 2, path("other/x.c")), 4), 0u);
  EXPECT_EQ(search_texts(), expected);
}

TEST_F(Context_Request_Test, ExceptionStatusNeedsOneStatePerFilter) {
  Engine_Capabilities *capabilities = session_->capabilities();
  const std::vector<uint32_t> before = capabilities->exception_states();
  const size_t filters = capabilities->exception_actions().size();
  EPDC_Request_Builder wrong(EPDC_EXCEPTION_STATUS);
  wrong.u32(uint32_t(filters + 1));
  for (size_t k = 0; k <= filters; ++k)
    wrong.u32(1);
  std::vector<uint8_t> r = send(wrong.done());
  EXPECT_EQ(epdc_word(r, 4), EPDC_RC_FAILED);
  EXPECT_EQ(r.size(), 24u);
  EXPECT_EQ(capabilities->exception_states(), before);
  EPDC_Request_Builder right(EPDC_EXCEPTION_STATUS);
  right.u32(uint32_t(filters));
  for (size_t k = 0; k < filters; ++k)
    right.u32(k % 2);
  r = send(right.done());
  EXPECT_EQ(epdc_word(r, 4), 0u);
  EXPECT_EQ(epdc_word(r, 8), 0u);
  EXPECT_EQ(capabilities->exception_states().size(), filters);
}

} // namespace
