#include "engine_side.hpp"

#include "epdc_client.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

namespace dbgdiff {

namespace {

using epdc_client::Bytes;
using epdc_client::Reader;
using epdc_client::Writer;

constexpr uint32_t changed_parts = 1u << 31;
constexpr uint32_t changed_breakpoints = 1u << 30;
constexpr uint32_t changed_monitors = 1u << 28;
constexpr uint32_t changed_stacks = 1u << 22;
constexpr uint32_t changed_registers = 1u << 18;
// Elements of an array and nodes of one value fetched at most, as gdb's side
// gives at most so many elements.
constexpr uint32_t array_limit = 64;
constexpr size_t node_limit = 4000;

// The engine library beside this program, through its five entry points.
class Engine {
public:
  Engine() {
    const std::string path =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "ORXDDLE1.so").string();
    handle_ = dlopen(path.c_str(), RTLD_NOW);
    if (handle_ == nullptr)
      throw std::runtime_error(std::string("cannot load ") + dlerror());
    connect_ = entry<Connect>("remote_connect");
    send_ = entry<Send>("remote_send");
    receive_ = entry<Receive>("remote_receive");
    disconnect_ = entry<Disconnect>("remote_disconnect");
  }
  bool connect() {
    void *connection = nullptr;
    return connect_("local", "", 1, &connection) == 0;
  }
  bool send(const Bytes &request) {
    uint32_t word = 0;
    return send_(request.data(), uint32_t(request.size()), &word, 1, nullptr) == 0;
  }
  std::optional<Bytes> receive() {
    void *packet = nullptr;
    uint32_t length = 0, length2 = 0;
    if (receive_(&packet, &length, &length2, 1, nullptr, 0) != 0)
      return std::nullopt;
    auto *bytes = static_cast<const uint8_t *>(packet);
    return Bytes(bytes, bytes + length);
  }
  void disconnect() { disconnect_(); }

private:
  template <class F> F entry(const char *name) {
    void *found = dlsym(handle_, name);
    if (found == nullptr)
      throw std::runtime_error(std::string("ORXDDLE1 lacks ") + name);
    return reinterpret_cast<F>(found);
  }
  using Connect = int32_t (*)(const char *, const char *, uint32_t, void **);
  using Send = int32_t (*)(const void *, uint32_t, uint32_t *, uint32_t, void *);
  using Receive = int32_t (*)(void **, uint32_t *, uint32_t *, uint32_t, void *, uint8_t);
  using Disconnect = int32_t (*)();
  void *handle_ = nullptr;
  Connect connect_;
  Send send_;
  Receive receive_;
  Disconnect disconnect_;
};

std::vector<size_t> items_of(const Bytes &packet) {
  Reader r(packet);
  const uint32_t count = r.u32(16);
  if (count == 1)
    return {20};
  std::vector<size_t> items;
  for (uint32_t i = 0; i < count; ++i)
    items.push_back(r.u32(20 + 4 * i));
  return items;
}

uint32_t list_bit(const Bytes &packet) {
  const uint32_t kind = Reader(packet).u32(4);
  return kind >= 1 && kind <= 32 ? 1u << (32 - kind) : 0;
}

// A node record of a monitor packet, with what it says of its children.
struct Node_Record {
  uint32_t identifier = 0;
  uint16_t built = 0; // children built
  size_t first_child = 0;
  size_t next_sibling = 0;
  Engine_Node node;
};

Node_Record read_record(const Reader &r, size_t record) {
  Node_Record out;
  out.identifier = r.u32(record);
  out.built = r.u16(record + 8);
  out.first_child = r.u32(record + 16);
  out.next_sibling = r.u32(record + 28);
  const size_t part = r.u32(record + 36);
  Engine_Node &node = out.node;
  node.tag = r.u16(part);
  switch (node.tag) {
  case 3:
    node.name = r.text(r.u32(part + 4));
    node.text = r.text(r.u32(part + 12));
    break;
  case 8:
    node.name = r.text(r.u32(part + 6));
    node.text = r.text(r.u32(part + 18));
    break;
  case 4:
    node.count = r.u32(part + 2);
    node.name = r.text(r.u32(part + 6));
    break;
  case 5: // the element count, then the first index
    node.count = r.u32(part + 4);
    node.name = r.text(r.u32(part + 20));
    break;
  case 11: // a class: its members, then its base classes
    node.count = r.u32(part + 5);
    node.name = r.text(r.u32(part + 9));
    break;
  default:
    break;
  }
  return out;
}

// A monitor as its last packet shows it: the value tree, and the first
// aggregate node whose children are still to fetch.
struct Monitor_View {
  uint16_t identifier = 0;
  std::string expression;
  Engine_Node root;
  uint32_t unbuilt = 0; // a node identifier, 0 when every wanted node is built
  uint32_t unbuilt_count = 0;
  size_t nodes = 0;
};

void walk(const Reader &r, size_t record, Engine_Node &into, Monitor_View &view, int depth) {
  Node_Record here = read_record(r, record);
  into = here.node;
  ++view.nodes;
  const bool aggregate = into.tag == 4 || into.tag == 5 || into.tag == 11;
  const uint32_t wanted = into.tag == 5 ? std::min(into.count, array_limit) : into.count;
  if (aggregate && here.built < wanted && view.unbuilt == 0 && view.nodes < node_limit &&
      depth < 8) {
    view.unbuilt = here.identifier;
    view.unbuilt_count = wanted;
  }
  for (size_t child = here.first_child; child != 0 && !r.overrun && depth < 16;
       child = read_record(r, child).next_sibling) {
    into.children.emplace_back();
    walk(r, child, into.children.back(), view, depth + 1);
  }
}

std::vector<Monitor_View> monitors_of(const std::vector<Bytes> &packets) {
  std::vector<Monitor_View> out;
  for (const Bytes &packet : packets)
    for (size_t item : items_of(packet)) {
      Reader r(packet);
      if (r.u32(item + 6) == 0)
        continue; // a deleted monitor
      Monitor_View view;
      view.identifier = r.u16(item);
      view.expression = r.text(r.u32(item + 14));
      walk(r, r.u32(item + 2), view.root, view, 0);
      out.push_back(std::move(view));
    }
  return out;
}

class Engine_Session {
public:
  Engine_Session(const Stop_Script &script, Session_Result<Engine_Stop> &result,
                 bool with_environment)
      : script_(script), result_(result), with_environment_(with_environment) {}

