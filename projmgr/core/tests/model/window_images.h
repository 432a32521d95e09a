// The project manager's windows as drawn and as dumped, against the
// references in images/ beside these tests. With ORX_PM_REGENERATE set the
// references are written instead (look at them before they are committed).
#pragma once

#include <iwindow.hpp>
#include <iwindow_dump.hpp>

#include <tool_output.h>

#include <win32/gdi.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pm_images {

inline std::string referencePath(const std::string &name) {
  return std::string(std::getenv("ORX_SOURCE_DIR")) + "/projmgr/core/tests/model/images/" + name;
}

inline bool regenerating() { return std::getenv("ORX_PM_REGENERATE") != nullptr; }

// COMMAND's output, and its status when it failed.
inline std::string run(const std::string &command) {
  int status = 0;
  const std::string out = tool_output(command, &status);
  return status == 0 ? out : out + "exit " + std::to_string(status);
}

// Where CHILD lies in FRAME's image.
inline RECT placeIn(const IWindow &frame, const IWindow &child) {
  RECT placed{}, outer{};
  GetWindowRect(child.handle(), &placed);
  GetWindowRect(frame.handle(), &outer);
  return RECT{placed.left - outer.left, placed.top - outer.top, placed.right - outer.left,
              placed.bottom - outer.top};
}

// WINDOW's image against the reference NAME: exact but in the glyph BOXES
// (each channel within 8). Empty when they agree, else what differs.
inline std::string compareImage(HWND window, const std::string &name,
                                const std::vector<RECT> &boxes) {
  const std::string png = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                          "/pm_" + std::to_string(GetCurrentProcessId()) + "_" + name;
  if (!saveWindowImage(window, png.c_str()))
    return "no image";
  if (regenerating())
    return run("cp " + png + " " + referencePath(name));
  std::string command = "/usr/bin/python3 " + std::string(std::getenv("ORX_SOURCE_DIR")) +
                        "/platform/win32/tests/gdi/compare_png.py compare " + png + " " +
                        referencePath(name);
  for (const RECT &b : boxes)
    command += " " + std::to_string(b.left) + "," + std::to_string(b.top) + "," +
               std::to_string(b.right) + "," + std::to_string(b.bottom);
  const std::string result = run(command);
  if (result.empty())
    std::remove(png.c_str());
  return result.empty() ? result : result + " (image kept in " + png + ")";
}

// WINDOW's tree dump with items, without the handles (they differ from run
// to run).
inline std::string stableDump(HWND window) {
  std::string dump = OrxDumpWindowTree(window, true);
  for (size_t at; (at = dump.find(" handle=0x")) != std::string::npos;)
    dump.erase(at, 18);
  return dump;
}

// The dump TEXT against the reference NAME.
inline std::string referenceDump(const std::string &name, const std::string &text) {
  if (regenerating())
    std::ofstream(referencePath(name), std::ios::binary) << text;
  std::ifstream in(referencePath(name), std::ios::binary);
  std::stringstream stored;
  stored << in.rdbuf();
  return stored.str();
}

} // namespace pm_images
