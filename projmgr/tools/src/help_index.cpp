// Building, attaching to and reading the shared help index.
#include "help_index.hpp"
#include "ph_dynamic_resource_libraries.hpp"

#include <iphexcpt.hpp>
#include <iphfsys.hpp>
#include <iphtrace.hpp>
#include <orxwenv.h>

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {
// Keeps one parsed copy of the help index files in shared memory, so that processes with the same
// list need not each read them. The constructor attaches to an existing index or builds one, and
// falls back to a private copy when another builder does not finish. The encode functions write
// the bytes strictly in order, and find and decode_all walk the same layout. Byte 0 is the ready
// mark, byte 1 is zero, and the records start at byte 2. After construction a null base means that
// there is no index.
constexpr const char *kComponent = "IPHCSTNF";
constexpr const char *kScope = "FileList::FileList()";
// 40 waits of 500 ms give another process about 20 seconds to finish its index.
constexpr int kWaits = 40;
constexpr DWORD kWaitMs = 500;
// Larger index files are not read: their record could not be addressed.
constexpr uint32_t kLargestFile = 64u << 20;

void problem(const char *text) { IPHTrace(kScope, 1, kComponent).write(text); }

// Lowest byte first, put together byte by byte because records start at any address: 2C 01 00 00
// is 300.
uint32_t readLength(const unsigned char *at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
         static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

void writeLength(unsigned char *at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The whole file NAME; false when it cannot be read or is too large.
bool readWholeFile(const std::string &name, std::string &bytes) {
  HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  DWORD high = 0;
  const DWORD size = GetFileSize(file, &high);
  // A size that needs the high half is 4 GiB or more and is refused as well.
  bool ok = size != INVALID_FILE_SIZE && high == 0 && size <= kLargestFile;
  if (ok) {
    bytes.assign(size, '\0');
    DWORD read = 0;
    // An empty file is a success with no bytes; a short read is a failure.
    ok = size == 0 || (ReadFile(file, bytes.data(), size, &read, nullptr) && read == size);
  }
  CloseHandle(file);
  return ok;
}

// The process creating a shared memory, from the header before its user area.
DWORD creatorOf(const unsigned char *area) {
  uint32_t pid = 0;
  std::memcpy(&pid, area - 8, sizeof pid);
  return pid;
}

// A process that cannot be opened counts as gone, so the caller stops waiting for it.
bool processGone(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid);
  if (process == nullptr)
    return true;
  DWORD code = 0;
  const bool ended = GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
  CloseHandle(process);
  return ended;
}

// A list from the solution library wins; the environment is asked only when that one is empty. An
// empty result means no index.
std::string indexList() {
  const IString &fromSolution = phResourceLibraries().ndxFiles();
  if (!fromSolution.isEmpty())
    return fromSolution.str();
  const char *value = readenv("ORXPLINDX", "Plexhall");
  return value != nullptr ? value : "";
}
} // namespace

struct FileList::Link {
  std::string name;
  std::unique_ptr<Link> next;
};

// The same list gives the same name in every process, which is how they find each other's index:
// "a.ndx+b.ndx" becomes "/SHAREMEM/a/ndx/b/ndx". The prefix and at most 1013 characters of the
// list make 1023.
std::string ndxMemoryName(const std::string &list) {
  std::string name = "/SHAREMEM/" + list.substr(0, 1013);
  for (char &c : name)
    if (c == ':' || c == '.' || c == ';' || c == '+' || c == '\\')
      c = '/';
  return name;
}

FileList::FileList() {
  IPHTrace trace(kScope, 3, kComponent);
  const std::string list = indexList();
  if (list.empty()) {
    problem("There is no HELPNDX environment variable set.");
    return;
  }
  trace.write(("HELPNDX == \"" + list + "\"").c_str());
  const std::string name = ndxMemoryName(list);
  memory = std::make_unique<IPHUtilSharedMemory>(0, const_cast<char *>(name.c_str()));
  try {
    // A failure here is the normal case for the first process: base stays null and the index is
    // built below.
    base = static_cast<unsigned char *>(memory->get(IPHUtilSharedMemory::Access_Read));
  } catch (const IException &) {
    base = nullptr;
  }
  if (base != nullptr) {
    attachAndWait();
    return;
  }
  build(list);
}

// Defined here because deleting the list needs the complete Link type.
FileList::~FileList() = default;

// Leaves base on a finished index, shared or private, or null when no file could be read.
void FileList::attachAndWait() {
  for (int i = 0; i < kWaits && base[0] == 0; ++i) {
    // A builder that died will never finish: do not wait for it.
    if (processGone(creatorOf(base)))
      break;
    Sleep(kWaitMs);
  }
  // Tested again after the loop, since the builder may have set the byte just before it ended.
  if (base[0] != 0)
    return;
  problem("The shared NDX memory was not initialized before timeout.");
  // The shared index stays unfinished: this process reads the files itself.
  base = nullptr;
  // The files are not listed, because that list and total_size serve only the sizing of shared
  // memory.
  const std::vector<NdxFile> files = readFiles(indexList(), false);
  if (files.empty())
    return;
  // The ready byte, the zero before the first record and the four-byte end mark, as in build().
  size_t size = 2 + 4;
  for (const NdxFile &file : files)
    size += file.encodedSize();
  private_index_.assign(size, 0);
  encode(files, private_index_.data(), size);
}

void FileList::set_file(const char *name, uint32_t size) {
  auto link = std::make_unique<Link>();
  link->name = name;
  *next_link = std::move(link);
  // next_link stays on the empty pointer at the tail, so files are appended in list order without
  // a walk.
  next_link = &(*next_link)->next;
  total_size += size;
}

std::vector<NdxFile> FileList::readFiles(const std::string &list, bool listThem) {
  std::vector<NdxFile> files;
  size_t at = 0;
  while (at <= list.size()) {
    size_t plus = list.find('+', at);
    if (plus == std::string::npos)
      plus = list.size();
    const std::string element = list.substr(at, plus - at);
    // An empty element ends the list: "a.ndx++b.ndx" reads only a.ndx, and a trailing '+' does no
    // harm.
    if (element.empty())
      break;
    at = plus + 1;
    IString found;
    // BOOKSHELF is searched before DPATH; a name found in neither is tried as it stands.
    if (IphGetFullName(IString(element), found, const_cast<char *>("BOOKSHELF")) != 0 &&
        IphGetFullName(IString(element), found, const_cast<char *>("DPATH")) != 0)
      found = IString(element);
    std::string bytes;
    if (!readWholeFile(found.str(), bytes)) {
      problem(("The NDX file \"" + found.str() + "\" could not be found or opened.").c_str());
      // One unreadable file is skipped and the others are still indexed.
      continue;
    }
    files.push_back(readNdxFile(found.str(), bytes));
    // Sized from what is encoded, not from the file: the two can differ.
    if (listThem)
      set_file(found.data(), static_cast<uint32_t>(files.back().encodedSize()));
  }
  return files;
}

bool FileList::build(const std::string &list) {
  const std::vector<NdxFile> files = readFiles(list, true);
  if (total_size == 0)
    return false;
  const uint32_t size = total_size + 2 + 4;
  memory->setSize(size);
  unsigned char *area = nullptr;
  try {
    // Another process may have created the memory since the constructor looked for it. That index
    // is then used, and the files read here are dropped.
    area = static_cast<unsigned char *>(
        memory->allocate(IPHUtilSharedMemory::Access_Read | IPHUtilSharedMemory::Access_Write));
  } catch (const IPHAlreadyExists &) {
    try {
      base = static_cast<unsigned char *>(memory->get(IPHUtilSharedMemory::Access_Read));
    } catch (const IException &) {
      problem("The shared NDX memory could not be allocated nor gotten.");
      return false;
    }
    attachAndWait();
    return true;
  } catch (const IException &) {
    problem("Unable to allocate shared memory.");
    return false;
  }
  encode(files, area, size);
  return true;
}

void FileList::encode(const std::vector<NdxFile> &files, unsigned char *area, size_t size) {
  base = area;
  end_ = area + size;
  // Null tells encode_header that there is no earlier record whose length must be filled in.
  record_start = nullptr;
  encode_start();
  for (const NdxFile &file : files) {
    encode_header(file.name);
    for (const std::string &extension : file.extensions)
      encode_extension(extension);
    encode_description(file.description);
    for (const NdxFile::Entry &entry : file.entries)
      encode_entry(entry);
  }
  encode_complete();
}

void FileList::put(const void *bytes, size_t count) {
  // Throws before anything is written past the end, so the computed size must cover each byte the
  // encode functions put.
  if (cursor == nullptr || static_cast<size_t>(end_ - cursor) < count)
    ITHROW(IPHInvalidSize("The help index does not fit its memory.", 0, IException::recoverable));
  std::memcpy(cursor, bytes, count);
  cursor += count;
}

void FileList::putText(const std::string &text) { put(text.c_str(), text.size() + 1); }

void FileList::encode_start() {
  IPHTrace trace("FileList::encode_start()", 3, kComponent);
  cursor = base;
  const unsigned char zero = 0;
  put(&zero, 1);
}

void FileList::encode_header(const std::string &name) {
  IPHTrace trace("FileList::encode_header(const char*)", 3, kComponent);
  const unsigned char zero = 0;
  // Ends the entry list of the record before; for the first file it is byte 1 of the index.
  put(&zero, 1);
  if (record_start != nullptr)
    writeLength(record_start, static_cast<uint32_t>(cursor - record_start));
  record_start = cursor;
  // A placeholder: the length is known only when the next header or encode_complete closes the
  // record. It counts from this field to the start of the next record.
  const unsigned char length[4] = {};
  put(length, 4);
  putText(name);
}

// Readers stop at the first empty text, so an empty extension would cut the list short.
void FileList::encode_extension(const std::string &text) { putText(text); }

void FileList::encode_description(const std::string &text) {
  const unsigned char zero = 0;
  // The empty text that ends the extension list.
  put(&zero, 1);
  putText(text);
}

// The length byte counts itself and the three texts with their zeros: "ab", "view" and "x" take 1
// + 3 + 5 + 2 = 11. One byte holds it, so the texts and zeros may take 254 bytes at most.
void FileList::encode_entry(const NdxFile::Entry &entry) {
  unsigned char *length = cursor;
  const unsigned char zero = 0;
  put(&zero, 1);
  putText(entry.topic);
  putText(entry.program);
  putText(entry.parameters);
  *length = static_cast<unsigned char>(cursor - length);
}

void FileList::encode_complete() {
  IPHTrace trace("FileList::encode_complete()", 3, kComponent);
  const unsigned char zero = 0;
  put(&zero, 1);
  if (record_start != nullptr)
    writeLength(record_start, static_cast<uint32_t>(cursor - record_start));
  // A record length of 0 stops the readers' loops.
  const unsigned char endMark[4] = {};
  put(endMark, 4);
  // Readers of other processes poll the ready byte: it is set last.
  std::atomic_thread_fence(std::memory_order_release);
  base[0] = 1;
}

// The first match wins, in the order of the files and then of their entries. The four results
// point into the index itself and are left untouched when 0 is returned. The topic must not be
// null, as its first character is read.
int FileList::find(const char *topic, const char *extension, char *&fileName, char *&description,
                   char *&program, char *&parameters) {
  IPHTrace trace("FileList::find(const char*,const char*,char*&,char*&,char*&,char*&)", 3,
                 kComponent);
  if (base == nullptr)
    return 0;
  // Without an extension every file is searched.
  const bool anyExtension = extension == nullptr || *extension == '\0';
  unsigned char *record = base + 2;
  for (uint32_t length = readLength(record); length != 0;
       record += length, length = readLength(record)) {
    char *name = reinterpret_cast<char *>(record + 4);
    char *at = name + std::strlen(name) + 1;
    bool serves = anyExtension;
    for (; *at != '\0'; at += std::strlen(at) + 1)
      if (std::strcmp(at, "*") == 0 || (!anyExtension && std::strcmp(at, extension) == 0))
        serves = true;
    if (!serves)
      continue;
    // The loop stopped on the empty text that ends the extensions; the description starts one byte
    // later.
    char *fileDescription = at + 1;
    auto *entry =
        reinterpret_cast<unsigned char *>(fileDescription + std::strlen(fileDescription) + 1);
    // Each entry's first byte is the distance to the next one, and 0 ends the list.
    for (; *entry != 0; entry += *entry) {
      char *pattern = reinterpret_cast<char *>(entry + 1);
      // A pattern's first character decides most entries without a match.
      if ((pattern[0] != '*' && pattern[0] != topic[0]) || match(topic, pattern) == 0)
        continue;
      trace.write(("Matched topic => \"" + std::string(topic) + "\" with search topic => \"" +
                   pattern + "\".")
                      .c_str());
      fileName = name;
      description = fileDescription;
      program = pattern + std::strlen(pattern) + 1;
      parameters = program + std::strlen(program) + 1;
      return 1;
    }
  }
  return 0;
}

// Walks the records as find does, but prints them all without filtering.
void FileList::decode_all() const {
  IPHTrace trace("FileList::decode_all()", 3, kComponent);
  if (base == nullptr) {
    std::printf("*** invalid contents\n");
    return;
  }
  const unsigned char *record = base + 2;
  for (uint32_t length = readLength(record); length != 0;
       record += length, length = readLength(record)) {
    const char *name = reinterpret_cast<const char *>(record + 4);
    std::printf("%s\nFile: %s\nEXTENSIONS: ", std::string(51, '-').c_str(), name);
    const char *at = name + std::strlen(name) + 1;
    for (; *at != '\0'; at += std::strlen(at) + 1)
      std::printf("%s ", at);
    const char *fileDescription = at + 1;
    std::printf("\nDESCRIPTION: %s\n", fileDescription);
    const auto *entry =
        reinterpret_cast<const unsigned char *>(fileDescription + std::strlen(fileDescription) + 1);
    for (; *entry != 0; entry += *entry) {
      const char *topic = reinterpret_cast<const char *>(entry + 1);
      const char *program = topic + std::strlen(topic) + 1;
      const char *parameters = program + std::strlen(program) + 1;
      std::printf("(%s, %s %s)\n", topic, program, parameters);
    }
  }
  std::fflush(stdout);
}

// Built on the first call and kept until the process ends, so later changes to the environment or
// the files are not seen.
FileList &processFileList() {
  static FileList list;
  return list;
}
