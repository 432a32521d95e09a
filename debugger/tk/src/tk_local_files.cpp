// Source files read on the front end's machine when the engine is remote:
// the lookup of a view's file, its line count and reading single lines.
#include "tk_private.hpp"
#include "tk_wire.hpp"

#include "codec/epdc_constants.hpp"
#include "orxdunf1.h"

#include <win32/crt.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Tested in the third capability word, fct[2]. While it is clear, remote_validity_fe returns 0
// without looking for a file.
constexpr uint32_t fe_options_bit = 0x200000;

// The one local file open for line reading.
struct Local_File {
  std::string name;
  FILE *file = nullptr;
  uint32_t last_line = 0; // the line read last (from 1), 0 at the start
};
Local_File local_file;

// Opened without denying others access, so other programs can keep the file in use. Once _fdopen
// succeeds the FILE owns the descriptor; only on failure is it closed here.
FILE *open_read(const std::string &name) {
  const int fd = _sopen(name.c_str(), O_RDONLY, _SH_DENYNO);
  if (fd < 0)
    return nullptr;
  FILE *file = _fdopen(fd, "r");
  if (file == nullptr)
    ::close(fd);
  return file;
}

// One line without its line end (CR LF read as LF); false at the end.
bool read_line(FILE *file, std::string &line) {
  line.clear();
  int c;
  // Tells an empty line from the end of the file, as both leave the text empty. A file holding
  // "a", an empty line and an unterminated "b" gives three lines, and the fourth call returns
  // false.
  bool any = false;
  while ((c = std::fgetc(file)) != EOF) {
    any = true;
    if (c == '\n')
      break;
    line.push_back(char(c));
  }
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  return any;
}

