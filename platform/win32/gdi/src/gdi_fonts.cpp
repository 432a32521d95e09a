// Fonts: faces mapped to the DejaVu files, loaded by path at 96 dpi with
// their hinting, with whole-pixel metrics so that text measures the same as
// it draws.
#include "gdi_state.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QRawFont>

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <strings.h>

using namespace win32::gdi;

namespace {

struct Face {
  const char *name;
  bool fixed;
};

// Faces the table knows; any other face gets a substitute by its pitch.
constexpr Face kFaces[] = {
    {"Courier", true},          {"Courier New", true},
    {"Fixedsys", true},         {"Terminal", true},
    {"Lucida Console", true},   {"System Monospaced", true},
    {"Monospaced", true},       {"DejaVu Sans Mono", true},
    {"MS Sans Serif", false},   {"Helv", false},
    {"Helvetica", false},       {"Arial", false},
    {"System", false},          {"Tahoma", false},
    {"Times New Roman", false}, {"System Proportional", false},
    {"DejaVu Sans", false},
};

const Face *known_face(const char *name) {
  for (const Face &face : kFaces)
    if (::strcasecmp(face.name, name) == 0)
      return &face;
  return nullptr;
}

QString font_file(bool fixed, bool bold) {
  const char *file = fixed ? (bold ? "DejaVuSansMono-Bold.ttf" : "DejaVuSansMono.ttf")
                           : (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
  return QString::fromUtf8(ORX_FONT_DIR) + "/" + file;
}

// The family of the font FILE, registered with Qt once; empty when it does
// not load.
QString family_of(const QString &file) {
  static std::mutex mutex;
  static std::map<QString, QString> families;
  std::lock_guard lock(mutex);
  auto it = families.find(file);
  if (it == families.end()) {
    const int id = QFontDatabase::addApplicationFont(file);
    const QString family = id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0);
    it = families.emplace(file, family).first;
  }
  return it->second;
}

// The font of FILE at PIXELS, hinted. The fixed font is drawn in whole
// pixels by the hinter itself (no anti-aliasing): an outline filled at pixel
// centres loses the thin strokes, "_" and the bar of "$". The others are
// blended in grey levels. Each setting is asked for explicitly so that the
// machine's font configuration does not change it.
QRawFont load_font(const QString &file, bool fixed, bool bold, double pixels) {
  const QString family = family_of(file);
  if (family.isEmpty())
    return QRawFont(file, pixels, QFont::PreferFullHinting);
  QFont font(family);
  font.setWeight(bold ? QFont::Bold : QFont::Normal);
  font.setStyleStrategy(QFont::StyleStrategy(
      QFont::NoFontMerging |
      (fixed ? QFont::NoAntialias : QFont::PreferAntialias | QFont::NoSubpixelAntialias)));
  font.setHintingPreference(QFont::PreferFullHinting);
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
  return QRawFont::fromFont(font);
}

} // namespace

