/*
 * Builds the descriptors and data images that tests pass to the PL/I run time, and supplies a
 * simulated block whose ON-units are C++ functions. A PliTestFrame registers itself on
 * construction, takes its units next, then runs a body from which a unit may leave through goTo.
 * Its registration and entries hold addresses and offsets within the object, so it must not move
 * while registered. Further helpers fetch expected results from Python scripts and compiled COBOL
 * programs, and turn bytes into hex text and back.
 */
#include "pli_test_support.h"

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern "C" void orxTestSetExitSeam(void (*seam)(int32_t code));

namespace plitest {

// The scale is stored with 128 added: 0 becomes 128, 2 becomes 130 and -3 becomes 125, so it must
// lie between -128 and 127.
PLI_DESCRIPTOR fixedBin(int precision, int scale, uint8_t flags) {
  PLI_DESCRIPTOR d{};
  d.arith = {PLI_TYPE_FIXED_BIN, flags, static_cast<uint8_t>(precision),
             static_cast<uint8_t>(scale + 128)};
  return d;
}

PLI_DESCRIPTOR fixedDec(int precision, int scale, uint8_t flags) {
  PLI_DESCRIPTOR d{};
  d.arith = {PLI_TYPE_FIXED_DEC, static_cast<uint8_t>(flags | PLI_FLAG_DECIMAL),
             static_cast<uint8_t>(precision), static_cast<uint8_t>(scale + 128)};
  return d;
}

// Precision counts binary digits, and the hexadecimal formats get the same 24, 53 or 64 as their
// binary counterparts. The closing 0x80 is scale 0 in the biased form used by fixedBin.
PLI_DESCRIPTOR floatDesc(FloatFormat format, bool complex) {
  uint8_t flags = complex ? PLI_FLAG_COMPLEX : 0;
  uint8_t precision = 24;
  switch (format) {
  case FloatFormat::Short:
    break;
  case FloatFormat::Long:
    flags |= PLI_FLAG_LONG, precision = 53;
    break;
  case FloatFormat::Extended:
    flags |= PLI_FLAG_EXTENDED, precision = 64;
    break;
  case FloatFormat::HexShort:
    flags |= PLI_FLAG_HEX;
    break;
  case FloatFormat::HexLong:
    flags |= PLI_FLAG_HEX | PLI_FLAG_LONG, precision = 53;
    break;
  case FloatFormat::HexExtended:
    flags |= PLI_FLAG_HEX | PLI_FLAG_EXTENDED, precision = 64;
    break;
  }
  PLI_DESCRIPTOR d{};
  d.arith = {PLI_TYPE_FLOAT, flags, precision, 0x80};
  return d;
}

PLI_DESCRIPTOR stringDesc(uint8_t form, uint32_t length, uint8_t flags) {
  PLI_DESCRIPTOR d{};
  d.str.cls = 2;
  d.str.form = form;
  d.str.flags = flags;
  d.str.length = length;
  return d;
}

// The dimension count is at offset 8, the extent of dimension k at 12k+8, its stride at 12k+12,
// and the element descriptor follows the last stride. With two dimensions the extents are at 20
// and 32, the strides at 24 and 36, the element at 40, and the block is 48 bytes long.
Bytes arrayDesc(const std::vector<Dimension> &dimensions, const PLI_DESCRIPTOR &element,
                uint8_t described, uint8_t byte0) {
  auto n = static_cast<int32_t>(dimensions.size());
  Bytes b(static_cast<size_t>(12 * n + 24), 0);
  b[0] = byte0;
  b[1] = described;
  auto put = [&b](size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); };
  put(8, n);
  for (int32_t k = 1; k <= n; ++k) {
    put(static_cast<size_t>(12 * k + 8), dimensions[k - 1].extent);
    put(static_cast<size_t>(12 * k + 12), dimensions[k - 1].stride);
  }
  std::memcpy(b.data() + 12 * n + 16, &element, sizeof element);
  return b;
}

