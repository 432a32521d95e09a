// Reading a saved window image back: Pillow's view of its pixels, and the
// comparison with a reference image beside the tests.
#pragma once

#include <icolor.hpp>
#include <iframe.hpp>
#include <iwindow.hpp>
#include <win32/gdi.h>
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

// FRAME's image with the open menu windows MENUS drawn over it where they
// lie on the screen, as a person sees them, saved as PNG. The menus' texts
// are added to the glyph BOXES. Empty when saved, else what failed.
inline std::string saveWithMenus(HWND frame, const std::vector<HWND> &menus, const std::string &png,
                                 std::vector<RECT> &boxes) {
  UpdateWindow(frame);
  if (!saveWindowImage(frame, png.c_str()))
    return "the frame's image not saved";
  RECT outer{};
  GetWindowRect(frame, &outer);
  std::string command = "/usr/bin/python3 " + std::string(std::getenv("ORX_SOURCE_DIR")) +
                        "/platform/win32/tests/gdi/compare_png.py compose " + png + " " + png;
  std::vector<std::string> parts;
  for (size_t i = 0; i < menus.size(); ++i) {
    UpdateWindow(menus[i]);
    parts.push_back(png + ".menu" + std::to_string(i) + ".png");
    if (!saveWindowImage(menus[i], parts.back().c_str()))
      return "menu " + std::to_string(i) + " not saved";
    RECT placed{};
    GetWindowRect(menus[i], &placed);
    const long x = placed.left - outer.left, y = placed.top - outer.top;
    command += " " + parts.back() + "," + std::to_string(x) + "," + std::to_string(y);
    // Past the check marks' column, short of the cascade arrows'.
    boxes.push_back(RECT{static_cast<LONG>(x + 16), static_cast<LONG>(y + 2),
                         static_cast<LONG>(x + placed.right - placed.left - 20),
                         static_cast<LONG>(y + placed.bottom - placed.top - 2)});
  }
  const std::string out = run(command);
  for (const std::string &part : parts)
    std::remove(part.c_str());
  return out;
}

// A key pressed and let go in the open MENU.
inline void pressMenuKey(HWND menu, UINT key) {
  const ORX_INPUT input[] = {{ORX_INPUT_KEY_DOWN, menu, 0, 0, 0, key},
                             {ORX_INPUT_KEY_UP, menu, 0, 0, 0, key}};
  OrxSendInput(2, input);
}

// Opens the pull-down of FRAME's menu-bar item POSITION as a person does,
// then a cascade for each of CASCADES: that many Down presses to its row of
// the newest open menu, and Right. With every menu open, the frame with the
// menus over it is saved as PNG (saveWithMenus, BOXES the frame's glyphs)
// and Esc closes them. Answers what failed, empty when saved; OPENED gets
// the menus' windows.
inline std::string saveOpenMenus(IFrameWindow &frame, int position,
                                 const std::vector<int> &cascades, const std::string &png,
                                 std::vector<RECT> &boxes, std::vector<HWND> &opened) {
  struct Run {
    HWND frame;
    const std::vector<int> &cascades;
    const std::string &png;
    std::vector<RECT> &boxes;
    std::vector<HWND> &opened;
    std::string saved = "no menu opened";
  } state{frame.handle(), cascades, png, boxes, opened};
  OrxSetModalScript(
      [](const ORX_MODAL_INFO *info, void *context) -> int {
        auto &run = *static_cast<Run *>(context);
        if (info->kind != ORX_MODAL_MENU)
          return 2;
        run.opened.push_back(info->window);
        if (run.opened.size() <= run.cascades.size()) {
          for (int i = 0; i < run.cascades[run.opened.size() - 1]; ++i)
            pressMenuKey(info->window, VK_DOWN);
          pressMenuKey(info->window, VK_RIGHT);
          return ORX_MODAL_PENDING;
        }
        run.saved = saveWithMenus(run.frame, run.opened, run.png, run.boxes);
        for (size_t i = 0; i < run.opened.size(); ++i)
          pressMenuKey(info->window, VK_ESCAPE);
        return ORX_MODAL_PENDING;
      },
      &state);
  frame.openMenuBarItem(position);
  OrxSetModalScript(nullptr, nullptr);
  return state.saved;
}
