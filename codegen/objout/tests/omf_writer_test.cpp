// The OMF writer's records against bytes written by hand from the record
// layouts: data records, fixups, COMDATs, line numbers, comments and the
// module frame.
#include "cgtest/support.h"

#include "driver/containers.h"
#include "driver/messages.h"
#include "driver/options.h"
#include "objout/omf_writer.h"
#include "select/source_lines.h"
#include "symbols/symbol.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Holds one record with its framing removed. The bytes 8B 02 00 01 00 become type 0x8B and body
// {01}.
struct OmfWriterRecord {
  uint8_t type;
  Bytes body; // between the length field and the checksum
};

// Walks the file by its length fields. Each length counts the body plus the checksum byte, so the
// next record begins 3 + length bytes further on. Failures here use EXPECT, so the caller still
// receives the records read up to that point.
std::vector<OmfWriterRecord> omfWriterSplit(const Bytes &file) {
  std::vector<OmfWriterRecord> out;
  size_t at = 0;
  while (at + 3 <= file.size()) {
    size_t length = file[at + 1] | size_t(file[at + 2]) << 8;
    EXPECT_LE(at + 3 + length, file.size());
    // A zero length leaves no room even for the checksum, and the body's end iterator below would
    // fall before its begin. A length past the end of the file would read outside the buffer. Both
    // stop the walk.
    if (at + 3 + length > file.size() || length == 0)
      break;
    // The checksum byte is expected to be a plain zero, not a computed sum.
    EXPECT_EQ(file[at + 2 + length], 0) << "checksum of the record at " << at;
    out.push_back(
        {file[at], Bytes(file.begin() + long(at) + 3, file.begin() + long(at + 2 + length))});
    at += 3 + length;
  }
  // Catches one or two stray bytes after the last record as well as a walk that broke off early.
  // An empty file passes and gives an empty list, so tests check the size before they index.
  EXPECT_EQ(at, file.size());
  return out;
}

// A symbol as the back end's tables hold it.
struct Sym {
  explicit Sym(const char *name, uint8_t storage_class, int16_t segment = 0, int32_t offset = 0,
               bool placed = false) {
    s.name = name;
    s.name_length = static_cast<uint16_t>(std::strlen(name));
    s.storage_class = storage_class;
    s.segment = segment;
    s.offset = offset;
    s.alignment = 4;
    if (placed)
      s.flags |= SYM_PLACED;
  }
  IlSymbol s{};
};

// The back end's options and file names are globals, so both are reset before and after each test.
// A test that needs other options sets them before it begins the object.
class OmfWriterTest : public ::testing::Test {
protected:
  void SetUp() override {
    backend_options = BackendOptions{};
    backend_options.object_wanted = true;
    backend_options.target = 1;
    dir_ = cgtest::temp_dir() + "/omf_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Clears what an earlier run left under the same test name; otherwise an old u.obj would spoil
    // the checks that no object exists.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ + "/tmp");
    backend_files = BackendFiles{};
    backend_files.temp_directory = dir_ + "/tmp";
    // Comes back as the text of the module's first record, which ModuleFrameAndSections compares.
    backend_files.source_name = "u.pli";
  }
  void TearDown() override {
    msg_reset_for_tests(); // message 26 of the EXESTR test
    backend_options = BackendOptions{};
    backend_files = BackendFiles{};
  }

  // Runs `body` on a begun writer and answers the object's records.
  std::vector<OmfWriterRecord> module(const std::function<void(OmfWriter &)> &body) {
    auto w = std::make_unique<OmfWriter>();
    w->beginObject((dir_ + "/u.obj").c_str());
    // The data sections that the test bodies write through emitDataAt are opened here, so the
    // bodies need not do it.
    for (int32_t section : {1, 2, 4})
      w->openSectionBuffer(section, 300, nullptr);
    body(*w);
    // Destroying the writer completes the object, so this must come before the file is read. It is
    // also why a body may still place a symbol after emitting a reference to it: the offset is
    // needed only by this point.
    w.reset();
    EXPECT_TRUE(std::filesystem::is_empty(dir_ + "/tmp")) << "the work file is left behind";
    std::ifstream in(dir_ + "/u.obj", std::ios::binary);
    return omfWriterSplit(Bytes(std::istreambuf_iterator<char>(in), {}));
  }

  // Keeps file order and returns copies. A caller that holds a reference or pointer to one of the
  // records must first store the result in a named vector.
  static std::vector<OmfWriterRecord> of(const std::vector<OmfWriterRecord> &all, uint8_t type) {
    std::vector<OmfWriterRecord> out;
    for (const OmfWriterRecord &r : all)
      if (r.type == type)
        out.push_back(r);
    return out;
  }
  // The record that follows the first record of `type` whose body starts with `lead`.
  static const OmfWriterRecord *after(const std::vector<OmfWriterRecord> &all, uint8_t type,
                                      const Bytes &lead) {
    // Stops one short of the end, so a match on the last record gives null instead of a pointer
    // past the vector. The result points into `all` and lives as long as it does.
    for (size_t i = 0; i + 1 < all.size(); ++i)
      if (all[i].type == type && all[i].body.size() >= lead.size() &&
          std::equal(lead.begin(), lead.end(), all[i].body.begin()))
        return &all[i + 1];
    return nullptr;
  }

