// Prints what the symbol layer reads from an image file, one line per item:
// its sections, entry, exports, units and modules, then the units' debug
// data; with --at, the function and source line of each address.
#include "debug_listing.hpp"
#include "host/cul_os_services.hpp"
#include "host/engine_host_factories.hpp"
#include "host/image_loader.hpp"
#include "idsl/module_address.hpp"
#include "images/image_file.hpp"
#include "images/module_image.hpp"
#include "program/module_debug_model.hpp"
#include "readers/debug_info.hpp"

#include "guarded_main.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

void dump(Module_Image &image) {
  Section_List &sections = image.sections();
  for (uint32_t i = 0; i < sections.count(); ++i) {
    const Image_Section *s = sections.at(i);
    std::printf("section %u %s 0x%x 0x%x %u\n", s->number, s->name.data(), s->rva, s->size,
                s->kind);
  }
  if (const Module_Address *entry = image.entry_point())
    std::printf("entry %u 0x%x\n", entry->section(), entry->offset().low_word());
  else
    std::printf("entry none\n");
  CUL_Pointer_List<Entry_Record> &exports = image.exports();
  for (uint32_t i = 0; i < exports.count(); ++i) {
    const Entry_Record *e = exports.at(i);
    std::printf("export %s %u 0x%x\n", e->name.data(), e->section->number, e->offset);
  }
  CUL_Pointer_List<Debug_Module> &units = image.debug_units();
  for (uint32_t i = 0; i < units.count(); ++i) {
    auto *unit = static_cast<Debug_Info *>(units.at(i));
    std::printf("unit %u %u 0x%x %s\n", i + 1, unit->kind(), unit->version(),
                unit->module_name().data());
  }
  CUL_Pointer_List<Debug_Module> &modules = image.modules();
  for (uint32_t i = 0; i < modules.count(); ++i)
    std::printf("module %s\n", modules.at(i)->module_name().data());
  dump_debug_units(image);
}

// The public of the address's module with the highest offset at or below it,
// for units that have publics but no procedures.
const Entry_Record *public_at_or_below(Module_Image &image, const Image_Section &section,
                                       uint32_t offset) {
  Debug_Module *module = image.module_at(section.number, offset);
  if (module == nullptr)
    return nullptr;
  const Entry_Record *best = nullptr;
  CUL_Pointer_List<Entry_Record> &publics = module->publics();
  for (uint32_t i = 0; i < publics.count(); ++i) {
    const Entry_Record *e = publics.at(i);
    if (e->section == &section && e->offset <= offset &&
        (best == nullptr || e->offset >= best->offset))
      best = e;
  }
  return best;
}

// One line per address: "0xADDR FUNCTION FILE LINE", "?" for what is not known;
// without a procedure that holds the address, the function is the public below it.
void dump_at(std::unique_ptr<Image_File> file, Module_Image &image,
             const std::vector<uint32_t> &addresses) {
  const std::string path = file->name().str();
  Module_Debug_Model model(std::move(file), &image, nullptr, nullptr, nullptr);
  for (uint32_t address : addresses) {
    std::string function = "?", source = "?", line = "?";
    const Image_Section *s =
        address < image.image_base() ? nullptr : image.section_of_rva(address - image.image_base());
    if (s != nullptr) {
      Module_Address at(path.c_str(), s->number, address - s->address);
      if (Symbol_Address *symbol = model.symbol_at(at))
        function = symbol->entry()->stored_name.str();
      else if (const Entry_Record *below = public_at_or_below(image, *s, address - s->address))
        function = below->stored_name.str();
      Location_List locations;
      model.locations_at(locations, at);
      if (!locations.empty()) {
        source = locations.front()->source()->name().str();
        line = std::to_string(locations.front()->line());
      }
    }
    std::printf("0x%x %s %s %s\n", address, function.c_str(), source.c_str(), line.c_str());
  }
}

// A whole number in C notation (0x for hexadecimal) that fits 32 bits.
bool parse_address(const char *text, uint32_t &value) {
  char *end = nullptr;
  errno = 0;
  unsigned long long parsed = std::strtoull(text, &end, 0);
  if (*text == '\0' || *text == '-' || *end != '\0' || errno != 0 || parsed > 0xFFFFFFFFull)
    return false;
  value = static_cast<uint32_t>(parsed);
  return true;
}

int run(int argc, char **argv) {
  const char *name = nullptr;
  std::vector<uint32_t> addresses;
  bool at = false, ok = true;
  for (int i = 1; i < argc && ok; ++i) {
    uint32_t value;
    if (std::string(argv[i]) == "--help") {
      std::printf("usage: symdump FILE [--at 0xADDR...]\n");
      return 0;
    }
    if (std::string(argv[i]) == "--at")
      at = true;
    else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      // An option symdump does not know; a file of such a name is given as ./-name.
      std::fprintf(stderr, "symdump: unknown option %s\n", argv[i]);
      ok = false;
    } else if (at && parse_address(argv[i], value))
      addresses.push_back(value);
    else if (name == nullptr)
      name = argv[i];
    else
      ok = false;
  }
  if (!ok || name == nullptr || (at && addresses.empty())) {
    std::fprintf(stderr, "usage: symdump FILE [--at 0xADDR...]\n");
    return 2;
  }
  // A file that cannot be read is named with the reason, before the loader's answer hides it.
  if (FILE *probe = std::fopen(name, "rb")) {
    std::fclose(probe);
  } else {
    std::fprintf(stderr, "symdump: cannot open %s: %s\n", name, std::strerror(errno));
    return 1;
  }
  Win32_OS_Services services(nullptr, IString());
  std::unique_ptr<Image_Loader> loader = make_image_loader(IString(), &services);
  std::unique_ptr<Image_File> file(static_cast<Image_File *>(loader->load_image(IString(name))));
  Module_Image *image = file == nullptr ? nullptr : file->module_image();
  if (image == nullptr) {
    std::fprintf(stderr, "symdump: %s is no PE image\n", name);
    return 1;
  }
  if (at)
    dump_at(std::move(file), *image, addresses);
  else
    dump(*image);
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  return orx::guarded_main("symdump", 1, [&] { return run(argc, argv); });
}
