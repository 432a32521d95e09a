// The help index: .NDX files encoded into one named shared memory that every
// process with the same index list reads.
#pragma once

#include <iphsem.hpp>

#include <istring.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One index file as read: what its record will hold.
struct NdxFile {
  struct Entry {
    std::string topic, program, parameters;
  };
  std::string name;
  std::vector<std::string> extensions;
  std::string description;
  std::vector<Entry> entries;

  // The bytes of its record in the shared index.
  size_t encodedSize() const;
};

// Reads index file NAME from BYTES (its whole contents); problems are traced.
NdxFile readNdxFile(const std::string &name, const std::string &bytes);

// The shared memory name of an index list.
std::string ndxMemoryName(const std::string &list);

// 1 when PATTERN (an entry's topic) matches TOPIC.
int match(const char *topic, const char *pattern);
// Starts PROGRAM with PARAMETERS, "~" standing for TOPIC; 1 when started.
int execute(const char *topic, const char *program, const char *parameters);

class FileList {
public:
  // Attaches to the shared index of the process's index list, or builds it.
  FileList();
  FileList(const FileList &) = delete;
  FileList &operator=(const FileList &) = delete;
  ~FileList();

  int find(const char *topic, const char *extension, char *&fileName, char *&description,
           char *&program, char *&parameters);
  void decode_all() const;

private:
  struct Link;
  void set_file(const char *name, uint32_t size);
  void attachAndWait();
  std::vector<NdxFile> readFiles(const std::string &list, bool listThem);
  bool build(const std::string &list);
  void encode(const std::vector<NdxFile> &files, unsigned char *area, size_t size);
  void encode_start();
  void encode_header(const std::string &name);
  void encode_extension(const std::string &text);
  void encode_description(const std::string &text);
  void encode_entry(const NdxFile::Entry &entry);
  void encode_complete();
  void put(const void *bytes, size_t count);
  void putText(const std::string &text);

  std::unique_ptr<Link> file_names;
  std::unique_ptr<Link> *next_link = &file_names;
  uint32_t total_size = 0;
  std::unique_ptr<IPHUtilSharedMemory> memory;
  unsigned char *base = nullptr;
  unsigned char *cursor = nullptr;
  unsigned char *record_start = nullptr;
  unsigned char *end_ = nullptr;             // first byte past the writable area
  std::vector<unsigned char> private_index_; // when the shared one was left unfinished
};

// The process's index, made on first use.
FileList &processFileList();
