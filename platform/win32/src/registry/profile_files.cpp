// INI files edited line by line.
#include "files/path_resolve.h"

#include "win32/registry.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace win32 {
namespace {

// Edits INI files as a list of lines that keep their own text, so comments, blank lines and
// unknown lines survive a rewrite. Reading calls parse the whole file again each time, find a
// section, scan its lines for the key and copy the answer into the caller's buffer. Writing calls
// check their arguments first, then hand an edit to update, which locks the folder, reads, parses,
// applies the edit, renders and replaces the file. Nothing is kept in memory between calls, so the
// file is the only shared state. Sections and keys match without regard to case, and the first
// match counts.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// One line of the file, as read, with what it means.
struct Line {
  // The line without its line end. render writes only this field, so changing name or value alone
  // would not reach the file.
  std::string text;
  // Other covers blank lines, lines starting with ';' and a '[' without its ']'.
  enum Kind { Other, Section, Key } kind = Other;
  std::string name;  // section or key name
  std::string value; // key value, trimmed
};

struct Profile {
  std::vector<Line> lines;
  std::string newline = "\n";
  // Whether the last line ends with a line break, so that a rewrite does not add one that was not
  // there.
  bool final_newline = true;
};

Line parse_line(std::string text) {
  Line line;
  // body is a view into text, so text may be moved into the line only after the last use of body.
  std::string_view body = trim(text);
  if (!body.empty() && body.front() == '[') {
    const size_t close = body.find(']');
    if (close != std::string_view::npos) {
      line.kind = Line::Section;
      // Text after the bracket is ignored: "[ Main ] x" is the section "Main", and "[]" is a
      // section with an empty name.
      line.name = std::string(trim(body.substr(1, close - 1)));
    }
  } else if (!body.empty() && body.front() != ';') {
    // The first '=' splits the line: "a = b = c" has the name "a" and the value "b = c". Without
    // one, substr takes the whole body as the name and the value stays empty.
    const size_t equals = body.find('=');
    line.kind = Line::Key;
    line.name = std::string(trim(body.substr(0, equals)));
    if (equals != std::string_view::npos)
      line.value = std::string(trim(body.substr(equals + 1)));
  }
  line.text = std::move(text);
  return line;
}

Profile parse(const std::string &content) {
  Profile profile;
  // A single "\r\n" anywhere picks that line end for the whole file when it is rendered.
  if (content.find("\r\n") != std::string::npos)
    profile.newline = "\r\n";
  // Empty content counts as ended, so the first line written to a new file gets a line break.
  profile.final_newline = content.empty() || content.back() == '\n';
  size_t pos = 0;
  while (pos < content.size()) {
    size_t end = content.find('\n', pos);
    if (end == std::string::npos)
      end = content.size();
    std::string text = content.substr(pos, end - pos);
    if (!text.empty() && text.back() == '\r')
      text.pop_back();
    profile.lines.push_back(parse_line(std::move(text)));
    // Steps over the '\n'. For "a\n" pos becomes 2, the size, and the loop ends without an extra
    // empty line; for "a\nb" a second pass takes "b".
    pos = end + 1;
  }
  return profile;
}

// Undoes parse: a file with uniform line ends comes back byte for byte, which is how update
// recognises an edit that changed nothing.
std::string render(const Profile &profile) {
  std::string out;
  for (size_t i = 0; i < profile.lines.size(); ++i) {
    out += profile.lines[i].text;
    if (i + 1 < profile.lines.size() || profile.final_newline)
      out += profile.newline;
  }
  return out;
}

std::string profile_path(const char *file) {
  std::string name = file != nullptr ? file : "WIN.INI";
  // A slash, a backslash or a drive prefix each count as a folder; a bare name such as "app.ini"
  // goes to the configuration folder.
  const bool has_folder =
      name.find_first_of("/\\") != std::string::npos || has_drive_prefix(name);
  if (!has_folder)
    return resolve_case(config_directory() + "/" + name);
  return resolve_case(to_posix(name));
}

// No value when the file cannot be opened. The callers turn that into an empty string, so a
// missing file behaves like one without sections.
std::optional<std::string> read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)),
                     std::istreambuf_iterator<char>());
}

