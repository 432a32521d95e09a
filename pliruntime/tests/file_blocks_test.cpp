// The not-open block, lookup by name, file queries and OPEN's early steps.
#include "orxws20.h"
#include "pli_files.h"
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using plitest::PliTestFrame;

// A file constant as compiled code lays it out: cell initialised to ORXBOFC1.
struct FileConstant {
  // Lookups start from this cell; while it holds &ORXBOFC1 the file counts as not open.
  PLI_FILE_BLOCK *cell = &ORXBOFC1;
  std::vector<char> name;
  PLI_FILE_DCL dcl{};
  // The name is stored as a two-byte length in the machine's byte order followed by the text, with
  // no NUL: "PAY" takes 5 bytes. The declaration points at this object's own cell and name buffer,
  // so the object must stay where it is; a copy would still point into the first one.
  FileConstant(const std::string &text, uint32_t attributes, uint32_t excluded = 0) {
    const auto length = static_cast<int16_t>(text.size());
    name.resize(2 + text.size());
    std::memcpy(name.data(), &length, 2);
    std::memcpy(name.data() + 2, text.data(), text.size());
    dcl = {&cell, attributes, excluded, name.data(), nullptr, 0};
  }
};

// Shared by all tests in this file, so a test sets it to zero before counting.
int flushes = 0;
intptr_t count_flush(void *) {
  ++flushes;
  return 0;
}
// Counts READs that reach an open block, and is reset in the same way as flushes.
int reads = 0;
intptr_t count_read(void *) {
  ++reads;
  return 0;
}

// An open file as OPEN leaves it: a chained record whose cell holds an FCB.
struct OpenFile {
  std::vector<char> storage;
  PLI_FCB fcb{};
  PLI_FILE_RECORD *record;
  // Builds the record and the FCB by hand, links them to each other and chains the record last,
  // when it is complete. The declaration is copied from the constant, then its cell and name are
  // redirected into the record, which therefore does not lean on the constant's storage.
  explicit OpenFile(const FileConstant &file, uint32_t attributes) {
    // The record's name is of variable length and runs past the end of the struct, so room for it
    // is added. The buffer must not be resized later, since record points into it.
    storage.resize(sizeof(PLI_FILE_RECORD) + file.name.size());
    record = reinterpret_cast<PLI_FILE_RECORD *>(storage.data());
    record->head.self = &record->head;
    // Each block starts with the operations of the not-open block; below, the FCB gets its own
    // FLUSH and READ.
    std::memcpy(record->head.operations, ORXBOFC1.operations, sizeof ORXBOFC1.operations);
    record->dcl = file.dcl;
    record->dcl.cell = &record->cell;
    std::memcpy(&record->name_length, file.name.data(), file.name.size());
    record->dcl.name = &record->name_length;
    fcb.head.self = &fcb.head;
    fcb.head.owner = &record->head;
    std::memcpy(fcb.head.operations, ORXBOFC1.operations, sizeof ORXBOFC1.operations);
    // An operation code becomes a table index by taking off 12 and dividing by 4: code 12 is slot
    // 0, code 16 is slot 1.
    fcb.head.operations[(PLI_OP_FLUSH - 12) / 4] = count_flush;
    fcb.head.operations[(PLI_OP_READ - 12) / 4] = count_read;
    fcb.attributes = attributes;
    // Record and FCB name each other as owner, and the cell selects which of them answers: the FCB
    // while open, the record once closed.
    record->head.owner = &fcb.head;
    record->cell = &fcb.head;
    // The record's head is given state 1 and the FCB's head state 0, through the same operation
    // call that other requests use.
    PLI_STATE_REQUEST closed{&record->head, 1}, open{&fcb.head, 0};
    pliFileCall(&record->head, PLI_OP_SET_STATE, &closed);
    pliFileCall(&fcb.head, PLI_OP_SET_STATE, &open);
    pliChainFileRecord(record);
  }
  // The record must leave the chain before storage is freed, or a later lookup by name would walk
  // into released memory.
  ~OpenFile() { pliUnchainFileRecord(record); }
  // Both blocks hold addresses inside this object, so a copy would be linked to the original.
  OpenFile(const OpenFile &) = delete;
  OpenFile &operator=(const OpenFile &) = delete;
};

