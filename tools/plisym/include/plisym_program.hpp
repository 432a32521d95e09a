// A PL/I procedure's symbol tables written from declarations, e.g.
//   DCL 1 S, 2 A FIXED DEC(7,2), 2 B(2:3) CHAR(5) VAR;  DCL P POINTER;
// into the name table, symbol index, slot table, symbol records, type records
// and run-time descriptors the debugger reads, with the variables' storage.
// Level-1 variables are automatic (in the frame) unless declared STATIC, or
// BASED; members are mapped one after the other without padding. A STATIC
// scalar may have INIT(n) (FIXED BINARY) or INIT('text') (CHARACTER), the
// value its storage starts with. A string declared EBCDIC carries the EBCDIC
// flag in its descriptor; a level-1 BIT array declared UNALIGNED has its
// elements bit after bit, strides in bits.
// "PROC(A, B);" names the current block's parameters in the order of its
// argument list ("BEGIN(A, B);" starts a block with them); each is declared
// in the block, passed by reference (BYADDR, the default: its argument is
// the address of the caller's storage) or BYVALUE (its argument is the value,
// in words). The arguments lie above the frame base: the first at 8, after
// the return address and the caller's frame base. "BASED(P)" gives a based
// variable its locator P: a pointer of the same block (automatic or a
// parameter) or a STATIC one anywhere.
// "DEFINED(base) POSITION(n)" overlays a level-1 variable on an earlier one
// from byte n. "BEGIN;" starts
// a block inside the one before it; the last block is the one stopped in, and
// the others' frames lie below its own. "DEFINE ORDINAL color (red, green
// VALUE(5)) PREC(15) UNSIGNED;" and "DEFINE STRUCTURE 1 node, 2 ...;" add to
// the program's type definitions, which "ORDINAL color", "HANDLE(node)" and
// "TYPE node" then name.
#pragma once

#include "plisym.hpp"

#include <map>
#include <string>
#include <vector>

namespace plisym {

struct Dimension {
  int32_t lower, extent, stride;
};

struct Symbol {
  std::string qualified; // S.A
  uint32_t record = 0;   // debuggee address of its SYMBOL_RECORD
  uint32_t data = 0;     // debuggee address of its storage (0 for BASED)
  uint32_t size = 0;     // bytes of one element (whole structure for a structure)
  uint8_t type[8] = {};  // its type record
  std::vector<Dimension> dimensions;
  bool structure = false;
  int block = 0; // 0 the outermost
  bool automatic = false;
  bool is_static = false;      // in the static storage (declared STATIC, or a member of one)
  int32_t frame_offset = 0;    // an automatic's offset from its block's frame base
  int parameter = 0;           // a parameter's place in the argument list, from 1 (0: none)
  bool by_value = false;       // a parameter passed by value
  int32_t argument_offset = 0; // a parameter's argument, from the frame base
  std::string locator;         // a BASED variable's locator (members: their structure's)
};

class Program {
public:
  // Throws std::invalid_argument for a declaration it cannot read, or whose numbers the tables
  // cannot hold: a number past 32 bits, a precision past the run time's, a string past its
  // halfword, a storage past 2^31 - 1 bytes.
  explicit Program(const std::string &declarations);

  // The segments of the image: the run-time blocks of image, the tables and
  // the storage. Storage is zero but for the INIT values; write values with
  // poke. Throws std::invalid_argument when a block's automatic storage, or the static
  // storage, passes 2^31 - 1 bytes, or a DEFINED variable its base.
  std::vector<Segment> layout(RuntimeImage image = {}, Placement *placement = nullptr);
  // The one the innermost block sees, or the one of the given block.
  const Symbol &symbol(const std::string &qualified) const;
  const Symbol &symbol(const std::string &qualified, int block) const;
  const std::vector<Symbol> &symbols() const { return symbols_; }

  // Where the tables and records go, below the run-time blocks.
  uint32_t tables = 0x00500000;
  uint32_t statics = 0x00600000;
  uint32_t outer_frames = 0x00130000; // one 0x1000 apart, the outermost first
  uint32_t outer_tables = 0x005F0000; // the enclosing blocks' symbol index records
  uint32_t type_tables = 0x005E0000;  // the type definitions
  // Each block's automatics, its _SFI first, lie in one frame item that ends
  // at the frame base (a compiled procedure's frame, which grows downwards),
  // rather than above it; frameSize gives the item's size.
  bool frames_below_base = false;
  uint32_t frameSize(int block) const { return frame_sizes_.at(static_cast<size_t>(block)); }
  int blocks() const { return blocks_; }
  // Where layout() put each block's symbol index record (the current one's
  // is SFI_BLOCK_1), which its _SFI's word 5 addresses.
  uint32_t blockRecord(int block) const { return block_records_.at(static_cast<size_t>(block)); }
  // Where layout() put a type's definition entry, and the word its variables'
  // type records carry (the ordinal definition, or the structure definition).
  uint32_t typeEntry(const std::string &name) const;
  uint32_t typeWord(const std::string &name) const;

private:
  struct Decl {
    int level;
    std::string name;
    std::vector<Dimension> dims;
    uint8_t type[8] = {};
    uint32_t size = 0;   // element size
    uint32_t length = 0; // strings: characters or bits
    uint8_t form = 0;    // strings: run-time form
    bool string = false, is_static = false, based = false, ebcdic = false;
    bool by_value = false;
    int parameter = 0; // place in the block's argument list, from 1
    int32_t argument_offset = 0;
    std::string locator; // BASED(P): P
    int parent = -1;
    int block = 0;
    std::string type_ref;   // ORDINAL, HANDLE or TYPE: the type definition
    std::string defined_on; // DEFINED: the base variable
    uint32_t position = 0;  // POSITION - 1: the defined storage's offset in the base
    bool has_initial = false, initial_is_text = false; // INIT: a number or a string
    int64_t initial_number = 0;
    std::string initial_text;
    Bytes initial; // the storage's bytes it gives
  };
  struct TypeDef {
    std::string name;
    bool ordinal = false, is_unsigned = false, in_bits = false;
    int precision = 7;
    std::vector<int32_t> values;
    uint32_t size = 0;            // structure: bytes, or bits when in_bits
    std::string members;          // structure: its declaration, "1 node, 2 a ..."
    uint32_t member_table = 0;    // set by layout
    uint32_t entry = 0, word = 0; // set by layout
  };
  static void initialValue(Decl &d);
  static uint32_t storageBytes(const Decl &d);
  void checkStorageTotals(uint32_t frame_start) const;
  void sumSizes(size_t from);
  const TypeDef &typeDef(const std::string &name) const;
  std::vector<TypeDef> types_;
  std::vector<uint32_t> frame_sizes_, block_records_;
  int blocks_ = 1;
  std::vector<std::vector<std::string>> parameters_{1}; // each block's, in argument order
  void placeParameters();
  std::vector<Decl> decls_;
  std::vector<Symbol> symbols_;
};

} // namespace plisym
