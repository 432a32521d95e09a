// Command line, files and the text around the converted script.
#include "program.h"

#include "converter_state.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <iterator>
#include <new>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "outfile.hpp"

namespace zrccnv {

namespace {

// main() returns these as the exit status, where a POSIX shell sees the low eight bits: 255, 254
// and 253. A conversion that starts and then fails gives 1.
constexpr int kUsage = -1;
constexpr int kBadParameters = -2;
constexpr int kFileError = -3;

// The first two fields exclude each other, as do the two output streams and the two formats. With
// neither stream chosen the output goes to a named file.
struct Options {
  bool toWindows = false;
  bool toKavos = false;
  bool toStdout = false;
  bool toStderr = false;
  bool fromStdin = false;
  bool native = false;
  bool zrc = false;
  bool suppress = false;
};

void printUsage(std::ostream &err) {
  err << "Converts Resource files between Kavos RC files and Windows RC files\n\n"
      << "Usage : zrccnv <options> | <input file> | <output file>\n\n"
      << "Options:\n"
      << "  -w  : Convert from Kavos to Windows (default)\n"
      << "  -o  : Convert from Windows to Kavos \n"
      << "  -c  : Output to standard out\n"
      << "  -e  : Output to standard error\n"
      << "  -i  : Input from stdin\n"
      << "  -n  : Output in Windows native format (Windows only)\n"
      << "  -l  : Output in ZRC format (Windows only, default)\n"
      << "  -s  : Suppress warnings; comment lines with unrecognized keywords\n";
}

// Reads one argument that holds all the letters, such as -wcn. The group must not be empty, since
// its first character is skipped unseen; a lone dash selects nothing and is accepted.
bool parseOptions(std::string_view group, Options &opt) {
  for (char letter : group.substr(1)) {
    switch (letter) {
    case 'w':
    case 'W':
    case 'o':
    case 'O':
      // Refuses a repeated letter as well as its opposite, so both -ww and -wo fail. Only s may be
      // repeated.
      if (opt.toWindows || opt.toKavos)
        return false;
      (letter == 'w' || letter == 'W' ? opt.toWindows : opt.toKavos) = true;
      break;
    case 'c':
    case 'C':
    case 'e':
    case 'E':
      if (opt.toStdout || opt.toStderr)
        return false;
      (letter == 'c' || letter == 'C' ? opt.toStdout : opt.toStderr) = true;
      break;
    case 'i':
    case 'I':
      if (opt.fromStdin)
        return false;
      opt.fromStdin = true;
      break;
    case 'n':
    case 'N':
    case 'l':
    case 'L':
      if (opt.native || opt.zrc)
        return false;
      (letter == 'n' || letter == 'N' ? opt.native : opt.zrc) = true;
      break;
    case 's':
    case 'S':
      opt.suppress = true;
      break;
    default:
      return false;
    }
  }
  return true;
}

// Reads a whole file; folders and unreadable files fail.
bool readFile(const std::string &name, std::string &text) {
  int fd = ::open(name.c_str(), O_RDONLY);
  if (fd < 0)
    return false;
  struct stat info {};
  // Opening a folder for reading can succeed, so the type is checked on the open descriptor, which
  // is also the very file that is read.
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return false;
  }
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    // A signal that interrupts the read is no failure; the same read is tried again.
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0) {
      ::close(fd);
      return false;
    }
    if (got == 0)
      break;
    // The descriptor is a plain number that nothing closes during unwinding, so it is closed here
    // before the exception goes on to runProgram().
    try {
      text.append(buffer, static_cast<std::size_t>(got));
    } catch (const std::bad_alloc &) {
      ::close(fd);
      throw;
    }
  }
  ::close(fd);
  return true;
}

// Each line starts with //, so the header is a comment in the converted script. The caller writes
// it before the conversion adds anything.
void writeHeader(std::ostream &out, const std::string &inputName, bool toWindows) {
  const char *stars = "//********************************************************************\n";
  out << stars << "// This file was produced using Dravenic C++ ZRCC\n"
      << "//\n//\n//\n"
      << "//  This file was read from " << inputName
      << (toWindows ? "  (Kavos .rc file) " : "  (Windows .rc file)") << " and converted to \n"
      << (toWindows ? "//    Windows .rc file.\n" : "//    Kavos .rc file.\n") << stars;
}

