// The standard dialogs: the file-open dialog and the font dialog. Each runs
// modally in its constructor and is answered by the modal script, which
// hands back the chosen full file name, or the font as "face<TAB>points
// <TAB>bold<TAB>italic<TAB>underscore<TAB>strikeout<TAB>outline" (0 or 1),
// with answer 1 (OK); any other answer is Cancel.
#pragma once

#include "ifont.hpp"

#include <string>
#include <vector>

class IWindow;

// The numbers of the standard dialogs' texts in the class library's
// resource file (ICurrentApplication::setResourceFile); a text the file does
// not hold is shown in English.
enum IStandardDialogText : unsigned long {
  fileDialogTitleText = 9100, // "Open", when no title is given
  fontDialogTitleText = 9101, // "Font", when no title is given
  fontNameText = 9102,        // "Font:"
  fontSizeText = 9103,        // "Size:"
  fontBoldText = 9104,        // "Bold"
  fontItalicText = 9105,      // "Italic"
  fontUnderscoreText = 9106,  // "Underscore"
  fontStrikeoutText = 9107,   // "Strikeout"
  dialogOKText = 9108,        // "OK"
  dialogCancelText = 9109,    // "Cancel"
};

class IFileDialog {
public:
  class Settings {
  public:
    // The initial file name, such as a filter "*.DLL".
    Settings &setFileName(const std::string &name) {
      fileName_ = name;
      return *this;
    }
    Settings &setTitle(const std::string &title) {
      title_ = title;
      return *this;
    }
    // Several files may be chosen at once.
    Settings &setMultipleSelection(bool on = true) {
      multiple_ = on;
      return *this;
    }
    const std::string &fileName() const { return fileName_; }
    const std::string &title() const { return title_; }
    bool multipleSelection() const { return multiple_; }

  private:
    std::string fileName_;
    std::string title_;
    bool multiple_ = false;
  };

  // The modal style of a dialog that takes several files; its answer has
  // one chosen name a line.
  static constexpr unsigned long multipleSelectionStyle = 0x200;

  IFileDialog(IWindow *parent, IWindow *owner, const Settings &settings);
  bool pressedOK() const { return ok_; }
  // The chosen full file name; the initial one after Cancel.
  const std::string &fileName() const { return fileName_; }
  // Every chosen name in the dialog's order (the one name of a single
  // choice); empty after Cancel.
  const std::vector<std::string> &fileNames() const { return fileNames_; }

private:
  bool ok_ = false;
  std::string fileName_;
  std::vector<std::string> fileNames_;
};

class IFontDialog {
public:
  // Edits FONT to the chosen one on OK.
  IFontDialog(IWindow *parent, IWindow *owner, IFont &font, unsigned long style = 0);
  // The same with TITLE as the dialog's title.
  IFontDialog(IWindow *parent, IWindow *owner, IFont &font, const char *title,
              unsigned long style = 0);
  bool pressedOK() const { return ok_; }

private:
  bool ok_ = false;
};