  void run(const std::string &program) {
    if (!engine_.connect())
      return fail("the engine does not connect");
    Bytes reply = round_trip(epdc_client::initialize_request({}));
    if (Reader(reply).u32(4) != 0)
      return fail("the engine does not initialize");
    std::string parameters;
    for (const std::string &argument : script_.arguments)
      parameters += (parameters.empty() ? "" : " ") + argument;
    reply = round_trip(epdc_client::prepare_request(program, parameters));
    if (Reader(reply).u32(4) != 0)
      return fail("prepare: " + message(reply));
    reply = round_trip(epdc_client::code_request(31));
    if (Reader(reply).u32(4) != 0)
      return fail("start: " + message(reply));
    if (with_environment_)
      result_.environment = emulator_environment();
    open_registers();
    Engine_Stop *stop = nullptr;
    for (const Action &action : script_.actions) {
      switch (action.kind) {
      case Action::Kind::breakpoint:
        if (action.library.empty())
          set_breakpoint(action.text, action.condition);
        else
          set_deferred_breakpoint(action.text, action.condition, action.library);
        break;
      case Action::Kind::clear:
        clear_breakpoint(action.text);
        break;
      case Action::Kind::run:
      case Action::Kind::step:
      case Action::Kind::next:
      case Action::Kind::finish:
        stop = nullptr;
        left_at_ = 0;
        if (action.until_end && ended_)
          break;
        if (!go(action.kind))
          return;
        // Out of the code with lines (main has returned): where the step
        // stood still, then on to the program's end, as on gdb's side.
        if (action.until_end && !ended_ && !at_a_line()) {
          left_at_ = eip_;
          if (!go(Action::Kind::run))
            return;
        }
        break;
      case Action::Kind::stop:
        stop = &result_.stops[action.text];
        stop->place = place();
        stop->place.left_at = left_at_;
        break;
      case Action::Kind::locals:
        if (stop != nullptr)
          read_locals(*stop);
        break;
      case Action::Kind::print:
        if (stop != nullptr && !stop->place.exited)
          stop->prints.emplace_back(action.text,
                                    beyond_walk_ ? not_walked() : evaluate(action.text));
        break;
      case Action::Kind::backtrace:
        if (stop != nullptr)
          read_frames(*stop);
        break;
      case Action::Kind::frame:
        if (stop != nullptr && !stop->place.exited)
          select_frame(action.text);
        break;
      case Action::Kind::hits:
        if (stop != nullptr)
          stop->hits.emplace_back(action.text, hits_of(action.text));
        break;
      }
    }
    round_trip(epdc_client::code_request(25));
    engine_.disconnect();
  }

private:
  void fail(const std::string &what) { result_.failures.push_back("engine: " + what); }