  std::string dir_;
};

// Lets an expected body be spelled field by field, with one braced group for each field.
Bytes omfWriterCat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes repeat(const Bytes &b, int n) {
  Bytes out;
  for (int i = 0; i < n; ++i)
    out.insert(out.end(), b.begin(), b.end());
  return out;
}
// Leaves out the terminating zero, since the records store names by length.
Bytes text(const char *s) { return Bytes(s, s + std::strlen(s)); }

// Each case runs on a fresh writer. Its data record is picked by type and leading bytes and
// compared whole, and then the record right after it must be the expected FIXUPP or, for a case
// without one, something else.
TEST_F(OmfWriterTest, DataRecordsAndFixupsByteForByte) {
  const Bytes v = {1, 2, 3, 4};
  // Parentheses give 600 bytes. The values wrap every 256 while the blocks are 255 long, so the
  // three blocks start with 0, 255 and 254, and a swapped or shifted block shows up.
  Bytes unit600(600);
  for (size_t i = 0; i < unit600.size(); ++i)
    unit600[i] = uint8_t(i);
  Sym e1("e1", 11), e2("e2", 11), e3("e3", 11), near_data("nd", 4, 4, 0x10, true);
  // The repeat cases straddle the choice between plain and iterated data, which depends on the
  // bytes that iteration spares: unit * (count - 1). For 4 x 3 that is 8, so the bytes are written
  // out; for 4 x 6 it is 20, above 16, so a block is used. A block's content length is a single
  // byte, which is why 600 bytes need three nested blocks.
  struct Case {
    const char *what;
    std::function<void(OmfWriter &)> act;
    uint8_t type;
    Bytes lead; // leading bytes of the record's body that pick it
    Bytes body; // the whole body expected (empty: the next record is checked)
    Bytes fixupp;
  } cases[] = {
      {"4 x 3: plain bytes (4 x 2 is not above 16)",
       [&](OmfWriter &w) { w.emitDataAt(4, 0, 4, 3, v.data(), 0, nullptr); },
       0xA1,
       {4},
       omfWriterCat({{4, 0, 0, 0, 0}, repeat(v, 3)}),
       {}},
      {"4 x 6: one LIDATA block",
       [&](OmfWriter &w) { w.emitDataAt(4, 8, 4, 6, v.data(), 0, nullptr); },
       0xA3,
       {4},
       omfWriterCat({{4, 8, 0, 0, 0}, {6, 0, 0, 0}, {0, 0}, {4}, v}),
       {}},
      {"600 x 2: nested blocks of 255, 255 and 90",
       [&](OmfWriter &w) { w.emitDataAt(2, 0, 600, 2, unit600.data(), 0, nullptr); },
       0xA3,
       {2},
       omfWriterCat({{2, 0, 0, 0, 0},
                     {2, 0, 0, 0, 3, 0},
                     {1, 0, 0, 0, 0, 0, 255},
                     Bytes(unit600.begin(), unit600.begin() + 255),
                     {1, 0, 0, 0, 0, 0, 255},
                     Bytes(unit600.begin() + 255, unit600.begin() + 510),
                     {1, 0, 0, 0, 0, 0, 90},
                     Bytes(unit600.begin() + 510, unit600.end())}),
       {}},
      {"type 6 to external 3: LOCAT 0xA400|offset, 0x96, datum 3",
       [&](OmfWriter &w) {
         // Declaration order sets the external indices, so e3 gets index 3, the datum expected in
         // the fixup.
         for (Sym *s : {&e1, &e2, &e3})
           w.declareSymbol(2, &s->s);
         const Bytes call = {0xE8, 0, 0, 0, 0};
         w.emitDataAt(1, 0, 5, 1, call.data(), 0, nullptr);
         // Writes the operand again over the last four bytes of the instruction, this time with a
         // reference. Both calls must end up in one record, with the fixup at offset 1 from that
         // record's start.
         w.emitDataAt(1, 1, 4, 1, call.data() + 1, 6, &e3.s);
       },
       0xA1,
       {1},
       {1, 0, 0, 0, 0, 0xE8, 0, 0, 0, 0},
       {0xA4, 0x01, 0x96, 0x03}},
      {"type 1 to a placed DATA32 item: its offset added, 0x9F",
       [&](OmfWriter &w) {
         const Bytes zero = {0, 0, 0, 0};
         // The record starts at offset 4 and the field is its first, hence LOCAT offset 0. The
         // item's own offset 0x10 goes into the data bytes, and the fixup needs no datum after
         // 0x9F.
         w.emitDataAt(2, 4, 4, 1, zero.data(), 1, &near_data.s);
       },
       0xA1,
       {2},
       {2, 4, 0, 0, 0, 0x10, 0, 0, 0},
       {0xE4, 0x00, 0x9F}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The symbols outlive each case's writer, and declareSymbol answers an index that is already
    // set. Zeroing it makes a new writer assign its own.
    for (Sym *s : {&e1, &e2, &e3})
      s->s.writer_index = 0;
    auto all = module(c.act);
    const OmfWriterRecord *data = nullptr;
    // Runs on without a break, so the last matching record counts.
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i].type == c.type && all[i].body.size() >= c.lead.size() &&
          std::equal(c.lead.begin(), c.lead.end(), all[i].body.begin()))
        data = &all[i];
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->body, c.body);
    const OmfWriterRecord *next = after(all, c.type, data->body);
    ASSERT_NE(next, nullptr);
    if (c.fixupp.empty()) {
      EXPECT_NE(next->type, 0x9D);
    } else {
      EXPECT_EQ(next->type, 0x9D);
      EXPECT_EQ(next->body, c.fixupp);
    }
  }
}

