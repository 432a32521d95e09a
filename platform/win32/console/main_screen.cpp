// The escape sequences an xterm takes, as far as they tell what is on its main screen.
#include "main_screen.h"

namespace orxconsole {

namespace {
constexpr unsigned char kEscape = 0x1B, kBell = 0x07, kCancel = 0x18, kSubstitute = 0x1A;
constexpr size_t kLongest = 256; // longer parameters or strings are no sequence of ours
constexpr std::string_view kClose = "orxconsole-close ";

bool intermediate(unsigned char byte) { return byte >= 0x20 && byte <= 0x2F; }
bool control(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }
} // namespace

size_t MainScreen::feed(std::string_view bytes) {
  closeAsked_ = false;
  for (size_t at = 0; at < bytes.size(); ++at) {
    take(static_cast<unsigned char>(bytes[at]));
    if (closeAsked_)
      return at + 1;
  }
  return bytes.size();
}

void MainScreen::take(unsigned char byte) {
  // A cancel ends any sequence; an escape starts a new one (a string's may end it).
  if (byte == kCancel || byte == kSubstitute) {
    state_ = State::ground;
    return;
  }
  switch (state_) {
  case State::ground:
    if (byte == kEscape)
      state_ = State::escape;
    else if (!control(byte))
      wrote(); // a character (UTF-8's bytes too), a blank as well: it may bear a colour
    return;
  case State::escape:
    sequence_.clear();
    if (byte == '[') {
      state_ = State::csi;
    } else if (byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_') {
      state_ = State::string;
      osc_ = byte == ']';
      command_ = byte == '_';
    } else if (intermediate(byte)) {
      intermediate_ = static_cast<char>(byte);
      state_ = State::escapeIntermediate;
    } else if (!control(byte)) {
      if (byte == 'c')
        alternate_ = false; // a full reset shows the main screen
      state_ = State::ground;
    }
    return; // a control inside a sequence is carried out and the sequence goes on
  case State::escapeIntermediate:
    if (byte == kEscape) {
      state_ = State::escape;
    } else if (!control(byte) && !intermediate(byte)) {
      if (intermediate_ == '#' && byte == '8')
        wrote(); // the screen alignment test fills the screen with E
      state_ = State::ground;
    }
    return;
  case State::csi:
    if (byte == kEscape) {
      state_ = State::escape;
    } else if (byte >= 0x40 && byte <= 0x7E) {
      endCsi(byte);
      state_ = State::ground;
    } else if (!control(byte) && sequence_.size() < kLongest) {
      sequence_ += static_cast<char>(byte);
    }
    return;
  case State::string:
    if (byte == kEscape)
      state_ = State::stringEscape;
    else if (byte == kBell && osc_)
      state_ = State::ground;
    else if (command_ && sequence_.size() < kLongest)
      sequence_ += static_cast<char>(byte);
    return;
  case State::stringEscape:
    if (byte == '\\') {
      closeAsked_ = command_ && !token_.empty() &&
                    sequence_.size() == kClose.size() + token_.size() &&
                    sequence_.starts_with(kClose) && sequence_.ends_with(token_);
      state_ = State::ground;
      return;
    }
    // Another escape sequence ends the string unfinished.
    state_ = State::escape;
    take(byte);
    return;
  }
}

// Set or reset of private modes: 47, 1047 and 1049 switch to the alternate screen and back.
void MainScreen::endCsi(unsigned char final) {
  if ((final != 'h' && final != 'l') || sequence_.empty() || sequence_[0] != '?')
    return;
  if (sequence_.find_first_not_of("0123456789;", 1) != std::string::npos)
    return;
  for (size_t at = 1; at <= sequence_.size();) {
    size_t end = sequence_.find(';', at);
    if (end == std::string::npos)
      end = sequence_.size();
    const std::string_view mode = std::string_view(sequence_).substr(at, end - at);
    if (mode == "47" || mode == "1047" || mode == "1049")
      alternate_ = final == 'h';
    at = end + 1;
  }
}

} // namespace orxconsole