  static std::string message(const Bytes &reply) {
    Reader r(reply);
    const uint32_t at = r.u32(12);
    return at != 0 && at < reply.size() ? r.text(at) : "rc " + std::to_string(r.u32(4));
  }

  // The reply; the change packets it announces are kept by their list's bit.
  Bytes round_trip(const Bytes &request) {
    changes_.clear();
    if (!engine_.send(request))
      return {};
    std::optional<Bytes> reply = engine_.receive();
    if (!reply)
      return {};
    const uint32_t changed = Reader(*reply).u32(8);
    for (uint32_t bits = changed; bits != 0; bits &= bits - 1) {
      uint32_t seen = 0, total = 1;
      while (seen < total) {
        std::optional<Bytes> packet = engine_.receive();
        if (!packet)
          return *reply;
        total = Reader(*packet).u32(12);
        seen += Reader(*packet).u32(16);
        if (total == 0)
          break;
        changes_[list_bit(*packet)].push_back(*packet);
      }
    }
    note_parts();
    return *reply;
  }

  void set_breakpoint(const std::string &where, const std::string &condition) {
    epdc_client::Breakpoint_Set set;
    set.condition = condition;
    // FILE:LINE, not a qualified function name (ns::f).
    size_t colon = where.rfind(':');
    if (colon != std::string::npos &&
        (colon == 0 || where[colon - 1] == ':' || colon + 1 == where.size() ||
         where.find_first_not_of("0123456789", colon + 1) != std::string::npos))
      colon = std::string::npos;
    if (colon == std::string::npos) {
      set.type = 2; // at the function's entry
      set.view = 1;
      set.texts[0] = where;
    } else {
      // The part of that name, else each part, the file named in it (a header the part's units
      // include, as a program view of the part shows it), until one holds code at the line.
      const std::string file = where.substr(0, colon);
      set.line = uint32_t(std::stoul(where.substr(colon + 1)));
      std::vector<std::pair<uint16_t, uint32_t>> places;
      for (const auto &[part, name] : part_files_)
        if (name == file)
          places.emplace_back(part, 1);
      if (places.empty()) {
        set.texts[3] = file;
        for (const auto &[part, name] : part_files_)
          places.emplace_back(part, 0);
      }
      if (places.empty())
        return fail("break " + where + ": no part of " + file);
      Bytes reply;
      for (const auto &[part, number] : places) {
        set.part = part;
        set.file = number;
        reply = round_trip(epdc_client::breakpoint_set_request(set));
        if (Reader(reply).u32(4) == 0 || Reader(reply).u32(4) == ambiguous)
          break;
      }
      if (Reader(reply).u32(4) == ambiguous)
        return set_in_each_function(where, set);
      if (Reader(reply).u32(4) != 0)
        return fail("break " + where + ": " + message(reply));
      note_breakpoint(where);
      return;
    }
    Bytes reply = round_trip(epdc_client::breakpoint_set_request(set));
    if (Reader(reply).u32(4) != 0)
      return fail("break " + where + ": " + message(reply));
    note_breakpoint(where);
  }

