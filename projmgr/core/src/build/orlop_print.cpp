// Printing the engine's records for diagnosis.
#include "orlop_main.hpp"

#include <iphtrace.hpp>

#include <iostream>

namespace {
const char *const typeNames[] = {"VPT_ORLOP_DETAIL",       "VPT_ORLOP_FILENAMES_LIST",
                                 "VPT_ORLOP_FILE_TOKEN",   "VPT_ORLOP_IPH_ACTION",
                                 "VPT_ORLOP_ACTION_TOKEN", "VPT_ORLOP_ACTIONS_LIST",
                                 "VPT_UI_FILENAME",        "VPT_UI_FILES_LIST"};

const IString level = "|  ";

class Printer {
public:
  explicit Printer(const IString &prefix) : prefix_(prefix) {}

  void text(const char *name, const char *value) const {
    line(name) << (value != nullptr ? value : "(null)") << '\n';
  }
  void number(const char *name, unsigned long value) const { line(name) << value << '\n'; }
  void pointer(const char *name, const void *value) const { line(name) << value << '\n'; }
  void bare(const char *name) const { std::cout << prefix_ << name << '\n'; }
  // Prints the pointer and, when it is set, the record it points to.
  void nested(const char *name, ORLOP_PRINT_TYPE type, const void *value) const {
    pointer(name, value);
    if (value != nullptr)
      OrlopUtil_Print(type, value, prefix_ + level);
  }
  const IString &prefix() const { return prefix_; }

private:
  std::ostream &line(const char *name) const { return std::cout << prefix_ << name << ": "; }
  IString prefix_;
};

void printDetail(const Printer &p, const ORLOP_DETAIL *d) {
  p.bare("pstTargetList");
  p.bare("pstSourceList");
  p.bare("pstDependList");
  p.text("pszCmdLine", d->pszCmdLine);
  p.text("pszSearchPath", d->pszSearchPath);
  p.text("pszLiteralSearchPath", d->pszLiteralSearchPath);
  p.number("ulMLEInsertPoint", d->ulMLEInsertPoint);
  p.number("fDepFile", static_cast<unsigned long>(d->fDepFile));
  p.pointer("pActTok", d->pActTok);
  p.pointer("pNext", d->pNext);
}

void printFileToken(const Printer &p, const ORLOP_FILE_TOKEN *f) {
  p.text("Mask", f->Mask);
  p.number("fStartOfLink", static_cast<unsigned long>(f->fStartOfLink));
  p.number("fEndOfLink", static_cast<unsigned long>(f->fEndOfLink));
  p.number("FilesNum", f->FilesNum);
  p.nested("lFiles", VPT_ORLOP_FILENAMES_LIST, f->lFiles);
  p.number("SActTokNum", f->SActTokNum);
  p.pointer("apSActTok", f->apSActTok);
  p.number("TActTokNum", f->TActTokNum);
  p.pointer("apTActTok", f->apTActTok);
  p.number("fTokenProcessed", static_cast<unsigned long>(f->fTokenProcessed));
  p.pointer("pRecursivePast", f->pRecursivePast);
}

void printAction(const Printer &p, const ORLOP_IPH_ACTION *a) {
  p.text("pszActionName", a->pszActionName);
  p.text("pszActionTitle", a->pszActionTitle);
  p.text("pszCommand", a->pszCommand);
  p.text("pszPrjSrcMask", a->pszPrjSrcMask);
  p.text("pszPrjSrcAltMask", a->pszPrjSrcAltMask);
  p.text("pszPrjTgtMask", a->pszPrjTgtMask);
  p.text("pszPrjTgtAltMask", a->pszPrjTgtAltMask);
  p.text("pszTokSrcMask", a->pszTokSrcMask);
  p.text("pszTokSrcAltMask", a->pszTokSrcAltMask);
  p.text("pszTokTgtMask", a->pszTokTgtMask);
  p.text("pszTokTgtAltMask", a->pszTokTgtAltMask);
  p.number("vatActionType", a->vatActionType);
}

void printTokens(const Printer &p, ORLOP_FILE_TOKEN *const *tokens, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    OrlopUtil_Print(VPT_ORLOP_FILE_TOKEN, tokens[i],
                    p.prefix() + "[" + IString(static_cast<unsigned>(i)) + "] ");
}

void printActionToken(const Printer &p, const ORLOP_ACTION_TOKEN *x) {
  p.nested("pAction", VPT_ORLOP_IPH_ACTION, x->pAction);
  p.number("fActiveLink", static_cast<unsigned long>(x->fActiveLink));
  p.number("fEmitsLinkedFile", static_cast<unsigned long>(x->fEmitsLinkedFile));
  p.nested("pDetail", VPT_ORLOP_DETAIL, x->pDetail);
  p.number("SFileTokNum", x->SFileTokNum);
  p.pointer("apSFileTok", x->apSFileTok);
  printTokens(p, x->apSFileTok, x->SFileTokNum);
  p.number("TFileTokNum", x->TFileTokNum);
  p.pointer("apTFileTok", x->apTFileTok);
  printTokens(p, x->apTFileTok, x->TFileTokNum);
  p.number("fTokenProcessed", static_cast<unsigned long>(x->fTokenProcessed));
  p.pointer("pRecursivePast", x->pRecursivePast);
}
} // namespace

