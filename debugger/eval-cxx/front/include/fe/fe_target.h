// The target description and the code-generation options of the front end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace orx::fe {

struct FeIdent;

// Sizes, alignments, entry-point names and conventions of the target, read through one global.
// Type indexes of the two tables: 0 void, 1 a one-byte type, 2 char, 3 short, 4 wide character,
// 5 bit-field unit, 6 int, 7 32-bit integer, 8 long, 9 long long, 10 float, 11 double,
// 12 long double, 13 extended floating, 14 pointer, 15 a further 4-byte entry.
struct FeTarget {
  uint8_t sizes[16];
  uint8_t longLong;
  uint8_t aligns[16];
  uint8_t value34;
  uint8_t group5[8]; // the last two go into every new class's packing record
  FeIdent *entryNames[3];
  uint32_t word9;
  uint8_t switches[31];
  int16_t values16[5]; // [0] the exception-object buffer size
  uint32_t pattern;
  uint8_t byte13;
  uint32_t word255;
  uint32_t word6;
  uint8_t zeros14[7];
  uint32_t word2;
  uint32_t word1;
  uint8_t last9[9];
  // What the lexical layer reads besides the tables.
  uint8_t charSetIndicator; // 1: literals carry no code-set name
  uint8_t sizeFlag;         // read by feAdjustSize
  // What a new alignment rule starts from.
  uint16_t alignDefault;    // a rule's second size
  uint16_t alignSecond;     // a rule's fourth size
  uint16_t alignThird;      // the second size of the natural rule (kind 1)
  uint8_t alignDefaultKind; // the kind of a rule made under a name

  // The generic description every target starts from.
  void init();
  FeIdent *setFirstEntryName(const char *text);
  FeIdent *setSecondEntryName(const char *text);
  FeIdent *setThirdEntryName(const char *text);
  unsigned wideCharSize() const { return sizes[4]; }
  // Whether IDENT names one of the target's built-in functions; the generic description has none.
  bool knowsBuiltinFunction(const FeIdent *) const { return false; }

  // The settings of the switch table that the front end reads by name.
  uint8_t &message3700Given() { return switches[9]; } // given at most once per run
  uint8_t variableArrayValue() const { return switches[10]; }
  bool hasArrayOperators() const { return switches[11]; } // operator new[] and delete[]
  bool arrayHelpersTakeFunctionPointers() const { return switches[15]; }
  uint8_t parserSwitch() const { return switches[17]; }
  uint8_t runtimeHelperMode() const { return switches[21]; }
  // The four further declaration modes; the third is the linkage of the array helpers' pointers.
  uint8_t declarationMode(int n) const { return switches[22 + n]; }
  bool flaggedPointersHaveOwnCode() const { return switches[26]; }
  bool throwGenerationSwitch() const { return switches[28]; }
  bool layoutExceptionSwitch() const { return switches[29]; }
  bool exceptionStateHasEsp() const { return switches[30]; }
  int16_t exceptionBufferSize() const { return values16[0]; }
  // 0: a static data member declared in a class gets its definition record from the declaration.
  uint8_t staticMemberDefinitionMode() const { return last9[6]; }
};

// The description in use: the one the driver selected, else the generic one.
const FeTarget &feCurrentTarget();

// The size and alignment of the built-in type of LETTER ('v', 'c', 's', 'w', 'i', 't', 'l', 'L',
// 'f', 'd', 'r'); FALLBACK for any other letter.
uint32_t feTargetSize(char letter, uint32_t fallback);
uint32_t feTargetAlignment(char letter, uint32_t fallback);

class FeBuiltinType;
// `unsigned int` (the size type of allocation functions) and `unsigned short` (stands in for the
// wide character wherever the intermediate code needs an integer type).
FeBuiltinType *feUnsignedIntType();
// The built-in `int`.
FeBuiltinType *feIntType();

// The generation support object shared by the node classes.
void *sharedGenerationSupport();

// Sixty-five settings, numbered from 1 as the generation layers name them; each holds its
// default until a derived class or an option changes it.
class FeCodeGenOptions {
public:
  static constexpr int kFieldCount = 65;

  FeCodeGenOptions();
  virtual ~FeCodeGenOptions() = default;
  FeCodeGenOptions(const FeCodeGenOptions &) = delete;
  FeCodeGenOptions &operator=(const FeCodeGenOptions &) = delete;

  uint32_t field(int n) const { return fields_.at(static_cast<std::size_t>(n)); }
  void setField(int n, uint32_t value) { fields_.at(static_cast<std::size_t>(n)) = value; }

  // Writes the pair record (operator 43) of the current segment on STREAM.
  void emitSegmentRecord(uint8_t stream);
  // Kind 1 writes the byte record (operator 32) of VALUE on stream 1; other kinds write nothing.
  void emitKindRecord(int kind, uint8_t value);

private:
  std::array<uint32_t, kFieldCount + 1> fields_{}; // [0] unused
};

// The middle class the driver's settings derive from.
class FeGenSettingsBase : public FeCodeGenOptions {
public:
  FeGenSettingsBase() = default;
};

} // namespace orx::fe
