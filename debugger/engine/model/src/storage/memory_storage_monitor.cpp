/*
 * Keeps a window of debuggee memory as lines of units and tells the front end what changed in it.
 * Requests set the base address, line range and styles; read() then replaces the watch and copies
 * its bytes into contents_. Later, contents_changed() compares a new snapshot with that copy, and
 * refresh_address() moves the window when its expression yields another address. Both describe the
 * outcome in change_flags_, first_changed_line_ and changed_line_count_, which note_change()
 * reports through the services. The text methods take positions counted from 1 at the first
 * changed line, so they depend on those fields too.
 */
#include "model/storage/memory_storage_monitor.hpp"

#include <algorithm>
#include <cstdlib>

namespace {

std::string strip_blanks(const std::string &text) {
  size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos)
    return std::string();
  size_t end = text.find_last_not_of(' ');
  return text.substr(begin, end - begin + 1);
}

// A text without its "0x" prefix when it has one anywhere.
std::string without_prefix(const std::string &text) {
  if (text.find('x') == std::string::npos)
    return text;
  // Two characters go wherever the x stands, and a bare "0x" becomes an empty text, which
  // hex_value() reads as 0.
  return text.size() > 2 ? text.substr(2) : std::string();
}

uint32_t hex_value(const std::string &text) {
  return uint32_t(std::strtoul(text.c_str(), nullptr, 16));
}

std::string hex_text(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", unsigned(value));
  return text;
}

// A front end shows a window of memory: a range beyond these is refused
// rather than read and formatted.
constexpr int64_t max_lines = 0x10000;
constexpr int64_t max_bytes = 0x100000;

// Both limits are inclusive: 0x10000 lines of 16 bytes make exactly 0x100000 bytes and pass, while
// 17 bytes a line are refused. A last line before the first gives a count of zero or less, which
// is not refused here; all_lines() turns it into an empty window.
bool range_too_large(int32_t first, int32_t last, uint32_t units, uint32_t display_style) {
  int64_t lines = int64_t(last) - int64_t(first) + 1;
  int64_t bytes = lines * int64_t(units) * unit_size_of_style(display_style);
  return lines > max_lines || int64_t(units) > max_bytes || bytes > max_bytes;
}

// Reads a u16 field without its sign extension.
uint32_t get_u16(EPDC_Stream &s) { return uint32_t(s.get_u16()) & 0xFFFF; }

} // namespace

Memory_Storage_Monitor::Memory_Storage_Monitor(uint32_t identifier,
                                               std::unique_ptr<Storage_Monitor_Services> services)
    : EPDC_Storage(identifier), services_(std::move(services)) {
  dbcs_ = services_->dbcs_enabled();
}

Memory_Storage_Monitor::~Memory_Storage_Monitor() {
  // Set first, so that note_change() reports nothing while the watch and the following are taken
  // down.
  dying_ = true;
  follow(false);
  // A report that is still listed under this monitor is withdrawn, as its pointer is about to
  // dangle. Once a deletion has been listed, nothing is withdrawn.
  drop_watch();
  if (reported_ && !deletion_listed_)
    services_->withdraw(this);
}

uint32_t Memory_Storage_Monitor::bytes_per_line() const {
  return units_per_line_ * unit_size_of_style(display_style_);
}

uint32_t Memory_Storage_Monitor::all_lines() const {
  // Both ends count, and lines may be negative: -2 to 5 makes 8 lines. The 64-bit arithmetic keeps
  // extreme ranges from overflowing.
  int64_t n = int64_t(last_line_) - int64_t(first_line_) + 1;
  return n > 0 ? uint32_t(n) : 0;
}

uint32_t Memory_Storage_Monitor::base_value() const { return hex_value(base_text_.str()); }

uint32_t Memory_Storage_Monitor::first_address() const {
  // Unsigned wraparound lets a negative first line reach below the base: base 0x1000, line -2 and
  // 16 bytes a line give 0xFE0.
  return base_value() + uint32_t(first_line_) * bytes_per_line();
}

