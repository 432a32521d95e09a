// What the source-view and context requests share: the part of an
// identifier, catalog texts, and the text at an offset field.
#pragma once

#include "epdc/session/epdc_command.hpp"

#include <istring.hpp>

#include <cstdint>
#include <vector>

class EPDC_Model;
class EPDC_Part;
class EPDC_Stream;
class Engine_Session;
class Unit_Part;

// A request command whose failure reply is ZERO_WORDS zero words and the
// catalog's message after them.
class Source_Request_Command : public EPDC_Command {
public:
  using EPDC_Command::EPDC_Command;

protected:
  std::unique_ptr<EPDC_Stream> message_reply(uint32_t zero_words, uint32_t number,
                                             const std::vector<IString> &inserts = {});
};

namespace source_requests {

// The part of the identifier, or null.
EPDC_Part *find_part(EPDC_Model *model, uint32_t identifier);
// The part as a unit part, or null.
Unit_Part *find_unit_part(EPDC_Model *model, uint32_t identifier);
// The catalog's text, with its inserts.
IString message(Engine_Session *session, uint32_t number, const std::vector<IString> &inserts = {});
// The text an offset field names; empty for offset 0 or one past the request.
IString text_at(EPDC_Stream &request, uint32_t offset);
// The lines with code, ascending, of file INDEX (view 1) or of mixed view
// INDEX (view 3); empty for another view or without that file or view.
std::vector<uint32_t> code_lines(Unit_Part &part, uint32_t view, uint32_t index);
// The first of the lines after LINE, else the last before it; 0 when empty.
uint32_t nearest_code_line(const std::vector<uint32_t> &lines, uint32_t line);

} // namespace source_requests
