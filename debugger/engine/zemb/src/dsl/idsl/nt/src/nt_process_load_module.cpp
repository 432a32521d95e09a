// Module loading from a load event: the image's name, its file and the
// module with its sections placed at the load base.
#include "host/cul_os_services.hpp"
#include "host/image_loader.hpp"
#include "idsl/address_space.hpp"
#include "idsl/module.hpp"
#include "idsl/section.hpp"
#include "images/image_file.hpp"
#include "images/module_image.hpp"
#include "images/pe_image_file.hpp"
#include "nt/nt_debuggee_os.hpp"
#include "nt/nt_event_records.hpp"
#include "nt/nt_process.hpp"

#include <win32/crt.h>
#include <win32/nls.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// 260 UTF-16 units, or as many narrow characters.
constexpr uint32_t name_bytes = 520;
// The longest name kept, without its terminator.
constexpr size_t longest_name = 259;

std::string narrow_name(const uint8_t *bytes) {
  const auto *end = std::find(bytes, bytes + name_bytes, uint8_t{0});
  return std::string(bytes, end);
}

// UTF-16LE up to the first NUL unit, in the engine's code page.
std::string name_from_utf16(const uint8_t *bytes) {
  std::u16string units;
  for (uint32_t i = 0; i + 1 < name_bytes; i += 2) {
    const auto unit = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
    if (unit == 0)
      break;
    units.push_back(unit);
  }
  if (units.empty())
    return {};
  const int length = static_cast<int>(units.size());
  const int size =
      WideCharToMultiByte(CP_ACP, 0, units.data(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0)
    return {};
  std::string text(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, units.data(), length, text.data(), size, nullptr, nullptr);
  return text;
}

// The name the image-name pointer in the debuggee leads to; empty when any
// read fails.
std::string image_name(HANDLE process, uint32_t name_address, uint16_t unicode) {
  uint8_t pointer[4];
  SIZE_T got = 0;
  if (!ReadProcessMemory(process, name_address, pointer, sizeof pointer, &got) || got != 4)
    return {};
  const uint32_t text_address = static_cast<uint32_t>(pointer[0]) | pointer[1] << 8 |
                                pointer[2] << 16 | static_cast<uint32_t>(pointer[3]) << 24;
  if (text_address == 0)
    return {};
  // Read a page at a time: a name near the end of its mapping is still read whole.
  uint8_t text[name_bytes] = {};
  for (uint32_t done = 0; done < name_bytes;) {
    const uint32_t at = text_address + done;
    const uint32_t length = std::min<uint32_t>(name_bytes - done, 0x1000 - (at & 0xFFF));
    if (!ReadProcessMemory(process, at, text + done, length, &got) || got != length)
      return {};
    done += length;
    // Its end found: narrow names end at a NUL byte, wide ones at a NUL unit.
    bool ended = false;
    for (uint32_t i = 0; i < done && !ended; i += unicode != 0 ? 2 : 1)
      ended = text[i] == 0 && (unicode == 0 || (i + 1 < done && text[i + 1] == 0));
    if (ended)
      break;
  }
  std::string name = unicode != 0 ? name_from_utf16(text) : narrow_name(text);
  if (name.size() > longest_name)
    name.resize(longest_name);
  return name;
}

// A read-only stream of its own over the file handle; null when none can be made.
std::FILE *open_stream(HANDLE file) {
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), O_RDONLY);
  if (descriptor < 0)
    return nullptr;
  std::FILE *stream = _fdopen(descriptor, "rb");
  if (stream == nullptr)
    close(descriptor);
  return stream;
}

} // namespace

uint32_t NT_Process::load_module(CUL_Pointer_List<Module> &modules, uint32_t quiet,
                                 const CUL_Pointer_List<Module_Load_Record> &records) {
  if (records.count() == 0)
    return 1;
  const auto *record = dynamic_cast<const NT_Module_Load_Record *>(records.at(0));
  if (record == nullptr)
    return 1;
  const LOAD_DLL_DEBUG_INFO &details = record->details();
  std::string name = record->name().str();
  if (name.empty() && details.lpImageName != 0)
    name = image_name(process_handle_, details.lpImageName, details.fUnicode);

  std::FILE *stream = nullptr;
  if (details.hFile != nullptr) {
    stream = open_stream(details.hFile);
    if (name.empty()) {
      IString stored;
      read_export_name(details.hFile, stored);
      if (!stored.isEmpty() && name_source_ != nullptr) {
        IString found;
        name = name_source_->find_library(found, stored).str();
      }
      if (name.empty() && stream != nullptr)
        name = stored.isEmpty() ? "?" : stored.str();
    }
    // The stream has a descriptor of its own.
    CloseHandle(details.hFile);
  }
  if (name.empty()) {
    if (stream != nullptr)
      std::fclose(stream);
    return 1;
  }

  Image_Loader *loader = os()->host_services();
  Image_File *made = nullptr;
  if (loader != nullptr)
    made = stream != nullptr ? loader->make_file(IString(name), stream)
                             : static_cast<Image_File *>(loader->load_image(IString(name)));
  if (made == nullptr) {
    if (stream != nullptr)
      std::fclose(stream);
    return 1;
  }
  // From here on the stream is the image file's.
  std::unique_ptr<Image_File> image(made);
  Module_Image *description = image->module_image();
  if (description == nullptr)
    return 1;

  const uint32_t load_base = details.lpBaseOfDll;
  auto *module =
      new Module(address_space(), image.get(), description->is_dll() == 0 ? 1 : 0, load_base);
  Section_List &records_of_sections = description->sections();
  for (uint32_t i = 0; i < records_of_sections.count(); ++i) {
    const Image_Section *section = records_of_sections.at(i);
    module->add_section(new Section(address_space(), section->number, section->name, section->kind,
                                    section->width, section->size, load_base, section->rva));
  }
  images_.push_back(std::move(image));
  address_space()->add_module(module);
  if (quiet == 0)
    notify_module_added(module);
  modules.append(module);
  return 0;
}

void NT_Process::release_image(const Image_File *image) {
  std::erase_if(images_,
                [image](const std::unique_ptr<Image_File> &kept) { return kept.get() == image; });
}