uint32_t Memory_Storage_Monitor::address_width(int formatter) const {
  const auto &f = formatter == 1 ? address_1_ : address_2_;
  return f ? f->width() : 0;
}

uint32_t Memory_Storage_Monitor::unit_width(int formatter) const {
  const auto &f = formatter == 1 ? unit_1_ : unit_2_;
  return f ? f->width() : 0;
}

void Memory_Storage_Monitor::make_unit_formatters(uint32_t display_style, uint32_t units_per_line) {
  unit_1_.reset();
  unit_2_.reset();
  display_style_ = display_style;
  units_per_line_ = units_per_line;
  // The leading :: is needed, since the member of the same name hides the free function.
  Unit_Formatter_Pair pair = ::make_unit_formatters(display_style, services_->replacement_char());
  unit_1_ = std::move(pair.first);
  unit_2_ = std::move(pair.second);
}

void Memory_Storage_Monitor::make_address_formatters(uint32_t address_style) {
  address_1_.reset();
  address_2_.reset();
  address_style_ = address_style;
  Address_Formatter_Pair pair = ::make_address_formatters(address_style, this);
  address_1_ = std::move(pair.first);
  address_2_ = std::move(pair.second);
}

void Memory_Storage_Monitor::drop_watch() {
  if (watch_ == nullptr)
    return;
  Memory_Watch *watch = watch_;
  // Cleared before the call, so that anything in drop() that comes back to this monitor finds no
  // watch to drop a second time.
  watch_ = nullptr;
  services_->drop(watch);
}

void Memory_Storage_Monitor::follow(bool on) {
  // Calls the services on a real change alone, which keeps follow and unfollow paired.
  if (on == following_)
    return;
  following_ = on;
  if (on)
    services_->follow(this);
  else
    services_->unfollow(this);
}

// Joins the watch's blocks into one run of bytes plus a list of block lengths and states. Without
// a watch the snapshot is empty.
Memory_Storage_Monitor::Snapshot Memory_Storage_Monitor::take_snapshot() const {
  Snapshot snapshot;
  if (watch_ == nullptr)
    return snapshot;
  for (const Memory_Watch_Block &block : watch_->blocks()) {
    // A block without bytes is filled with zeros, so that offsets into the bytes still match the
    // block lengths that unit_status() adds up.
    if (block.bytes != nullptr)
      snapshot.bytes.insert(snapshot.bytes.end(), block.bytes, block.bytes + block.length);
    else
      snapshot.bytes.resize(snapshot.bytes.size() + block.length, 0);
    // The byte pointer is left null on purpose: shape_ outlives the watch whose memory it would
    // point to.
    snapshot.shape.push_back({nullptr, block.length, block.status});
    if (block.status == 0)
      snapshot.unread = true;
  }
  return snapshot;
}

// Finds double-byte characters split across lines. Flag 2 marks a line whose last byte is a lead
// byte, flag 1 the next line, which starts with the second half. With 4 bytes a line and a lead
// byte at offset 3, the scan steps from 3 to 5, misses the end at 4 and sets flag 2; the next line
// then starts its scan one byte later. The last line gets no flag 2, as nothing follows it in the
// window.
std::vector<uint8_t> Memory_Storage_Monitor::compute_line_flags(const std::vector<uint8_t> &bytes,
                                                                uint32_t lines) const {
  std::vector<uint8_t> flags(lines, 0);
  const uint32_t width = bytes_per_line();
  for (uint32_t i = 0; i < lines; ++i) {
    bool continued = i > 0 && (flags[i - 1] & 2) != 0;
    if (continued)
      flags[i] |= 1;
    if (i + 1 == lines)
      continue;
    size_t begin = size_t(i) * width;
    size_t end = begin + width;
    size_t p = begin + (continued ? 1 : 0);
    while (p < end)
      p += p < bytes.size() && services_->is_dbcs_lead_byte(bytes[p]) ? 2 : 1;
    if (p != end)
      flags[i] |= 2;
  }
  return flags;
}