// Packed decimal holds two digits per byte with the sign in the last half-byte. For "-12.3" with
// precision 5 and scale 2 the digits become 1230, then 01230, and the bytes 01 23 0D. A nonzero
// sign replaces the derived C or D and must fit in four bits.
Bytes pack(std::string_view text, int precision, int scale, uint8_t sign) {
  bool negative = false;
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+'))
    negative = text[i++] == '-';
  std::string whole, fraction;
  bool point = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == '.') {
      point = true;
      continue;
    }
    if (c < '0' || c > '9')
      throw std::invalid_argument("pack: not a decimal text");
    (point ? fraction : whole) += c;
  }
  std::string digits = whole;
  // Missing fraction digits become zeros and surplus ones are cut without rounding.
  for (int k = 0; k < scale; ++k)
    digits += k < static_cast<int>(fraction.size()) ? fraction[k] : '0';
  // A negative scale drops low-order digits: 12300 with scale -2 is stored as 123, and a number
  // with too few digits becomes zero.
  if (scale < 0)
    digits =
        digits.size() > static_cast<size_t>(-scale) ? digits.substr(0, digits.size() + scale) : "";
  size_t len = static_cast<size_t>(precision / 2 + 1);
  size_t nibbles = 2 * len - 1;
  if (digits.size() < nibbles)
    digits.insert(0, nibbles - digits.size(), '0');
  // Digits that do not fit are lost from the left. An even precision leaves room for one digit
  // more, which is kept: 12345 with precision 4 gives 12 34 5C.
  digits = digits.substr(digits.size() - nibbles);
  Bytes out(len);
  for (size_t k = 0; k < len; ++k) {
    uint8_t hi = static_cast<uint8_t>(digits[2 * k] - '0');
    uint8_t lo = k + 1 < len ? static_cast<uint8_t>(digits[2 * k + 1] - '0')
                             : (sign != 0 ? sign : (negative ? 0xD : 0xC));
    out[k] = static_cast<uint8_t>((hi << 4) | lo);
  }
  return out;
}

std::string hex(const void *data, size_t size) {
  std::string s;
  const auto *p = static_cast<const uint8_t *>(data);
  char buf[4];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(buf, sizeof buf, i == 0 ? "%02X" : " %02X", p[i]);
    s += buf;
  }
  return s;
}

std::string hexText(std::string_view text) {
  std::string s = hex(text.data(), text.size());
  std::erase(s, ' ');
  return s;
}

// Characters that are not hex digits are skipped, so the spaced output of hex can be read back.
// Digits pair up across separators, and an odd last digit is dropped.
Bytes fromHex(std::string_view text) {
  Bytes out;
  int nibble = -1;
  for (char c : text) {
    int v;
    if (c >= '0' && c <= '9')
      v = c - '0';
    else if (c >= 'A' && c <= 'F')
      v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      v = c - 'a' + 10;
    else
      continue;
    if (nibble < 0) {
      nibble = v;
    } else {
      out.push_back(static_cast<uint8_t>((nibble << 4) | v));
      nibble = -1;
    }
  }
  return out;
}

// The 2-byte length is in the machine's byte order and does not count itself; text must be shorter
// than 65536 bytes.
Bytes varying(std::string_view text) {
  Bytes out(2 + text.size());
  uint16_t len = static_cast<uint16_t>(text.size());
  std::memcpy(out.data(), &len, 2);
  std::memcpy(out.data() + 2, text.data(), text.size());
  return out;
}

void setExitSeam(void (*seam)(int32_t code)) { orxTestSetExitSeam(seam); }

namespace {

// The frame argument is not a stack frame but the address of the stored Unit, placed in the entry
// when the unit was added.
void trampoline(const PLI_ONUNIT_ENTRY *, void *frame) {
  (*static_cast<PliTestFrame::Unit *>(frame))();
}

} // namespace

// The name is cut to 64 bytes behind a 2-byte length. The record is located by its offset from
// this object, and the plain units by a 16-bit offset from the record.
PliTestFrame::PliTestFrame(std::string_view name) {
  size_t n = name.size() < 64 ? name.size() : 64;
  uint16_t len = static_cast<uint16_t>(n);
  std::memcpy(name_, &len, 2);
  std::memcpy(name_ + 2, name.data(), n);
  block_.frame_offset = static_cast<int32_t>(reinterpret_cast<uint8_t *>(&record_) -
                                             reinterpret_cast<uint8_t *>(this));
  block_.flags = PLI_BLOCK_HAS_ONUNITS;
  block_.name = name_;
  record_.plain_offset = static_cast<uint16_t>(reinterpret_cast<uint8_t *>(plain_) -
                                               reinterpret_cast<uint8_t *>(&record_));
  registration_.descriptor = &ORX_HANDLER_DESCRIPTOR;
  registration_.frame_base = this;
  registration_.block_info = &block_;
  // Registration comes last, once the descriptor, base and block it refers to are filled in.
  kbrRegisterFrame(&registration_);
}

