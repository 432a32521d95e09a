// 16-bit segments: data that 16-bit code reaches through selectors, kept in
// segments of at most 64 KB, opened one after another per kind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Kinds, as the object writer knows them.
enum : uint8_t {
  SEG16_CONST = 16, // "CONST16"
  SEG16_BSS = 17,   // "BSS16"
  SEG16_DATA = 18,  // "DATA16"
  SEG16_CODE = 19,  // "CODE"
};

struct IlSymbol;

struct Seg16Segment {
  int32_t section; // the writer's segment number
  std::string name;
  uint32_t size = 0; // bytes reserved while no object is written
};

// Opens a new segment of the kind and makes it current; answers its number.
int32_t seg16_new(uint8_t kind);
// The current segment of the kind, after opening a new one when there is none
// or when `bytes` more (and 8 bytes of slack) would pass 64 KB.
int32_t seg16_current(uint8_t kind, uint32_t bytes);
// True when the procedure's linkage is a 16-bit one (linkage flag 0x04).
bool seg16_linkage(const IlSymbol *procedure);
// Gives a procedure of a 16-bit linkage its 16-bit entry: an 8-byte entry in
// the current 16-bit code segment under the procedure's name, while the body
// takes the name with a "." in front. Answers the entry (the one made before
// when there is one).
IlSymbol *seg16_make_entry(IlSymbol *procedure);
// The segments of a kind opened so far, in order.
const std::vector<Seg16Segment> &seg16_segments(uint8_t kind);
// True when the section is one of the 16-bit segments.
bool seg16_is_segment(int32_t section);
// Forgets every table and the counter (tests and run end).
void seg16_reset();
