// Prints what the symbol layer reads from an image file, one line per item.
#include "cul_os_services.hpp"
#include "debug_info.hpp"
#include "engine_host_factories.hpp"
#include "image_file.hpp"
#include "image_loader.hpp"
#include "module_address.hpp"
#include "module_image.hpp"

#include <cstdio>
#include <memory>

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
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: symdump FILE\n");
    return 2;
  }
  Win32_OS_Services services(nullptr, IString());
  std::unique_ptr<Image_Loader> loader = make_image_loader(IString(), &services);
  std::unique_ptr<Image_File> file(static_cast<Image_File *>(loader->load_image(IString(argv[1]))));
  Module_Image *image = file == nullptr ? nullptr : file->module_image();
  if (image == nullptr) {
    std::fprintf(stderr, "symdump: %s is no PE image\n", argv[1]);
    return 1;
  }
  dump(*image);
  return 0;
}
