// Win32 file names looked up on the Linux file tree as CreateFileA resolves them, each folder
// read from the system once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace win32 {

// A search that tries one name in many folders (a compiler's include search) asks the system for
// each path component of each name it tries; this cache reads a folder's entries the first time
// a name lies in it and knows its real path from then on, so that the run makes about one call a
// folder and one a link to a folder. It answers for a tree that does not change while it is used: a
// caller keeps one for a run, not for the life of a process.
class FolderCache {
public:
  enum class Lookup {
    Found,   // a regular file (or a link to one)
    Missing, // nothing CreateFileA could open for reading by that name
    Unknown, // a name the cache does not judge (a console, a drive without a medium, a device,
             // a name too long, a link it cannot follow, a folder it may not read): ask
             // CreateFileA itself
  };
  struct File {
    std::string path; // the Linux path CreateFileA opens for the name (its case as on disk)
    // The same file with every link of its folders resolved, as realpath gives it; the name
    // itself resolved too unless LINKED.
    std::string real;
    // The name is a link, not read: the file it leads to is known only once opened (fstat
    // tells what it is and which file), and may be missing or no regular file.
    bool linked = false;
  };

  FolderCache();
  ~FolderCache();
  FolderCache(const FolderCache &) = delete;
  FolderCache &operator=(const FolderCache &) = delete;

  // NAME resolved as CreateFileA resolves it: separators, the drive prefix, and an entry of
  // another case for a component without an exact one (the first in byte order).
  Lookup find_file(std::string_view name, File &file);
  // Opens a file find_file found for reading: a descriptor (the caller closes it), or -1 with
  // errno set.
  static int open_for_reading(const File &file);

  // The system calls the cache has made so far (folders opened, links read, the current
  // folder), for tests.
  uint32_t calls() const { return calls_; }

private:
  struct Folder;
  struct Entry {
    uint32_t name = 0;        // its name's place in the folder's names
    uint32_t length = 0;      // and its length
    uint8_t type = 0;         // a dirent d_type
    bool read = false;        // a link's target has been read
    std::string target;       // a link's target
    Folder *folder = nullptr; // a folder's (or a link to one's) resolved folder
  };
  struct Folder {
    std::string real; // no trailing '/', "" for the root
    bool listed = false;
    bool readable = false;
    // The entries in the order read, their names side by side in one string, and a table of
    // places (an entry's index + 1, 0 free) by the names' hashes: a listing makes three blocks,
    // not a node and a string an entry.
    std::string names;
    std::vector<Entry> entries;
    std::vector<uint32_t> slots;
    std::string_view name_of(const Entry &e) const { return {names.data() + e.name, e.length}; }
    Entry *find(std::string_view name);
  };
  // A folder by the name it was reached by.
  struct Named {
    Folder *folder = nullptr;
    std::string spelled; // the name with each component's case as on disk
    bool exact = true;   // every component was found as written
  };

  Folder *folder_at(const std::string &real);
  void list(Folder &folder, int fd = -1);
  Entry *entry(Folder &folder, std::string_view name, std::string *spelling);
  // The results below: 0 missing, 1 found, 2 not judged.
  // The folder an absolute name (no trailing '/', "/" for the root) stands for.
  int named_folder(const std::string &name, const Named **out, int depth);
  // Follows entry E of FROM (named NAME) to the folder, or with WANT_FILE the file, it ends at
  // (a link to a file is left for the system to follow: 3).
  int follow(Folder &from, const std::string &name, Entry &e, int depth, bool want_file,
             Folder **folder, std::string *real);
  // Walks a link's relative target from START to the folder it names.
  int walk(Folder *start, std::string_view target, int depth, Folder **folder);
  const std::string &current_folder();

  std::unordered_map<std::string, std::unique_ptr<Folder>> folders_; // by real path
  std::unordered_map<std::string, Named> named_;                     // by absolute name
  std::string cwd_;
  bool cwdKnown_ = false;
  uint32_t calls_ = 0;
};

} // namespace win32
