// Modal loops on a display (a virtual X server) with no script: a dialog of
// a template and message boxes are screen windows of their own, and their
// loops wait until the keys and clicks given to those windows answer them.
#include "gdi/presenter.h"
#include "istddlg.hpp"

#include <win32/gdi.h>
#include <win32/window_controls.h>
#include <windows.h>

#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using win32::gdi::presenter_call;

bool on_display() {
  const char *display = std::getenv("DISPLAY");
  return display && *display && win32::gdi::presenting_now();
}

// On a helper thread: the screen window titled TITLE, waited for up to a
// minute; null when it does not come.
QWindow *screen_titled(const char *title) {
  for (int round = 0; round < 1200; ++round) {
    QWindow *found = nullptr;
    presenter_call([&] {
      for (QWindow *window : QGuiApplication::topLevelWindows())
        if (window->isVisible() && window->title() == title && window->isExposed())
          found = window;
    });
    if (found)
      return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return nullptr;
}

// Gives INPUT to the screen window TITLE once it is shown and the loop has
// waited a while unanswered (DONE still false); records what it saw. LOOK
// runs first on the person's own thread: the window core's calls belong
// there, not on the presenter's thread, where a call that sends a message
// to the box would wait for a thread that waits for the presenter. A box
// that never comes ends the test program, whose loop would wait forever.
struct Person {
  Person(const char *title, std::function<void(QWindow *)> input, const std::atomic<bool> &done,
         std::function<void()> look = {})
      : thread([this, title, input = std::move(input), look = std::move(look), &done] {
          QWindow *screen = screen_titled(title);
          shown = screen != nullptr;
          if (!screen) {
            std::fprintf(stderr, "FAILED: the window \"%s\" did not come on the screen\n", title);
            std::fflush(stderr);
            std::_Exit(1);
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          waited = !done;
          if (look)
            look();
          presenter_call([&] { input(screen); });
        }) {}
  ~Person() { thread.join(); }
  bool shown = false;
  bool waited = false;
  std::thread thread;
};

#define REQUIRE_DISPLAY()                                                                          \
  ASSERT_TRUE(on_display()) << "no display: the program runs itself on a virtual X display "       \
                               "(run_under_xvfb.sh); DISPLAY and QT_QPA_PLATFORM say otherwise"

HINSTANCE fixture() {
  static HINSTANCE library =
      LoadLibraryA((std::string(std::getenv("ORX_BIN_DIR")) + "/ClassLibRes").c_str());
  return library;
}

int focusAtOk = 0;

INT_PTR CALLBACK dialog_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (message == WM_INITDIALOG)
    return TRUE;
  if (message != WM_COMMAND)
    return FALSE;
  if (LOWORD(wparam) == IDOK) {
    focusAtOk = GetDlgCtrlID(GetFocus());
    EndDialog(dialog, 11);
  } else if (LOWORD(wparam) == IDCANCEL) {
    EndDialog(dialog, 20);
  }
  return TRUE;
}

struct DialogCase {
  const char *name;
  std::vector<Qt::Key> keys;
  INT_PTR result;
  int focusAtOk;
};

TEST(ModalPresenter, TemplateDialogWaitsForTheKeys) {
  REQUIRE_DISPLAY();
  const DialogCase cases[] = {
      // The focus starts on the check box; Tab moves it to the field and
      // Enter presses the default button there.
      {"tab and enter", {Qt::Key_Tab, Qt::Key_Return}, 11, 7102},
      {"escape", {Qt::Key_Escape}, 20, 0},
  };
  for (const DialogCase &c : cases) {
    SCOPED_TRACE(c.name);
    focusAtOk = 0;
    std::atomic<bool> done{false};
    INT_PTR result = 0;
    {
      Person person(
          "System controls",
          [&c](QWindow *screen) {
            for (Qt::Key key : c.keys) {
              QTest::keyClick(screen, key);
              std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
          },
          done);
      result = DialogBoxParamA(fixture(), MAKEINTRESOURCEA(7100), nullptr, dialog_procedure, 0);
      done = true;
      EXPECT_TRUE(person.shown);
      EXPECT_TRUE(person.waited) << "the dialog was answered before the person";
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(focusAtOk, c.focusAtOk);
  }
}

struct BoxCase {
  const char *name;
  UINT type;
  std::function<void(QWindow *)> input;
  int answer;
};

// The centre of button INDEX of COUNT (75 by 23, 6 apart, centred at the
// bottom with a margin of 12).
QPoint button_centre(QWindow *box, int index, int count) {
  const int row = count * 75 + (count - 1) * 6;
  return QPoint((box->width() - row) / 2 + index * 81 + 37, box->height() - 12 - 11);
}

TEST(ModalPresenter, MessageBoxesWaitForTheirButton) {
  REQUIRE_DISPLAY();
  const auto click = [](int index, int count) {
    return [=](QWindow *box) {
      QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, button_centre(box, index, count));
    };
  };
  // Keys are routed to the focus when they are given: the box takes each one
  // before the next comes.
  const auto keys = [](std::vector<Qt::Key> list) {
    return [=](QWindow *box) {
      for (Qt::Key key : list) {
        QTest::keyClick(box, key);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
    };
  };
  const BoxCase cases[] = {
      {"click on Cancel", MB_OKCANCEL, click(1, 2), IDCANCEL},
      {"enter on the default button", MB_YESNOCANCEL | MB_DEFBUTTON2, keys({Qt::Key_Return}), IDNO},
      {"tab then space", MB_YESNO, keys({Qt::Key_Tab, Qt::Key_Space}), IDNO},
      {"escape", MB_RETRYCANCEL, keys({Qt::Key_Escape}), IDCANCEL},
      {"escape on OK alone", MB_OK, keys({Qt::Key_Escape}), IDOK},
      {"mnemonic", MB_ABORTRETRYIGNORE, keys({Qt::Key_I}), IDIGNORE},
  };
  for (const BoxCase &c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<bool> done{false};
    int answer = 0;
    {
      Person person("Question", c.input, done);
      answer = MessageBoxA(nullptr, "Go on?", "Question", c.type);
      done = true;
      EXPECT_TRUE(person.shown);
      EXPECT_TRUE(person.waited) << "the box was answered before the person";
    }
    EXPECT_EQ(answer, c.answer);
  }
}

// Keys BEFORE, the characters of TEXT and keys AFTER to the screen window.
std::function<void(QWindow *)> typed(std::vector<Qt::Key> before, std::string text,
                                     std::vector<Qt::Key> after) {
  return [=](QWindow *screen) {
    const auto key = [screen](Qt::Key k) {
      QTest::keyClick(screen, k);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    for (Qt::Key k : before)
      key(k);
    for (char c : text) {
      QTest::keyClick(screen, c);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (Qt::Key k : after)
      key(k);
  };
}

struct FileCase {
  const char *name;
  std::function<void(QWindow *)> input;
  bool ok;
  std::string chosen; // below the current folder
};

// The file dialogs (the class library's and the common one) are windows of
// their own on a display: the person types a name and presses Enter, or
// leaves with Escape.
TEST(ModalPresenter, FileDialogsWaitForTheName) {
  REQUIRE_DISPLAY();
  char folder[4096] = {};
  GetCurrentDirectoryA(sizeof folder, folder);
  const FileCase cases[] = {
      {"typed name and enter", typed({}, "new.dat", {Qt::Key_Return}), true, "/new.dat"},
      {"tab to cancel and space", typed({Qt::Key_Tab, Qt::Key_Tab}, "", {Qt::Key_Space}), false,
       ""},
      {"escape", typed({}, "", {Qt::Key_Escape}), false, ""},
  };
  for (const FileCase &c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::atomic<bool> done{false};
      Person person("Choose a file", c.input, done);
      const IFileDialog dialog(
          nullptr, nullptr, IFileDialog::Settings().setTitle("Choose a file").setFileName("*.DLL"));
      done = true;
      EXPECT_TRUE(person.shown);
      EXPECT_TRUE(person.waited) << "the dialog was answered before the person";
      EXPECT_EQ(dialog.pressedOK(), c.ok);
      if (c.ok) {
        EXPECT_EQ(dialog.fileName(), folder + c.chosen);
      }
    }
    {
      std::atomic<bool> done{false};
      Person person("Open", c.input, done);
      char file[4096] = "a.txt";
      OPENFILENAMEA ofn{};
      ofn.lStructSize = sizeof ofn;
      ofn.lpstrFilter = "Texts\0*.txt\0";
      ofn.lpstrFile = file;
      ofn.nMaxFile = sizeof file;
      ofn.Flags = OFN_NOCHANGEDIR;
      const BOOL ok = GetOpenFileNameA(&ofn);
      done = true;
      EXPECT_TRUE(person.shown);
      EXPECT_TRUE(person.waited) << "the dialog was answered before the person";
      EXPECT_EQ(ok != FALSE, c.ok);
      if (c.ok) {
        EXPECT_EQ(std::string(file), folder + c.chosen);
      }
    }
  }
}

// The font dialog: the face and size fields and the check boxes of the
// marks; Enter answers the font as chosen.
TEST(ModalPresenter, FontDialogWaitsForTheChoice) {
  REQUIRE_DISPLAY();
  IFont font("Courier", 10);
  {
    std::atomic<bool> done{false};
    // Tab to the size (its text selected), type 12, Tab to Bold and Space
    // marks it, Enter takes the font.
    Person person(
        "Font",
        [](QWindow *screen) {
          typed({Qt::Key_Tab}, "", {})(screen);
          typed({}, "12", {Qt::Key_Tab, Qt::Key_Space, Qt::Key_Return})(screen);
        },
        done);
    const IFontDialog dialog(nullptr, nullptr, font);
    done = true;
    EXPECT_TRUE(person.shown);
    EXPECT_TRUE(person.waited) << "the dialog was answered before the person";
    EXPECT_TRUE(dialog.pressedOK());
  }
  EXPECT_EQ(font.name(), "Courier");
  EXPECT_EQ(font.pointSize(), 12);
  EXPECT_TRUE(font.isBold());
  EXPECT_FALSE(font.isItalic());
  {
    std::atomic<bool> done{false};
    Person person("Font", typed({}, "", {Qt::Key_Escape}), done);
    const IFontDialog dialog(nullptr, nullptr, font);
    done = true;
    EXPECT_TRUE(person.shown);
    EXPECT_FALSE(dialog.pressedOK());
  }
  EXPECT_EQ(font.pointSize(), 12);
}

// A script answers at once on a display too (else this would wait).
TEST(ModalPresenter, AScriptStillAnswersOnADisplay) {
  REQUIRE_DISPLAY();
  OrxSetModalScript([](const ORX_MODAL_INFO *, void *) { return IDNO; }, nullptr);
  EXPECT_EQ(MessageBoxA(nullptr, "Go on?", "Scripted", MB_YESNO), IDNO);
  IFont font("Courier", 10);
  EXPECT_FALSE(IFontDialog(nullptr, nullptr, font).pressedOK());
  EXPECT_FALSE(IFileDialog(nullptr, nullptr, IFileDialog::Settings()).pressedOK());
  OrxSetModalScript(nullptr, nullptr);
}

// The message box window titled TITLE, or null.
HWND box_titled(const char *title) {
  struct Search {
    const char *title;
    HWND found = nullptr;
  } search{title};
  EnumWindows(
      [](HWND window, LPARAM context) -> BOOL {
        auto &s = *reinterpret_cast<Search *>(context);
        char name[64] = {}, text[64] = {};
        GetClassNameA(window, name, sizeof name);
        GetWindowTextA(window, text, sizeof text);
        if (std::strcmp(name, "OrxScreenMessageBox") == 0 && std::strcmp(text, s.title) == 0)
          s.found = window;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::string run_command(const std::string &command) {
  std::string out;
  if (FILE *pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
      out += buffer;
    if (::pclose(pipe) != 0)
      out += "failed: " + command;
  }
  return out;
}

// The box as the person sees it, against its reference (remade with
// ORX_CLASSLIB_REGENERATE): exact but over the text and the buttons' texts.
TEST(ModalPresenter, AMessageBoxMatchesItsImage) {
  REQUIRE_DISPLAY();
  const std::string png = ::testing::TempDir() + "classlib_box_on_display.png";
  const std::string reference = std::string(std::getenv("ORX_SOURCE_DIR")) +
                                "/platform/classlib/tests/images/message_box.png";
  std::atomic<bool> done{false};
  bool saved = false;
  RECT size{};
  int answer = 0;
  {
    Person person(
        "Save",
        [&](QWindow *screen) {
          QTest::mouseClick(screen, Qt::LeftButton, Qt::NoModifier, button_centre(screen, 2, 3));
        },
        done,
        [&] {
          HWND box = box_titled("Save");
          GetClientRect(box, &size);
          saved = box != nullptr && saveWindowImage(box, png.c_str());
        });
    answer =
        MessageBoxA(nullptr, "Save the changes to the project PAYROLL?", "Save", MB_YESNOCANCEL);
    done = true;
    EXPECT_TRUE(person.shown);
  }
  EXPECT_EQ(answer, IDCANCEL);
  ASSERT_TRUE(saved);
  if (std::getenv("ORX_CLASSLIB_REGENERATE"))
    run_command("cp '" + png + "' '" + reference + "'");
  // The text's line, and the row of buttons' labels.
  const long w = size.right, h = size.bottom;
  const std::string boxes = " 10,10," + std::to_string(w - 10) + ",30 10," +
                            std::to_string(h - 31) + "," + std::to_string(w - 10) + "," +
                            std::to_string(h - 16);
  EXPECT_EQ(run_command("/usr/bin/python3 '" + std::string(std::getenv("ORX_SOURCE_DIR")) +
                        "/platform/win32/tests/gdi/compare_png.py' compare '" + png + "' '" +
                        reference + "'" + boxes + " 2>&1"),
            "");
  std::remove(png.c_str());
}

} // namespace
