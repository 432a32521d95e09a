// A test plug-in: its option string is a script of service calls, one command
// per ';'.
//   LOADMSG prefix | READ | INCLUDE name | COPY flags | OUTPUT flags file line
//   text PRINT1 text | PAGE title|heading | SKIP n | PRINT4 text REPORT1 text |
//   REPORT2 name | REPORT5 value | MESSAGE number severity statement SEVERITY
//   number severity4 | GET size | FREE | TERM | RC rc reason
#include "pp_control_block.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs a small script taken from the control block's option string, turning its commands into
// service requests. PPTEST cuts the string at ';' and hands the pieces to command, which picks a
// branch by the first word, fills that service's request block and issues it through Run::call.
// One Run lasts for the whole script, so the latest return code, the storage blocks still held and
// the insert count carry over from one command to the next. A piece with an unknown verb does
// nothing, and a refused call does not stop the script.
struct Run {
  PP_CONTROL_BLOCK *control = nullptr;
  int32_t rc = 0;
  int32_t reason = 0;
  PP_STORAGE_REQUEST storage{};
  // Address and size of the blocks that GET obtained and FREE has not yet given back, newest last.
  // What is left when the script ends stays held.
  std::vector<std::pair<void *, int32_t>> blocks;
  int16_t insert = 0;
  std::vector<std::string> keep; // texts that stay valid while the calls use them

  // Overwrites rc and reason, so a branch that depends on the answer must look at it before the
  // next call.
  void call(PP_SERVICE service, void *request) {
    pp::callService(control, service, request, rc, reason);
  }
};

// Puts a two-byte length in the machine's byte order before the text: "AB" becomes four bytes, the
// number 2 and then A and B.
std::string prefixedText(const std::string &text) {
  std::string out(2, '\0');
  const auto length = static_cast<int16_t>(text.size());
  std::memcpy(out.data(), &length, 2);
  return out + text;
}

// Clears the block first, because COPY and READ hand it over uninitialised and COPY looks at its
// text, file and line afterwards.
void readRecord(Run &run, PP_INPUT_REQUEST &input) {
  std::memset(&input, 0, sizeof input);
  input.length = PP_LEN_INPUT;
  input.function = PP_INPUT_NEXT;
  run.call(run.control->svc_input, &input);
}