// Replaces the watch and the stored copy for the current base, range and styles, so those must be
// set first. All lines count as changed afterwards, but the caller sets the change flags and calls
// note_change().
void Memory_Storage_Monitor::read() {
  drop_watch();
  line_flags_.clear();
  changed_line_count_ = all_lines();
  first_changed_line_ = 0;
  uint32_t length = changed_line_count_ * bytes_per_line();
  watch_ = services_->watch(first_address(), length);
  // The client is added according to change_flags_ as it stands now, so enabled_flag has to be set
  // before read() for this watch to get one.
  if (watch_ != nullptr && (change_flags_ & enabled_flag) != 0)
    watch_->add_client(this);
  Snapshot snapshot = take_snapshot();
  contents_ = std::move(snapshot.bytes);
  shape_ = std::move(snapshot.shape);
  have_contents_ = true;
  state_ = snapshot.unread ? uint8_t(state_ | unread_state) : uint8_t(state_ & ~unread_state);
  if (dbcs_)
    line_flags_ = compute_line_flags(contents_, changed_line_count_);
}

// Answers 7 when the whole unit lies inside one block that could be read, otherwise 0. With two
// blocks of 16 bytes, a 4-byte unit at offset 14 straddles the border and gets 0, even if both
// blocks are readable. Callers test bit 4 before they use the bytes.
uint8_t Memory_Storage_Monitor::unit_status(int64_t offset, uint32_t size) const {
  if (offset < 0)
    return 0;
  int64_t start = 0;
  for (const Memory_Watch_Block &block : shape_) {
    int64_t end = start + block.length;
    if (offset >= start && offset + size <= end)
      return block.status != 0 ? 7 : 0;
    if (offset < end)
      return 0;
    start = end;
  }
  return 0;
}

void Memory_Storage_Monitor::note_change() {
  // Reports need an enabled monitor that is collecting; otherwise the flags stay set but nothing
  // is sent.
  if (dying_ || (enablement_ & enabled_bit) == 0 || (state_ & collecting_state) == 0)
    return;
  services_->report(this);
  reported_ = true;
  // From here on the listed report announces the deletion, and the destructor must leave it in
  // place.
  if ((change_flags_ & closed_flag) != 0)
    deletion_listed_ = true;
}

void Memory_Storage_Monitor::stop() {
  if (context_ != nullptr)
    follow(false);
  if (watch_ != nullptr)
    drop_watch();
  else if (enablement_ == 0)
    watch_ended();
}

void Memory_Storage_Monitor::watch_ended() {
  watch_ = nullptr;
  if ((state_ & closed_state) == 0)
    return;
  first_line_ = 0;
  last_line_ = 0;
  changed_line_count_ = 0;
  change_flags_ = closed_flag | enabled_flag;
  // Set even if the monitor was disabled, because note_change() would otherwise swallow the
  // closing report.
  enablement_ = enabled_bit;
  note_change();
}

void Memory_Storage_Monitor::stop_collecting() {
  state_ &= uint8_t(~collecting_state);
  if ((enablement_ & enabled_bit) != 0)
    drop_watch();
}

void Memory_Storage_Monitor::start_collecting() {
  state_ |= collecting_state;
  // An existing watch means the contents are already kept, so starting again neither rereads nor
  // reports.
  if (watch_ != nullptr)
    return;
  read();
  // Starts a new set of flags for a full report; read() above has still seen the earlier ones.
  change_flags_ = enabled_flag;
  if (context_ != nullptr && (enablement_ & follow_bit) != 0)
    change_flags_ |= follows_flag;
  change_flags_ |= new_flag | lines_flag;
  first_changed_line_ = 0;
  changed_line_count_ = all_lines();
  if (address_text_.length() == 0)
    change_flags_ |= no_address_flag;
  note_change();
}

// Drops the expression when it depends on the module that goes away. The window keeps its last
// base address and contents but stops following.
void Memory_Storage_Monitor::forget_module(EPDC_Module *module) {
  if (context_ == nullptr || !context_->depends_on(module))
    return;
  context_.reset();
  enablement_ &= ~follow_bit;
  change_flags_ &= uint16_t(~follows_flag);
  follow(false);
}