namespace win32::gdi {

std::shared_ptr<Font> make_font(const LOGFONTA &request) {
  ensure_qt();
  auto font = std::make_shared<Font>();
  font->request = request;
  char name[LF_FACESIZE + 1] = {};
  std::memcpy(name, request.lfFaceName, LF_FACESIZE);
  const Face *face = known_face(name);
  font->fixed = face ? face->fixed : (request.lfPitchAndFamily & 0x03) == FIXED_PITCH;
  font->face = face ? face->name : (font->fixed ? "DejaVu Sans Mono" : "DejaVu Sans");
  const bool bold = request.lfWeight >= 600;
  // A negative height is the em size in pixels; a positive one the cell
  // height (ascent and descent); 0 a default of 13 pixels.
  LONG height = request.lfHeight == 0 ? -13 : request.lfHeight;
  const QString file = font_file(font->fixed, bold);
  double pixels = height < 0 ? -height : height;
  font->raw = load_font(file, font->fixed, bold, pixels);
  if (height > 0 && font->raw.isValid()) {
    const double cell = font->raw.ascent() + font->raw.descent();
    if (cell > 0) {
      pixels = pixels * pixels / cell;
      font->raw = load_font(file, font->fixed, bold, pixels);
    }
  }
  if (!font->raw.isValid())
    return font;
  font->ascent = static_cast<int>(std::ceil(font->raw.ascent()));
  font->descent = static_cast<int>(std::ceil(font->raw.descent()));
  int total = 0, count = 0;
  for (int c = 0; c < 256; ++c) {
    const QChar ch(static_cast<ushort>(c));
    auto glyphs = font->raw.glyphIndexesForString(QString(ch));
    auto advances = font->raw.advancesForGlyphIndexes(glyphs);
    int advance = advances.isEmpty() ? 0 : static_cast<int>(std::lround(advances[0].x()));
    font->advances[c] = advance;
    font->widest = std::max(font->widest, advance);
    if (c >= 'a' && c <= 'z') {
      total += advance;
      ++count;
    }
  }
  // A fixed font's average width is the advance of "0".
  font->average = font->fixed ? font->advances['0'] : (count ? (total + count / 2) / count : 0);
  return font;
}

// The selected font of DC, under the mutex; null when there is none.
std::shared_ptr<Font> font_locked(HDC dc) {
  DeviceContext *context = context_locked(dc);
  if (!context)
    return nullptr;
  auto object = object_locked(context->font);
  return object ? object->font : nullptr;
}

int text_width(const Font &font, const char *text, int length) {
  int width = 0;
  for (int i = 0; i < length; ++i)
    width += font.advances[static_cast<unsigned char>(text[i])];
  return width;
}

} // namespace win32::gdi

extern "C" BOOL WINAPI GetTextMetricsA(HDC dc, LPTEXTMETRICA metrics) {
  std::lock_guard lock(state().mutex);
  auto font = font_locked(dc);
  if (!font || !metrics)
    return FALSE;
  *metrics = TEXTMETRICA{};
  metrics->tmAscent = font->ascent;
  metrics->tmDescent = font->descent;
  metrics->tmHeight = font->ascent + font->descent;
  metrics->tmAveCharWidth = font->average;
  metrics->tmMaxCharWidth = font->widest;
  metrics->tmWeight = font->request.lfWeight ? font->request.lfWeight : FW_NORMAL;
  metrics->tmDigitizedAspectX = 96;
  metrics->tmDigitizedAspectY = 96;
  metrics->tmFirstChar = 0x20;
  metrics->tmLastChar = 0xFF;
  metrics->tmDefaultChar = '?';
  metrics->tmBreakChar = ' ';
  metrics->tmItalic = font->request.lfItalic;
  metrics->tmUnderlined = font->request.lfUnderline;
  metrics->tmStruckOut = font->request.lfStrikeOut;
  metrics->tmPitchAndFamily =
      static_cast<BYTE>((font->fixed ? 0 : TMPF_FIXED_PITCH) | (font->fixed ? FF_MODERN : 0));
  return TRUE;
}

extern "C" BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, LPSIZE size) {
  std::lock_guard lock(state().mutex);
  auto font = font_locked(dc);
  if (!font || !size || (!text && length > 0) || length < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  size->cx = text_width(*font, text, length);
  size->cy = font->ascent + font->descent;
  return TRUE;
}

extern "C" int WINAPI GetTextFaceA(HDC dc, int size, LPSTR face) {
  std::lock_guard lock(state().mutex);
  auto font = font_locked(dc);
  if (!font)
    return 0;
  if (!face)
    return static_cast<int>(font->face.size() + 1);
  if (size <= 0)
    return 0;
  size_t n = std::min(font->face.size(), static_cast<size_t>(size - 1));
  std::memcpy(face, font->face.data(), n);
  face[n] = '\0';
  return static_cast<int>(n);
}