// The first section named NAME: [start, end) where start is its header.
bool find_section(const Profile &profile, std::string_view name, size_t &start,
                  size_t &end) {
  for (size_t i = 0; i < profile.lines.size(); ++i) {
    if (profile.lines[i].kind != Line::Section ||
        !equal_nocase(profile.lines[i].name, name))
      continue;
    start = i;
    end = i + 1;
    // end stops at the next header or at the end of the file: for "[A]", "x=1", "[B]" the section
    // A is start 0, end 2.
    while (end < profile.lines.size() &&
           profile.lines[end].kind != Line::Section)
      ++end;
    return true;
  }
  return false;
}

// Strips one pair of matching quotes around a value, as Win32 does.
std::string unquote(const std::string &value) {
  // The length check keeps a lone quote character from being taken as both ends of a pair.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// Writes each name with its NUL and one more NUL after the last. The count leaves out that final
// one: "ab" and "c" in a buffer of 10 give 5. No names give an empty string and 0.
DWORD copy_list(const std::vector<std::string> &names, char *buffer,
                DWORD size) {
  if (buffer == nullptr || size == 0)
    return 0;
  // With one byte there is no room for two NULs, and size - 2 below would wrap around.
  if (size == 1) {
    buffer[0] = '\0';
    return 0;
  }
  DWORD used = 0;
  for (const auto &name : names) {
    // One byte is held back for the closing NUL, so used stays at most size - 1 and room cannot
    // wrap. With size 6 and the names "ab", "cde", used is 3 and 3 + 4 exceeds 5: two bytes of
    // "cde" are copied, the second is overwritten by a NUL, and the answer is 4.
    if (used + name.size() + 1 > size - 1) {
      // Cut: fill what fits, end with two NULs, answer size - 2.
      const DWORD room = size - 1 - used;
      if (room > 0) {
        std::memcpy(buffer + used, name.data(), room);
        used += room;
      }
      buffer[size - 2] = '\0';
      buffer[size - 1] = '\0';
      return size - 2;
    }
    std::memcpy(buffer + used, name.c_str(), name.size() + 1);
    used += static_cast<DWORD>(name.size() + 1);
  }
  buffer[used] = '\0';
  return used;
}

// Answers the characters copied without the NUL: "hello" into 4 bytes leaves "hel" and answers 3,
// so an answer of size - 1 can mean a cut value.
DWORD copy_value(const std::string &value, char *buffer, DWORD size) {
  if (buffer == nullptr || size == 0)
    return 0;
  if (value.size() + 1 > size) {
    std::memcpy(buffer, value.data(), size - 1);
    buffer[size - 1] = '\0';
    return size - 1;
  }
  std::memcpy(buffer, value.c_str(), value.size() + 1);
  return static_cast<DWORD>(value.size());
}

bool has_line_break(const char *text) {
  return text != nullptr && std::strpbrk(text, "\r\n") != nullptr;
}

// Holds an exclusive lock on the folder of PATH while the file is rewritten.
class FolderLock {
public:
  // The folder is locked, not the file, because write_file puts a new file in the old one's place
  // and a lock on the old one would no longer keep others out.
  explicit FolderLock(const std::string &path) {
    const size_t slash = path.rfind('/');
    // The slash is kept, so that "/a.ini" locks "/" and not an empty path.
    const std::string folder =
        slash == std::string::npos ? "." : path.substr(0, slash + 1);
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ >= 0)
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~FolderLock() {
    // Closing the descriptor gives up the lock.
    if (fd_ >= 0)
      ::close(fd_);
  }
  // A copy would close the same descriptor twice.
  FolderLock(const FolderLock &) = delete;
  FolderLock &operator=(const FolderLock &) = delete;
  bool held() const { return fd_ >= 0; }

private:
  int fd_ = -1;
};

// Writes a temporary file next to the target and renames it over the target, so a reader that
// takes no lock finds either the old content or the new, not half of it. Being in the same folder
// keeps the rename within one file system.
bool write_file(const std::string &path, const std::string &content) {
  struct stat st {};
  const bool existed = ::stat(path.c_str(), &st) == 0;
  // The process id separates processes; threads of one process would share the name and are kept
  // apart by the folder lock that update holds.
  const std::string temp = path + ".orxtmp" + std::to_string(::getpid());
  const int fd =
      ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    SetLastError(error_from_errno(errno, temp));
    return false;
  }
  size_t done = 0;
  while (done < content.size()) {
    // write may accept fewer bytes than asked, so each pass goes on from done.
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      // The error is recorded before close and unlink, which may change errno.
      SetLastError(error_from_errno(errno));
      ::close(fd);
      ::unlink(temp.c_str());
      return false;
    }
    done += static_cast<size_t>(n);
  }
  // The rename brings in a new file, so the permission bits of the old one are carried over here.
  if (existed)
    ::fchmod(fd, st.st_mode & 07777);
  // The data is flushed to disk before the rename gives it the real name; the other way round, a
  // crash could leave that name on incomplete content.
  if (::fsync(fd) != 0 || ::close(fd) != 0 ||
      ::rename(temp.c_str(), path.c_str()) != 0) {
    SetLastError(error_from_errno(errno));
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

// Reads the file, lets EDIT change it, and writes it back when it changed.
template <class Edit> bool update(const char *file, Edit edit) {
  const std::string path = profile_path(file);
  // A file without a folder lives in the configuration folder, which a first
  // write makes.
  if (path.rfind(config_directory() + "/", 0) == 0)
    made_config_directory();
  // Taken before the read, and after the configuration folder is made since it opens the folder.
  // Two writers that both read first would otherwise lose one of the changes.
  FolderLock lock(path);
  if (!lock.held()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  const std::string before = read_file(path).value_or(std::string());
  Profile profile = parse(before);
  edit(profile);
  const std::string after = render(profile);
  const bool exists = ::access(path.c_str(), F_OK) == 0;
  // Nothing is written for an edit without effect, and deleting from a missing file does not
  // create it.
  if (after == before && (exists || after.empty()))
    return true;
  return write_file(path, after);
}

// Goes through parse_line so that text, name and value agree. Blanks around the value stay in the
// text and are trimmed only in value.
Line make_key_line(const std::string &key, const std::string &value) {
  return parse_line(key + "=" + value);
}

void set_key(Profile &profile, const std::string &section,
             const std::string &key, const std::string &value) {
  size_t start = 0, end = 0;
  if (!find_section(profile, section, start, end)) {
    // A blank line sets the new section apart, unless the file is empty or already ends with one.
    if (!profile.lines.empty() && !trim(profile.lines.back().text).empty())
      profile.lines.push_back(parse_line(""));
    profile.lines.push_back(parse_line("[" + section + "]"));
    profile.lines.push_back(make_key_line(key, value));
    profile.final_newline = true;
    return;
  }
  for (size_t i = start + 1; i < end; ++i) {
    Line &line = profile.lines[i];
    if (line.kind == Line::Key && equal_nocase(line.name, key)) {
      // The name as spelt in the file is kept: setting "COLOR" to 2 over "Color=1" gives
      // "Color=2". Spaces around the old '=' are not kept.
      line = make_key_line(line.name, value);
      return;
    }
  }
  // After the section's last key; without keys, after its last non-blank
  // line, so comments and blank separators below stay where they are.
  size_t at = end;
  // For "[A]", "x=1", "; note", "", "[B]" at goes from 4 down to 2, and the new key lands directly
  // below "x=1".
  while (at > start + 1 && profile.lines[at - 1].kind != Line::Key)
    --at;
  // No key was found, since a key right below the header would have stopped the walk at start + 2.
  if (at == start + 1) {
    at = end;
    while (at > start + 1 && trim(profile.lines[at - 1].text).empty())
      --at;
  }
  profile.lines.insert(profile.lines.begin() + static_cast<long>(at),
                       make_key_line(key, value));
}

// Removes the first matching key only; a later duplicate then becomes the one that lookups find.
void delete_key(Profile &profile, const std::string &section,
                const std::string &key) {
  size_t start = 0, end = 0;
  if (!find_section(profile, section, start, end))
    return;
  for (size_t i = start + 1; i < end; ++i)
    if (profile.lines[i].kind == Line::Key &&
        equal_nocase(profile.lines[i].name, key)) {
      profile.lines.erase(profile.lines.begin() + static_cast<long>(i));
      return;
    }
}

// Sections of the same name may occur more than once, and removing just the first would bring the
// next one into view. Comments inside the range go too. Each pass removes at least the header, so
// the loop ends.
void delete_section(Profile &profile, const std::string &section) {
  size_t start = 0, end = 0;
  while (find_section(profile, section, start, end))
    profile.lines.erase(profile.lines.begin() + static_cast<long>(start),
                        profile.lines.begin() + static_cast<long>(end));
}

} // namespace
} // namespace win32

