// Where the PL/I templates and the guide file live, and the guide's message
// and file utilities.
#pragma once

#include <iexcept.hpp>
#include <imsgbox.hpp>
#include <istring.hpp>

class IWindow;

// No template directory configured or present.
class KenningCPPMAINNotSet : public IException {
public:
  explicit KenningCPPMAINNotSet(const char *errorText, unsigned long errorId = 0,
                                IException::Severity severity = IException::unrecoverable)
      : IException(errorText, errorId, severity) {}
  KenningCPPMAINNotSet(const KenningCPPMAINNotSet &) = default;
  KenningCPPMAINNotSet &operator=(const KenningCPPMAINNotSet &) = default;
  ~KenningCPPMAINNotSet() override;
  const char *name() const override;
};

// The Kenning folder under IPLIDIR, else under IPLIFDIR; only looked up.
// Throws KenningCPPMAINNotSet (text 9014: IPLIDIR unset; 9023: no folder).
void templateDirectory(IString &directory);
// IPLIDIR's Kenning.pxg, which may not exist; a missing one is first copied
// from IPLIFDIR's when that exists.
void guideFilePath(IString &path);
// TEXT in a Yes/No message box owned by OWNER; the user's answer.
IMessageBox::Response showMessage(const IString &text, IWindow *owner);
// 1 when NAME exists as a file or a directory.
int fileExists(const IString &name);
// 1 when the file NAME was removed.
int deleteFile(const IString &name);
// PATH as a person reads it: the absolute path the file system has, each
// existing part in its own case.
IString shownPath(const IString &path);
// The "Common" value NAME as one directory: trailing ";" then trailing "\"
// stripped; unset is empty.
IString commonDirectory(const char *name);
