/*
 * Runs the standard file and font dialogs and takes their answers as text. OrxPersonAnswers
 * decides whether a real dialog window is created; either way run drives the modal loop and
 * collects the reply. Fonts cross that boundary as a line of tab-separated fields, written by
 * describe or font_reply and read back by parse. The caller's font changes only after an OK whose
 * text parses, and file names are split and completed before they are stored.
 */
#include "istddlg.hpp"

#include "iapp.hpp"
#include "iwindow.hpp"

#include <win32/window_controls.h>
#include <windows.h>

#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// These serve both as the ids of the buttons and as the results that end the loop.
constexpr int okAnswer = 1;
constexpr int cancelAnswer = 2;

constexpr int faceField = 101;
constexpr int sizeField = 102;
constexpr int boldBox = 103; // then italic, underscore, strikeout

std::string text(IStandardDialogText id, const char *builtIn) {
  return IApplication::current().libraryText(id, builtIn).str();
}

std::string item_text(HWND dialog, int id) {
  char text[4096] = {};
  GetWindowTextA(GetDlgItem(dialog, id), text, sizeof text);
  return text;
}

constexpr const char *startProperty = "OrxFontAtStart";

// The font as the fields show it; the outline, which is not offered, as it
// came in START.
std::string font_reply(HWND dialog, const std::string &start) {
  std::ostringstream out;
  out << item_text(dialog, faceField) << '\t' << item_text(dialog, sizeField);
  // The four boxes have consecutive ids, 103 to 106, in the order in which parse expects their
  // marks.
  for (int box = boldBox; box < boldBox + 4; ++box)
    out << '\t' << (IsDlgButtonChecked(dialog, box) == BST_CHECKED ? 1 : 0);
  // The outline mark is what follows the last tab, so describe must keep writing it last.
  out << '\t' << start.substr(start.rfind('\t') + 1);
  return out.str();
}

// OK hands the font to the loop as its text; OK and Cancel end it.
INT_PTR CALLBACK font_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    // The pointer refers to the string of the IFontDialog constructor, which outlives the dialog
    // because run destroys it before the constructor returns.
    SetPropA(dialog, startProperty, reinterpret_cast<HANDLE>(lparam));
    return TRUE;
  }
  // Edits in the text fields also arrive as commands; only button clicks matter here.
  if (message != WM_COMMAND || HIWORD(wparam) != BN_CLICKED)
    return FALSE;
  const int id = LOWORD(wparam);
  if (id != okAnswer && id != cancelAnswer)
    return FALSE;
  if (id == okAnswer) {
    const auto *start = static_cast<const std::string *>(GetPropA(dialog, startProperty));
    // The text must be in place before EndDialog ends the loop, as run collects it right
    // afterwards.
    OrxSetModalText(font_reply(dialog, *start).c_str());
  }
  EndDialog(dialog, id);
  return TRUE;
}

const DWORD buttonStyle = WS_VISIBLE | WS_TABSTOP;

// The font dialog a person answers: START describes FONT.
HWND font_dialog(HWND owner, const std::string &title, const IFont &font,
                 const std::string &start) {
  const std::string points = std::to_string(font.pointSize());
  const DWORD box = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
  // The texts are held in named strings because the item table below stores just pointers to them.
  const std::string name = text(fontNameText, "Font:"), size = text(fontSizeText, "Size:"),
                    bold = text(fontBoldText, "Bold"), italic = text(fontItalicText, "Italic"),
                    underscore = text(fontUnderscoreText, "Underscore"),
                    strikeout = text(fontStrikeoutText, "Strikeout"), ok = text(dialogOKText, "OK"),
                    cancel = text(dialogCancelText, "Cancel");
  const ORX_DIALOG_ITEM items[] = {
      {"STATIC", name.c_str(), WS_VISIBLE, 98, 7, 9, 30, 10},
      {"EDIT", font.name().c_str(), WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, faceField, 40, 7, 120,
       13},
      {"STATIC", size.c_str(), WS_VISIBLE, 99, 7, 27, 30, 10},
      {"EDIT", points.c_str(), WS_VISIBLE | WS_TABSTOP, sizeField, 40, 25, 30, 13},
      {"BUTTON", bold.c_str(), box, boldBox, 7, 45, 70, 10},
      {"BUTTON", italic.c_str(), box, boldBox + 1, 85, 45, 70, 10},
      {"BUTTON", underscore.c_str(), box, boldBox + 2, 7, 59, 70, 10},
      {"BUTTON", strikeout.c_str(), box, boldBox + 3, 85, 59, 70, 10},
      {"BUTTON", ok.c_str(), buttonStyle | BS_DEFPUSHBUTTON, okAnswer, 51, 78, 50, 14},
      {"BUTTON", cancel.c_str(), buttonStyle, cancelAnswer, 109, 78, 50, 14},
  };
  HWND dialog = OrxCreateDialog(owner, title.c_str(), 166, 100, items, std::size(items),
                                font_procedure, reinterpret_cast<LPARAM>(&start));
  // The order must match the box ids and the fields written by font_reply.
  const bool marks[] = {font.isBold(), font.isItalic(), font.isUnderscore(), font.isStrikeout()};
  for (int i = 0; dialog && i < 4; ++i)
    CheckDlgButton(dialog, boldBox + i, marks[i] ? BST_CHECKED : BST_UNCHECKED);
  return dialog;
}