using namespace win32;

extern "C" DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key,
                                          LPCSTR default_value, LPSTR buffer,
                                          DWORD size, LPCSTR file) {
  const Profile profile =
      parse(read_file(profile_path(file)).value_or(std::string()));
  // Set after the file was read, so an error from a missing file does not remain when the call
  // answers a list or a found value.
  SetLastError(ERROR_SUCCESS);
  // A null section asks for the section names, and a name used twice is listed twice.
  if (section == nullptr) {
    std::vector<std::string> names;
    for (const auto &line : profile.lines)
      if (line.kind == Line::Section)
        names.push_back(line.name);
    return copy_list(names, buffer, size);
  }
  size_t start = 0, end = 0;
  const bool found = find_section(profile, section, start, end);
  // A null key asks for the key names of the section; an unknown section gives an empty list.
  if (key == nullptr) {
    std::vector<std::string> names;
    if (found)
      for (size_t i = start + 1; i < end; ++i)
        if (profile.lines[i].kind == Line::Key)
          names.push_back(profile.lines[i].name);
    return copy_list(names, buffer, size);
  }
  if (found)
    for (size_t i = start + 1; i < end; ++i) {
      const Line &line = profile.lines[i];
      // Quotes are taken off only here, after trimming, so a quoted value can keep blanks at its
      // ends.
      if (line.kind == Line::Key && equal_nocase(line.name, key))
        return copy_value(unquote(line.value), buffer, size);
    }
  SetLastError(ERROR_FILE_NOT_FOUND);
  // The default loses its trailing spaces but keeps tabs and quotes.
  std::string fallback(default_value != nullptr ? default_value : "");
  while (!fallback.empty() && fallback.back() == ' ')
    fallback.pop_back();
  return copy_value(fallback, buffer, size);
}

