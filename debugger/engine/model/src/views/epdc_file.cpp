// A source file of a part: search, read, line texts and search in them.
#include "model/views/epdc_file.hpp"

#include "epdc/session/engine_session.hpp"
#include "host/cul_os_services.hpp"
#include "model/parts/epdc_part.hpp"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

constexpr uint32_t prefix_columns = 12;
// Language whose lines are shown at least 80 columns wide.
constexpr uint8_t fixed_form_language = 5;

std::string upper(std::string text) {
  for (char &c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

} // namespace

EPDC_File::EPDC_File(Source_File_Facts *source, EPDC_Part *part, uint32_t index,
                     Engine_Session *session, uint8_t language, const IString &part_name)
    : source_(source), part_(part), session_(session), language_(language), part_name_(part_name),
      path_(source->recorded_name()), hint_(source->second_name()), name_(path_),
      number_(index + 1) {}

EPDC_File::~EPDC_File() = default;

void EPDC_File::prepare() {
  if (flags_ & attempted)
    return;
  if (session_->verifies_source_files())
    flags_ = attempted;
  CUL_OS_Services *os = session_->os_services();
  IString found;
  os->find_source_file(found, path_, hint_);
  if (found.isEmpty()) {
    IString hint;
    os->substitute_source_hint(hint, part_name_);
    os->find_source_file(found, path_, hint);
  }
  if (found.isEmpty())
    return;
  path_ = found;
  if (load() == 0) {
    flags_ |= verified | attempted;
    if (part_)
      part_->set_flags(EPDC_Part::reported);
  }
}

void EPDC_File::forget_text() {
  text_.reset();
  text_length_ = 0;
  offsets_.clear();
  placeholder_ = false;
}

uint32_t EPDC_File::load() {
  forget_text();
  std::unique_ptr<char[]> bytes;
  uint32_t length = 0, read_lines = 0;
  CUL_OS_Services *os = session_->os_services();
  if (os->read_file(path_, bytes, length, read_lines) != 0)
    return 1;
  const uint32_t known = line_count_;
  const uint32_t count = std::max(read_lines, source_->expected_line_count());
  if ((known != 0 && count != known) || length == 0) {
    text_ = std::make_unique<char[]>(2);
    text_[0] = ' ';
    text_length_ = 0;
    offsets_.assign(size_t{known} + 2, 0);
    placeholder_ = true;
    return count_changed;
  }

  const uint32_t tab_columns =
      session_->tab_grid() != 0 ? session_->tab_grid() : session_->tab_width();
  offsets_.assign(size_t{count} + 2, length);
  offsets_[0] = 0;
  uint32_t line = 0, extra = 0, widest = 0, start = 0;
  const auto *text = reinterpret_cast<const uint8_t *>(bytes.get());
  for (uint32_t i = 0; i < length; ++i) {
    uint8_t c = text[i];
    if (os->is_dbcs_lead_byte(c)) {
      ++i; // the trail byte; a lead byte at the end stops the scan
      continue;
    }
    if (c == '\t') {
      has_tabs_ = true;
      extra += tab_columns;
    } else if (c == '\n') {
      widest = std::max(widest, i + 1 - start + extra);
      start = i + 1;
      extra = 0;
      if (line < count)
        offsets_[++line] = i + 1;
    }
  }
  if (language_ == fixed_form_language)
    widest = std::max<uint32_t>(widest, 80);
  width_ = widest + prefix_columns;
  text_ = std::move(bytes);
  text_length_ = length;
  line_count_ = count;
  return 0;
}

IString EPDC_File::number_prefix(uint32_t prefix_width, uint32_t line) const {
  if (prefix_width == 0)
    return IString();
  std::string number = std::to_string(line);
  if (number.size() < prefix_width)
    number.insert(0, prefix_width - number.size(), ' ');
  return IString(number);
}

bool EPDC_File::line_text(IString &text, uint32_t prefix_width, uint32_t line) {
  if (line < 1 || line > line_count_ || line + 1 > offsets_.size() || !text_)
    return false;
  uint32_t from = std::min(offsets_[line - 1], text_length_);
  uint32_t to = std::min(std::max(offsets_[line], from), text_length_);
  std::string bytes(text_.get() + from, to - from);
  if (!bytes.empty() && bytes.back() == '\n')
    bytes.pop_back();
  if (has_tabs_ && bytes.find('\t') != std::string::npos) {
    IString expanded(bytes);
    session_->expand_tabs(expanded);
    bytes = expanded.str();
  }
  if (bytes.size() + prefix_columns > width_) {
    uint32_t room = width_ > prefix_width + 2 ? width_ - 2 - prefix_width : 0;
    bytes.resize(std::min<size_t>(bytes.size(), room));
  }
  if (language_ == fixed_form_language && bytes.size() < 80)
    bytes.resize(80, ' ');
  text = IString(number_prefix(prefix_width, line).str() + " " + bytes + " ");
  return true;
}

void EPDC_File::blank_line(IString &text, uint32_t prefix_width, uint32_t line) {
  text = IString(number_prefix(prefix_width, line).str() + "  ");
}

uint32_t EPDC_File::lines(std::vector<IString> &texts, uint32_t prefix_width, uint32_t first,
                          uint32_t count) {
  uint32_t result = 0;
  const bool given = (flags_ & front_end_text) != 0;
  if (!given && (!text_ || placeholder_))
    result = load();
  uint32_t index = first > first_line_ ? first - first_line_ : 0;
  if (index >= line_count_)
    return result;
  uint32_t n = std::min(line_count_ - index, count);
  for (uint32_t k = 0; k < n; ++k) {
    IString text;
    if (given)
      blank_line(text, prefix_width, index + k + 1);
    else if (!line_text(text, prefix_width, index + k + 1))
      continue;
    texts.push_back(std::move(text));
  }
  return result;
}

uint32_t EPDC_File::lines_with_flags(std::vector<IString> &texts, std::vector<uint8_t> &flags,
                                     uint32_t first, uint32_t count) {
  if (count == 0)
    return 0;
  const size_t before = texts.size();
  uint32_t result = lines(texts, 5, first, count);
  std::vector<uint32_t> code = source_->code_lines();
  const uint8_t extra = (flags_ & front_end_text) ? 0x40 : 0;
  uint32_t index = first > first_line_ ? first - first_line_ : 0;
  for (size_t k = before; k < texts.size(); ++k) {
    uint32_t line = index + static_cast<uint32_t>(k - before) + 1;
    bool has_code = std::binary_search(code.begin(), code.end(), line);
    flags.push_back(static_cast<uint8_t>((has_code ? 0x80 : 0) | extra));
  }
  return result;
}

void EPDC_File::code_lines_in(std::vector<uint32_t> &out, uint32_t first, uint32_t count) {
  for (uint32_t line : source_->code_lines())
    if (line >= first && line - first < count)
      out.push_back(line);
}

uint32_t EPDC_File::search_range(const IString &text, uint32_t &column, uint32_t first,
                                 uint32_t last, bool case_sensitive) {
  if (last > line_count_ || text.isEmpty())
    return 0;
  const std::string wanted = case_sensitive ? text.str() : upper(text.str());
  uint32_t from = column;
  for (uint32_t line = std::max<uint32_t>(first, 1); line <= last; ++line, from = 1) {
    IString got;
    if (!line_text(got, 0, line))
      continue;
    std::string hay = case_sensitive ? got.str() : upper(got.str());
    size_t start = from > 0 ? from - 1 : 0;
    if (start > hay.size())
      continue;
    size_t hit = hay.find(wanted, start);
    if (hit != std::string::npos) {
      column = static_cast<uint32_t>(hit + 1);
      return line;
    }
  }
  return 0;
}

uint32_t EPDC_File::search(const IString &text, uint32_t &column, uint32_t first, uint32_t count,
                           bool case_sensitive) {
  if (count == 0)
    return 0;
  if (!text_ || placeholder_)
    load();
  const uint32_t given = column;
  uint32_t last =
      static_cast<uint32_t>(std::min<uint64_t>(uint64_t{first} + count - 1, line_count_));
  uint32_t found = search_range(text, column, first, last, case_sensitive);
  if (found == 0 && count == line_count_ && !(first == 1 && given == 1)) {
    column = 1;
    found = search_range(text, column, 1, first, case_sensitive);
  }
  return found;
}

void EPDC_File::set_from_front_end(uint32_t width, uint32_t first_line, uint32_t count,
                                   const IString &path, const IString &name, uint8_t flags) {
  width_ = width;
  first_line_ = first_line;
  line_count_ = std::max(count, source_->expected_line_count());
  path_ = path;
  name_ = name;
  flags_ = flags;
}

void EPDC_File::set_names(const IString &path, const IString &name) {
  path_ = path;
  name_ = name;
  flags_ = 0;
  width_ = 0;
  line_count_ = 0;
  forget_text();
}