  // A breakpoint in the shared library LIBRARY, which may not be loaded yet:
  // named by the library (and, for a line, by the part of its file, named by
  // the file's path as the compiler was given it), it waits for the library
  // and is set when it loads, as one the window program restores from its
  // profile.
  void set_deferred_breakpoint(const std::string &where, const std::string &condition,
                               const std::string &library) {
    epdc_client::Breakpoint_Set set;
    set.condition = condition;
    set.attributes = 0x4000;
    set.texts[1] = library;
    set.part = 0;
    set.file = 0;
    const size_t colon = where.rfind(':');
    if (colon == std::string::npos) {
      set.type = 2;
      set.texts[0] = where;
    } else {
      const std::string file = where.substr(0, colon);
      set.line = uint32_t(std::stoul(where.substr(colon + 1)));
      std::filesystem::path source = std::filesystem::path(script_.folder) / file;
      set.texts[2] = std::filesystem::absolute(source).lexically_normal().string();
      set.texts[3] = file;
    }
    Bytes reply = round_trip(epdc_client::breakpoint_set_request(set));
    if (Reader(reply).u32(4) != 0)
      return fail("break " + where + " in " + library + ": " + message(reply));
    note_breakpoint(where);
  }

  static constexpr uint32_t ambiguous = 322;

  // The breakpoints the request made, all that the reply reports changed and are new (it
  // reports others too, those deleted before): a function inlined into others is one at each
  // copy.
  void note_breakpoint(const std::string &where) {
    std::vector<uint32_t> &made = breakpoints_[where];
    for (const Bytes &packet : changes_[changed_breakpoints])
      for (size_t item : items_of(packet)) {
        const uint32_t identifier = Reader(packet).u32(item);
        if (std::find(made.begin(), made.end(), identifier) == made.end() &&
            deleted_.count(identifier) == 0)
          made.push_back(identifier);
      }
  }

  // A line whose code lies in several functions (a template's member in each of its
  // instances): one breakpoint in each, as the window program sets them from the functions the
  // engine lists for the line.
  void set_in_each_function(const std::string &where, epdc_client::Breakpoint_Set set) {
    // A file named in the part: its number, now that the part, loaded, has listed its files.
    if (set.file == 0)
      if (auto files = source_files_.find(set.part); files != source_files_.end())
        for (size_t i = 0; i < files->second.size() && set.file == 0; ++i)
          if (files->second[i] == set.texts[3])
            set.file = uint32_t(i + 1);
    Bytes reply = round_trip(epdc_client::cxtentrys_request(set.part, 1, set.file, set.line));
    Reader r(reply);
    const uint32_t count = r.u32(24);
    if (r.u32(4) != 0 || count == 0)
      return fail("break " + where + ": " + message(reply));
    std::vector<uint32_t> entries;
    for (uint32_t i = 0; i < count && !r.overrun; ++i)
      entries.push_back(r.u32(r.u32(28) + 4 * i));
    for (uint32_t entry : entries) {
      set.entry = entry;
      reply = round_trip(epdc_client::breakpoint_set_request(set));
      if (Reader(reply).u32(4) != 0)
        return fail("break " + where + ": " + message(reply));
      note_breakpoint(where);
    }
  }

  // The stops the breakpoints set at WHERE reported, since the last was set there.
  uint32_t hits_of(const std::string &where) const {
    auto found = hits_.find(where);
    return found == hits_.end() ? 0 : found->second;
  }

  void clear_breakpoint(const std::string &where) {
    auto found = breakpoints_.find(where);
    if (found == breakpoints_.end() || found->second.empty())
      return fail("delete " + where + ": no breakpoint there");
    for (uint32_t identifier : found->second) {
      Bytes reply = round_trip(epdc_client::word_request(32, identifier));
      if (Reader(reply).u32(4) != 0)
        fail("delete " + where + ": " + message(reply));
      deleted_.insert(identifier);
    }
    breakpoints_.erase(found);
    hits_.erase(where);
  }

