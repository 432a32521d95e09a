// A file replaced in one step once its new content is complete.
#include "settings/replacing_write.hpp"

#include "settings/profile_stream.hpp"

#include <windows.h>

#include <unistd.h>

bool writeReplacing(const std::string &fileName,
                    const std::function<void(ProfileOutputStream &)> &write) {
  const std::string temporary = fileName + "." + std::to_string(getpid()) + ".new";
  bool complete = false;
  {
    ProfileOutputStream stream(temporary);
    if (!stream.is_open())
      return false;
    write(stream);
    stream.flush();
    complete = stream.good();
    stream.close();
    complete = complete && !stream.fail();
  }
  if (complete && MoveFileExA(temporary.c_str(), fileName.c_str(), MOVEFILE_REPLACE_EXISTING))
    return true;
  DeleteFileA(temporary.c_str());
  return false;
}
