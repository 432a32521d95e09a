#include "istddlg.hpp"

#include "iwindow.hpp"

#include <windows.h>

#include <sstream>
#include <vector>

namespace {

constexpr int okAnswer = 1;
constexpr int cancelAnswer = 2;

// Runs the modal loop of a standard dialog; answers whether OK came, with
// the script's text.
bool run(DWORD kind, IWindow *owner, unsigned long style, const std::string &caption,
         const std::string &text, std::string *reply) {
  ORX_MODAL_INFO info{};
  info.kind = kind;
  info.owner = owner ? owner->handle() : nullptr;
  info.window = info.owner;
  info.style = static_cast<UINT>(style);
  info.caption = caption.c_str();
  info.text = text.c_str();
  const bool ok = OrxRunModalLoop(&info, cancelAnswer) == okAnswer;
  std::string chosen(static_cast<size_t>(OrxGetModalText(nullptr, 0)) + 1, '\0');
  chosen.resize(OrxGetModalText(chosen.data(), static_cast<DWORD>(chosen.size())));
  *reply = chosen;
  return ok;
}

std::string describe(const IFont &font) {
  std::ostringstream out;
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
  if (fields.size() != 7 || fields[0].empty())
    return false;
  long values[6];
  for (size_t i = 1; i < 7; ++i) {
    char *end = nullptr;
    values[i - 1] = std::strtol(fields[i].c_str(), &end, 10);
    if (!end || *end != '\0' || fields[i].empty())
      return false;
  }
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
  if (!run(ORX_MODAL_FILE_DIALOG, owner, multiple ? multipleSelectionStyle : 0, settings.title(),
           settings.fileName(), &chosen))
    return;
  std::vector<std::string> names;
  if (multiple) {
    std::istringstream lines(chosen);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty())
        names.push_back(line);
  } else if (!chosen.empty()) {
    names.push_back(chosen);
  }
  if (names.empty())
    return;
  ok_ = true;
  fileName_ = names.front();
  fileNames_ = std::move(names);
}

IFontDialog::IFontDialog(IWindow *parent, IWindow *owner, IFont &font, unsigned long style)
    : IFontDialog(parent, owner, font, "", style) {}

IFontDialog::IFontDialog(IWindow *, IWindow *owner, IFont &font, const char *title,
                         unsigned long style) {
  std::string chosen;
  IFont result = font;
  ok_ = run(ORX_MODAL_FONT_DIALOG, owner, style, title ? title : "", describe(font), &chosen) &&
        parse(chosen, result);
  if (ok_)
    font = result;
}