  bool go(Action::Kind kind) {
    epdc_client::Step step;
    // From the thread that stopped, as the window program's view of it runs and steps.
    step.thread = ended_ ? 0 : thread_;
    // A step return (4) goes out of the frame gone to, as gdb's finish does:
    // the frames up to it and it.
    step.type = kind == Action::Kind::run      ? 5
                : kind == Action::Kind::step   ? 1
                : kind == Action::Kind::finish ? 4
                                               : 2;
    step.word = kind == Action::Kind::finish ? uint32_t(selected_ + 1) : 0;
    step.view = 1;
    Bytes reply = round_trip(epdc_client::step_request(step));
    if (reply.empty()) {
      fail("no reply to a run");
      return false;
    }
    // Refused once the program has gone, or answered with its end (stop
    // reasons 3 and 13).
    const uint16_t reason = Reader(reply).u16(28);
    ended_ = Reader(reply).u32(4) != 0 || reason == 3 || reason == 13;
    // The breakpoints the stop reports (a place's several breakpoints once).
    if (!ended_) {
      Reader r(reply);
      std::set<std::string> places;
      for (uint32_t i = 0, count = r.u32(34); i < count && !r.overrun; ++i)
        for (const auto &[where, made] : breakpoints_)
          if (std::find(made.begin(), made.end(), r.u32(38 + 8 * size_t(i))) != made.end())
            places.insert(where);
      for (const std::string &where : places)
        ++hits_[where];
    }
    // The thread that stopped: its place, stack and locals are the stop's.
    if (const uint32_t stopped = Reader(reply).u32(24); !ended_ && stopped != 0)
      thread_ = stopped;
    note_eip();
    if (!ended_ && registers_open_.count(thread_) == 0)
      open_registers();
    return true;
  }

  // The registers of the thread that stopped open, as the window program's register window
  // has them, so that each of its stops' EIP comes with it.
  void open_registers() {
    round_trip(epdc_client::words_request(11, {thread_, 0, 1}));
    registers_open_.insert(thread_);
    note_eip();
  }

  void note_eip() {
    for (const Bytes &packet : changes_[changed_registers])
      for (size_t item : items_of(packet)) {
        Reader r(packet);
        const uint32_t name_at = r.u32(item + 12);
        if (r.u32(item) == thread_ && name_at != 0 && r.text(name_at) == "EIP")
          eip_ = uint32_t(std::stoul(r.text(r.u32(item + 16)), nullptr, 16));
      }
  }

  // The parts the part packets list, and the source files of each by their
  // number in the part (a header's lines are a part's too).
  void note_parts() {
    for (const Bytes &packet : changes_[changed_parts])
      for (size_t at : items_of(packet)) {
        Reader r(packet);
        // A part with debug data, of the program or of a library loaded since.
        if ((r.u8(at + 2) & 2) != 0)
          part_files_[r.u16(at)] = std::filesystem::path(r.text(r.u32(at + 8))).filename().string();
        const uint16_t count = r.u16(at + 24);
        std::vector<std::string> files;
        for (uint16_t i = 0; i < count && !r.overrun; ++i) {
          // The name as it was recorded; its last component.
          const uint32_t recorded = r.u32(at + 30 + 22 * size_t(i) + 16);
          const std::string name = recorded == 0 ? "" : r.text(recorded);
          files.push_back(name.substr(name.find_last_of("/\\") + 1));
        }
        if (!files.empty())
          source_files_[r.u16(at)] = std::move(files);
      }
  }

  // The name of source file FILE of PART, as a stop's place gives it.
  std::string file_name(uint16_t part, uint32_t file) const {
    auto files = source_files_.find(part);
    if (files != source_files_.end() && file >= 1 && file <= files->second.size() &&
        !files->second[file - 1].empty())
      return files->second[file - 1];
    auto named = part_files_.find(part);
    return named == part_files_.end() ? "" : named->second;
  }

  // One entry of the thread's stack as its change packet gives it.
  struct Stack_Row {
    uint16_t number = 0; // 1 the outermost
    std::string function;
  };

  static constexpr uint32_t walk_failed = 325;