// A file query's answer (for kind 0, `value` is the new page number).
intptr_t ask(PLI_FILE_DCL &file, int32_t kind, intptr_t value = -1) {
  // The request carries the address of value, which is both input and answer. If the query stores
  // nothing, the caller gets back what it passed, by default -1.
  PLI_QUERY_REQUEST q{0, &file, &value, kind};
  pliFileCall(pliFileBlock(&file), PLI_OP_QUERY, &q);
  return value;
}

TEST(FileBlocks, NotOpenBlockHead) {
  EXPECT_EQ(ORXBOFC1.self, &ORXBOFC1);
  EXPECT_EQ(ORXBOFC1.owner, &ORXBOFC1);
  EXPECT_EQ(ORXBOFC1.link, nullptr);
  EXPECT_EQ(ORXBOFC1.declaration, nullptr);
  // The state operation needs no request, so null is passed.
  EXPECT_EQ(pliFileCall(&ORXBOFC1, PLI_OP_STATE, nullptr), PLI_STATE_NEVER_OPENED);
}

TEST(FileBlocks, InvalidOperationRaisesError1009ForTheFile) {
  FileConstant f("F", PLI_ATTR_RECORD);
  PliTestFrame frame;
  int32_t oncode = 0;
  frame.on(PLI_ERROR, [&] {
    oncode = ORXPEOCD();
    frame.goTo(3);
  });
  PLI_STATEMENT_REQUEST request{0, &f.dcl, nullptr};
  // The call goes straight to the shared block, which belongs to no file; the file is known only
  // through the request's declaration.
  EXPECT_EQ(frame.run([&] { pliFileCall(&ORXBOFC1, PLI_OP_INVALID, &request); }), 3);
  EXPECT_EQ(oncode, 1009);
}

TEST(FileBlocks, ImplicitReadThatCannotOpenRaisesUndefinedfileThenError1016) {
  FileConstant f("NOWHERE", 0);
  PliTestFrame frame;
  std::vector<int32_t> seen;
  // This unit returns normally instead of leaving by GO TO. That lets the READ go on to its own
  // failure, which the ERROR unit then records as the second code.
  frame.onQualified(PLI_UNDEFINEDFILE, &f.dcl, [&] { seen.push_back(ORXPEOCD()); });
  frame.on(PLI_ERROR, [&] {
    seen.push_back(ORXPEOCD());
    frame.goTo(4);
  });
  PLI_STATEMENT_REQUEST request{0, &f.dcl, nullptr};
  EXPECT_EQ(frame.run([&] { pliFileCall(pliFileBlock(&f.dcl), PLI_OP_READ, &request); }), 4);
  // No DD variable names the file: ONCODE 84, then the statement fails.
  EXPECT_EQ(seen, (std::vector<int32_t>{84, 1016}));
  // The failed implicit open leaves no trace: the cell is still the not-open block and no record
  // stays on the chain.
  EXPECT_EQ(f.cell, &ORXBOFC1);
  EXPECT_EQ(pliFileRecords(), nullptr);
}

struct OpenFailure {
  uint32_t declared, excluded, given;
  uint8_t organization;
  int32_t oncode;
};

