// Seeded mutations of expression texts and of the debuggee's tables end
// without a crash, a hang or a sanitizer report, and leave the evaluator usable.
#include "eval_fixture.hpp"
#include "expression_entries.hpp"
#include "plisym_program.hpp"

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace plieval;

// Without ORX_TEST_SEED the seed is fixed, so runs repeat. The variable is read as decimal, and
// text with no leading digits gives 0. The table tests add 1 and 2 so that each test draws its own
// sequence.
unsigned seed() {
  const char *text = std::getenv("ORX_TEST_SEED");
  return text != nullptr ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : 20261219u;
}

// The names here are those SetUp declares. The first entry matters: mutateTables picks index 0
// more often than the rest, so a text that needs the tables belongs there.
const char *const kTexts[] = {"A.B(2) > 100",
                              "1+2",
                              "a.5",
                              "2147483648",
                              "1_000",
                              "'it''s'",
                              "'abc'x",
                              "'ABC'XN",
                              "'F'B4",
                              "/* a /* b */ c",
                              "a|b",
                              "**=",
                              "-a*b",
                              "p -> x",
                              "NEW(:T:)",
                              "A(*,2)",
                              "'0101'B & '11'B",
                              "-'12'",
                              "S || V = 'abc  xyz'",
                              "M(2,1) = 40",
                              "A.C",
                              "P -> N = 77",
                              "(1+2)*3 ^= 9",
                              "1.5E+123456",
                              "'C1C2'GX",
                              "X = 5;",
                              "ISLL(1, 33) = 2",
                              "HBOUND(M, 2)",
                              "HEX(A.B(2), '-')",
                              "HEXIMAGE(ADDR(S), 5, ' ')",
                              "PTRADD(P, 4) -> N",
                              "OFFSET(P, S)",
                              "IAND(M(1,1), 7, C)",
                              "INDEX(V, 'xy', 2)",
                              "SEARCHR(S, 'a')",
                              "LENGTH(V) + MAXLENGTH(V)",
                              "ATAN(1E0, C)",
                              "SQRT(A.B(3))",
                              "DIM(M)"};