  // The stack's entries, innermost first, the stack left open; none when the
  // program has ended or the stack cannot be read. A stack the engine could
  // not walk to its end has the entries it walked, and the text of its last
  // row, which says so, in stack_cut_.
  std::vector<Stack_Row> open_stack() {
    std::vector<Stack_Row> rows;
    Bytes reply = round_trip(epdc_client::word_request(13, thread_));
    const uint32_t code = Reader(reply).u32(4);
    stack_cut_.clear();
    if (ended_ || (code != 0 && code != walk_failed) || changes_[changed_stacks].empty())
      return rows;
    const Bytes packet = changes_[changed_stacks][0];
    Reader r(packet);
    const size_t item = 20;
    const uint32_t frames = r.u32(item + 4);
    for (uint32_t k = 0; k < frames; ++k) {
      const size_t record = frames > 1 ? r.u32(item + 16 + 4 * k) : item + 16;
      rows.push_back({r.u16(record), r.text(r.u32(record + 6))});
    }
    std::sort(rows.begin(), rows.end(),
              [](const Stack_Row &a, const Stack_Row &b) { return a.number > b.number; });
    if (code == walk_failed) {
      const std::string said = message(reply);
      if (!rows.empty() && rows.back().function == said) {
        stack_cut_ = said;
        rows.pop_back();
      } else {
        stack_cut_ = said + " (and no row says so)";
      }
    }
    return rows;
  }

  // The source place of stack entry NUMBER, as the stack window's Enter
  // shows it: the part, the file's number in it, the line; whether it was found.
  bool entry_place(uint16_t number, uint16_t &part, uint32_t &line, uint32_t *file = nullptr) {
    Bytes reply = round_trip(epdc_client::words_request(15, {thread_, number}));
    Reader view(reply);
    if (view.u32(4) != 0)
      return false;
    part = view.u16(24);
    // A disassembly line is turned into its source line; an entry the engine
    // places in the source view already is taken as it is.
    if (view.u16(26) == 1) {
      line = view.u32(32);
      if (file != nullptr)
        *file = view.u32(28);
      return line != 0;
    }
    reply = round_trip(epdc_client::context_convert_request(view.u16(24), 2, 1, view.u32(32), 1));
    Reader source(reply);
    if (source.u32(4) != 0)
      return false;
    if (source.u16(24) != 0)
      part = source.u16(24);
    line = source.u32(32);
    if (file != nullptr)
      *file = source.u32(28);
    return true;
  }

  // Whether a frame's function is main, as C or C++ names it ("main()").
  static bool is_main(const std::string &function) {
    return function == "main" || function.rfind("main(", 0) == 0;
  }

  // Whether the innermost frame stands at a source line.
  bool at_a_line() {
    const std::vector<Stack_Row> rows = open_stack();
    uint16_t part = 0;
    uint32_t line = 0;
    const bool found = !rows.empty() && entry_place(rows.front().number, part, line) && line != 0;
    round_trip(epdc_client::word_request(14, thread_));
    return found;
  }

  // The innermost frame's function and source line, as the stack shows it.
  Place place() {
    Place out;
    part_ = 0;
    file_ = 1;
    line_ = 0;
    selected_ = 0;
    beyond_walk_ = false;
    const std::vector<Stack_Row> rows = open_stack();
    out.cut = stack_cut_;
    // A stack without entries is the program's end only when the engine
    // said it ended: code it has no frames in is a place too.
    if (ended_) {
      out.exited = true;
      return out;
    }
    out.pc = eip_;
    if (rows.empty()) {
      round_trip(epdc_client::word_request(14, thread_));
      return out;
    }
    out.function = rows.front().function;
    for (const Stack_Row &row : rows) {
      ++out.depth;
      if (is_main(row.function))
        break;
    }
    uint16_t part = 0;
    uint32_t line = 0, file = 0;
    if (entry_place(rows.front().number, part, line, &file)) {
      part_ = part;
      file_ = file == 0 ? 1 : file;
      line_ = line;
      out.line = line;
      out.file = file_name(part, file);
    }
    round_trip(epdc_client::word_request(14, thread_));
    return out;
  }