// A reference to a symbol not yet placed is emitted as zero, and its record is pushed out of
// memory before the offset is known. The writer then has to go back and fill in the field where
// the record now lies.
TEST_F(OmfWriterTest, PatchOnDiskAfterTheRecordLeftMemory) {
  Sym later("later", 4, 4, 0, false);
  auto all = module([&](OmfWriter &w) {
    const Bytes zero = {0, 0, 0, 0};
    w.emitDataAt(2, 0, 4, 1, zero.data(), 1, &later.s);
    Bytes fill(9000, 0x5A); // several records: the first reaches the work file
    // Nine calls of 1000 bytes, at 4, 1004 and so on up to 8004.
    for (uint32_t at = 4; at < 9004; at += 1000)
      w.emitDataAt(2, at, 1000, 1, fill.data(), 0, nullptr);
    // The symbol is placed at the end of the body, the last moment before module() destroys the
    // writer.
    later.s.offset = 0x44;
    later.s.flags |= SYM_PLACED;
  });
  const OmfWriterRecord *rec = nullptr;
  // Stored under a name because `rec` points into it after the loop.
  auto ledata = of(all, 0xA1);
  for (const OmfWriterRecord &r : ledata)
    if (r.body[0] == 2 && r.body[1] == 0 && r.body[2] == 0 && r.body[3] == 0 && r.body[4] == 0)
      rec = &r;
  ASSERT_NE(rec, nullptr);
  // Five bytes of segment index and 32-bit offset come before the data, so the patched field is
  // bytes 5 to 8.
  EXPECT_EQ(Bytes(rec->body.begin() + 5, rec->body.begin() + 9), (Bytes{0x44, 0, 0, 0}));
  // The 4 added bytes are the type, the two length bytes and the checksum, so the limit of 1024
  // covers the whole record.
  for (const OmfWriterRecord &r : all)
    EXPECT_LE(r.body.size() + 4, 1024u);
}

// With 4 framing bytes and 5 header bytes, a 1024-byte record has room for 1015 data bytes, which
// is not a multiple of 4. Filling records to the brim would split a field and its fixup between
// two of them.
TEST_F(OmfWriterTest, LargeDataWithFixupsStaysWithinRecords) {
  Sym d("d", 4, 4, 8, true);
  auto all = module([&](OmfWriter &w) {
    const Bytes zero = {0, 0, 0, 0};
    for (uint32_t i = 0; i < 1500; ++i)
      w.emitDataAt(4, 4 * i, 4, 1, zero.data(), 1, &d.s);
  });
  uint32_t fixups = 0, bytes = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_LE(all[i].body.size() + 4, 1024u);
    if (all[i].type == 0xA1 && all[i].body[0] == 4) {
      bytes += static_cast<uint32_t>(all[i].body.size() - 5);
      ASSERT_LT(i + 1, all.size());
      ASSERT_EQ(all[i + 1].type, 0x9D) << "the FIXUPP follows its LEDATA";
      // Each fixup here takes three bytes, two of LOCAT and one of fix data, because an item in
      // DATA32 is reached through a thread without a datum.
      fixups += static_cast<uint32_t>(all[i + 1].body.size() / 3);
      EXPECT_EQ((all[i].body.size() - 5) % 4, 0u) << "no field is cut";
    }
  }
  EXPECT_EQ(bytes, 6000u);
  EXPECT_EQ(fixups, 1500u);
}

