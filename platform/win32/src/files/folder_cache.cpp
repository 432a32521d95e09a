// Folders listed once: the lookups of a search without a system call a path component.
#include "files/folder_cache.h"

#include "files/path_resolve.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace win32 {
namespace {

enum Result { kMissing = 0, kFound = 1, kNotJudged = 2, kFoundLink = 3 };
constexpr int kLinkDepth = 40; // as the kernel's ELOOP

uint8_t type_of(mode_t mode) {
  if (S_ISDIR(mode))
    return DT_DIR;
  if (S_ISREG(mode))
    return DT_REG;
  if (S_ISLNK(mode))
    return DT_LNK;
  return DT_FIFO; // any other kind: a device, a pipe or a socket
}

bool is_console_name(std::string_view name) {
  return (name.size() == 7 && ::strncasecmp(name.data(), "CONOUT$", 7) == 0) ||
         (name.size() == 6 && ::strncasecmp(name.data(), "CONIN$", 6) == 0);
}

std::string parent_of(const std::string &real) {
  const size_t slash = real.rfind('/');
  return slash == std::string::npos ? std::string() : real.substr(0, slash);
}

// An absolute name with its repeated and trailing separators taken out ("/" for the root).
std::string absolute_name(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name)
    if (c != '/' || out.empty() || out.back() != '/')
      out.push_back(c);
  while (out.size() > 1 && out.back() == '/')
    out.pop_back();
  return out.empty() ? "/" : out;
}

} // namespace

FolderCache::FolderCache() = default;
FolderCache::~FolderCache() = default;

FolderCache::Folder *FolderCache::folder_at(const std::string &real) {
  std::unique_ptr<Folder> &slot = folders_[real];
  if (!slot) {
    slot = std::make_unique<Folder>();
    slot->real = real;
  }
  return slot.get();
}

const std::string &FolderCache::current_folder() {
  if (!cwdKnown_) {
    ++calls_;
    cwd_ = absolute_name(current_directory());
    cwdKnown_ = true;
    // The current folder's name is its real path already.
    Named &here = named_[cwd_];
    if (here.folder == nullptr) {
      here.folder = folder_at(cwd_ == "/" ? std::string() : cwd_);
      here.spelled = cwd_;
    }
  }
  return cwd_;
}

