// imgconv's Open and Save on files, without its window: reads an image file of a kind into the
// image list as Open does (with the display bitmaps) and writes the images as Save does.
// imgconv_drive KIND INPUT OUTPUT [windows|kavos] [group|single]
//   KIND: bitmap, icon, pointer or cursor. A group writes every image to OUTPUT; single writes
//   image i to OUTPUT.i.
#include "convert_window_state.h"
#include "outfile.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

const char kUsage[] = "usage: imgconv_drive bitmap|icon|pointer|cursor INPUT OUTPUT "
                      "[windows|kavos] [group|single]\n";

int usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

} // namespace

int main(int argc, char **argv) {
  orx::remove_pending_outputs_on_signals();
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] == '-') {
      std::fprintf(stderr, "imgconv_drive: unknown option %s\n", argv[i]);
      return usage();
    }
  if (argc < 4 || argc > 6)
    return usage();
  const std::string kindName = argv[1];
  FileKind kind;
  if (kindName == "bitmap")
    kind = FileKind::bitmap;
  else if (kindName == "icon")
    kind = FileKind::icon;
  else if (kindName == "pointer")
    kind = FileKind::pointer;
  else if (kindName == "cursor")
    kind = FileKind::cursor;
  else
    return usage();
  const std::string format = argc > 4 ? argv[4] : "windows";
  const std::string layout = argc > 5 ? argv[5] : "group";
  if ((format != "windows" && format != "kavos") || (layout != "group" && layout != "single"))
    return usage();
  ConvertWindowState &s = convertWindowState();
  s.writeWindows = format == "windows";
  if (!loadImageFile(argv[2], kind)) {
    // The loader says only that it failed: a file that cannot be read is told with the reason,
    // asked without an open (a FIFO's would wait for a writer that has gone).
    if (::access(argv[2], R_OK) != 0) {
      std::fprintf(stderr, "imgconv_drive: cannot open %s: %s\n", argv[2], std::strerror(errno));
      return 1;
    }
    std::fprintf(stderr, "imgconv_drive: %s is no readable %s file\n", argv[2], argv[1]);
    return 1;
  }
  int failed = 0;
  std::string written;
  if (layout == "group") {
    for (int i = 0; i < s.imageCount; ++i)
      s.images[i].selected = 1;
    failed = writeGroup(argv[3]);
    written = argv[3];
  } else {
    for (int i = 0; i < s.imageCount && failed == 0; ++i) {
      written = std::string(argv[3]) + "." + std::to_string(i);
      failed = writeSingle(written, s.images[i]);
    }
  }
  const int count = s.imageCount;
  releaseImageList();
  if (failed != 0) {
    std::fprintf(stderr, "imgconv_drive: cannot write %s (error %d)\n", written.c_str(), failed);
    return 1;
  }
  std::printf("%d images\n", count);
  return 0;
}
