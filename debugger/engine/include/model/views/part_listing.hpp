// The disassembly view of a part: its code ranges counted into chunks, and
// 90-column lines formatted for a window of at most 128 instructions.
#pragma once

#include <istring.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class CUL_Buffer;
class Code_Range_Map;
class Instruction_Info;
class Unsigned_Bits_Holder;

// What a listing asks of the part it lists and of the module image.
class Listing_Source {
public:
  struct Code_Range {
    uint32_t start = 0;
    uint32_t length = 0;
    bool sixteen_bit = false;
  };
  struct Entry_Start {
    uint32_t address = 0;
    IString full_name;
  };

  virtual ~Listing_Source() = default;
  // The debuggee's disassembler; null when there is none.
  virtual const Unsigned_Bits_Holder *disassembler() = 0;
  virtual std::vector<Code_Range> code_ranges() = 0;
  // The debuggee's bytes; false when they cannot all be read.
  virtual bool read_code(CUL_Buffer &out, uint32_t address, uint32_t length) = 0;
  // The selector:offset text of a 16-bit address; false without one.
  virtual bool segmented_text(uint32_t address, IString &text) = 0;
  // Where the part's functions start, with their full names.
  virtual std::vector<Entry_Start> entry_starts() = 0;
  // The name of the function of another part that holds the address, or empty.
  virtual IString function_name_at(uint32_t address) = 0;
  // The name given to the code at an address that cannot be read.
  virtual IString code_name_at(uint32_t address) = 0;
  virtual IString message_text(uint32_t number) = 0;
};

class Part_Listing {
public:
  static constexpr uint32_t line_width = 90;
  static constexpr uint32_t window_size = 128;
  // The message shown for code that cannot be read.
  static constexpr uint32_t unreadable_message = 158;

  // Lists the part's code ranges.
  explicit Part_Listing(Listing_Source &source);
  // Lists one range of code.
  Part_Listing(Listing_Source &source, const Listing_Source::Code_Range &range);
  Part_Listing(const Part_Listing &) = delete;
  Part_Listing &operator=(const Part_Listing &) = delete;
  virtual ~Part_Listing();

  // 0 when no chunk holds the address; inside an instruction, the next line.
  virtual uint32_t line_of_address(uint32_t address);
  // False for a line outside the listing and for a single-line listing.
  virtual bool address_of_line(uint32_t line, uint32_t &address);
  // The line of an instruction that starts exactly there, else 0.
  virtual uint32_t exact_line_of_address(uint32_t address);
  // Null when the listing has no text for the line.
  virtual std::unique_ptr<IString> line_text(uint32_t line, bool with_address);

  uint32_t line_count();
  bool single_line() const { return single_line_; }
  // Makes the next use count the chunks again.
  void reset();
  // Makes the next line text disassemble its window again.
  void clear_line_cache();
  // Lines with their flag bytes; a line without text is left out.
  void lines(std::vector<IString> &texts, std::vector<uint8_t> &flags, uint32_t first,
             uint32_t count);
  // The line of the first hit, with its column; 0 when none.
  uint32_t search(const IString &text, uint32_t &column, uint32_t first, uint32_t count,
                  bool case_sensitive);
  uint32_t search_range(const IString &text, uint32_t &column, uint32_t first, uint32_t last,
                        bool case_sensitive);
  // The full name of the function that starts at the line, or null.
  const IString *entry_at_line(uint32_t line);
  // The address's text, segmented in 16-bit code; the kind of its chunk
  // (1 for 16-bit, 2 for 32-bit code), 0 when no chunk holds it.
  uint8_t address_text(IString &text, uint32_t address);
  // One counted range of code: its first line, where it lies and each
  // instruction's offset from its start.
  struct Chunk_Extent {
    uint32_t first_line = 0;
    uint32_t start = 0;
    uint32_t size = 0;
    std::vector<uint32_t> offsets;
  };
  std::vector<Chunk_Extent> chunk_extents();
  // How often code bytes were read from the debuggee.
  uint32_t reads() const { return reads_; }

protected:
  // A listing of the one TEXT, which no reset changes.
  Part_Listing(Listing_Source &source, const IString &text);

private:
  struct Chunk;
  struct Entry_Line {
    uint32_t line;
    IString name;
  };

  void rebuild_chunks();
  void set_range(const Listing_Source::Code_Range &range);
  void add_chunk(const CUL_Buffer &bytes, const Listing_Source::Code_Range &range);
  void make_single_line(uint32_t address);
  void ensure_chunks();
  bool read(CUL_Buffer &out, uint32_t address, uint32_t length);
  // The chunk that holds the address, its index there and the lines before it.
  const Chunk *chunk_of(uint32_t address, uint32_t &index, uint32_t &base);
  // The line of the instruction at the address; inside one, the next line
  // unless EXACT.
  uint32_t line_at(uint32_t address, bool exact);
  void fill_line_cache(uint32_t line);
  IString plain_address(uint32_t address);

  Listing_Source &source_;
  std::vector<std::unique_ptr<Instruction_Info>> cache_;
  uint32_t cache_first_ = 0; // 0: nothing cached
  uint8_t cache_kind_ = 2;
  std::vector<Chunk> chunks_;
  uint32_t line_count_ = 0;
  bool rebuild_needed_ = true;
  bool single_line_ = false;
  bool fixed_ = false;
  IString single_text_;
  bool has_range_ = false;
  Listing_Source::Code_Range range_;
  std::vector<Entry_Line> entries_;
  bool entries_built_ = false;
  uint32_t entry_cursor_ = 0;
  uint32_t reads_ = 0;
};

// The listing of code that cannot be read: one line of the address and the
// unreadable-code message.
class Single_Line_Listing : public Part_Listing {
public:
  Single_Line_Listing(Listing_Source &source, uint32_t address);

  uint32_t line_of_address(uint32_t) override { return 1; }
  bool address_of_line(uint32_t, uint32_t &) override { return false; }
  uint32_t exact_line_of_address(uint32_t) override { return 1; }
  // Line 1 only.
  std::unique_ptr<IString> line_text(uint32_t line, bool with_address) override;
};
