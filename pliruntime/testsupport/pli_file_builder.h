// File constants, ENVIRONMENT blocks, OPEN options and record statements as
// compiled code lays them out, for tests of the file statements.
#pragma once

#include "pli_files.h"
#include "pli_test_support.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plitest {

// ENVIRONMENT of a declaration: organization, flag bytes and entries.
struct PliEnvironment {
  uint8_t organization = 0;
  uint8_t flags[7] = {};
  std::vector<PLI_ENV_ENTRY> entries;
};

// The attributes an OPEN statement or declaration with attributes `a` rules
// out, as the compiler derives them.
uint32_t excludedBy(uint32_t a);

// One data item of a stream statement.
struct StreamItem {
  void *address;
  PLI_DESCRIPTOR type;   // first byte the item type (0-2 arithmetic, 8 CHARACTER, 9 BIT)
  PLI_DESCRIPTOR string; // for string items
};
StreamItem characterItem(std::string &text);
StreamItem arithmeticItem(void *address, const PLI_DESCRIPTOR &descriptor);
StreamItem bitItem(void *bytes, uint32_t bits);

// Runs one LIST-directed statement: start (entry 36), one item call per item
// (entry 72 for GET, 68 for PUT), then the ending call. flags adds
// PLI_STREAM_* options (SKIP, LINE, PAGE with count).
void runStream(PLI_FILE_DCL *file, PLI_STREAM_REQUEST &request, std::vector<StreamItem> items);
void putList(PLI_FILE_DCL *file, std::vector<StreamItem> items, uint16_t flags = 0,
             int32_t count = 0);
void getList(PLI_FILE_DCL *file, std::vector<StreamItem> items, uint16_t flags = 0);
// PUT/GET STRING(string) LIST(items).
void putString(void *string, const PLI_DESCRIPTOR &descriptor, std::vector<StreamItem> items);
void getString(void *string, const PLI_DESCRIPTOR &descriptor, std::vector<StreamItem> items);

// A file constant: the cell (initialised to ORXBOFC1), the name and the
// declaration. Keep it at one address while the run time knows it.
class PliFile {
public:
  // kDerive: the excluded attributes the compiler derives from `attributes`.
  static constexpr uint32_t kDerive = 0xFFFFFFFF;
  PliFile(const std::string &name, uint32_t attributes, uint32_t excluded = kDerive);
  PliFile(const std::string &name, uint32_t attributes, const PliEnvironment &environment,
          uint32_t excluded = kDerive);
  // Discards the file's record: it points into this object, which a later
  // opener of the same name must not reach once it is gone.
  ~PliFile();
  PliFile(const PliFile &) = delete;
  PliFile &operator=(const PliFile &) = delete;

  PLI_FILE_DCL *dcl() { return &dcl_; }
  PLI_FILE_BLOCK *block() { return pliFileBlock(&dcl_); }
  // The open block, or null when the file is not open.
  PLI_FCB *fcb();

  // OPEN with attributes (and TITLE, LINESIZE, PAGESIZE when given); the
  // excluded attributes are derived from them and the declaration's.
  void open(uint32_t attributes = 0, const std::string &title = "", int32_t line_size = 0,
            int32_t page_size = 0);
  // CLOSE; release discards the file record.
  void close(bool release = false);

  // Record statements (options: the statement's option word; its access
  // class is 0x200 WRITE, 0x400 REWRITE, 0x800 DELETE, 0x1000 LOCATE,
  // 0x2000 sequential READ, 0x4000 keyed READ).
  void write(const std::string &data, uint32_t options = 0x200 | PLI_STMT_FROM, uint8_t kind = 0);
  // READ INTO a variable of `length` bytes; answers the bytes it holds after
  // the statement (for VARYING kinds the prefix's length).
  std::string read(int32_t length = 200, uint32_t options = 0x2000 | PLI_STMT_INTO,
                   uint8_t kind = 0);
  void rewrite(const std::string &data, uint32_t options = 0x400 | PLI_STMT_FROM);
  // READ SET: the pointer the statement sets.
  char *readSet(uint32_t options = 0x2000 | PLI_STMT_SET);
  // READ IGNORE(count).
  void ignore(intptr_t count, uint32_t options = 0x2000 | PLI_STMT_COUNT);
  // LOCATE of a based variable of `length` bytes: its buffer.
  char *locate(int32_t length, uint32_t options = 0x1000 | PLI_STMT_SET);
  // A statement of operation op with the key operand `key` (KEY, KEYFROM, or
  // the KEYTO target, which receives the key) and the record operand `data`.
  void keyed(int32_t op, std::string &key, std::string *data, uint32_t options);

private:
  void statement(int32_t op, uint32_t options, PLI_RECORD_OPERAND *record,
                 PLI_KEY_OPERAND *key = nullptr);
  bool reachesALiveRecord() const;

  PLI_FILE_BLOCK *cell_ = &ORXBOFC1;
  std::vector<char> name_;
  std::vector<char> env_;
  PLI_FILE_DCL dcl_{};
  bool released_ = false; // a close released the record
  std::string title_;
  PLI_DESCRIPTOR title_descriptor_{};
  PLI_OPEN_OPTIONS options_{};
};

// ON-units for a file's conditions that note the ONCODE (ONCOUNT, ONKEY) and
// return, and an ERROR unit that notes it and leaves the statement with GO TO.
struct FileWatch {
  PliTestFrame frame;
  std::vector<int32_t> codes;
  std::vector<int32_t> counts;
  std::vector<std::string> onkeys;
  int32_t subcode_value = 0;
  explicit FileWatch(PliFile &file);
  // Runs body; answers the ONCODEs seen (and clears them).
  std::vector<int32_t> run(const std::function<void()> &body);
};

// A stand-in library the run time loads by name, reached by its path for its
// test controls (RTLD_NOLOAD: only once the run time has loaded it, unless
// load is set).
class FakeLibrary {
public:
  explicit FakeLibrary(const char *path, bool load = false) : path_(path), load_(load) {}
  ~FakeLibrary();
  FakeLibrary(const FakeLibrary &) = delete;
  FakeLibrary &operator=(const FakeLibrary &) = delete;
  template <class T> T get(const char *name) { return reinterpret_cast<T>(symbol(name)); }

private:
  void *symbol(const char *name);
  const char *path_;
  bool load_;
  void *handle_ = nullptr;
};

// A path for name in the test program's temporary folder.
std::string tempPath(const std::string &name);
std::string readFile(const std::string &path);
void writeFile(const std::string &path, const std::string &bytes);

// Standard output (descriptor 1) goes to the file at path while alive.
class CapturedStdout {
public:
  explicit CapturedStdout(const std::string &path);
  ~CapturedStdout();
  CapturedStdout(const CapturedStdout &) = delete;
  CapturedStdout &operator=(const CapturedStdout &) = delete;
  // What was written so far.
  std::string text();

private:
  std::string path_;
  int saved_;
};

// Sets an environment variable while alive (restores the old value).
class ScopedEnv {
public:
  ScopedEnv(const std::string &name, const std::string &value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv &) = delete;
  ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
  std::string name_;
  bool had_ = false;
  std::string old_;
};

} // namespace plitest