class Hostile : public EvalFixture {
protected:
  void SetUp() override {
    EvalFixture::SetUp();
    build("DCL 1 A, 2 B(2:3) FIXED DEC(7,2), 2 C FIXED BIN(15); DCL M(2,3) FIXED BIN(31);"
          " DCL S CHAR(5); DCL V CHAR(8) VAR; DCL P POINTER; DCL N FIXED BIN(31) BASED(P);");
  }
  // Can be called again within a test: it replaces the program, the segments, the stack and the
  // mapped memory. The classes given to '|' and '^' let the texts use them as operators, which the
  // default class table does not allow.
  void build(const std::string &declarations) {
    program_ = std::make_unique<plisym::Program>(declarations);
    plisym::RuntimeImage image;
    image.option8 = 0x20;
    image.option10 = 31;
    plisym::Table classes{};
    classes['|'] = 1;
    classes['^'] = 2;
    image.classes = classes;
    segments_ = program_->layout(image);
    engine_.stack = {{kInner, 0x00120000, 0x0011F000}};
    engine_.symbol("_SFI", image.sfi_offset, {kInner});
    restore();
  }
  // segments_ holds the intact image, while mutations go only to engine memory through poke.
  // Mapping segments_ afresh therefore undoes every edit.
  void restore() {
    engine_.memory.clear();
    for (auto &segment : segments_)
      engine_.map(segment.address, segment.bytes);
  }
  // Takes one text through build, evaluate, format, test and validate, and ignores refusals, since
  // a mutated text or table may rightly be refused. What matters is that each record handed out is
  // given back. A refused build returns at once because there is no representation to free.
  void run(const std::string &text) {
    ExprIntRep rep = nullptr;
    if (DBGBUILDEXPRINTREP(text.c_str(), kInner, 0, 0, &rep) != 0)
      return;
    EvalResultInfo result = nullptr;
    const char *message = nullptr;
    // 32 is the success code, and only then is there a result to format and free. The test and
    // validate calls below run even after a failed evaluation, so they meet the damaged tables
    // too.
    if (DBGEVALUATEEXPR(rep, kInner, &result, &message) == 32) {
      const char *value = nullptr;
      DBGFORMATTREEVALUE(nullptr, 0, result, &value);
      DBGFORMATTREEVALUE(nullptr, 1, result, &value);
      DBGFREEEVALRESULTINFO(result);
    }
    DBGTESTEXPR(rep, kInner);
    TypeResultInfo info = nullptr;
    // Type information is freed only for the return value 2; other answers are taken to hand out
    // none.
    if (DBGVALIDATEEXPR(rep, kInner, &info) == 2)
      DBGFREETYPERESULTINFO(info);
    DBGFREEEXPRINTREP(rep);
  }
  // rounds runs of one to three edits of the tables (everything but the
  // storage of the variables), each followed by one of texts.
  void mutateTables(unsigned seed, int rounds, const char *const *texts, size_t count,
                    const char *last) {
    std::mt19937 random(seed);
    std::vector<size_t> tables;
    // 0x00120000 is the address build puts in the stack entry. Leaving out that segment aims every
    // edit at descriptions of data, not at the data.
    for (size_t i = 0; i < segments_.size(); ++i)
      if (segments_[i].address != 0x00120000)
        tables.push_back(i);
    for (int i = 0; i < rounds; ++i) {
      // Each round starts from the intact image, so a failure depends on at most three edits and
      // not on earlier rounds.
      restore();
      const int edits = 1 + static_cast<int>(random() % 3);
      for (int e = 0; e < edits; ++e) {
        const plisym::Segment &segment = segments_[tables[random() % tables.size()]];
        // Reads the current engine memory and not segments_, so a second edit to the same segment
        // in a round adds to the first instead of undoing it.
        plisym::Bytes bytes =
            engine_.peek(segment.address, static_cast<uint32_t>(segment.bytes.size()));
        const size_t at = random() % bytes.size();
        switch (random() % 3) {
        case 0:
          bytes[at] = static_cast<uint8_t>(random());
          break;
        case 1: // a count or offset word made large
          // Rounds down to a word boundary and fills that word: at = 14 gives bytes 12 to 15. The
          // min stops the fill at the end of a segment whose size is not a multiple of four.
          for (size_t k = at & ~size_t{3}; k < std::min(bytes.size(), (at & ~size_t{3}) + 4); ++k)
            bytes[k] = 0xFF;
          break;
        default:
          // Flips exactly one bit, a small change that can leave the rest of a flag byte or count
          // plausible.
          bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8));
          break;
        }
        engine_.poke(segment.address, bytes);
      }
      // One draw in four forces the first text, and the others choose among all texts, the first
      // included.
      run(texts[random() % 4 == 0 ? 0 : random() % count]);
    }
    // With the tables intact again, last must run and the keep pool must hold just what
    // poolKeptBytes accounts for. Any record lost in any round shows up here.
    restore();
    run(last);
    EXPECT_EQ(poolUsedBytes(keep_pool), poolKeptBytes());
  }
  std::unique_ptr<plisym::Program> program_;
  std::vector<plisym::Segment> segments_;
};

