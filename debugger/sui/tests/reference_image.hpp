// Reading a saved window image back: Pillow's view of its pixels, and the
// comparison with a reference image beside the tests.
#pragma once

#include <icolor.hpp>
#include <iwindow.hpp>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Delivers the posted messages (paints among them).
inline void pumpMessages() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageA(&m);
}

// A colour as Pillow prints a pixel: "(r, g, b)".
inline std::string pillowRGB(const IColor &colour) {
  return "(" + std::to_string(colour.redMix()) + ", " + std::to_string(colour.greenMix()) + ", " +
         std::to_string(colour.blueMix()) + ")";
}

// Pillow reads the window's image back.
inline std::vector<std::string> pillow(const std::string &png,
                                       const std::vector<std::string> &lines) {
  std::string script = "from PIL import Image\nim = Image.open('" + png + "').convert('RGB')\n";
  for (const std::string &line : lines)
    script += "print(" + line + ")\n";
  const std::string path = png + ".py";
  if (FILE *file = std::fopen(path.c_str(), "w")) {
    std::fputs(script.c_str(), file);
    std::fclose(file);
  }
  std::vector<std::string> out;
  FILE *pipe = ::popen(("/usr/bin/python3 " + path).c_str(), "r");
  if (pipe == nullptr)
    return out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n')
      line.pop_back();
    out.push_back(line);
  }
  ::pclose(pipe);
  return out;
}

inline std::string run(const std::string &command) {
  std::string out;
  FILE *pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr)
    return "popen failed";
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
    out += buffer;
  const int status = ::pclose(pipe);
  if (status != 0)
    out += "exit " + std::to_string(status);
  return out;
}

// PART of CHILD as it lies in FRAME's image, with two pixels around for ink.
inline RECT boxIn(const IWindow &frame, const IWindow &child, const IRectangle &part) {
  RECT placed{};
  GetWindowRect(child.handle(), &placed);
  RECT outer{};
  GetWindowRect(frame.handle(), &outer);
  const long x = placed.left - outer.left, y = placed.top - outer.top;
  return RECT{static_cast<LONG>(x + part.minPoint().x() - 2),
              static_cast<LONG>(y + part.minPoint().y() - 2),
              static_cast<LONG>(x + part.maxPoint().x() + 2),
              static_cast<LONG>(y + part.maxPoint().y() + 2)};
}

// Compares PNG with the reference NAME beside these tests (exact but in the
// glyph BOXES) through the drawing library's own comparison; writes the
// reference instead when ORX_SUI_REGENERATE is set.
inline std::string compareWithReference(const std::string &png, const std::string &name,
                                        const std::vector<RECT> &boxes) {
  const std::string source = std::getenv("ORX_SOURCE_DIR");
  const std::string reference = source + "/debugger/sui/tests/" + name;
  if (std::getenv("ORX_SUI_REGENERATE") != nullptr)
    return run("cp " + png + " " + reference);
  std::string command = "/usr/bin/python3 " + source +
                        "/platform/win32/tests/gdi/compare_png.py compare " + png + " " + reference;
  for (const RECT &b : boxes)
    command += " " + std::to_string(b.left) + "," + std::to_string(b.top) + "," +
               std::to_string(b.right) + "," + std::to_string(b.bottom);
  return run(command);
}
