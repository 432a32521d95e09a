// Icon fixtures: .ico files built by code and resource scripts compiled with
// llvm-rc, for the icon loaders' tests.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace orx_test {

struct IconImage {
  int width;
  int height;
};

// An .ico file of the IMAGES, 32 bits per pixel, every pixel COLOUR.
inline std::string icoFile(const std::vector<IconImage> &images, uint32_t colour) {
  std::string out;
  auto put = [&out](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
      out += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  auto sizeOf = [](const IconImage &image) {
    const uint32_t maskRow = static_cast<uint32_t>((image.width + 31) / 32 * 4);
    return 40 + static_cast<uint32_t>(image.width * image.height * 4) +
           maskRow * static_cast<uint32_t>(image.height);
  };
  put(0, 2);
  put(1, 2);
  put(static_cast<uint32_t>(images.size()), 2);
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (const IconImage &image : images) {
    put(static_cast<uint32_t>(image.width & 0xFF), 1);
    put(static_cast<uint32_t>(image.height & 0xFF), 1);
    put(0, 2);
    put(1, 2);
    put(32, 2);
    put(sizeOf(image), 4);
    put(offset, 4);
    offset += sizeOf(image);
  }
  for (const IconImage &image : images) {
    put(40, 4);
    put(static_cast<uint32_t>(image.width), 4);
    put(static_cast<uint32_t>(image.height * 2), 4);
    put(1, 2);
    put(32, 2);
    for (int i = 0; i < 6; ++i)
      put(0, 4);
    for (int i = 0; i < image.width * image.height; ++i)
      put(colour, 4);
    out.append((sizeOf(image) - 40 - static_cast<uint32_t>(image.width * image.height * 4)), '\0');
  }
  return out;
}

struct IconResource {
  unsigned id;
  std::vector<IconImage> images;
};

// Writes one .ico per icon into FOLDER and compiles an ICON script over them
// into FOLDER/NAME.res with llvm-rc; false when the compiler fails.
inline bool compileIconResources(const std::string &folder, const std::string &name,
                                 const std::vector<IconResource> &icons) {
  std::string script;
  for (const IconResource &icon : icons) {
    const std::string file = "icon" + std::to_string(icon.id) + ".ico";
    std::ofstream(folder + "/" + file, std::ios::binary)
        << icoFile(icon.images, 0xFF000000u | icon.id);
    script += std::to_string(icon.id) + " ICON \"" + file + "\"\n";
  }
  std::ofstream(folder + "/" + name + ".rc", std::ios::binary) << script;
  const std::string command =
      "cd '" + folder + "' && llvm-rc /FO '" + name + ".res' '" + name + ".rc' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

} // namespace orx_test