// Reads the expression record at offset. A missing record or a zero offset inside it is no error:
// the result is 0 with has_text false, though thread_ and entry_ may have been replaced by then. A
// bad offset or a blank expression is refused.
uint32_t Memory_Storage_Monitor::read_expression(EPDC_Stream &request, uint32_t offset,
                                                 bool &has_text) {
  has_text = false;
  if (!request.seek(offset))
    return 0;
  uint32_t location_offset = request.get_u32();
  uint32_t text_offset = request.get_u32();
  thread_ = request.get_u32();
  entry_ = request.get_u32();
  if (location_offset == 0 || text_offset == 0)
    return 0;
  EPDC_View_Location location;
  if (!request.seek(location_offset))
    return EPDC_RC_REFUSED;
  request.get_view_location(location);
  location_ = location;
  IString text;
  if (!request.seek(text_offset))
    return EPDC_RC_REFUSED;
  request.get_text(text);
  expression_ = strip_blanks(text.str());
  if (expression_.length() == 0)
    return EPDC_RC_REFUSED;
  has_text = true;
  return 0;
}

uint32_t Memory_Storage_Monitor::evaluate(IString &error_text) {
  // Thread 0 is the current thread: the expression is evaluated in it.
  const uint32_t thread = services_->find_thread(thread_);
  if (thread == 0)
    return EPDC_RC_BAD_DISPLAY_STYLE;
  std::unique_ptr<Storage_Expression> context;
  IString address;
  uint32_t code = services_->evaluate_address(address, expression_, location_, entry_, thread,
                                              error_text, context);
  if (code != 0)
    return code;
  // Context and address are replaced together and after success alone, so a failed evaluation
  // leaves the previous pair usable.
  context_ = std::move(context);
  address_text_ = address;
  return 0;
}

// Reads the fields in stream order and checks them without applying them, so a refusal leaves the
// formatters alone. The range check uses first_line_ and last_line_, which open() therefore stores
// first.
uint32_t Memory_Storage_Monitor::read_styles(EPDC_Stream &request, Styles &styles) {
  styles.address = get_u16(request);
  if (!services_->accepts_address_style(styles.address))
    return EPDC_RC_NOT_ACCEPTED;
  styles.display = get_u16(request);
  if (!services_->accepts_display_style(styles.display))
    return EPDC_RC_BAD_DISPLAY_STYLE;
  styles.units = request.get_u32();
  if (range_too_large(first_line_, last_line_, styles.units, styles.display))
    return EPDC_RC_NOT_ACCEPTED;
  return 0;
}

uint32_t Memory_Storage_Monitor::open(EPDC_Stream &request, IString &error_text) {
  // The lambda gathers the early exits in one place, so that following, reading and reporting
  // happen only after the whole request was accepted.
  uint32_t code = [&]() -> uint32_t {
    first_line_ = int32_t(request.get_u32());
    last_line_ = int32_t(request.get_u32());
    Styles styles;
    if (uint32_t c = read_styles(request, styles); c != 0)
      return c;
    make_address_formatters(styles.address);
    make_unit_formatters(styles.display, styles.units);
    enablement_ = request.get_u32();
    if ((enablement_ & enabled_bit) != 0)
      change_flags_ = enabled_flag;
    uint32_t record = request.get_u32();
    if (record == 0)
      return 0;
    bool has_text = false;
    if (uint32_t c = read_expression(request, record, has_text); c != 0)
      return c;
    if (!has_text)
      return 0;
    if (uint32_t c = evaluate(error_text); c != 0)
      return c;
    if (address_text_.length() > 10)
      return EPDC_RC_NOT_EVALUATED;
    if (address_text_.length() == 0)
      change_flags_ |= no_address_flag;
    else
      base_text_ = without_prefix(address_text_.str());
    return 0;
  }();
  if (code != 0) {
    enablement_ = code;
    return code;
  }
  // Following needs an evaluated expression as well as the request's bit; a window without an
  // expression has nothing to evaluate again.
  if (context_ != nullptr && (enablement_ & follow_bit) != 0) {
    follow(true);
    change_flags_ |= follows_flag;
  }
  read();
  change_flags_ |= new_flag | lines_flag;
  first_changed_line_ = 0;
  note_change();
  return 0;
}

