#include "images/pe_image_file.hpp"

#include "images/module_image.hpp"

#include <win32/file.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <string>

File_Time_Stamp::File_Time_Stamp(std::time_t time) : time_(time) {
  broken_down_ = localtime_r(&time_, &fields_) != nullptr;
}

File_Time_Stamp::~File_Time_Stamp() = default;

uint32_t File_Time_Stamp::month() const {
  return broken_down_ ? static_cast<uint32_t>(fields_.tm_mon + 1) : 0;
}
uint32_t File_Time_Stamp::day() const {
  return broken_down_ ? static_cast<uint32_t>(fields_.tm_mday) : 0;
}
uint32_t File_Time_Stamp::year() const {
  return broken_down_ ? static_cast<uint32_t>(fields_.tm_year + 1900) : 0;
}
uint32_t File_Time_Stamp::hour() const {
  return broken_down_ ? static_cast<uint32_t>(fields_.tm_hour) : 0;
}
uint32_t File_Time_Stamp::minute() const {
  return broken_down_ ? static_cast<uint32_t>(fields_.tm_min) : 0;
}
uint32_t File_Time_Stamp::second() const {
  return broken_down_ ? static_cast<uint32_t>(fields_.tm_sec) : 0;
}

namespace {

std::array<uint32_t, 7> fields_of(const Time_Stamp &stamp) {
  return {stamp.year(),   stamp.month(),  stamp.day(),       stamp.hour(),
          stamp.minute(), stamp.second(), stamp.hundredths()};
}

} // namespace

bool File_Time_Stamp::equal(const Time_Stamp &other) const {
  return fields_of(*this) == fields_of(other);
}

bool File_Time_Stamp::less(const Time_Stamp &other) const {
  return fields_of(*this) < fields_of(other);
}

PE_Image_File::PE_Image_File(const IString &name, std::FILE *stream, const IString &library_name,
                             CUL_OS_Services *owner, const Language_Handler_List *handlers)
    : Image_File(name, library_name, owner, handlers) {
  adopt_stream(stream);
}

PE_Image_File::~PE_Image_File() {
  // The image reads through this file while it goes.
  image_.reset();
}

Time_Stamp *PE_Image_File::time_stamp() {
  if (time_stamp_ != nullptr || !acquire())
    return time_stamp_.get();
  struct stat status;
  if (fstat(fileno(stream()), &status) == 0)
    time_stamp_ = std::make_unique<File_Time_Stamp>(status.st_mtime);
  release();
  return time_stamp_.get();
}

Module_Image *PE_Image_File::module_image() {
  if (image_ != nullptr)
    return image_.get();
  bool opened = acquire();
  struct Use_End {
    PE_Image_File *file;
    bool opened;
    ~Use_End() {
      if (opened)
        file->release();
    }
  } use_end{this, opened};
  if (time_stamp_ == nullptr)
    time_stamp();
  uint8_t head[64] = {};
  if (read(head, 0, 10) < 10 || head[0] != 'M' || head[1] != 'Z')
    return nullptr;
  if (read(head, 0, 64) < 64 || head[0] != 'M' || head[1] != 'Z')
    return nullptr;
  uint32_t e_lfanew = static_cast<uint32_t>(head[0x3C]) | head[0x3D] << 8 | head[0x3E] << 16 |
                      static_cast<uint32_t>(head[0x3F]) << 24;
  if (e_lfanew == 0)
    return nullptr;
  uint8_t pe[2] = {};
  if (read(pe, e_lfanew, 2) < 2 || pe[0] != 'P' || pe[1] != 'E')
    return nullptr;
  pe_header_offset_ = e_lfanew + 4;
  image_ = std::make_unique<Module_Image>(this, language_handlers());
  return image_.get();
}

bool is_system_module_name(const IString &file_name) {
  std::string name = file_name.str();
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  for (const char *system : {"KERNEL32.DLL", "NTDLL.DLL", "TOV.DLL", "USER32.DLL"})
    if (name == system)
      return true;
  if (name.size() < 7 || name.compare(name.size() - 4, 4, ".DLL") != 0)
    return false;
  for (const char *prefix : {"QTR", "ZJV", "TOV", "ORX", "KBR", "QWB"})
    if (name.compare(0, 3, prefix) == 0)
      return true;
  return false;
}

uint32_t PE_Image_File::is_system_module() { return is_system_module_name(file_name()) ? 1 : 0; }

namespace {

bool read_at(HANDLE file, uint32_t offset, void *buffer, uint32_t count) {
  if (SetFilePointer(file, static_cast<LONG>(offset), nullptr, FILE_BEGIN) ==
      INVALID_SET_FILE_POINTER)
    return false;
  DWORD read = 0;
  return ReadFile(file, buffer, count, &read, nullptr) && read == count;
}

uint32_t u32_at(const uint8_t *data, uint32_t at) {
  return static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
         static_cast<uint32_t>(data[at + 2]) << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
}

} // namespace

IString &read_export_name(void *file_handle, IString &name) {
  HANDLE file = static_cast<HANDLE>(file_handle);
  uint8_t dos[64];
  if (!read_at(file, 0, dos, sizeof dos))
    return name;
  uint32_t e_lfanew = u32_at(dos, 0x3C);
  uint8_t header[20];
  if (!read_at(file, e_lfanew + 4, header, sizeof header))
    return name;
  uint32_t sections = header[2] | header[3] << 8;
  uint32_t optional_size = std::min<uint32_t>(header[16] | header[17] << 8, 224);
  uint8_t optional[224] = {};
  if (optional_size < 100 || !read_at(file, e_lfanew + 24, optional, optional_size))
    return name;
  if (u32_at(optional, 92) == 0)
    return name; // no export directory among the data directories
  uint32_t rva = u32_at(optional, 96);
  uint32_t position = e_lfanew + 24 + (header[16] | header[17] << 8);
  for (uint32_t n = 0; n < sections; ++n, position += 40) {
    uint8_t section[40];
    if (!read_at(file, position, section, sizeof section))
      return name;
    uint32_t address = u32_at(section, 12);
    uint32_t raw_size = u32_at(section, 16);
    uint32_t raw = u32_at(section, 20);
    if (rva < address || uint64_t{rva} >= uint64_t{address} + raw_size)
      continue;
    uint8_t directory[40];
    if (!read_at(file, raw + rva - address, directory, sizeof directory))
      return name;
    uint32_t name_rva = u32_at(directory, 12);
    char text[261] = {};
    DWORD got = 0;
    if (SetFilePointer(file, static_cast<LONG>(raw + name_rva - address), nullptr, FILE_BEGIN) ==
            INVALID_SET_FILE_POINTER ||
        !ReadFile(file, text, 260, &got, nullptr) || got == 0)
      return name;
    std::string found(text, strnlen(text, got));
    std::transform(found.begin(), found.end(), found.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name = IString(found);
  }
  return name;
}