// Runs the modal loop of a standard dialog; answers whether OK came, with
// the script's text, or the text of the fields of DIALOG the person filled
// in.
bool run(DWORD kind, IWindow *owner, unsigned long style, const std::string &caption,
         const std::string &text, std::string *reply, HWND dialog = nullptr) {
  ORX_MODAL_INFO info{};
  info.kind = kind;
  info.owner = owner ? owner->handle() : nullptr;
  info.window = dialog ? dialog : info.owner;
  info.style = static_cast<UINT>(style);
  // The info holds bare pointers, so both strings must stay alive until the loop returns.
  info.caption = caption.c_str();
  info.text = text.c_str();
  const bool ok = OrxRunModalLoop(&info, cancelAnswer) == okAnswer;
  // The first call asks for the length; one more character is allowed for the terminator, and the
  // resize below cuts the string to what was copied.
  std::string chosen(static_cast<size_t>(OrxGetModalText(nullptr, 0)) + 1, '\0');
  chosen.resize(OrxGetModalText(chosen.data(), static_cast<DWORD>(chosen.size())));
  *reply = chosen;
  // A dialog passed in belongs to this function and is destroyed after OK and Cancel alike.
  if (dialog)
    DestroyWindow(dialog);
  return ok;
}

std::string describe(const IFont &font) {
  std::ostringstream out;
  // Flags print as 0 or 1, so a bold 12 point font named Sans gives the fields Sans, 12, 1, 0, 0,
  // 0, 0.
  out << font.name() << '\t' << font.pointSize() << '\t' << font.isBold() << '\t' << font.isItalic()
      << '\t' << font.isUnderscore() << '\t' << font.isStrikeout() << '\t' << font.isOutline();
  return out.str();
}

// Reads a font as describe writes it; false when the text is not one.
bool parse(const std::string &text, IFont &font) {
  std::vector<std::string> fields;
  std::istringstream in(text);
  for (std::string field; std::getline(in, field, '\t');)
    fields.push_back(field);
  // The name and six numbers must all be there, and a font without a name is refused.
  if (fields.size() != 7 || fields[0].empty())
    return false;
  long values[6];
  for (size_t i = 1; i < 7; ++i) {
    char *end = nullptr;
    values[i - 1] = std::strtol(fields[i].c_str(), &end, 10);
    // Trailing characters, as in 12pt, make the text invalid. Emptiness needs its own test because
    // strtol on an empty field also stops at the terminator.
    if (!end || *end != '\0' || fields[i].empty())
      return false;
  }
  // The font is built apart and assigned at the end, so a failed parse leaves the caller's value
  // as it was. Numbers sit one place below their field, which makes values[0] the point size.
  IFont chosen(fields[0], values[0]);
  chosen.setBold(values[1] != 0)
      .setItalic(values[2] != 0)
      .setUnderscore(values[3] != 0)
      .setStrikeout(values[4] != 0)
      .setOutline(values[5] != 0);
  font = chosen;
  return true;
}

} // namespace

IFileDialog::IFileDialog(IWindow *, IWindow *owner, const Settings &settings)
    : fileName_(settings.fileName()) {
  const bool multiple = settings.multipleSelection();
  std::string chosen;
  const std::string &title = settings.title();
  HWND dialog = OrxPersonAnswers(ORX_MODAL_FILE_DIALOG, title.c_str())
                    ? OrxCreateFileDialog(owner ? owner->handle() : nullptr,
                                          title.empty() ? text(fileDialogTitleText, "Open").c_str()
                                                        : title.c_str(),
                                          nullptr, settings.fileName().c_str(), nullptr, 0,
                                          multiple ? OFN_ALLOWMULTISELECT : 0)
                    : nullptr;
  // Noted now because run destroys the dialog; names from a script are later left as they came.
  const bool typed = dialog != nullptr;
  if (!run(ORX_MODAL_FILE_DIALOG, owner, multiple ? multipleSelectionStyle : 0, settings.title(),
           settings.fileName(), &chosen, dialog))
    return;
  std::vector<std::string> names;
  // Multiple names come one to a line and blank lines are dropped; a single name is taken whole.
  if (multiple) {
    std::istringstream lines(chosen);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty())
        names.push_back(line);
  } else if (!chosen.empty()) {
    names.push_back(chosen);
  }
  // The names a person typed are taken from the current folder.
  for (std::string &name : names) {
    char full[4096];
    const DWORD length = typed ? GetFullPathNameA(name.c_str(), sizeof full, full, nullptr) : 0;
    // A length of 0 means failure and one of the buffer size or more means it did not fit; in both
    // cases the name stays as typed.
    if (length > 0 && length < sizeof full)
      name.assign(full, length);
  }
  if (names.empty())
    return;
  ok_ = true;
  // The first name has to be copied before the list is moved away.
  fileName_ = names.front();
  fileNames_ = std::move(names);
}

IFontDialog::IFontDialog(IWindow *parent, IWindow *owner, IFont &font, unsigned long style)
    : IFontDialog(parent, owner, font, "", style) {}

IFontDialog::IFontDialog(IWindow *, IWindow *owner, IFont &font, const char *title,
                         unsigned long style) {
  std::string chosen;
  IFont result = font;
  const std::string caption = title ? title : "";
  const std::string start = describe(font);
  HWND dialog =
      OrxPersonAnswers(ORX_MODAL_FONT_DIALOG, caption.c_str())
          ? font_dialog(owner ? owner->handle() : nullptr,
                        caption.empty() ? text(fontDialogTitleText, "Font") : caption, font, start)
          : nullptr;
  // Parsing happens only after OK, and a reply that does not parse, such as letters in the size
  // field, counts as not accepted.
  ok_ = run(ORX_MODAL_FONT_DIALOG, owner, style, caption, start, &chosen, dialog) &&
        parse(chosen, result);
  if (ok_)
    font = result;
}