// The getdents calls of one open folder: no stat of the folder or of its entries (their kinds
// come with their names). FD, when given, is the folder opened already; it is closed.
void FolderCache::list(Folder &folder, int fd) {
  folder.listed = true;
  if (fd < 0) {
    ++calls_;
    fd =
        ::open(folder.real.empty() ? "/" : folder.real.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
      return;
  }
  alignas(8) char buffer[32768];
  for (;;) {
    const long n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
    if (n < 0) {
      ::close(fd);
      folder.entries.clear();
      folder.names.clear();
      return; // not judged: the folder stays unreadable
    }
    if (n == 0)
      break;
    for (long at = 0; at < n;) {
      struct Record {
        uint64_t ino;
        int64_t off;
        unsigned short reclen;
        unsigned char type;
        char name[1];
      };
      const auto *r = reinterpret_cast<const Record *>(buffer + at);
      at += r->reclen;
      const std::string_view name(r->name);
      if (name == "." || name == "..")
        continue;
      Entry &e = folder.entries.emplace_back();
      e.name = static_cast<uint32_t>(folder.names.size());
      e.length = static_cast<uint32_t>(name.size());
      e.type = r->type;
      folder.names.append(name);
    }
  }
  ::close(fd);
  folder.readable = true;
  size_t room = 16;
  while (room < 2 * folder.entries.size())
    room *= 2;
  folder.slots.assign(room, 0);
  for (size_t i = 0; i < folder.entries.size(); ++i) {
    size_t at = std::hash<std::string_view>()(folder.name_of(folder.entries[i])) & (room - 1);
    while (folder.slots[at] != 0)
      at = (at + 1) & (room - 1);
    folder.slots[at] = static_cast<uint32_t>(i + 1);
  }
}

FolderCache::Entry *FolderCache::Folder::find(std::string_view name) {
  if (slots.empty())
    return nullptr;
  const size_t mask = slots.size() - 1;
  for (size_t at = std::hash<std::string_view>()(name) & mask; slots[at] != 0;
       at = (at + 1) & mask) {
    Entry &e = entries[slots[at] - 1];
    if (name_of(e) == name)
      return &e;
  }
  return nullptr;
}

FolderCache::Entry *FolderCache::entry(Folder &folder, std::string_view name,
                                       std::string *spelling) {
  if (Entry *exact = folder.find(name)) {
    spelling->assign(name);
    return exact;
  }
  if (!has_other_spelling(name))
    return nullptr;
  // As resolve_case: the first in byte order of the entries equal without regard to case.
  Entry *best = nullptr;
  std::string_view bestName;
  for (Entry &e : folder.entries) {
    const std::string_view entryName = folder.name_of(e);
    if (equal_nocase(entryName, name) && (best == nullptr || entryName < bestName)) {
      best = &e;
      bestName = entryName;
    }
  }
  if (best != nullptr)
    spelling->assign(bestName);
  return best;
}

int FolderCache::named_folder(const std::string &name, const Named **out, int depth) {
  auto known = named_.find(name);
  if (known != named_.end()) {
    *out = &known->second;
    return known->second.folder != nullptr ? kFound : kMissing;
  }
  Named named;
  int result = kFound;
  const size_t slash = name.rfind('/');
  const std::string parent = slash == 0 ? std::string("/") : name.substr(0, slash);
  const std::string last = name.substr(slash + 1);
  const Named *from = nullptr;
  if (name == "/") {
    named.folder = folder_at(std::string());
    named.spelled = "/";
  } else if (named_.count(parent) == 0) {
    // A folder whose parent is not known yet: opened by its name, its real path read from the
    // descriptor, so that the folders above it are never read.
    ++calls_;
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      ++calls_;
      char real[PATH_MAX];
      const std::string self = "/proc/self/fd/" + std::to_string(fd);
      const ssize_t n = ::readlink(self.c_str(), real, sizeof real);
      if (n > 0 && static_cast<size_t>(n) < sizeof real && real[0] == '/') {
        std::string path(real, static_cast<size_t>(n));
        if (path == "/")
          path.clear();
        named.folder = folder_at(path);
        named.spelled = name;
        if (!named.folder->listed)
          list(*named.folder, fd);
        else
          ::close(fd);
      } else {
        ::close(fd);
      }
    } else if (errno != ENOENT && errno != ENOTDIR) {
      return kNotJudged;
    }
  }
  if (named.folder == nullptr) {
    // One component from the parent's entries: another case where there is no exact one.
    result = named_folder(parent, &from, depth);
    if (result == kNotJudged)
      return result;
    if (result == kFound) {
      Folder &pf = *from->folder;
      named.exact = from->exact;
      const std::string base = from->spelled == "/" ? "/" : from->spelled + "/";
      if (last == "." || last == "..") {
        named.folder = last == "." ? &pf : folder_at(parent_of(pf.real));
        named.spelled = base + last;
      } else {
        if (!pf.listed)
          list(pf);
        if (!pf.readable)
          return kNotJudged; // searchable but not readable: only the system can tell
        std::string spelling;
        Entry *e = entry(pf, last, &spelling);
        result = e == nullptr ? kMissing
                              : follow(pf, spelling, *e, depth, false, &named.folder, nullptr);
        if (result == kNotJudged)
          return result;
        named.spelled = base + spelling;
        named.exact = named.exact && spelling == last;
      }
    }
    if (result != kFound)
      named.folder = nullptr;
  }
  Named &slot = named_[name];
  slot = std::move(named);
  *out = &slot;
  return slot.folder != nullptr ? kFound : kMissing;
}