PliTestFrame::~PliTestFrame() { kbrUnregisterFrame(&registration_); }

// Bits count from the high end of each byte: code 10 sets 0x20 in byte 1. The record and the block
// each carry a mask, and both must agree.
void PliTestFrame::setMask(uint8_t code) {
  record_.onunit_mask[code / 8] |= static_cast<uint8_t>(0x80 >> (code % 8));
  block_.onunit_mask[code / 8] |= static_cast<uint8_t>(0x80 >> (code % 8));
}

PLI_ONUNIT_ENTRY *PliTestFrame::addPlain(uint8_t code, uint8_t state) {
  if (plainCount_ >= kMaxUnits)
    throw std::length_error("PliTestFrame: too many ON-units");
  PLI_ONUNIT_ENTRY *e = &plain_[plainCount_++];
  e->code = code;
  e->state = state;
  setMask(code);
  return e;
}

// Entries and functions are counted separately, because onSystem and onNull take an entry without
// a function.
void PliTestFrame::on(uint8_t code, Unit unit, uint8_t state) {
  PLI_ONUNIT_ENTRY *e = addPlain(code, state);
  units_[unitCount_] = std::move(unit);
  e->code_address = &trampoline;
  e->frame = &units_[unitCount_++];
}

void PliTestFrame::onSystem(uint8_t code, bool snap) {
  addPlain(code, static_cast<uint8_t>(PLI_ONUNIT_ESTABLISHED | PLI_ONUNIT_SYSTEM |
                                      (snap ? PLI_ONUNIT_SNAP : 0)));
}

void PliTestFrame::onNull(uint8_t code) {
  addPlain(code, PLI_ONUNIT_ESTABLISHED | PLI_ONUNIT_NULL);
}

void PliTestFrame::onAny(Unit unit) {
  if (plainCount_ >= kMaxUnits)
    throw std::length_error("PliTestFrame: too many ON-units");
  // The catch-all unit goes in front of the units present so far. Shifting the entries is harmless
  // because they point into units_, whose elements stay put.
  for (int i = plainCount_; i > 0; --i)
    plain_[i] = plain_[i - 1];
  ++plainCount_;
  // The shift leaves a copy of the old first entry here, which has to be cleared first.
  plain_[0] = {};
  plain_[0].code = PLI_NEWCONDITION;
  plain_[0].state = PLI_ONUNIT_ESTABLISHED;
  setMask(PLI_NEWCONDITION);
  units_[unitCount_] = std::move(unit);
  plain_[0].code_address = &trampoline;
  plain_[0].frame = &units_[unitCount_++];
}

// Qualified units form a list with the newest first, reached from the record. They do not touch
// the masks, which describe plain units only.
void PliTestFrame::onQualified(uint8_t code, void *qualifier, Unit unit) {
  if (qualifiedCount_ >= kMaxUnits)
    throw std::length_error("PliTestFrame: too many ON-units");
  PLI_QUALIFIED_ONUNIT *q = &qualified_[qualifiedCount_++];
  q->entry.code = code;
  q->entry.state = PLI_ONUNIT_ESTABLISHED;
  units_[unitCount_] = std::move(unit);
  q->entry.code_address = &trampoline;
  q->entry.frame = &units_[unitCount_++];
  q->qualifier = qualifier;
  q->next = record_.qualified;
  record_.qualified = q;
}

// The block flags are only ever added, so by_frame stays in force through later calls that pass
// false; the underflow setting in the record is replaced each time.
void PliTestFrame::setEnablement(const uint8_t mask[4], bool by_frame, bool underflow_on) {
  std::memcpy(block_.enable_mask, mask, 4);
  block_.flags |= PLI_BLOCK_HAS_ENABLEMENT;
  if (by_frame)
    block_.flags |= PLI_BLOCK_UNDERFLOW_BY_FRAME;
  record_.flags = underflow_on ? 0x80 : 0;
}