// Interleaves two procedures and two communals so that each way of starting, cutting and resuming
// a COMDAT occurs once or more. The flag bits add up: 0x01 continues an earlier record, 0x02 marks
// iterated data, 0x04 marks a local symbol.
TEST_F(OmfWriterTest, ComdatFlagsOfProceduresAndCommunals) {
  Sym p3("p3", 12, 1), p1("p1", 10, 1), c5("c5", 4, 4), c8("c8", 4, 2);
  c5.s.size = 20;
  c8.s.size = 32;
  const Bytes v = {9, 8, 7, 6};
  auto all = module([&](OmfWriter &w) {
    w.declareSymbol(3, &p3.s);
    w.declareSymbol(1, &p1.s);
    w.declareSymbol(6, &c5.s);
    w.declareSymbol(6, &c8.s);
    // The communals first: section 0 fills no other record for c5.
    w.emitSymbolData(c5.s.writer_index, 0, 4, 5, v.data(), 0, nullptr);
    // The two communals fall on either side of the plain or iterated choice. For c5, 4 x 5 spares
    // 4 * 4 = 16 bytes, not above the bound, so it stays plain; here 4 x 8 spares 28 and becomes a
    // block.
    w.emitSymbolData(c8.s.writer_index, 0, 4, 8, v.data(), 0, nullptr);
    Bytes code(1100, 0x90);
    OutBuffer *b = w.procedureBuffer(&p3.s);
    // An ASSERT inside the lambda leaves only the lambda; module() still completes the object and
    // the checks below still run.
    ASSERT_EQ(outbuf_put(b, code.data(), static_cast<int64_t>(code.size())), 0);
    b = w.procedureBuffer(&p1.s);
    ASSERT_EQ(outbuf_put(b, code.data(), 10), 0);
    // Asking for another procedure's buffer ends the current run, and asking for p3 again resumes
    // it. The offset therefore continues at 1100 rather than 0.
    b = w.procedureBuffer(&p3.s);
    EXPECT_EQ(w.procedureOffset(), 1100u);
    ASSERT_EQ(outbuf_put(b, code.data(), 10), 0);
    b = w.procedureBuffer(&p1.s);
    ASSERT_EQ(outbuf_put(b, code.data(), 10), 0);
  });
  struct Seen {
    uint8_t flags;
    uint32_t offset;
  };
  std::vector<Seen> seen;
  for (const OmfWriterRecord &r : of(all, 0xC3))
    seen.push_back({r.body[0], uint32_t(r.body[3]) | uint32_t(r.body[4]) << 8});
  // The communals among the head records: 20 plain bytes (0x00), then an
  // iterated block (0x02); then p3 first (0x04), cut by size (0x05); p1
  // (0x00); p3 resumed at 1100 (0x05); p1 resumed at 10 (0x01).
  ASSERT_EQ(seen.size(), 7u);
  const uint8_t flags[7] = {0x00, 0x02, 0x04, 0x05, 0x00, 0x05, 0x01};
  for (size_t i = 0; i < 7; ++i)
    EXPECT_EQ(seen[i].flags, flags[i]) << "COMDAT " << i;
  // The first record takes 1009 of the 1100 code bytes, which leaves 15 of its 1024 for framing
  // and the COMDAT header. The remaining 91 bytes follow as a continuation.
  EXPECT_EQ(seen[3].offset, 1009u);
  EXPECT_EQ(seen[5].offset, 1100u);
  EXPECT_EQ(seen[6].offset, 10u);
  auto comdats = of(all, 0xC3);
  // Communal c5 in section 4: attributes 0x20 + 0x04, no public base, then
  // the name placeholder replaced by its index and 20 plain bytes.
  const Bytes &c5body = comdats[0].body;
  EXPECT_EQ(c5body[1], 0x24);
  EXPECT_EQ(Bytes(c5body.end() - 20, c5body.end()), repeat(v, 5));
  EXPECT_EQ(c5body.size(), 3u + 4 + 2 + 2 + 20);
  // c8 in section 2: public base (group 2, segment 2), the block 8 x 4 bytes.
  const Bytes &c8body = comdats[1].body;
  // The low digit 0 means explicit allocation, so this record has to name its segment in a public
  // base, unlike c5, whose low digit 4 already selects the 32-bit data segment.
  EXPECT_EQ(c8body[1], 0x20);
  EXPECT_EQ(Bytes(c8body.begin() + 9, c8body.begin() + 11), (Bytes{2, 2}));
  EXPECT_EQ(Bytes(c8body.end() - 11, c8body.end()), omfWriterCat({{8, 0, 0, 0, 0, 0, 4}, v}));
  // Every procedure and communal with records has a CEXTDEF entry.
  auto cext = of(all, 0xBC);
  ASSERT_EQ(cext.size(), 1u);
  // An entry takes two bytes, a name index and a type index, for each of the four symbols.
  EXPECT_EQ(cext[0].body.size(), 4u * 2);
  // Names: p1 in LNAMES, p3 in LLNAMES, the communals after them.
  auto ll = of(all, 0xCA);
  ASSERT_EQ(ll.size(), 1u);
  EXPECT_EQ(ll[0].body, omfWriterCat({{2}, text("p3")}));
}

