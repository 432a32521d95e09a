// A part's source files, each with its mixed view, made once at load.
#pragma once

#include "model/views/epdc_file.hpp"
#include "model/views/mixed_view.hpp"

#include <istring.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class EPDC_Part;
class Engine_Session;
class Part_Listing;

class Part_Sources {
public:
  struct Source {
    Source_File_Facts *facts = nullptr;
    // What the source object's own test answers.
    bool source_test = false;
    // Whether it carries the name of the unit's base name.
    bool named_like_base = false;
  };

  Part_Sources() = default;
  Part_Sources(const Part_Sources &) = delete;
  Part_Sources &operator=(const Part_Sources &) = delete;
  ~Part_Sources();

  // A file and a view for each source the part's language keeps; nothing
  // when files were made before.
  void make(const std::vector<Source> &sources, uint8_t language, EPDC_Part *part,
            Engine_Session *session, const IString &part_name, Part_Listing &listing,
            View_Code &code);
  uint32_t count() const { return static_cast<uint32_t>(pairs_.size()); }
  // 1-based; null outside 1 ... count. The element is prepared, and the
  // first one too.
  EPDC_File *file(uint32_t n);
  Mixed_View *view(uint32_t n);
  // The number of the file made for the facts, prepared; 0 when none.
  uint32_t file_number_of(const Source_File_Facts *facts);
  // The number of the view whose file records the name, prepared; 0 when none.
  uint32_t view_number_of(const IString &recorded_name);
  EPDC_File *find_file_by_name(const IString &name);
  // The file of the facts gets new names and drops its text; its view is reset.
  void set_source_file(const Source_File_Facts *facts, const IString &path, const IString &name);
  void forget_texts();
  std::vector<EPDC_File *> files() const;
  std::vector<EPDC_View *> views() const;

private:
  struct Pair {
    std::unique_ptr<EPDC_File> file;
    std::unique_ptr<Mixed_View> view;
  };
  bool in_range(uint32_t n) const { return n >= 1 && n <= pairs_.size(); }
  void prepare_file(uint32_t n);
  void prepare_view(uint32_t n);

  std::vector<Pair> pairs_;
};