TEST(FileBlocks, OpenFailuresRaiseUndefinedfile) {
  // The rows give declared, excluded and given attributes, the organization byte and the expected
  // ONCODE.
  const OpenFailure cases[] = {
      {PLI_ATTR_RECORD, PLI_ATTR_STREAM, PLI_ATTR_STREAM, 0, 81}, // STREAM excluded
      {PLI_ATTR_RECORD, 0, PLI_ATTR_UNSUPPORTED, 0, 82},          // no organization takes it
      {0, 0, PLI_ATTR_STREAM, 16, 82},                            // REGIONAL(1) STREAM
      {PLI_ATTR_RECORD, 0, PLI_ATTR_PRINT, 16, 82},               // REGIONAL(1) PRINT
      {PLI_ATTR_RECORD, 0, PLI_ATTR_INPUT, 0, 84},                // no DD variable
  };
  for (const OpenFailure &c : cases) {
    FileConstant f("F", c.declared, c.excluded);
    // The organization is the first byte of the environment; the other fifteen are zero.
    uint8_t env[16] = {c.organization};
    f.dcl.environment = env;
    PliTestFrame frame;
    int32_t oncode = 0;
    // The unit only notes the code and returns, so the OPEN request ends by itself and the cell
    // can be checked afterwards.
    frame.onQualified(PLI_UNDEFINEDFILE, &f.dcl, [&] { oncode = ORXPEOCD(); });
    PLI_OPEN_OPTIONS options{};
    options.attributes = c.given;
    PLI_OPEN_REQUEST request{nullptr, &f.dcl, &options};
    frame.run([&] { pliFileCall(pliFileBlock(&f.dcl), PLI_OP_OPEN, &request); });
    EXPECT_EQ(oncode, c.oncode) << c.given;
    EXPECT_EQ(f.cell, &ORXBOFC1);
  }
}

TEST(FileBlocks, FindByNameNeedsEqualNameAndExternalBit) {
  FileConstant opened("PAY", PLI_ATTR_EXTERNAL | PLI_ATTR_RECORD);
  OpenFile open(opened, PLI_ATTR_RECORD);
  struct Case {
    std::string name;
    uint32_t attributes;
    int32_t found;
  } cases[] = {{"PAY", PLI_ATTR_EXTERNAL, 1},
               {"PAY", 0, 0},
               {"PA", PLI_ATTR_EXTERNAL, 0},
               {"PAYX", PLI_ATTR_EXTERNAL, 0}};
  // PA is shorter and PAYX longer than the open file's PAY, so comparing only the common leading
  // characters would wrongly match both.
  for (const Case &c : cases) {
    FileConstant other(c.name, c.attributes);
    PLI_FIND_REQUEST find{&other.dcl, nullptr, 0};
    pliFileCall(&ORXBOFC1, PLI_OP_FIND, &find);
    EXPECT_EQ(find.found, c.found) << c.name;
    if (c.found) {
      // The answer is the address of the record's cell, not the block in it.
      EXPECT_EQ(find.cell, &open.record->cell);
    }
  }
  // Closed: the record answers for itself.
  open.record->cell = &open.record->head;
  FileConstant again("PAY", PLI_ATTR_EXTERNAL);
  PLI_FIND_REQUEST find{&again.dcl, nullptr, 0};
  pliFileCall(&ORXBOFC1, PLI_OP_FIND, &find);
  // The three answers are 0 for no match, 1 for an open file and 2 for a record that is closed.
  EXPECT_EQ(find.found, 2);
}