int FolderCache::follow(Folder &from, const std::string &name, Entry &e, int depth, bool want_file,
                        Folder **folder, std::string *real) {
  const std::string path = from.real + "/" + name;
  if (e.type == DT_UNKNOWN) {
    // A file system that gives no kinds with the names.
    ++calls_;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
      return kNotJudged;
    e.type = type_of(st.st_mode);
  }
  switch (e.type) {
  case DT_DIR:
    if (want_file)
      return kMissing;
    if (e.folder == nullptr)
      e.folder = folder_at(path);
    *folder = e.folder;
    return kFound;
  case DT_REG:
    if (!want_file)
      return kMissing;
    *real = path;
    return kFound;
  case DT_LNK: {
    if (want_file) {
      // A link to a file is opened by its own name: the system follows it, and the descriptor
      // says which file it is, for no read of the link.
      *real = path;
      return kFoundLink;
    }
    if (e.folder != nullptr) {
      *folder = e.folder;
      return kFound;
    }
    if (depth >= kLinkDepth)
      return kNotJudged;
    if (!e.read) {
      ++calls_;
      char target[PATH_MAX];
      const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
      if (n <= 0 || static_cast<size_t>(n) >= sizeof target)
        return kNotJudged;
      e.target.assign(target, static_cast<size_t>(n));
      e.read = true;
    }
    Folder *end = nullptr;
    int r;
    if (e.target[0] != '/') {
      r = walk(&from, e.target, depth + 1, &end);
    } else {
      // An absolute target: the folder by that name.
      const Named *named = nullptr;
      r = named_folder(absolute_name(e.target), &named, depth + 1);
      if (r == kFound)
        end = named->folder;
    }
    if (r == kMissing)
      return kNotJudged; // a dangling link: let the system say why
    if (r == kFound) {
      e.folder = end;
      *folder = end;
    }
    return r;
  }
  default:
    return want_file ? kNotJudged : kMissing;
  }
}

int FolderCache::walk(Folder *start, std::string_view target, int depth, Folder **folder) {
  Folder *cur = start;
  size_t end = target.size();
  while (end > 0 && target[end - 1] == '/')
    --end;
  size_t pos = 0;
  std::string spelling;
  while (pos < end) {
    size_t next = target.find('/', pos);
    if (next == std::string_view::npos || next > end)
      next = end;
    const std::string_view component = target.substr(pos, next - pos);
    pos = next + 1;
    if (component.empty())
      continue;
    if (component == "." || component == "..") {
      if (component == "..")
        cur = folder_at(parent_of(cur->real));
      continue;
    }
    if (!cur->listed)
      list(*cur);
    if (!cur->readable)
      return kNotJudged;
    Entry *e = entry(*cur, component, &spelling);
    if (e == nullptr)
      return kMissing;
    Folder *nextFolder = nullptr;
    const int r = follow(*cur, spelling, *e, depth, false, &nextFolder, nullptr);
    if (r != kFound)
      return r;
    cur = nextFolder;
  }
  *folder = cur;
  return kFound;
}

FolderCache::Lookup FolderCache::find_file(std::string_view name, File &file) {
  if (name.empty())
    return Lookup::Missing;
  if (name.size() >= MAX_PATH || is_console_name(name) ||
      (has_drive_prefix(name) && drive_without_medium(name[0])))
    return Lookup::Unknown;
  const std::string posix = to_posix(name);
  if (posix.empty() || posix.back() == '/')
    return Lookup::Missing;
  const size_t slash = posix.rfind('/');
  const std::string base = slash == std::string::npos ? posix : posix.substr(slash + 1);
  if (base == "." || base == "..")
    return Lookup::Missing;
  std::string folderName;
  if (posix[0] == '/')
    folderName = absolute_name(posix.substr(0, slash));
  else if (slash == std::string::npos)
    folderName = absolute_name(current_folder());
  else
    folderName = absolute_name(current_folder() + "/" + posix.substr(0, slash));
  const Named *named = nullptr;
  int r = named_folder(folderName, &named, 0);
  std::string spelling;
  std::string real;
  if (r == kFound) {
    Folder &f = *named->folder;
    if (!f.listed)
      list(f);
    if (!f.readable)
      return Lookup::Unknown;
    Entry *e = entry(f, base, &spelling);
    r = e == nullptr ? kMissing : follow(f, spelling, *e, 0, true, nullptr, &real);
  }
  file.linked = r == kFoundLink;
  if (r == kFoundLink)
    r = kFound;
  if (r == kMissing)
    return Lookup::Missing;
  if (r != kFound)
    return Lookup::Unknown;
  // As written where every component was found so; else with the case found on disk.
  if (named->exact && spelling == base)
    file.path = posix;
  else
    file.path = (named->spelled == "/" ? "" : named->spelled) + "/" + spelling;
  file.real = std::move(real);
  return Lookup::Found;
}

int FolderCache::open_for_reading(const File &file) {
  return ::open(file.real.c_str(), O_RDONLY | O_CLOEXEC);
}

} // namespace win32