TEST_F(OmfWriterTest, ProcedureRecordTakesALaterTargetsOffset) {
  Sym p1("p1", 10, 1), local("local", 14, 1);
  auto all = module([&](OmfWriter &w) {
    w.declareSymbol(1, &p1.s);
    OutBuffer *b = w.procedureBuffer(&p1.s);
    const Bytes call = {0xE8, 0, 0, 0, 0};
    ASSERT_EQ(outbuf_put(b, call.data(), 5), 0);
    // The field is given as a pointer into the procedure's buffer, so its bytes must already be
    // there. The fixup's offset 1 is the distance from the buffer's start.
    w.emitReference(0, b->data + 1, 6, &local.s);
    // Placed only after the reference was made, so the 0x30 in the finished record shows that
    // COMDAT data is patched too.
    local.s.offset = 0x30;
    local.s.flags |= SYM_PLACED;
  });
  auto comdats = of(all, 0xC3);
  ASSERT_EQ(comdats.size(), 1u);
  const Bytes &body = comdats[0].body;
  EXPECT_EQ(Bytes(body.end() - 5, body.end()), (Bytes{0xE8, 0x30, 0, 0, 0}));
  const OmfWriterRecord *fix = after(all, 0xC3, body);
  ASSERT_NE(fix, nullptr);
  EXPECT_EQ(fix->type, 0x9D);
  EXPECT_EQ(fix->body, (Bytes{0xA4, 0x01, 0x9C})) << "self-relative, CODE32 by target thread 0";
}

TEST_F(OmfWriterTest, LineNumberRecords) {
  std::vector<LineItem> items(4);
  // The third field is the index of the next item and -1 ends the chain, so items[0] takes no
  // part. The sixth is the source file number, written out plus one: the item with 1 appears with
  // file 2.
  items[1] = {0x10, 7, 2, 0, 0, 0, 1, 0};
  items[2] = {0x14, 8, 3, 0, 0, 0, 1, 0};
  items[3] = {0x18, 70000, -1, 0, 0, 1, 1, 5};
  auto all = module([&](OmfWriter &w) {
    w.declareSourceFile(0, 5, "a.pli");
    w.declareSourceFile(1, 7, "bcd.pli");
    // The first four sections exist from the start, so new ones count from 5. Going up to 130
    // matters because an index above 127 takes two bytes: 130 becomes 0x80 0x82.
    for (int i = 5; i <= 130; ++i) {
      int32_t section = 0;
      w.defineSection(15, 4, "SEGX", 4, w.nameIndex(4, "DATA", true), &section);
      ASSERT_EQ(section, i);
    }
    w.finishAllSections(false);
    w.beginLineNumbers();
    w.addLineNumbers(130, 3, &items[1], items.data(), nullptr);
  });
  auto lines = of(all, 0x95);
  ASSERT_EQ(lines.size(), 2u);
  // The length 26 covers what follows it: 12 fixed bytes, then 1 + 5 for the first name and 1 + 7
  // for the second.
  EXPECT_EQ(lines[0].body, omfWriterCat({{0, 0},
                                         {0, 0, 3, 0, 2, 0, 0, 0},
                                         {26, 0, 0, 0},
                                         {0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0},
                                         {5},
                                         text("a.pli"),
                                         {7},
                                         text("bcd.pli")}));
  // Section 130: base segment 0x80 0x82; two items of type 0, then one of
  // type 5 under a second header with a 32-bit line number.
  EXPECT_EQ(lines[1].body, omfWriterCat({{0, 0x80, 0x82},
                                         {0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0},
                                         {7, 0, 1, 0, 0x10, 0, 0, 0},
                                         {8, 0, 1, 0, 0x14, 0, 0, 0},
                                         {0, 0, 5, 0, 1, 0, 0, 0, 0, 0, 0, 0},
                                         {0x70, 0x11, 0x01, 0x00, 2, 0, 0x18, 0, 0, 0}}));
  // Its FIXUPP: segment (type 8) and offset (type 3) of section 130 by
  // method T0, frame FLAT, in both headers.
  const OmfWriterRecord *fix = after(all, 0x95, lines[1].body);
  ASSERT_NE(fix, nullptr);
  EXPECT_EQ(fix->type, 0x9D);
  // Offsets count from the first header, after the base. Its segment field is at 6 and its offset
  // field at 8. The second header starts after 12 + 2 * 8 = 28 bytes, so its fields are at 34
  // (0x22) and 36 (0x24).
  EXPECT_EQ(fix->body, omfWriterCat({{0xC8, 0x06, 0x94, 0x80, 0x82},
                                     {0xE4, 0x08, 0x94, 0x80, 0x82},
                                     {0xC8, 0x22, 0x94, 0x80, 0x82},
                                     {0xE4, 0x24, 0x94, 0x80, 0x82}}));
}