TEST_F(Hostile, MutatedTexts) {
  std::mt19937 random(seed());
  const std::string alphabet = "ABXNab019'\"().,:;*/+-=<>^|&_ %\x1A\xC1\x81";
  for (int i = 0; i < 10000; ++i) {
    std::string text = kTexts[random() % std::size(kTexts)];
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      // The position may equal the text's length, so an insertion can append. Erasing and
      // replacing need an existing character and do nothing there.
      const size_t at = text.empty() ? 0 : random() % (text.size() + 1);
      switch (random() % 4) {
      case 0:
        text.insert(at, 1, alphabet[random() % alphabet.size()]);
        break;
      case 1:
        if (at < text.size())
          text.erase(at, 1);
        break;
      case 2:
        if (at < text.size())
          text[at] = alphabet[random() % alphabet.size()];
        break;
      default:
        // Adds 0 to 39 opening parentheses at once. Four such edits can nest a text more than 150
        // deep, which tests the parser's recursion.
        text.insert(at, std::string(random() % 40, '('));
        break;
      }
    }
    // Compares the surplus over poolKeptBytes, not the raw use, so growth that the evaluator
    // accounts for is no failure. The baseline is taken anew for each text, so a loss is reported
    // once, with the text that caused it.
    const size_t before = poolUsedBytes(keep_pool) - poolKeptBytes();
    run(text);
    if (poolUsedBytes(keep_pool) - poolKeptBytes() != before)
      ADD_FAILURE() << "kept storage after: " << text;
  }
  // Still usable, and every record given back.
  run("A.B(2) > 100");
  EXPECT_EQ(poolUsedBytes(keep_pool), poolKeptBytes());
}

TEST_F(Hostile, MutatedTables) {
  mutateTables(seed() + 1, 10000, kTexts, std::size(kTexts), "A.B(2) > 100");
}

// Blocks inside blocks, overlays, type definitions and member tables.
TEST_F(Hostile, MutatedBlocksTypesAndOverlays) {
  // Replaces the program from SetUp, so kTexts no longer fit and the test brings its own texts.
  build("DEFINE ORDINAL color (red, green, blue); DEFINE STRUCTURE 1 node, 2 a FIXED BIN(31),"
        " 2 b CHAR(2); DCL S CHAR(8); DCL 1 T(2), 2 U FIXED BIN(15), 2 W(2) CHAR(1);"
        " DCL H HANDLE(node); DCL R(2) TYPE node; DCL K ORDINAL color;"
        " BEGIN; DCL D CHAR(3) DEFINED(S) POSITION(2); DCL B(4) BIT(3) UNALIGNED;");
  const char *const texts[] = {"D = 'bcd'",         "T(2).W(1) = 'x'", "H => a = 1",
                               "R(2).b = 'ok'",     "B(3) = '1'B",     "S || D",
                               "LAST(:color:) = K", "SIZE(:node:)",    "BIND(:node, ADDR(S):) => b",
                               "T.U(1) + 1"};
  // H points at S.
  const uint32_t h = program_->symbol("H").data, target = program_->symbol("S").data;
  // Finds the segment that holds all four bytes of H and writes the address of S there. The write
  // goes to segments_, so the handle survives each restore in mutateTables. S has 8 bytes, enough
  // for the 6 of a node.
  for (auto &segment : segments_)
    if (segment.address <= h && h + 4 <= segment.address + segment.bytes.size())
      plisym::writeWord(segment.bytes, h - segment.address, target);
  restore();
  // On the intact image every text evaluates.
  for (const char *text : texts) {
    // A text refused even on the intact image would make its mutation rounds worth little, so each
    // one is proved first. The ASSERT leaves before a representation that was not built is used.
    ExprIntRep rep = nullptr;
    ASSERT_EQ(DBGBUILDEXPRINTREP(text, kInner, 0, 0, &rep), 0) << text;
    EvalResultInfo result = nullptr;
    const char *message = nullptr;
    EXPECT_EQ(DBGEVALUATEEXPR(rep, kInner, &result, &message), 32) << text;
    if (result != nullptr)
      DBGFREEEVALRESULTINFO(result);
    DBGFREEEXPRINTREP(rep);
  }
  // The closing text has to be valid for this program, hence D and not the A.B(2) of the other
  // tests.
  mutateTables(seed() + 2, 5000, texts, std::size(texts), "D = D");
}

} // namespace