  // Every frame's function and line, innermost first, out to main; the
  // frame gone to before is gone to again, as a backtrace leaves it.
  void read_frames(Engine_Stop &stop) {
    stop.frames_asked = true;
    if (stop.place.exited)
      return;
    const std::vector<Stack_Row> rows = open_stack();
    for (const Stack_Row &row : rows) {
      uint16_t part = 0;
      uint32_t line = 0;
      entry_place(row.number, part, line);
      stop.frames.push_back({row.function, line});
      if (is_main(row.function))
        break;
    }
    stop.frames_cut = stack_cut_;
    uint16_t part = 0;
    uint32_t line = 0;
    if (selected_ < rows.size())
      entry_place(rows[selected_].number, part, line);
    round_trip(epdc_client::word_request(14, thread_));
  }

  // Frame INDEX (0 the innermost) becomes the context of what is asked next.
  void select_frame(const std::string &index) {
    const std::vector<Stack_Row> rows = open_stack();
    const size_t wanted = size_t(std::stoul(index));
    uint16_t part = 0;
    uint32_t line = 0, file = 0;
    // A frame past the end of a stack the engine could not walk further:
    // nothing there has a value.
    beyond_walk_ = wanted >= rows.size() && !stack_cut_.empty();
    if (beyond_walk_)
      selected_ = wanted;
    else if (wanted >= rows.size() || !entry_place(rows[wanted].number, part, line, &file))
      fail("frame " + index + ": no such frame");
    else {
      part_ = part;
      file_ = file == 0 ? 1 : file;
      line_ = line;
      selected_ = wanted;
    }
    round_trip(epdc_client::word_request(14, thread_));
  }

  // EPDC_EVALEXPR (3) of an enabled program monitor in the stop's context.
  Bytes evalexpr_request(const std::string &expression) const {
    Writer w;
    w.u32(3);
    w.u32(0);
    w.u8(0x80);
    w.u8(0);
    w.u16(1);
    w.u32(28);
    for (int i = 0; i < 3; ++i)
      w.u32(0);
    w.u32(44);
    w.u32(56);
    w.u32(thread_);
    w.u32(0);
    w.u16(part_);
    w.u16(1);
    w.u32(file_);
    w.u32(line_);
    w.text(expression);
    w.patch_u32(4, uint32_t(w.bytes.size()));
    return w.bytes;
  }

  static Bytes subtree_request(uint16_t monitor, uint32_t node, uint32_t first, uint32_t last) {
    Writer w;
    w.u32(37);
    w.u32(22);
    w.u16(monitor);
    w.u32(node);
    w.u32(first);
    w.u32(last);
    return w.bytes;
  }

  static Bytes close_request(uint16_t monitor) {
    Writer w;
    w.u32(6);
    w.u32(10);
    w.u16(monitor);
    return w.bytes;
  }

  // The monitor's whole value (up to the limits), its aggregates expanded one
  // by one as a person opens them.
  Engine_Node expanded(Monitor_View view) {
    for (int round = 0; view.unbuilt != 0 && round < 2000; ++round) {
      Bytes reply =
          round_trip(subtree_request(view.identifier, view.unbuilt, 1, view.unbuilt_count));
      if (Reader(reply).u32(4) != 0)
        break;
      bool found = false;
      for (Monitor_View &again : monitors_of(changes_[changed_monitors]))
        if (again.identifier == view.identifier) {
          if (again.unbuilt == view.unbuilt && again.nodes <= view.nodes)
            again.unbuilt = 0; // the engine gives no more
          view = std::move(again);
          found = true;
        }
      if (!found)
        break;
    }
    return view.root;
  }

  Engine_Value evaluate(const std::string &expression) {
    Engine_Value out;
    Bytes reply = round_trip(evalexpr_request(expression));
    if (reply.empty() || Reader(reply).u32(4) != 0) {
      out.refused = true;
      out.message = reply.empty() ? "no reply" : message(reply);
      return out;
    }
    std::vector<Monitor_View> made = monitors_of(changes_[changed_monitors]);
    if (made.empty()) {
      out.refused = true;
      out.message = "no monitor made";
      return out;
    }
    const uint16_t identifier = made.back().identifier;
    out.node = expanded(std::move(made.back()));
    round_trip(close_request(identifier));
    return out;
  }

