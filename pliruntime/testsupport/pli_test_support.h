// What tests of the PL/I run time build the way compiled code builds it:
// descriptors, packed values and PL/I frames with ON-units.
#pragma once

#include "orxws20.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plitest {

using Bytes = std::vector<uint8_t>;

// Arithmetic descriptors.
PLI_DESCRIPTOR fixedBin(int precision, int scale = 0, uint8_t flags = 0);
PLI_DESCRIPTOR fixedDec(int precision, int scale = 0, uint8_t flags = 0);
enum class FloatFormat { Short, Long, Extended, HexShort, HexLong, HexExtended };
PLI_DESCRIPTOR floatDesc(FloatFormat format, bool complex = false);
// String descriptors: form (PLI_FORM_*), length, flags.
PLI_DESCRIPTOR stringDesc(uint8_t form, uint32_t length, uint8_t flags = 0);
// An array descriptor of the aggregate entries: per dimension its extent and
// stride, then the elements' string descriptor; byte 1 says whether the
// element descriptor is given.
struct Dimension {
  int32_t extent, stride;
};
Bytes arrayDesc(const std::vector<Dimension> &dimensions, const PLI_DESCRIPTOR &element,
                uint8_t described = 1, uint8_t byte0 = 0);

// Packed bytes of a decimal text ("-123.45") for FIXED DECIMAL(p, q); the value
// is truncated to q fraction digits. sign overrides the sign nibble when not 0.
Bytes pack(std::string_view text, int precision, int scale = 0, uint8_t sign = 0);
// "12 34 5C" for the bytes.
std::string hex(const void *data, size_t size);
inline std::string hex(const Bytes &b) { return hex(b.data(), b.size()); }
// The bytes of text as hex digits without separators (one word for an oracle).
std::string hexText(std::string_view text);
Bytes fromHex(std::string_view text);

// While alive, every signal resumes at once (the base library's test switch).
class ResumeAll {
public:
  ResumeAll() { kbrSetResumeAll(1); }
  ~ResumeAll() { kbrSetResumeAll(0); }
  ResumeAll(const ResumeAll &) = delete;
  ResumeAll &operator=(const ResumeAll &) = delete;
};

// While alive, every signal is shown to WATCH and then resumes at once.
class SignalWatch {
public:
  explicit SignalWatch(KBR_SIGNAL_WATCH watch) {
    kbrSetSignalWatch(watch);
    kbrSetResumeAll(1);
  }
  ~SignalWatch() {
    kbrSetResumeAll(0);
    kbrSetSignalWatch(nullptr);
  }
  SignalWatch(const SignalWatch &) = delete;
  SignalWatch &operator=(const SignalWatch &) = delete;
};

// Sees the full exit code before ORXTERM ends the process.
void setExitSeam(void (*seam)(int32_t code));

// A PL/I block's frame: handler descriptor, block information, frame record and
// ON-unit entries whose code is a C++ function, registered with the base
// library while the object lives. Create it as a local variable.
class PliTestFrame {
public:
  using Unit = std::function<void()>;

  explicit PliTestFrame(std::string_view name = "TESTPROC");
  ~PliTestFrame();
  PliTestFrame(const PliTestFrame &) = delete;
  PliTestFrame &operator=(const PliTestFrame &) = delete;

  // ON code with a body; state gives the entry's state bits.
  void on(uint8_t code, Unit unit, uint8_t state = PLI_ONUNIT_ESTABLISHED);
  // ON code SYSTEM, optionally with SNAP.
  void onSystem(uint8_t code, bool snap = false);
  // A null ON-unit.
  void onNull(uint8_t code);
  // An entry of the catch-all form (the block's first entry, code 26).
  void onAny(Unit unit);
  // A qualified ON-unit (file or condition name).
  void onQualified(uint8_t code, void *qualifier, Unit unit);

  // Runs body under the frame's resume point: 0 when it returns, the label when
  // a GO TO to this frame arrives.
  intptr_t run(const std::function<void()> &body);
  [[noreturn]] void goTo(intptr_t label);

  // Enablement information: the block enables the conditions of mask; with
  // by_frame, UNDERFLOW is enabled by the frame record's flag instead.
  void setEnablement(const uint8_t mask[4], bool by_frame = false, bool underflow_on = false);

  PLI_FRAME_RECORD *record() { return &record_; }
  const PLI_BLOCK_INFO *blockInfo() const { return &block_; }

private:
  static constexpr int kMaxUnits = 12;
  PLI_ONUNIT_ENTRY *addPlain(uint8_t code, uint8_t state);
  void setMask(uint8_t code);

  KBR_REGISTRATION registration_{};
  PLI_BLOCK_INFO block_{};
  uint8_t name_[66]{};
  PLI_FRAME_RECORD record_{};
  PLI_ONUNIT_ENTRY plain_[kMaxUnits + 1]{};
  PLI_QUALIFIED_ONUNIT qualified_[kMaxUnits]{};
  Unit units_[2 * kMaxUnits];
  int plainCount_ = 0;
  int qualifiedCount_ = 0;
  int unitCount_ = 0;
};

// The ONCODE of an ERROR that body raises (its ON-unit leaves body with GO
// TO), or 0 when none is raised.
int32_t errorOncode(const std::function<void()> &body);

// The seed of a seeded test: ORX_TEST_SEED when set, else fallback.
unsigned testSeed(unsigned fallback);

// Runs script (a file of pliruntime/tests/oracle/) under python3 on input;
// its output lines without line ends. Throws when the script fails.
std::vector<std::string> runOracle(const std::string &script, const std::string &input);

// Compiles a free-format COBOL program with cobc and options in a fresh
// temporary folder, runs it and returns the raw bytes of its output. Throws
// when it does not compile or run.
Bytes runCobol(const std::string &source, const std::string &options = "");

// A VARYING string (16-bit length, characters) for names.
Bytes varying(std::string_view text);

} // namespace plitest