// The resume point is kept in the same record that goTo names, so goTo belongs inside a run of its
// own frame.
intptr_t PliTestFrame::run(const std::function<void()> &body) {
  return kbrResumePoint(&record_.resume_buffer, [&body] { body(); });
}

void PliTestFrame::goTo(intptr_t label) { ORXPEJMP(&record_, label); }

unsigned testSeed(unsigned fallback) {
  const char *s = std::getenv("ORX_TEST_SEED");
  return s != nullptr ? static_cast<unsigned>(std::strtoul(s, nullptr, 10)) : fallback;
}

std::vector<std::string> runOracle(const std::string &script, const std::string &input) {
  const char *dir = std::getenv("ORX_TEST_TMPDIR");
  // The process number keeps test programs that run side by side from overwriting each other's
  // input.
  std::string path =
      std::string(dir != nullptr ? dir : "/tmp") + "/oracle_input_" + std::to_string(getpid());
  std::ofstream(path) << input;
  const char *root = std::getenv("ORX_SOURCE_DIR");
  std::string cmd = std::string("python3 ") + (root != nullptr ? root : ".") +
                    "/pliruntime/tests/oracle/" + script + " < " + path;
  std::vector<std::string> lines;
  FILE *p = popen(cmd.c_str(), "r");
  if (p == nullptr)
    throw std::runtime_error("cannot run " + cmd);
  char buf[512];
  std::string line;
  while (std::fgets(buf, sizeof buf, p) != nullptr) {
    line += buf;
    // A line longer than the buffer arrives in pieces, which are joined until the newline comes.
    // The script must end its last line with one, or that line is not returned.
    if (line.back() != '\n')
      continue;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
      line.pop_back();
    lines.push_back(line);
    line.clear();
  }
  int status = pclose(p);
  // The input file is removed before the status is examined, so a failing script leaves none
  // behind.
  std::remove(path.c_str());
  if (status != 0)
    throw std::runtime_error(cmd + " failed");
  return lines;
}

Bytes runCobol(const std::string &source, const std::string &options) {
  const char *tmp = std::getenv("ORX_TEST_TMPDIR");
  std::string dir = std::string(tmp != nullptr ? tmp : "/tmp") + "/pli_cobol_XXXXXX";
  // mkdtemp replaces the X characters in place, so dir holds the real folder name from here on.
  if (mkdtemp(dir.data()) == nullptr)
    throw std::runtime_error("cannot create " + dir);
  std::ofstream(dir + "/batch.cob") << source;
  std::string compile =
      "cd " + dir + " && cobc -free -x " + options + " -o batch batch.cob >cobc.log 2>&1";
  bool compiled = std::system(compile.c_str()) == 0;
  Bytes out;
  // Stays -1, and so counts as a failure, if the program cannot be started.
  int status = -1;
  if (compiled) {
    FILE *p = popen((dir + "/batch").c_str(), "r");
    if (p != nullptr) {
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.insert(out.end(), buf, buf + n);
      status = pclose(p);
    }
  }
  // The compiler's messages must be read now, as the folder holding them is deleted next.
  std::string log;
  if (!compiled) {
    std::ifstream in(dir + "/cobc.log");
    log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string rm = "rm -rf " + dir;
  // The removal stands first in the condition so that it runs whether or not the program compiled
  // and succeeded.
  if (std::system(rm.c_str()) != 0 || !compiled || status != 0)
    throw std::runtime_error("cobc " + options + ": " + (compiled ? "batch failed" : log));
  return out;
}

// The ERROR unit notes the code and leaves the body through goTo, so statements after the failing
// one do not run. The answer is 0 if ERROR was not raised.
int32_t errorOncode(const std::function<void()> &body) {
  PliTestFrame frame;
  int32_t oncode = 0;
  frame.on(PLI_ERROR, [&] {
    oncode = ORXPEOCD();
    frame.goTo(2);
  });
  frame.run(body);
  return oncode;
}

} // namespace plitest