void Memory_Storage_Monitor::set_enablement(EPDC_Stream &request) {
  uint32_t enablement = request.get_u32();
  if (enablement == enablement_)
    return;
  enablement_ = enablement;
  if ((enablement & enabled_bit) == 0) {
    // contents_ stays as it was, but with no watch, enabling the monitor again leads to a new
    // read().
    drop_watch();
    changed_line_count_ = 0;
    first_changed_line_ = 0;
    change_flags_ = disabled_flag;
  } else {
    // Assigned before read(), which looks for enabled_flag when it decides on a client.
    change_flags_ = enabled_flag | disabled_flag;
    if (watch_ == nullptr)
      read();
    if (context_ != nullptr && (enablement & follow_bit) != 0)
      change_flags_ |= follows_flag;
    change_flags_ |= all_lines_flag | lines_flag | reported_flag;
    first_changed_line_ = 0;
    changed_line_count_ = all_lines();
  }
  note_change();
  // An enablement of zero reaches neither branch and leaves the following as it was.
  if ((enablement & follow_bit) != 0)
    follow(true);
  else if (enablement != 0)
    follow(false);
}

uint32_t Memory_Storage_Monitor::set_range(EPDC_Stream &request, IString &error_text) {
  // The new range waits in local variables until the expression has been accepted, so a refusal
  // keeps the old lines. The enablement takes effect at once, even when the request has no record.
  int32_t first = int32_t(request.get_u32());
  int32_t last = int32_t(request.get_u32());
  enablement_ = request.get_u32();
  if ((enablement_ & enabled_bit) != 0)
    change_flags_ = enabled_flag;
  uint32_t record = request.get_u32();
  if (record == 0)
    return 0;
  if (range_too_large(first, last, units_per_line_, display_style_))
    return EPDC_RC_NOT_ACCEPTED;
  bool has_text = false;
  if (uint32_t c = read_expression(request, record, has_text); c != 0)
    return c;
  std::string text = base_text_.str();
  if (has_text) {
    if (uint32_t c = evaluate(error_text); c != 0)
      return c;
    if (address_text_.length() > 10)
      return EPDC_RC_NOT_EVALUATED;
    if (address_text_.length() == 0)
      change_flags_ |= no_address_flag;
    bool follows = context_ != nullptr && (enablement_ & follow_bit) != 0;
    follow(follows);
    if (follows)
      change_flags_ |= follows_flag;
    text = address_text_.str();
  }
  size_t colon = text.find(':');
  if (colon != std::string::npos)
    text = without_prefix(text.substr(0, colon)) + without_prefix(text.substr(colon + 1));
  else
    text = without_prefix(text);
  base_text_ = text;
  first_line_ = first;
  last_line_ = last;
  read();
  change_flags_ |= all_lines_flag | lines_flag | reported_flag;
  first_changed_line_ = 0;
  changed_line_count_ = all_lines();
  note_change();
  return 0;
}