int runConversion(int argc, const char *const *argv, std::istream &in, std::ostream &out,
                  std::ostream &err) {
  // The banner and progress lines go to the error stream, so that with -c the standard output
  // holds nothing but the script.
  err << "ORX RC Converter\n"
      << "Version 1.01 \n"
      << "\n";
  int args = argc - 1;
  // Asked for, the usage is an answer, not a refusal.
  if (args == 1 && std::string_view(argv[1]) == "--help") {
    printUsage(out);
    return 0;
  }
  if (args < 1 || args > 3) {
    printUsage(err);
    return kUsage;
  }
  Options opt;
  // Index of the next file argument. For "-w in.rc out.rc" it is 2 at the input and 3 at the
  // output; with -i no input name is taken, and the output name comes right after the options.
  int index = 1;
  if (argv[1][0] == '-') {
    if (!parseOptions(argv[1], opt)) {
      err << "Error:  Bad Parameters.\n";
      return kBadParameters;
    }
    ++index;
  }
  // The direction has to be settled before the format, because the format applies to Windows
  // output only.
  if (!opt.toWindows && !opt.toKavos)
    opt.toWindows = true;
  if (opt.toKavos && (opt.native || opt.zrc)) {
    err << "Warning:  Specified output format is ignored.\n";
    opt.native = opt.zrc = false;
  }
  if (!opt.native && !opt.zrc && opt.toWindows)
    opt.zrc = true;

  std::string input;
  std::string inputName = "STDIN";
  if (opt.fromStdin) {
    // Read whole into the string: memory that runs out ends the conversion, where a copy into a
    // string stream would stop there as if the input ended.
    input.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } else {
    // A missing name becomes an empty one, which can't be opened and is reported like any other
    // unreadable input.
    inputName = index < argc ? argv[index] : "";
    ++index;
    if (!readFile(inputName, input)) {
      err << "Error:  Cannot open up input file " << inputName << "\n";
      return kFileError;
    }
  }

  // A file output is held until the conversion ends: a failed one leaves the old file as it was.
  orx::OutputFile file;
  std::ostringstream converted;
  // Memory that runs out while the text is held ends the conversion, not the text.
  converted.exceptions(std::ios::badbit);
  std::ostream *target = &out;
  std::string outputName = "STDOUT";
  if (opt.toStderr) {
    target = &err;
    outputName = "STDERR";
  } else if (!opt.toStdout) {
    // Exactly one argument must be left, so both a missing output name and a surplus argument end
    // here.
    if (argc != index + 1) {
      err << "Error:  You must specify an output file.\n";
      return kFileError;
    }
    outputName = argv[index];
    struct stat info {};
    if (::stat(outputName.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      err << "Error:  Cannot open up output file " << outputName << "\n";
      return kFileError;
    }
    // Opened before the conversion starts, so an output that can't be opened is reported without
    // doing the work first.
    if (file.open(outputName) != 0) {
      err << "Error:  Cannot open up output file " << outputName << "\n";
      return kFileError;
    }
    target = &converted;
  }

  err << "Reading from:  " << inputName
      << (opt.toWindows ? "\t(Kavos .rc file)\n" : "\t(Windows .rc file)\n");
  err << "Writing to:    " << outputName
      << (opt.toWindows ? "\t(Windows .rc file)\n\n" : "\t(Kavos .rc file)\n\n");
  writeHeader(*target, inputName, opt.toWindows);

  int result;
  {
    // The inner scope frees the input text and the keyword tables before the converted text is
    // copied for writing.
    ConverterState state;
    state.output = target;
    state.messages = &err;
    // Moved, not copied, so that a large script is held in memory only once.
    state.input = std::move(input);
    state.options =
        static_cast<std::uint8_t>((opt.zrc ? kZrcFormat : 0) | (opt.native ? kNativeFormat : 0) |
                                  (opt.suppress ? kSuppressWarnings : 0));
    result = opt.toWindows ? convertKavosToWindows(state) : convertWindowsToKavos(state);
    target->flush();
  }
  int writeError = 0;
  // Only a conversion that succeeded is written, and only a complete write is committed.
  if (file.is_open() && result >= 0) {
    const std::string text = converted.str();
    writeError = file.write(text.data(), text.size());
    if (writeError == 0)
      writeError = file.commit();
  }
  file.discard();
  // The last line says what failed, in which file, and why.
  if (writeError != 0) {
    err << "Error:  Cannot write output file " << outputName << ": " << std::strerror(writeError)
        << "\n";
    // A device or pipe is written in place: part of the script may have reached it.
    err << "Conversion failed!  " << outputName << " could not be written ("
        << std::strerror(writeError) << ")" << (file.direct() ? "" : "; it is left as it was")
        << ".\n\n\n";
    return 1;
  }
  if (result < 0) {
    // The test on target tells a held file output from a stream: on standard output or error, part
    // of the script has already been written, so nothing is said about it.
    err << "Conversion failed!  The error above stopped the conversion of " << inputName;
    if (target == &converted)
      err << "; " << outputName << " is left as it was";
    err << ".\n\n\n";
    return 1;
  }
  // The count is of physical lines, so blank and comment lines are included.
  err << "Transformed " << result << " lines.\n\n\n";
  return 0;
}

} // namespace

int runProgram(int argc, const char *const *argv, std::istream &in, std::ostream &out,
               std::ostream &err) {
  // Only exhausted memory is turned into a message and an exit status here; other exceptions pass
  // through to the caller.
  try {
    return runConversion(argc, argv, in, out, err);
  } catch (const std::bad_alloc &) {
    // The output file is held until the conversion ends: it is left as it was.
    err << "Error:  There is not enough memory for the conversion.\n";
    return 1;
  }
}

} // namespace zrccnv