  // A value asked of a frame past the end of a stack the engine could not walk.
  Engine_Value not_walked() const {
    Engine_Value out;
    out.refused = true;
    out.message = "no frame there: " + stack_cut_;
    return out;
  }

  void read_locals(Engine_Stop &stop) {
    stop.locals_asked = true;
    if (stop.place.exited || beyond_walk_)
      return;
    Bytes reply = round_trip(epdc_client::word_request(40, thread_));
    if (Reader(reply).u32(4) != 0) {
      stop.locals_error = message(reply);
      return;
    }
    for (Monitor_View &view : monitors_of(changes_[changed_monitors])) {
      const std::string name = view.expression;
      Engine_Value value;
      value.node = expanded(std::move(view));
      stop.locals.emplace_back(name, std::move(value));
    }
    round_trip(epdc_client::word_request(41, thread_));
  }

  // The environment of the emulator this process started (the program's).
  static std::vector<std::string> emulator_environment() {
    std::vector<std::string> found;
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end;
         it.increment(error)) {
      const std::string pid = it->path().filename().string();
      if (pid.find_first_not_of("0123456789") != std::string::npos)
        continue;
      std::error_code unreadable;
      const std::filesystem::path exe =
          std::filesystem::read_symlink(it->path() / "exe", unreadable);
      if (unreadable || exe.filename() != "qemu-i386" || !descends_from_us(std::stoi(pid)))
        continue;
      std::ifstream in(it->path() / "environ", std::ios::binary);
      for (std::string variable; std::getline(in, variable, '\0');)
        found.push_back(variable);
      break;
    }
    return found;
  }
  static bool descends_from_us(int pid) {
    for (int up = pid, steps = 0; up > 1 && steps < 64; ++steps) {
      std::ifstream stat("/proc/" + std::to_string(up) + "/stat");
      std::string line;
      std::getline(stat, line);
      const size_t end = line.rfind(')');
      if (end == std::string::npos)
        return false;
      std::istringstream fields(line.substr(end + 2));
      std::string state;
      fields >> state >> up;
      if (up == ::getpid())
        return true;
    }
    return false;
  }

  Engine engine_;
  const Stop_Script &script_;
  Session_Result<Engine_Stop> &result_;
  const bool with_environment_;
  std::map<uint32_t, std::vector<Bytes>> changes_;
  std::map<uint16_t, std::string> part_files_;
  std::map<uint16_t, std::vector<std::string>> source_files_;
  std::map<std::string, std::vector<uint32_t>> breakpoints_; // by the script's place
  std::map<std::string, uint32_t> hits_;                     // their stops, by the same place
  std::set<uint32_t> deleted_;
  uint16_t part_ = 0;
  uint32_t file_ = 1; // the source file's number in the part
  uint32_t line_ = 0;
  size_t selected_ = 0;      // the frame the prints and locals take, 0 the innermost
  bool beyond_walk_ = false; // that frame lies past the end of a stack not walked whole
  std::string stack_cut_;    // the engine's message of the last stack it did not walk whole
  uint32_t eip_ = 0;
  bool ended_ = false;
  uint32_t left_at_ = 0; // where the last step stood still outside the code with lines
  uint32_t thread_ = 1;  // the engine's number of the thread that stopped last
  std::set<uint32_t> registers_open_;
};

} // namespace

Session_Result<Engine_Stop> run_under_engine(const std::string &program, const Stop_Script &script,
                                             const std::string &folder, bool with_environment) {
  Session_Result<Engine_Stop> result;
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  try {
    Engine_Session(script, result, with_environment).run(program);
  } catch (const std::exception &error) {
    result.failures.push_back(std::string("engine: ") + error.what());
  }
  std::filesystem::current_path(before);
  return result;
}

} // namespace dbgdiff
