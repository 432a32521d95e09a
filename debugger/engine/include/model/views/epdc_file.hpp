// A part's source files and mixed views, as the source view and the part
// change items read them.
#pragma once

#include <istring.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class EPDC_Part;
class Engine_Session;

// What the debug information tells of one source file.
class Source_File_Facts {
public:
  virtual ~Source_File_Facts() = default;
  virtual IString recorded_name() = 0;
  // The second name, given to the search as a folder hint.
  virtual IString second_name() = 0;
  // The number of lines the debug information expects.
  virtual uint32_t expected_line_count() = 0;
  // The lines with code, ascending.
  virtual std::vector<uint32_t> code_lines() = 0;
};

// One source file of a part: found through the session's source search, read
// on first use, and served as numbered lines.
class EPDC_File {
public:
  enum : uint8_t { front_end_text = 0x10, attempted = 0x40, verified = 0x80 };
  // What load and lines answer when the line count changed since it was known.
  static constexpr uint32_t count_changed = 9;

  // INDEX is 0-based; LANGUAGE and PART_NAME are the part's language and
  // second name.
  EPDC_File(Source_File_Facts *source, EPDC_Part *part, uint32_t index, Engine_Session *session,
            uint8_t language, const IString &part_name);
  EPDC_File(const EPDC_File &) = delete;
  EPDC_File &operator=(const EPDC_File &) = delete;
  virtual ~EPDC_File();

  virtual uint32_t line_width() { return width_; }
  virtual uint32_t first_line() { return first_line_; }
  virtual uint32_t line_count() { return line_count_; }
  virtual uint8_t flags() { return flags_; }
  virtual const IString &path() { return path_; }
  // The name the source-file object records.
  virtual const IString &recorded_name() { return name_; }

  uint32_t number() const { return number_; }
  Source_File_Facts *source() const { return source_; }
  // Looks for the file and reads it, once.
  void prepare();
  // 0, count_changed, or non-zero when the file cannot be read.
  uint32_t load();
  // Lets go of the text; the next use reads it again.
  void forget_text();
  // The texts of lines first ... first + count - 1, with a number prefix of
  // PREFIX_WIDTH columns; what load answered when it loaded, else 0.
  uint32_t lines(std::vector<IString> &texts, uint32_t prefix_width, uint32_t first,
                 uint32_t count);
  // False past the line count.
  bool line_text(IString &text, uint32_t prefix_width, uint32_t line);
  void blank_line(IString &text, uint32_t prefix_width, uint32_t line);
  // Lines with a 5-column prefix and one flag byte each (0x80 code, 0x40 the
  // front end's text).
  uint32_t lines_with_flags(std::vector<IString> &texts, std::vector<uint8_t> &flags,
                            uint32_t first, uint32_t count);
  void code_lines_in(std::vector<uint32_t> &out, uint32_t first, uint32_t count);
  // The line of the first hit, with its column; 0 when none.
  uint32_t search(const IString &text, uint32_t &column, uint32_t first, uint32_t count,
                  bool case_sensitive);
  uint32_t search_range(const IString &text, uint32_t &column, uint32_t first, uint32_t last,
                        bool case_sensitive);
  void set_from_front_end(uint32_t width, uint32_t first_line, uint32_t count, const IString &path,
                          const IString &name, uint8_t flags);
  void set_names(const IString &path, const IString &name);

protected:
  // For stand-ins that answer the accessors themselves.
  EPDC_File() = default;

private:
  IString number_prefix(uint32_t prefix_width, uint32_t line) const;

  Source_File_Facts *source_ = nullptr;
  EPDC_Part *part_ = nullptr;
  Engine_Session *session_ = nullptr;
  uint8_t language_ = 0;
  IString part_name_;
  uint8_t flags_ = 0;
  std::unique_ptr<char[]> text_;
  uint32_t text_length_ = 0;
  std::vector<uint32_t> offsets_;
  IString path_;
  IString hint_;
  IString name_;
  uint32_t number_ = 0;
  uint32_t first_line_ = 1;
  uint32_t width_ = 0;
  uint32_t line_count_ = 0;
  bool has_tabs_ = false;
  bool placeholder_ = false;
};

class EPDC_View {
public:
  virtual ~EPDC_View() = default;
  virtual uint32_t line_width() = 0;
  virtual uint32_t first_line() = 0;
  virtual uint32_t line_count() = 0;
  virtual uint8_t flags() = 0;
};

// What a part's change item shows of its contents; a part that is not one
// of these shows none.
class EPDC_Part_Contents {
public:
  virtual ~EPDC_Part_Contents() = default;
  virtual uint8_t language() = 0;
  // The first (0) or second (1) name of the unit texts; none without them.
  virtual const IString *unit_name(uint32_t which) = 0;
  virtual std::vector<EPDC_File *> source_files() = 0;
  // One mixed view per source file, in file order.
  virtual std::vector<EPDC_View *> mixed_views() = 0;
  virtual uint32_t listing_line_count() = 0;
};
