// Captions of the front end's second message set (listing captions, inserts of other messages).
#pragma once

#include <functional>
#include <string>

namespace orx::fe {

// Fetches the caption of NUMBER (the driver reads message set 2 through feGetMessage).
using FeMessageTextSource = std::function<std::string(int number)>;

// Installs SOURCE and answers the one it replaces; captions already fetched stay readable, and
// later requests ask SOURCE.
FeMessageTextSource feSetMessageTextSource(FeMessageTextSource source);

// The caption of NUMBER, fetched once and then kept for the process; an empty text while no
// source is installed.
const char *feMessageText(int number);

} // namespace orx::fe