uint32_t Memory_Storage_Monitor::change_style(EPDC_Stream &request) {
  // Start address and line size are noted before the styles change, to tell later whether the
  // window covers other bytes.
  uint32_t old_start = first_address();
  uint32_t old_bytes = bytes_per_line();
  Styles styles;
  if (uint32_t c = read_styles(request, styles); c != 0)
    return c;
  uint32_t anchor = request.get_u32();
  if (anchor != 0 && request.seek(anchor)) {
    IString anchor_text;
    request.get_text(anchor_text);
    std::string text = strip_blanks(anchor_text.str());
    // A question mark stands for an address that could not be shown, so the present base is kept.
    // Text with a colon is parsed by the services and falls back to the base as well.
    if (text.find('?') != std::string::npos)
      text = base_text_.str();
    if (text.find_first_of("xX") != std::string::npos)
      text = text.size() > 2 ? text.substr(2) : std::string();
    if (text.find(':') != std::string::npos) {
      std::optional<uint32_t> address = services_->parse_address(text);
      text = address ? hex_text(*address) : base_text_.str();
    }
    base_text_ = text;
  }
  // The styles apply with or without a new anchor.
  make_address_formatters(styles.address);
  make_unit_formatters(styles.display, styles.units);
  // Both values already use the new styles. If neither moved, the bytes in contents_ still fit and
  // only their formatting differs, so no new read is needed.
  if (first_address() != old_start || bytes_per_line() != old_bytes)
    read();
  if (context_ != nullptr && (enablement_ & follow_bit) != 0)
    change_flags_ |= follows_flag;
  change_flags_ |= all_lines_flag | lines_flag | reported_flag | styles_flag;
  first_changed_line_ = 0;
  changed_line_count_ = all_lines();
  note_change();
  return 0;
}

// Writes edited text into debuggee memory. The request names a base address, a line and unit
// counted from it, and the column, where 1 and 2 choose the first or second unit formatter.
uint32_t Memory_Storage_Monitor::update(EPDC_Stream &request) {
  if ((change_flags_ & enabled_flag) == 0)
    return EPDC_RC_NOT_CHANGED;
  uint32_t address_offset = request.get_u32();
  int64_t line = int32_t(request.get_u32());
  uint32_t unit = request.get_u32();
  uint32_t column = request.get_u32();
  request.get_u32();
  uint32_t text_offset = request.get_u32();
  if (address_offset == 0 || text_offset == 0)
    return EPDC_RC_NOT_CHANGED;
  IString base;
  IString text;
  if (!request.seek(address_offset))
    return EPDC_RC_NOT_CHANGED;
  request.get_text(base);
  if (!request.seek(text_offset))
    return EPDC_RC_NOT_CHANGED;
  request.get_text(text);

  const uint32_t unit_size = unit_size_of_style(display_style_);
  const int64_t offset = line * bytes_per_line() + int64_t(unit) * unit_size;
  const uint32_t address = hex_value(strip_blanks(base.str())) + uint32_t(offset);
  const int64_t place = offset - int64_t(first_line_) * bytes_per_line();
  std::string contents = text.str();
  // Display styles 2 and 16, and column 2 in any style, keep outer blanks as part of the edited
  // text.
  if (display_style_ != 2 && display_style_ != 16 && column != 2)
    contents = strip_blanks(contents);
  if (column != 1 && column != 2)
    return EPDC_RC_NOT_CHANGED;
  Unit_Formatter *formatter = column == 1 ? unit_1_.get() : unit_2_.get();
  if (formatter == nullptr || !have_contents_ || unit_size == 0)
    return EPDC_RC_NOT_CHANGED;
  uint32_t n = formatter->units_in_text(contents);
  if (n == 0)
    return EPDC_RC_NOT_CHANGED;

  uint32_t result = 0;
  // Parsing goes into a copy, because contents_ must stay as last read: contents_changed() finds
  // the edit by comparing against it.
  std::vector<uint8_t> copy = contents_;
  Unit_List units(n, nullptr);
  for (uint32_t i = 0; i < n; ++i) {
    int64_t at = place + int64_t(i) * unit_size;
    // Units that were not read or lie outside the window keep a null pointer and are skipped when
    // writing.
    if ((unit_status(at, unit_size) & 4) != 0 && at + unit_size <= int64_t(copy.size()))
      units[i] = copy.data() + at;
  }
  if (formatter->parse_units(units, contents) != 0)
    result = EPDC_RC_NOT_CHANGED;

  // Neighbouring usable units go out in one write. If units 0, 1 and 3 of 4 bytes are usable and 2
  // is not, 8 bytes are written at address and 4 at address + 12.
  for (uint32_t i = 0; i < n;) {
    if (units[i] == nullptr) {
      ++i;
      continue;
    }
    uint32_t j = i;
    while (j < n && units[j] != nullptr)
      ++j;
    uint32_t run_address = address + i * unit_size;
    uint32_t count = (j - i) * unit_size;
    if (services_->in_code(run_address) && !services_->allows_code_writes())
      result = EPDC_RC_NOT_ACCEPTED;
    else if (services_->write(run_address, units[i], count) != count)
      result = EPDC_RC_NOT_ACCEPTED;
    i = j;
  }
  // Refreshed even after a refusal, as other runs may have been written.
  services_->refresh_views();
  return result;
}