TEST(FileBlocks, SameNamedOpenFileServesOpenReadQueryAndFlush) {
  FileConstant opened("OUT", PLI_ATTR_EXTERNAL | PLI_ATTR_STREAM);
  OpenFile open(opened, PLI_ATTR_STREAM | PLI_ATTR_OUTPUT | PLI_ATTR_PRINT);
  // Three different values, so that an answer taken from the wrong field shows.
  open.fcb.page_number = 4;
  open.fcb.line_number = 17;
  open.fcb.count = 3;

  FileConstant other("OUT", PLI_ATTR_EXTERNAL);
  EXPECT_EQ(ask(other.dcl, 4), 4);
  EXPECT_EQ(ask(other.dcl, 6), 17);
  // Kind 0 stores instead of fetching: the 9 given through the second constant must land in the
  // open file's FCB.
  ask(other.dcl, 0, 9);
  EXPECT_EQ(open.fcb.page_number, 9);

  flushes = 0;
  PLI_STATEMENT_REQUEST request{0, &other.dcl, nullptr};
  pliFileCall(pliFileBlock(&other.dcl), PLI_OP_FLUSH, &request);
  EXPECT_EQ(flushes, 1);
  // The declaration no longer points at the constant's own cell but at the record's, so later
  // statements find the open block directly.
  EXPECT_EQ(other.dcl.cell, &open.record->cell);

  // OPEN of another constant of the name attaches it; its READ goes to the open block.
  FileConstant third("OUT", PLI_ATTR_EXTERNAL);
  reads = 0;
  PLI_STATEMENT_REQUEST read{0, &third.dcl, nullptr};
  pliFileCall(pliFileBlock(&third.dcl), PLI_OP_READ, &read);
  EXPECT_EQ(third.dcl.cell, &open.record->cell);
  EXPECT_EQ(reads, 1);
}

TEST(FileBlocks, QueriesOfAFileNotOpen) {
  // The answer can depend on the declaration: kind 7 gives 0 for a RECORD file but raises ERROR
  // for a STREAM file.
  struct Case {
    int32_t kind;
    uint32_t attributes;
    intptr_t answer; // -1: ERROR 1010
  } cases[] = {{0, PLI_ATTR_STREAM, -1},
               {1, 0, -1},
               {2, 0, -1},
               {3, 0, 0},
               {4, 0, -1},
               {5, 0, 0},
               {6, 0, 0},
               {7, PLI_ATTR_RECORD, 0},
               {7, PLI_ATTR_STREAM, -1},
               {8, 0, -1}};
  for (const Case &c : cases) {
    FileConstant f("Q", c.attributes);
    PliTestFrame frame;
    int32_t oncode = 0;
    frame.on(PLI_ERROR, [&] {
      oncode = ORXPEOCD();
      frame.goTo(2);
    });
    // No row expects 77, so a query that returns without storing an answer is caught.
    intptr_t result = 77;
    PLI_QUERY_REQUEST q{0, &f.dcl, &result, c.kind};
    const intptr_t label = frame.run([&] { pliFileCall(pliFileBlock(&f.dcl), PLI_OP_QUERY, &q); });
    if (c.answer < 0) {
      EXPECT_EQ(label, 2) << c.kind;
      EXPECT_EQ(oncode, 1010) << c.kind;
    } else {
      EXPECT_EQ(result, c.answer) << c.kind;
    }
  }
}

TEST(FileBlocks, QueriesOfAnOpenRecordFile) {
  FileConstant f("R", PLI_ATTR_RECORD);
  OpenFile open(f, PLI_ATTR_RECORD | PLI_ATTR_INPUT);
  // Attached by hand: the file is not EXTERNAL, so a lookup by name would not match it to the open
  // record.
  f.dcl.cell = &open.record->cell;
  open.fcb.state_flags = 0x40;
  open.fcb.translation_flags = 0x80;
  open.fcb.handle = 0;
  EXPECT_EQ(ask(f.dcl, 1), 1);
  EXPECT_EQ(ask(f.dcl, 7), 1);
  // Asking a file that is not PRINT for its line number gives 0, unlike the page number below,
  // which raises ERROR.
  EXPECT_EQ(ask(f.dcl, 6), 0);
  PliTestFrame frame;
  int32_t oncode = 0;
  frame.on(PLI_ERROR, [&] {
    oncode = ORXPEOCD();
    frame.goTo(2);
  });
  // Page number of a file that is not PRINT.
  EXPECT_EQ(frame.run([&] { ask(f.dcl, 4); }), 2);
  EXPECT_EQ(oncode, 1010);
}

} // namespace