TEST_F(OmfWriterTest, CommentRecords) {
  Sym imp("imp", 11, 0), xp("xp", 10, 1, 0, true);
  const uint32_t weak_pairs = 506;
  std::vector<Sym> weak;
  weak.reserve(2);
  weak.emplace_back("w", 11);
  weak.emplace_back("dflt", 11);
  weak[0].s.number = 1;
  weak[1].s.number = 2;
  // Weak externals are named by symbol number, which indexes this table from 1; entry 0 stays
  // null. The global table is swapped for the test and put back afterwards.
  IlSymbol *table[3] = {nullptr, &weak[0].s, &weak[1].s};
  IlSymbol **saved_table = symbol_table;
  uint32_t saved_capacity = symbol_table_capacity;
  symbol_table = table;
  symbol_table_capacity = 2;
  auto all = module([&](OmfWriter &w) {
    // Declared first so that the pair gets external indices 1 and 2, the values the weak record is
    // checked for.
    w.declareSymbol(2, &weak[0].s);
    w.declareSymbol(2, &weak[1].s);
    w.declareSymbol(2, &imp.s);
    w.declareSymbol(0, &xp.s);
    // A nonzero ordinal selects import by ordinal, so the record ends in {7, 0} and the entry name
    // is not used. With 0, the next call's record carries the entry name instead.
    w.addImport(&imp.s, 7, 3, "MOD", 5, "entry");
    w.addImport(&imp.s, 0, 3, "MOD", 5, "entry");
    w.addImport(&imp.s, 7, 0, "", 5, "entry");
    w.addExport(&xp.s, 0, 0, "");
    w.addDefaultLibrary(4, "LIBC");
    w.addNamePair(1, "a", 2, "bc");
    for (uint32_t i = 0; i < weak_pairs; ++i)
      w.addWeakExternal(1, 2);
    std::string exestr(1100, 'x');
    w.addComment(0, static_cast<uint16_t>(exestr.size()), exestr.c_str());
    // Reserves six bytes in section 4 without writing data, so the text of the next call lands at
    // offset 6.
    w.alignAndReserve(4, 4, 6);
    w.addComment(1, 5, "hello"); // verbatim: data of DATA32 after its reserved space
  });
  symbol_table = saved_table;
  symbol_table_capacity = saved_capacity;
  std::vector<Bytes> comments;
  for (const OmfWriterRecord &r : of(all, 0x88))
    comments.push_back(r.body);
  // Looks for a whole comment body and ignores the order in which the comments were written.
  auto has = [&](const Bytes &b) {
    return std::find(comments.begin(), comments.end(), b) != comments.end();
  };
  EXPECT_TRUE(
      has(omfWriterCat({{0x80, 0xA0, 0x01, 0x01, 3}, text("imp"), {3}, text("MOD"), {7, 0}})));
  EXPECT_TRUE(has(omfWriterCat(
      {{0x80, 0xA0, 0x01, 0x00, 3}, text("imp"), {3}, text("MOD"), {5}, text("entry")})));
  EXPECT_TRUE(has(omfWriterCat({{0x80, 0xA0, 0x02, 0x00, 2}, text("xp"), {0}})));
  EXPECT_TRUE(has(omfWriterCat({{0x80, 0x9F}, text("LIBC")})));
  EXPECT_TRUE(has(omfWriterCat({{0x00, 0xAF, 1}, text("a"), {2}, text("bc")})));
  size_t imports = 0;
  std::vector<size_t> wkext;
  for (const Bytes &c : comments) {
    imports += c.size() > 2 && c[1] == 0xA0 && c[2] == 0x01;
    if (c.size() >= 2 && c[1] == 0xA8)
      wkext.push_back((c.size() - 2) / 2);
  }
  EXPECT_EQ(imports, 2u) << "an empty module name adds nothing";
  EXPECT_EQ(wkext, (std::vector<size_t>{505, 1})) << "the 506th pair opens a second record";
  EXPECT_TRUE(has(omfWriterCat({{0x80, 0xA8}, repeat({1, 2}, 1)})));
  // The limit follows from the record size: 1024 less 4 framing bytes and the 2 bytes in front of
  // the text.
  EXPECT_TRUE(has(omfWriterCat({{0x80, 0xA4}, Bytes(1018, 'x')})))
      << "an EXESTR text is cut to 1018";
  auto data = of(all, 0xA1);
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(data[0].body, omfWriterCat({{4, 6, 0, 0, 0}, text("hello")}));
}