void Memory_Storage_Monitor::contents_changed() {
  Snapshot fresh = take_snapshot();
  std::vector<uint8_t> fresh_flags;
  const uint32_t width = bytes_per_line();
  bool same_shape = fresh.bytes.size() == contents_.size() && fresh.shape.size() == shape_.size() &&
                    fresh.unread == ((state_ & unread_state) != 0);
  // Bytes can be compared one by one only if their number, the block count and the unread state
  // are the same; otherwise the whole window is reported as changed.
  if (same_shape && width != 0) {
    if (dbcs_) {
      changed_line_count_ = all_lines();
      fresh_flags = compute_line_flags(fresh.bytes, changed_line_count_);
    }
    auto first = std::mismatch(contents_.begin(), contents_.end(), fresh.bytes.begin());
    if (first.first == contents_.end())
      return;
    auto last = std::mismatch(contents_.rbegin(), contents_.rend(), fresh.bytes.rbegin());
    size_t first_diff = size_t(first.first - contents_.begin());
    // The reverse search counts equal bytes at the end: of 64 bytes with 13 equal ones there, the
    // last difference is at 50.
    size_t last_diff = contents_.size() - 1 - size_t(last.first - contents_.rbegin());
    if (dbcs_) {
      // A changed lead byte can shift the pairing on later lines whose bytes are equal, so the
      // range grows to the last line whose flags differ.
      for (size_t i = 0; i < fresh_flags.size() && i < line_flags_.size(); ++i)
        if (fresh_flags[i] != line_flags_[i])
          last_diff = std::max(last_diff, (i + 1) * width - 1);
      last_diff = std::min(last_diff, contents_.size() - 1);
    }
    first_changed_line_ = uint32_t(first_diff / width);
    changed_line_count_ = uint32_t(last_diff / width) - first_changed_line_ + 1;
    change_flags_ |= lines_flag | reported_flag;
  } else {
    change_flags_ |= all_lines_flag | lines_flag | reported_flag;
    first_changed_line_ = 0;
    changed_line_count_ = all_lines();
    if (dbcs_)
      fresh_flags = compute_line_flags(fresh.bytes, changed_line_count_);
  }
  contents_ = std::move(fresh.bytes);
  shape_ = std::move(fresh.shape);
  state_ = fresh.unread ? uint8_t(state_ | unread_state) : uint8_t(state_ & ~unread_state);
  if (dbcs_)
    line_flags_ = std::move(fresh_flags);
  if (context_ != nullptr && (enablement_ & follow_bit) != 0) {
    // A window that follows its expression holds the report back, since its address may be about
    // to move; refresh_address() sends it after evaluating again.
    state_ |= pending_state;
    change_flags_ |= follows_flag;
    return;
  }
  note_change();
}

void Memory_Storage_Monitor::refresh_address() {
  if ((enablement_ & follow_bit) != 0 && context_ != nullptr) {
    bool was_empty = address_text_.length() == 0;
    uint32_t thread = services_->find_thread(thread_);
    IString text;
    // With no thread, or when the evaluation fails, the address counts as empty and is reported as
    // missing instead of keeping a stale one.
    if (thread == 0 || context_->address_text(text, thread) != 0)
      text = IString();
    address_text_ = without_prefix(text.str());
    bool empty = address_text_.length() == 0;
    // Unchanged means empty both times, or present both times with the same text as the base.
    bool same = was_empty == empty && (empty || address_text_.str() == base_text_.str());
    if (!same) {
      // Assigned before read(), so that the new watch gets its client.
      change_flags_ = enabled_flag | lines_flag | reported_flag | follows_flag;
      if (!empty) {
        base_text_ = address_text_;
        read();
        change_flags_ |= all_lines_flag;
      } else {
        change_flags_ |= no_address_flag;
      }
      state_ |= pending_state;
    }
  }
  // Sends what contents_changed() postponed or the move above caused, in one report.
  if ((state_ & pending_state) != 0) {
    note_change();
    state_ &= uint8_t(~pending_state);
  }
}