void OrlopUtil_PrintTitle(ORLOP_PRINT_TYPE type, const IString &prefix) {
  const unsigned index = static_cast<unsigned>(type);
  std::cout << prefix << (index < std::size(typeNames) ? typeNames[index] : "unknown") << '\n';
}

void OrlopUtil_Print(ORLOP_PRINT_TYPE type, const void *record, IString prefix) {
  IPHTrace trace("OrlopUtil_Print(ORLOP_PRINT_TYPE,void*,IString)", 2, "");
  OrlopUtil_PrintTitle(type, prefix);
  const IString outer = prefix;
  const Printer p(prefix + level);
  if (record == nullptr) {
    p.bare("Data pointer is NULL.");
    return;
  }
  switch (type) {
  case VPT_ORLOP_DETAIL: {
    auto *d = static_cast<const ORLOP_DETAIL *>(record);
    printDetail(p, d);
    if (d->pNext != nullptr)
      OrlopUtil_Print(type, d->pNext, outer);
    break;
  }
  case VPT_ORLOP_FILENAMES_LIST: {
    auto *n = static_cast<const ORLOP_FILENAMES_LIST *>(record);
    p.nested("pFile", VPT_UI_FILENAME, n->pFile);
    p.number("bUsed", static_cast<unsigned long>(n->bUsed));
    p.pointer("pNext", n->pNext);
    if (n->pNext != nullptr)
      OrlopUtil_Print(type, n->pNext, outer);
    break;
  }
  case VPT_ORLOP_FILE_TOKEN:
    printFileToken(p, static_cast<const ORLOP_FILE_TOKEN *>(record));
    break;
  case VPT_ORLOP_IPH_ACTION:
    printAction(p, static_cast<const ORLOP_IPH_ACTION *>(record));
    break;
  case VPT_ORLOP_ACTION_TOKEN:
    printActionToken(p, static_cast<const ORLOP_ACTION_TOKEN *>(record));
    break;
  case VPT_ORLOP_ACTIONS_LIST: {
    auto *e = static_cast<const ORLOP_ACTIONS_LIST *>(record);
    p.nested("pAction", VPT_ORLOP_IPH_ACTION, e->pAction);
    p.nested("pActTok", VPT_ORLOP_ACTION_TOKEN, e->pActTok);
    p.number("bUsed", static_cast<unsigned long>(e->bUsed));
    p.pointer("pNext", e->pNext);
    if (e->pNext != nullptr)
      OrlopUtil_Print(type, e->pNext, outer);
    break;
  }
  case VPT_UI_FILENAME: {
    auto *f = static_cast<const UI_FILENAME *>(record);
    p.text("szFilePathName", f->szFilePathName);
    p.number("ulFileNameOffset", f->ulFileNameOffset);
    break;
  }
  case VPT_UI_FILES_LIST: {
    auto *f = static_cast<const UI_FILES_LIST *>(record);
    p.text("File.szFilePathName", f->File.szFilePathName);
    p.number("File.ulFileNameOffset", f->File.ulFileNameOffset);
    p.number("fInserted", static_cast<unsigned long>(f->fInserted));
    p.number("fFileValidForAType", static_cast<unsigned long>(f->fFileValidForAType));
    break;
  }
  default:
    p.bare("Unknown Orlop Print Type received.");
  }
}