extern "C" UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key,
                                      INT default_value, LPCSTR file) {
  char buffer[64];
  if (section == nullptr || key == nullptr)
    return static_cast<UINT>(default_value);
  // Given as the default, so that a missing key can be told from one that is present but empty:
  // the first answers default_value, the second 0.
  const char marker[] = "\x01";
  GetPrivateProfileStringA(section, key, marker, buffer, sizeof buffer, file);
  if (std::strcmp(buffer, marker) == 0)
    return static_cast<UINT>(default_value);
  const char *p = buffer;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+')
    ++p;
  uint32_t value = 0;
  // Stops at the first character that is no digit: "12abc" is 12 and "abc" is 0. The arithmetic is
  // unsigned, so long numbers wrap, and "-5" gives 4294967291, which is -5 when read as an INT.
  while (*p >= '0' && *p <= '9')
    value = value * 10 + static_cast<uint32_t>(*p++ - '0');
  return negative ? static_cast<UINT>(0u - value) : value;
}

extern "C" BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key,
                                           LPCSTR value, LPCSTR file) {
  // Refuses text that would read back as something else: a line break would start a new line, a
  // ']' would end the section name early, a '=' would move the split, and a key starting with '['
  // or ';' would become a header or a comment.
  if (section == nullptr || has_line_break(section) || has_line_break(key) ||
      has_line_break(value) || std::strchr(section, ']') != nullptr ||
      (key != nullptr &&
       (std::strchr(key, '=') != nullptr || *trim(key).data() == '[' ||
        *trim(key).data() == ';'))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Trimmed because parse_line trims the names it is compared with.
  const std::string section_name(trim(section));
  return update(file,
                [&](Profile &profile) {
                  // A null key removes the section and a null value the key; an empty value is
                  // neither and leaves "key=" in place.
                  if (key == nullptr)
                    delete_section(profile, section_name);
                  else if (value == nullptr)
                    delete_key(profile, section_name, std::string(trim(key)));
                  else
                    set_key(profile, section_name, std::string(trim(key)),
                            value);
                })
             ? TRUE
             : FALSE;
}

extern "C" BOOL WritePrivateProfileSectionA(LPCSTR section, LPCSTR data,
                                            LPCSTR file) {
  if (section == nullptr || has_line_break(section) ||
      std::strchr(section, ']') != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<std::pair<std::string, std::string>> entries;
  // data is a run of strings ended by an empty one: "a=1\0b=2\0\0" gives two entries. They are all
  // checked before the file is touched, so a bad one leaves it as it was.
  for (const char *p = data; p != nullptr && *p != '\0';
       p += std::strlen(p) + 1) {
    if (has_line_break(p)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    std::string_view entry(p);
    const size_t equals = entry.find('=');
    // Only the key is trimmed. An entry without '=' gets an empty value and is written as "key=".
    entries.emplace_back(std::string(trim(entry.substr(0, equals))),
                         equals == std::string_view::npos
                             ? std::string()
                             : std::string(entry.substr(equals + 1)));
  }
  const std::string section_name(trim(section));
  return update(file,
                [&](Profile &profile) {
                  // Null data removes the section, while an empty list keeps its header.
                  if (data == nullptr) {
                    delete_section(profile, section_name);
                    return;
                  }
                  size_t start = 0, end = 0;
                  // The keys are erased from the back, so the positions still to be visited do not
                  // shift.
                  if (find_section(profile, section_name, start, end)) {
                    // Drop the section's keys; comments and blank lines stay.
                    for (size_t i = end; i-- > start + 1;)
                      if (profile.lines[i].kind == Line::Key)
                        profile.lines.erase(profile.lines.begin() +
                                            static_cast<long>(i));
                  }
                  if (entries.empty() &&
                      !find_section(profile, section_name, start, end)) {
                    // set_key makes the header together with a placeholder key; the key sits right
                    // below the header and is removed again, which leaves an empty section.
                    set_key(profile, section_name, "", "");
                    find_section(profile, section_name, start, end);
                    profile.lines.erase(profile.lines.begin() +
                                        static_cast<long>(start) + 1);
                  }
                  // A key given twice ends up once, with the later value, because set_key replaces
                  // the line it added before.
                  for (const auto &[k, v] : entries)
                    set_key(profile, section_name, k, v);
                })
             ? TRUE
             : FALSE;
}

extern "C" DWORD GetProfileStringA(LPCSTR section, LPCSTR key,
                                   LPCSTR default_value, LPSTR buffer,
                                   DWORD size) {
  // The name has no folder, so profile_path places it in the configuration folder.
  return GetPrivateProfileStringA(section, key, default_value, buffer, size,
                                  "WIN.INI");
}

extern "C" UINT GetProfileIntA(LPCSTR section, LPCSTR key, INT default_value) {
  return GetPrivateProfileIntA(section, key, default_value, "WIN.INI");
}

extern "C" BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value) {
  return WritePrivateProfileStringA(section, key, value, "WIN.INI");
}

extern "C" BOOL WriteProfileSectionA(LPCSTR section, LPCSTR data) {
  return WritePrivateProfileSectionA(section, data, "WIN.INI");
}