uint32_t Memory_Storage_Monitor::thread_id() const {
  return thread_ != 0 ? thread_ : services_->find_thread(0);
}

std::optional<std::string> Memory_Storage_Monitor::segmented_address(uint32_t flat) {
  uint32_t start = first_address();
  // The first test keeps the subtraction from wrapping. Addresses whose byte was not read have no
  // segmented form, and the address formatter then shows its text for unknown ones.
  if (flat < start || (unit_status(int64_t(flat - start), 1) & 4) == 0)
    return std::nullopt;
  return services_->segmented_address(flat);
}

bool Memory_Storage_Monitor::line_ends_in_dbcs(uint32_t position) const {
  // Position 1 is the first changed line. Position 0 could wrap the index, which is why it is
  // tested before the flags are read.
  size_t index = size_t(first_changed_line_) + position - 1;
  return dbcs_ && position != 0 && index < line_flags_.size() && (line_flags_[index] & 2) != 0;
}

bool Memory_Storage_Monitor::line_starts_in_dbcs(uint32_t position) const {
  size_t index = size_t(first_changed_line_) + position - 1;
  return dbcs_ && position != 0 && index < line_flags_.size() && (line_flags_[index] & 1) != 0;
}

bool Memory_Storage_Monitor::is_dbcs_lead_byte(uint8_t byte) const {
  return dbcs_ && services_->is_dbcs_lead_byte(byte);
}

std::string Memory_Storage_Monitor::unit_line_text(uint32_t position, int formatter) const {
  const Unit_Formatter *f = formatter == 1 ? unit_1_.get() : unit_2_.get();
  if (f == nullptr || position == 0 || position > changed_line_count_)
    return std::string();
  const uint32_t size = unit_size_of_style(display_style_);
  // Counted from the start of contents_, which already begins at first_line_, so first_line_ is
  // not added here as it is in line_text().
  const int64_t line_start = int64_t(first_changed_line_ + position - 1) * bytes_per_line();
  Unit_List units(units_per_line_, nullptr);
  // Unit_List holds writable pointers because update() parses into them; here they serve for
  // formatting.
  auto *bytes = const_cast<uint8_t *>(contents_.data());
  for (uint32_t u = 0; u < units_per_line_; ++u) {
    int64_t at = line_start + int64_t(u) * size;
    if ((unit_status(at, size) & 4) != 0 && at + size <= int64_t(contents_.size()))
      units[u] = bytes + at;
  }
  return f->format_units(units, const_cast<Memory_Storage_Monitor *>(this), position);
}

IString Memory_Storage_Monitor::line_text(uint32_t position, uint32_t column) const {
  if (position == 0 || position > changed_line_count_)
    return IString();
  if (column == 3 || column == 4)
    return unit_line_text(position, column == 3 ? 1 : 2);
  const Address_Formatter *f = column == 1 ? address_1_.get() : address_2_.get();
  if (f == nullptr || (column != 1 && column != 2))
    return IString();
  int64_t line = int64_t(first_line_) + first_changed_line_ + position - 1;
  return f->format_address(base_value() + uint32_t(line * bytes_per_line()));
}

uint8_t Memory_Storage_Monitor::unit_attribute(uint32_t position, uint32_t unit) const {
  if (position == 0 || position > changed_line_count_)
    return 0;
  const uint32_t size = unit_size_of_style(display_style_);
  int64_t at =
      int64_t(first_changed_line_ + position - 1) * bytes_per_line() + int64_t(unit) * size;
  return unit_status(at, size);
}
