// Reading window images back: saveWindowImage's PNGs judged by Pillow.
#pragma once

#include <win32/gdi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

// A PNG path in the test's temporary folder.
inline std::string temp_png(const std::string &name) {
  return ::testing::TempDir() + "classlib_" + name + ".png";
}

// Pillow's value of each Python expression over the RGB image `im` of PNG,
// one line each.
inline std::vector<std::string> pillow(const std::string &png,
                                       const std::vector<std::string> &expressions) {
  std::string script = "from PIL import Image\nim = Image.open('" + png + "').convert('RGB')\n";
  for (const std::string &expression : expressions)
    script += "print(" + expression + ")\n";
  const std::string path = png + ".py";
  if (FILE *file = std::fopen(path.c_str(), "w")) {
    std::fputs(script.c_str(), file);
    std::fclose(file);
  }
  std::vector<std::string> lines;
  FILE *pipe = ::popen(("/usr/bin/python3 " + path).c_str(), "r");
  if (!pipe)
    return lines;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) {
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n')
      line.pop_back();
    lines.push_back(line);
  }
  ::pclose(pipe);
  return lines;
}

inline std::string pixel(long x, long y) {
  return "im.getpixel((" + std::to_string(x) + ", " + std::to_string(y) + "))";
}

// The number of pixels of colour RGB in [x0, x1) x [y0, y1), each channel
// within TOLERANCE.
inline std::string count_near(const std::string &rgb, long x0, long y0, long x1, long y1,
                              int tolerance = 8) {
  return "sum(1 for x in range(" + std::to_string(x0) + ", " + std::to_string(x1) +
         ") for y in range(" + std::to_string(y0) + ", " + std::to_string(y1) +
         ") if all(abs(a - b) <= " + std::to_string(tolerance) +
         " for a, b in zip(im.getpixel((x, y)), " + rgb + ")))";
}

inline std::string rgb(int r, int g, int b) {
  return "(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ")";
}

inline std::string rgb_of(COLORREF c) { return rgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