TEST_F(OmfWriterTest, ModuleFrameAndSections) {
  Sym pub("pub", 4, 4, 8, true);
  int32_t custom = 0, code = 0;
  uint32_t aligned = 0;
  const uint8_t pass[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // Set before module() begins the object, because the block's length is already announced in the
  // second record.
  backend_options.pass_through = pass;
  backend_options.pass_through_length = sizeof pass;
  auto all = module([&](OmfWriter &w) {
    EXPECT_EQ(w.asOmfWriter(), &w);
    EXPECT_EQ(w.asElfWriter(), nullptr);
    EXPECT_EQ(w.asOtherWriter(), nullptr);
    // CODE32 exists already and its number 1 is answered. CODE16 is new and takes the first free
    // number, 5.
    w.defineSection(14, 6, "CODE32", 4, w.nameIndex(4, "CODE", true), &code);
    w.defineSection(14, 6, "CODE16", 4, w.nameIndex(4, "CODE", true), &custom);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(custom, 5);
    EXPECT_EQ(w.declareSymbol(4, &pub.s), 1u);
    EXPECT_EQ(w.declareSymbol(0, &pub.s), 1u) << "an existing index is answered";
    const Bytes pad(13, 0xCC);
    w.emitDataAt(4, 0, 13, 1, pad.data(), 0, nullptr);
    // Aligning 13 to 8 gives 16, and 10 reserved bytes end at 26. The section's data offset stays
    // at 13, while the segment length written later is the 26.
    aligned = w.alignAndReserve(4, 8, 10);
    EXPECT_EQ(w.sectionOffset(4), 13u);
    EXPECT_EQ(w.reservedEnd(4), 26u);
    w.declareDataSegments(2, "X_");
    w.setUnitOption();
    EXPECT_TRUE(w.unitOption());
    w.unitRecord().unit_value = 0x1234;
  });
  EXPECT_EQ(aligned, 16u);
  ASSERT_GE(all.size(), 3u);
  EXPECT_EQ(all[0].type, 0x80);
  EXPECT_EQ(all[0].body, omfWriterCat({{5}, text("u.pli")}));
  EXPECT_EQ(all[1].type, 0xCE);
  // The announced length runs to the end of the file: 10 bytes of the block, 8 around them in its
  // record (type, length, four header bytes, checksum) and 5 for MODEND.
  EXPECT_EQ(all[1].body, omfWriterCat({{2, 0, 1, 8}, {10 + 13, 0, 0, 0}}));
  // The block's records end the module, before MODEND.
  size_t n = all.size();
  EXPECT_EQ(all[n - 1].type, 0x8B);
  EXPECT_EQ(all[n - 1].body, (Bytes{0x01}));
  EXPECT_EQ(all[n - 2].type, 0xCE);
  EXPECT_EQ(all[n - 2].body, omfWriterCat({{2, 0, 1, 9}, Bytes(pass, pass + 10)}));
  EXPECT_EQ(all[n - 3].body, (Bytes{2, 0, 1, 7, 0x01}));
  // DGROUP suppressed: one group, the public's record has base group 0.
  auto groups = of(all, 0x9A);
  ASSERT_EQ(groups.size(), 1u);
  // Name indices count from 1 in the LNAMES list checked below, so 6 is FLAT. The same list
  // explains the 10 (X_DATA32) and 11 (CODE16) in the segment records.
  EXPECT_EQ(groups[0].body, (Bytes{6}));
  auto pubs = of(all, 0x91);
  ASSERT_EQ(pubs.size(), 1u);
  EXPECT_EQ(pubs[0].body, omfWriterCat({{0, 4, 3}, text("pub"), {8, 0, 0, 0, 0}}));
  auto lnames = of(all, 0x96);
  ASSERT_FALSE(lnames.empty());
  EXPECT_EQ(lnames[0].body,
            omfWriterCat({{4}, text("CODE"),     {5},  text("CONST"),        {3}, text("BSS"),
                          {4}, text("DATA"),     {6},  text("DGROUP"),       {4}, text("FLAT"),
                          {6}, text("CODE32"),   {12}, text("X_CONST32_RO"), {7}, text("X_BSS32"),
                          {8}, text("X_DATA32"), {6},  text("CODE16")}))
      << "the prefix names the data segments only";
  // SEGDEF of DATA32: 0xA9 (alignment 8 gives 0x69), length 26.
  auto segs = of(all, 0x99);
  ASSERT_EQ(segs.size(), 5u);
  EXPECT_EQ(segs[3].body, (Bytes{0x69, 26, 0, 0, 0, 10, 4, 0}));
  EXPECT_EQ(segs[4].body, (Bytes{0xA9, 0, 0, 0, 0, 11, 1, 0}));
  // Statistics: 6 names, 1 group, 5 segments, 1 CONST segment, 1 PUBDEF,
  // 11 LNAMES, no externals or COMDATs, the unit value.
  Bytes stats;
  for (const OmfWriterRecord &r : of(all, 0x88))
    if (r.body[1] == 0xAB)
      stats = r.body;
  Bytes want = {0x80, 0xAB, 0};
  for (uint32_t v : {6u, 1u, 5u, 1u, 1u, 11u, 0u, 0u, 0x1234u})
    want.insert(want.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
  EXPECT_EQ(stats, want);
}

// Checks MODEND when the current procedure is known by number. Bit 0x40 of its first byte says
// that a start address follows. Unlike a fixup in data, the offset is carried in the record
// itself, after the fix byte and the segment index if there is one.
TEST_F(OmfWriterTest, EntryProcedureIsTheStartAddress) {
  Sym in_code("main1", 10, 1, 0x20, true), elsewhere("main2", 10, 5, 0x08, true);
  in_code.s.number = 1;
  elsewhere.s.number = 2;
  IlSymbol *table[3] = {nullptr, &in_code.s, &elsewhere.s};
  IlSymbol **saved_table = symbol_table;
  uint32_t saved_capacity = symbol_table_capacity;
  symbol_table = table;
  symbol_table_capacity = 2;
  struct Case {
    uint32_t number;
    Bytes modend;
  } cases[] = {
      {1, {0x41, 0x98, 0x20, 0, 0, 0}},       // CODE32: frame thread 1, target thread 0
      {2, {0x41, 0x90, 0x05, 0x08, 0, 0, 0}}, // another segment by its index
  };
  for (const Case &c : cases) {
    auto all = module([&](OmfWriter &w) {
      int32_t section = 0;
      // Becomes section 5, the segment that main2 names.
      w.defineSection(14, 4, "CODX", 4, w.nameIndex(4, "CODE", true), &section);
      w.setCurrentProcedure(c.number);
    });
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().type, 0x8B);
    EXPECT_EQ(all.back().body, c.modend);
  }
  symbol_table = saved_table;
  symbol_table_capacity = saved_capacity;
}

// A main entry declared public makes the module a main module; the mark
// counts only for declarations of code 0.
TEST_F(OmfWriterTest, MainEntryMakesAMainModule) {
  const struct {
    const char *what;
    uint8_t code;
    bool main_entry;
    uint8_t modend;
  } rows[] = {{"plain public", 0, false, 0x01},
              {"public main entry", 0, true, 0x81},
              {"main entry declared as an external", 2, true, 0x01},
              {"main entry as a procedure of its own record", 1, true, 0x01}};
  for (const auto &r : rows) {
    // Built anew for each row, so neither the index nor the flag of the previous row carries over.
    Sym proc("main", 10, 1, 0, true);
    if (r.main_entry)
      proc.s.flags |= SYM_MAIN_ENTRY;
    auto all = module([&](OmfWriter &w) { w.declareSymbol(r.code, &proc.s); });
    ASSERT_FALSE(all.empty()) << r.what;
    EXPECT_EQ(all.back().type, 0x8B) << r.what;
    EXPECT_EQ(all.back().body, Bytes{r.modend}) << r.what;
    // The project's dumper reads the same module type.
    const char *source = std::getenv("ORX_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    cgtest::RunResult dump = cgtest::run_program(
        {"python3", std::string(source) + "/tools/omfdump/omfdump.py", "--json", dir_ + "/u.obj"},
        dir_);
    ASSERT_EQ(dump.exit_code, 0) << dump.out;
    std::string key = "\"module_type\": " + std::to_string(r.modend);
    size_t at = dump.out.find(key);
    ASSERT_NE(at, std::string::npos) << r.what << "\n" << dump.out;
    // The search for module type 1 would also match the start of 129, the value of 0x81. Rejecting
    // a digit right after the match tells the two apart.
    EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(dump.out[at + key.size()]))) << r.what;
  }
}

