// Writing a file without risking the old one: the new content goes into a
// temporary beside it, which replaces the file only when complete.
#pragma once

#include <functional>
#include <string>

class ProfileOutputStream;

// Writes FILE_NAME through WRITE. False when the temporary could not be
// made, a write failed or the rename did not succeed: FILE_NAME is then
// as it was and no temporary is left.
bool writeReplacing(const std::string &fileName,
                    const std::function<void(ProfileOutputStream &)> &write);