void command(Run &run, const std::string &line) {
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  std::string rest;
  // Skips the blanks after the verb and keeps those inside and after the operand. A verb without
  // an operand leaves rest empty.
  std::getline(in >> std::ws, rest);
  std::istringstream args(rest);
  PP_CONTROL_BLOCK *control = run.control;

  if (verb == "LOADMSG") {
    PP_LOADMSG_REQUEST request{};
    request.length = PP_LEN_LOADMSG;
    // The five added blanks guarantee five bytes to copy: a three-letter prefix is padded with two
    // blanks, and a longer one is cut to five.
    std::memcpy(request.prefix, (rest + "     ").data(), 5);
    run.call(control->svc_loadmsg, &request);
  } else if (verb == "READ") {
    PP_INPUT_REQUEST input;
    readRecord(run, input);
  } else if (verb == "INCLUDE") {
    PP_INPUT_REQUEST input{};
    input.length = PP_LEN_INPUT;
    input.function = PP_INPUT_INCLUDE;
    run.keep.push_back(rest);
    input.member_name = run.keep.back().data();
    input.significant_length = static_cast<int16_t>(rest.size());
    run.call(control->svc_input, &input);
  } else if (verb == "COPY") {
    const auto flags = static_cast<uint8_t>(std::strtoul(rest.c_str(), nullptr, 16));
    for (;;) {
      PP_INPUT_REQUEST input;
      readRecord(run, input);
      // A member's end is not the end of the input: the loop reads on in the text that included
      // it. The end of the input, or any other nonzero answer, stops the copy.
      if (run.rc == PP_INPUT_END || (run.rc != 0 && run.rc != PP_INPUT_MEMBER_END))
        break;
      if (run.rc == PP_INPUT_MEMBER_END)
        continue;
      // A compiler that hands over a negative length passes no text.
      const auto length = input.text && input.text_length > 0 ? input.text_length : 0;
      std::string record(input.text ? input.text : "", static_cast<size_t>(length));
      PP_OUTPUT_REQUEST output{};
      output.length = PP_LEN_OUTPUT;
      output.text = record.data();
      output.text_length = static_cast<int16_t>(length);
      output.flags = flags;
      // The record keeps the file and line it was read from, so copied text can still be traced to
      // its source.
      output.file = input.file;
      output.line = input.line;
      // The next read overwrites this call's return code, so a refused record does not end the
      // copy.
      run.call(control->svc_output, &output);
    }
  } else if (verb == "OUTPUT") {
    std::string flags;
    PP_OUTPUT_REQUEST output{};
    args >> flags >> output.file >> output.line;
    std::string text;
    std::getline(args >> std::ws, text);
    output.length = PP_LEN_OUTPUT;
    output.flags = static_cast<uint8_t>(std::strtoul(flags.c_str(), nullptr, 16));
    output.text = text.data();
    output.text_length = static_cast<int16_t>(text.size());
    run.call(control->svc_output, &output);
  } else if (verb == "PRINT1" || verb == "PRINT4" || verb == "SKIP" || verb == "PAGE") {
    PP_PRINT_REQUEST print{};
    print.length = PP_LEN_PRINT;
    print.statement = 1;
    const std::string heading = prefixedText("HEADING");
    print.heading = heading.data();
    // Declared outside the branches because print.title points into it until the call below is
    // done.
    std::string title;
    if (verb == "PRINT1" || verb == "PRINT4") {
      print.function = verb == "PRINT1" ? PP_PRINT_LINE : PP_PRINT_COLUMN20;
      print.text = rest.data();
      print.text_length = static_cast<int16_t>(rest.size());
    } else if (verb == "SKIP") {
      print.function = PP_PRINT_SKIP;
      print.count = static_cast<int16_t>(std::atoi(rest.c_str()));
    } else {
      print.function = PP_PRINT_PAGE;
      title = prefixedText(rest);
      // PAGE without an operand passes no title at all, not one of length zero.
      print.title = rest.empty() ? nullptr : title.data();
    }
    run.call(control->svc_print, &print);
  } else if (verb.rfind("REPORT", 0) == 0) {
    PP_REPORT_REQUEST report{};
    // The digits after REPORT are the insert type, so REPORT5 gives 5.
    report.insert_type = static_cast<int16_t>(std::atoi(verb.c_str() + 6));
    report.insert_number = ++run.insert;
    std::string name;
    if (report.insert_type == PP_INSERT_TEXT) {
      run.keep.push_back(rest);
      report.address = run.keep.back().data();
      report.length = static_cast<int32_t>(rest.size());
    } else if (report.insert_type == PP_INSERT_NAME) {
      // The name carries its own length in front, so report.length stays 0.
      run.keep.push_back(prefixedText(rest));
      report.address = run.keep.back().data();
    } else {
      // Other types pass their value in the length field with a null address: "REPORT5 42" sends
      // 42 there.
      report.length = std::atoi(rest.c_str());
    }
    run.call(control->svc_report, &report);
  } else if (verb == "MESSAGE") {
    PP_MESSAGE_REQUEST message{};
    // Inserts are counted per message, so the next REPORT starts again at 1.
    run.insert = 0;
    message.length = PP_LEN_MESSAGE;
    args >> message.number >> message.severity >> message.statement;
    message.flags = 0x80;
    message.file = 0;
    message.line = message.statement;
    run.call(control->svc_message, &message);
  } else if (verb == "SEVERITY") {
    PP_SEVERITY_REQUEST severity{};
    severity.length = PP_LEN_SEVERITY;
    std::memcpy(severity.prefix, "ORX", 3);
    args >> severity.number >> severity.proposed;
    // Starts equal to the proposed severity, so a service that leaves the field alone changes
    // nothing.
    severity.effective = severity.proposed;
    run.call(control->svc_severity, &severity);
  } else if (verb == "GET") {
    run.storage.length = PP_LEN_STORAGE;
    run.storage.size = std::atoi(rest.c_str());
    run.call(control->svc_getstorage, &run.storage);
    // Only blocks really obtained are noted, so a failed GET leaves nothing for FREE to pick up.
    if (run.rc == 0)
      run.blocks.emplace_back(run.storage.address, run.storage.size);
  } else if (verb == "FREE") {
    if (run.blocks.empty())
      return;
    run.storage.length = PP_LEN_STORAGE;
    // Frees the newest block with the size it was got with: after GET 16 and GET 32, the first
    // FREE returns the 32.
    run.storage.address = run.blocks.back().first;
    run.storage.size = run.blocks.back().second;
    run.blocks.pop_back();
    run.call(control->svc_freestorage, &run.storage);
  } else if (verb == "TERM") {
    PP_TERM_REQUEST term{0, 0x40200000};
    run.call(control->svc_term, &term);
  } else if (verb == "RC") {
    // Sets the plug-in's own result in the control block without a service call. "RC 8" alone
    // leaves the reason code as it was.
    args >> control->return_code >> control->reason_code;
  }
}

} // namespace

extern "C" void PPTEST(PP_CONTROL_BLOCK *control) {
  Run run;
  run.control = control;
  // A zero or negative length means no options, and the string pointer is then not touched.
  const std::string script = control->option_length > 0
                                 ? std::string(control->option_string,
                                               static_cast<size_t>(control->option_length & 0x7FFF))
                                 : std::string();
  size_t start = 0;
  // The last piece ends at script.size(), which moves start one past it and ends the loop. An
  // empty script makes one pass that finds no command.
  while (start <= script.size()) {
    auto end = script.find(';', start);
    if (end == std::string::npos)
      end = script.size();
    const auto first = script.find_first_not_of(' ', start);
    // Skips empty and blank pieces: in "READ;;TERM" the second piece has first and end both at 5,
    // so nothing is run for it.
    if (first != std::string::npos && first < end)
      command(run, script.substr(first, end - first));
    start = end + 1;
  }
}