// Works on the raw bytes rather than through module(), whose splitter steps by 16-bit lengths and
// would lose its place at the long record.
TEST_F(OmfWriterTest, LongPassThroughBlockAnnouncesItsLength) {
  std::vector<uint8_t> pass(70000, 0x42);
  backend_options.pass_through = pass.data();
  backend_options.pass_through_length = static_cast<uint32_t>(pass.size());
  auto w = std::make_unique<OmfWriter>();
  w->beginObject((dir_ + "/u.obj").c_str());
  w.reset();
  std::ifstream in(dir_ + "/u.obj", std::ios::binary);
  Bytes file(std::istreambuf_iterator<char>(in), {});
  // The vendor-0 record holds 70005, the length the next record's 16-bit
  // field cannot.
  const Bytes announce = {0xCE, 9, 0, 0, 0, 0, 1, 0x75, 0x11, 0x01, 0x00, 0x00};
  auto it = std::search(file.begin(), file.end(), announce.begin(), announce.end());
  ASSERT_NE(it, file.end());
  size_t at = size_t(it - file.begin()) + announce.size();
  EXPECT_EQ(file[at], 0xCE);
  EXPECT_EQ(Bytes(file.begin() + long(at) + 3, file.begin() + long(at) + 7), (Bytes{2, 0, 1, 9}));
  // After the announcement come 3 bytes of type and length, the 70005 counted bytes and a 5-byte
  // MODEND.
  EXPECT_EQ(file.size(), at + 3 + 4 + 70000 + 1 + 5);
}

TEST_F(OmfWriterTest, NoObjectWithoutBeginAndNoWorkFileLeft) {
  {
    // The inner scope destroys this writer before the checks, so they also cover what its
    // destructor does when no object was begun.
    OmfWriter w;
    const Bytes v = {1};
    w.emitDataAt(4, 0, 1, 1, v.data(), 0, nullptr);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir_ + "/tmp"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/u.obj"));
  auto w = std::make_unique<OmfWriter>();
  w->beginObject((dir_ + "/u.obj").c_str());
  int files = 0;
  for (const auto &e : std::filesystem::directory_iterator(dir_ + "/tmp")) {
    ++files;
    // A prefix test: rfind with position 0 can match only at the start of the name.
    EXPECT_EQ(e.path().filename().string().rfind("BD", 0), 0u);
    auto perms = std::filesystem::status(e.path()).permissions();
    EXPECT_EQ(perms & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
  // Without this count, an empty directory would let the checks in the loop pass without having
  // run.
  EXPECT_EQ(files, 1);
  // Gives up the begun object. The work file goes at once, and the destructor run by the reset
  // below must then not produce u.obj.
  w->discardTemporaryFiles();
  EXPECT_TRUE(std::filesystem::is_empty(dir_ + "/tmp"));
  w.reset();
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/u.obj"));
}

} // namespace