bool is_regular_file(const std::string &name) {
  const DWORD attributes = GetFileAttributesA(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string full_name(const std::string &name) {
  char buffer[4096];
  // For a buffer that is too small the call returns the size it needs, so a result of 4096 or more
  // means nothing usable was written and the name is kept as given.
  const DWORD n = GetFullPathNameA(name.c_str(), sizeof buffer, buffer, nullptr);
  if (n == 0 || n >= sizeof buffer)
    return name;
  return std::string(buffer, n);
}

bool can_open(const std::string &name) {
  if (!is_regular_file(name))
    return false;
  FILE *file = open_read(name);
  if (file == nullptr)
    return false;
  std::fclose(file);
  return true;
}

std::string join(const std::string &directory, std::string_view name) {
  if (!directory.empty() && (directory.back() == '\\' || directory.back() == '/'))
    return directory + std::string(name);
  return directory + "\\" + std::string(name);
}

// Tries NAME in every directory of the list; ENGINE_LIST entries may name the file itself.
bool find_in_list(const std::vector<std::string> &entries, std::string_view name, bool engine_list,
                  std::string &found) {
  for (const std::string &entry : entries) {
    // This entry stands for the name just as given, with no directory put in front.
    if (entry == "%") {
      if (!name.empty() && can_open(std::string(name))) {
        found = std::string(name);
        return true;
      }
      continue;
    }
    if (engine_list && can_open(entry)) {
      found = entry;
      return true;
    }
    // An entry may itself be a list, divided at semicolons or blanks, and empty pieces are
    // skipped. For "C:\a;;D:\b" and x.c the candidates are C:\a\x.c and then D:\b\x.c; the first
    // that opens wins.
    size_t at = 0;
    while (at < entry.size()) {
      const size_t end = entry.find_first_of("; ", at);
      const std::string directory =
          entry.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (!directory.empty() && !name.empty()) {
        const std::string candidate = join(directory, name);
        if (can_open(candidate)) {
          found = candidate;
          return true;
        }
      }
      if (end == std::string::npos)
        break;
      at = end + 1;
    }
  }
  return false;
}

// Counts the lines of NAME (a last line without a line end counts) and the
// longest line with its line end.
bool count_lines(const std::string &name, uint32_t &lines, uint32_t &longest) {
  FILE *file = open_read(name);
  if (file == nullptr)
    return false;
  lines = 0;
  longest = 0;
  std::string line;
  while (read_line(file, line)) {
    ++lines;
    // The 1 stands for the line end: lines of 2 and 4 characters give a longest of 5. An empty
    // file gives 0 for both results.
    if (line.size() + 1 > longest)
      longest = uint32_t(line.size() + 1);
  }
  std::fclose(file);
  return true;
}

// The directory list of EPDC_FE_SEARCH_INFO; the code of that request.
uint16_t engine_search_list(tk_connection *context, uint16_t part, uint32_t file_plus_one,
                            std::vector<std::string> &entries) {
  Wire_Writer request(EPDC_FE_SEARCH_INFO, 16);
  request.put_u16(8, part);
  request.put_u16(10, 1);
  request.put_u32(12, file_plus_one);
  dbp *data;
  if (const uint16_t rc = exchange(context, request, "engine_search_list 1", data))
    return rc;
  Wire_Reader reply = last_reply();
  uint16_t mapped = 0;
  uint16_t rc = 0;
  if (!standard_reply(context, data, reply, true, mapped, rc, "engine_search_list 2"))
    return rc;
  const uint32_t count = reply.u32(24);
  uint64_t at = reply.u32(28);
  // Each text takes at least its two length bytes, so a count too large for the reply is refused
  // before the loop. The offset is kept in 64 bits so that adding lengths cannot wrap it round.
  if (!reply.ok() || (count != 0 && !reply.fits(at, 2 * uint64_t(count))))
    return tk_trace(context, 21, "engine_search_list 3");
  for (uint32_t i = 0; i < count; ++i) {
    const auto text = at <= 0xFFFFFFFFu ? reply.text(uint32_t(at)) : std::nullopt;
    if (!text)
      return tk_trace(context, 21, "engine_search_list 3");
    entries.emplace_back(*text);
    at += 2 + text->size();
  }
  if (data->changed_info != 0)
    if (const uint16_t r = process_changed_info_bits(context))
      return tk_trace(context, r, "engine_search_list 4");
  return mapped;
}

} // namespace

bool fe_read_line(const char *file_name, uint32_t line, std::string &text) {
  if (file_name == nullptr || line == 0)
    return false;
  if (local_file.file == nullptr || local_file.name != file_name) {
    fe_close();
    local_file.file = open_read(file_name);
    if (local_file.file == nullptr)
      return false;
    local_file.name = file_name;
  }
  if (line <= local_file.last_line) {
    std::rewind(local_file.file);
    local_file.last_line = 0;
  }
  while (local_file.last_line < line) {
    if (!read_line(local_file.file, text)) {
      std::rewind(local_file.file);
      local_file.last_line = 0;
      return false;
    }
    ++local_file.last_line;
  }
  return true;
}

void fe_close() {
  if (local_file.file != nullptr)
    std::fclose(local_file.file);
  local_file = Local_File{};
}

// Tries the known file name, the current paths, the engine's list and PATH, in that order, and
// stops at the first hit. A failed engine request does not end the search; its code is returned
// only if no file is found and counted. A result of 0 with found false means there was no such
// file.
uint16_t fe_lookup(tk_connection *context, dbp *data, uint16_t part, uint32_t file_index,
                   tk_source_file &entry, std::string_view file_name, std::string_view search_name,
                   bool &found) {
  found = false;
  uint16_t result = 0;
  std::string hit;
  if (!file_name.empty() && can_open(std::string(file_name)))
    hit = std::string(file_name);
  if (hit.empty()) {
    std::vector<std::string> current;
    for (uint32_t i = 0; data->path_currents != nullptr && i < data->path_current_count; ++i)
      if (data->path_currents[i] != nullptr)
        current.emplace_back(data->path_currents[i]);
    find_in_list(current, search_name, false, hit);
  }
  if (hit.empty()) {
    std::vector<std::string> engine;
    // file_index counts from 0 here but from 1 in the requests.
    result = engine_search_list(context, part, file_index + 1, engine);
    find_in_list(engine, search_name, true, hit);
  }
  if (hit.empty()) {
    const char *path = get_prefixed_env("PATH");
    if (path != nullptr)
      find_in_list({std::string(path)}, search_name, false, hit);
  }
  if (hit.empty())
    return result;
  uint32_t lines = 0;
  uint32_t longest = 0;
  if (!count_lines(hit, lines, longest))
    return result;
  const std::string name = full_name(hit);
  if (!set_text(entry.file_name, name))
    return tk_trace(context, 1, "fe_lookup 1");
  entry.first_line = 1;
  entry.line_count = lines;
  entry.record_length = longest;
  entry.flags |= 0x98;
  found = true;
  const std::string_view stored(entry.file_name.bytes, entry.file_name.length);
  const std::string_view search(entry.search_name.bytes != nullptr ? entry.search_name.bytes : "",
                                entry.search_name.length);
  // The size is 38 fixed bytes plus two length bytes for each text. With texts of 10 and 4
  // characters it is 56: the first starts at 38, the second at 50.
  Wire_Writer request(EPDC_VALIDITY_FE, 42 + uint32_t(stored.size() + search.size()));
  uint32_t position = 38;
  request.put_u16(8, part);
  request.put_u16(10, 1);
  request.put_u32(12, file_index + 1);
  request.put_u32(16, entry.record_length);
  request.put_u32(20, entry.first_line);
  request.put_u32(24, entry.line_count);
  request.put_u32(28, request.put_counted_text(position, stored));
  request.put_u32(32, request.put_counted_text(position, search));
  request.put_u8(36, entry.flags);
  if (const uint16_t rc = send_and_receive(request.data(), request.size(), context))
    return tk_trace(context, rc, "fe_lookup 2");
  return handle_standard_reply(context);
}

// Does nothing for connection type 8. block->file counts from 1, hence the subtraction. found is
// not passed on, so a file that could not be found is no error by itself.
uint16_t remote_validity_fe(tk_connection *context, const tk_validity_block *block) {
  if (context->connection_type == 8 || (context->fct[2] & fe_options_bit) == 0)
    return 0;
  dbp *data = lookup_dbp(context);
  if (data == nullptr)
    return tk_trace(context, 242, "remote_validity_fe 1");
  tk_source_file *entry = nullptr;
  if (const uint16_t rc = ptab_vp(data, block->part, block->file - 1, 1, &entry))
    return tk_trace(context, rc, "remote_validity_fe 2");
  const std::string file_name(entry->file_name.bytes != nullptr ? entry->file_name.bytes : "",
                              entry->file_name.length);
  const std::string search_name(entry->search_name.bytes != nullptr ? entry->search_name.bytes : "",
                                entry->search_name.length);
  bool found = false;
  return fe_lookup(context, data, block->part, block->file - 1, *entry, file_name, search_name,
                   found);
}
