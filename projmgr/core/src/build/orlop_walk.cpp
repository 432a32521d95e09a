// Walks over the engine's graph, the loop check, the link fix-up and the
// dependency check.
#include "orlop_main.hpp"

#include "dezoviru_global.hpp"
#include "mmake_batch.hpp"
#include "mu_registry.hpp"
#include "orlop_lists.hpp"

#include <iphtrace.hpp>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {
constexpr int stopped = 95;
constexpr int notConnected = 17402;
constexpr int loopRefused = 17391;
constexpr int dependencyRefused = 17385;
constexpr IPH_ULONG actionSeparator = 11043;
constexpr IPH_ULONG typeSeparator = 11044;

uint8_t step(const ORLOP_ITERATE *walk, int index) { return (walk->bOrder >> (2 * index)) & 3; }

int DoIterateOverAction(ORLOP_ACTION_TOKEN *x, ORLOP_ITERATE *walk, uint8_t code, bool &done) {
  if (x->fTokenProcessed && !done)
    return 0;
  switch (code) {
  case ORLOP_STEP_SOURCES:
    for (uint32_t i = 0; i < x->SFileTokNum; ++i)
      if (int rc = IterateOverFile(x->apSFileTok[i], walk, x))
        return rc;
    return 0;
  case ORLOP_STEP_TARGETS:
    for (uint32_t i = 0; i < x->TFileTokNum; ++i)
      if (int rc = IterateOverFile(x->apTFileTok[i], walk, x))
        return rc;
    return 0;
  case ORLOP_STEP_SELF:
    x->fTokenProcessed = 1;
    done = true;
    return walk->pfnAction != nullptr ? walk->pfnAction(x, walk->pArgRc) : 0;
  default:
    return 0;
  }
}

int DoIterateOverFile(ORLOP_FILE_TOKEN *f, ORLOP_ITERATE *walk, uint8_t code, bool &done) {
  if (f->fTokenProcessed && !done)
    return 0;
  switch (code) {
  case ORLOP_STEP_SOURCES:
    for (uint32_t i = 0; i < f->SActTokNum; ++i)
      if (int rc = IterateOverAction(f->apSActTok[i], walk, f))
        return rc;
    return 0;
  case ORLOP_STEP_TARGETS:
    for (uint32_t i = 0; i < f->TActTokNum; ++i)
      if (int rc = IterateOverAction(f->apTActTok[i], walk, f))
        return rc;
    return 0;
  case ORLOP_STEP_SELF:
    f->fTokenProcessed = 1;
    done = true;
    return walk->pfnFile != nullptr ? walk->pfnFile(f, walk->pArgRc) : 0;
  default:
    return 0;
  }
}

// The cycle's text grows by one separator string and one name per step.
void addRecursiveMsg(std::string &text, IPH_ULONG separator, const char *name) {
  text += bw->loadString(separator).str();
  text += name != nullptr ? name : "";
}

void ExamineRecursiveAction(std::string &text, ORLOP_ACTION_TOKEN *y, ORLOP_ACTION_TOKEN *x);

void ExamineRecursiveFile(std::string &text, ORLOP_FILE_TOKEN *f, ORLOP_ACTION_TOKEN *x) {
  addRecursiveMsg(text, typeSeparator, f->Mask);
  ExamineRecursiveAction(text, f->pRecursivePast, x);
}

void ExamineRecursiveAction(std::string &text, ORLOP_ACTION_TOKEN *y, ORLOP_ACTION_TOKEN *x) {
  addRecursiveMsg(text, actionSeparator, y->pAction->pszActionTitle);
  if (y != x)
    ExamineRecursiveFile(text, y->pRecursivePast, x);
}

} // namespace

int OrlopUtil_Iterate(ORLOP_ACTIONS_LIST *list, uint8_t a, uint8_t b, uint8_t c,
                      ORLOP_ACTION_FN action, ORLOP_FILE_FN file, ORLOP_ARG_RC *record) {
  IPHTrace trace("OrlopUtil_Iterate(ORLOP_ACTIONS_LIST*,BYTE,BYTE,BYTE,ORLOP_ACTION_FN,"
                 "ORLOP_FILE_FN,ORLOP_ARG_RC*)",
                 2, "");
  if (int rc = ResetIterationFlags(list, record))
    return rc;
  ORLOP_ITERATE walk{action, file, static_cast<uint8_t>((a & 3) | (b & 3) << 2 | (c & 3) << 4),
                     nullptr, record};
  return IterateOverAction(list->pActTok, &walk, ORLOP_ROOT_PAST);
}

int ResetIterationFlags(ORLOP_ACTIONS_LIST *list, ORLOP_ARG_RC *record) {
  IPHTrace trace("ResetIterationFlags(ORLOP_ACTIONS_LIST*,ORLOP_ARG_RC*)", 2, "");
  for (ORLOP_ACTIONS_LIST *e = list; e != nullptr; e = e->pNext) {
    ORLOP_ACTION_TOKEN *x = e->pActTok;
    if (x == nullptr) {
      record->pvData = e->pAction;
      return notConnected;
    }
    x->fTokenProcessed = 0;
    x->pRecursivePast = nullptr;
    for (uint32_t i = 0; i < x->SFileTokNum; ++i)
      x->apSFileTok[i]->fTokenProcessed = 0;
    for (uint32_t i = 0; i < x->TFileTokNum; ++i)
      x->apTFileTok[i]->fTokenProcessed = 0;
  }
  return 0;
}

int IterateOverAction(ORLOP_ACTION_TOKEN *x, ORLOP_ITERATE *walk, ORLOP_FILE_TOKEN *from) {
  if (dezoviruGlobal.stopRequested)
    return stopped;
  if (x->fTokenProcessed)
    return 0;
  if (x->pRecursivePast == from)
    return walk->pfnRecursion != nullptr ? walk->pfnRecursion(x, walk->pArgRc) : 0;
  x->pRecursivePast = from;
  bool done = false;
  for (int i = 0; i < 3; ++i)
    if (int rc = DoIterateOverAction(x, walk, step(walk, i), done))
      return rc;
  return 0;
}

int IterateOverFile(ORLOP_FILE_TOKEN *f, ORLOP_ITERATE *walk, ORLOP_ACTION_TOKEN *from) {
  if (dezoviruGlobal.stopRequested)
    return stopped;
  if (f->fTokenProcessed)
    return 0;
  f->pRecursivePast = from;
  bool done = false;
  for (int i = 0; i < 3; ++i)
    if (int rc = DoIterateOverFile(f, walk, step(walk, i), done))
      return rc;
  return 0;
}

int OrlopUtil_CheckLoops(ORLOP_ACTIONS_LIST *list, ORLOP_ARG_RC *record) {
  IPHTrace trace("OrlopUtil_CheckLoops(ORLOP_ACTIONS_LIST*,ORLOP_ARG_RC*)", 2, "");
  if (int rc = ResetIterationFlags(list, record))
    return rc;
  ORLOP_ITERATE walk{nullptr, nullptr,
                     static_cast<uint8_t>(ORLOP_STEP_SOURCES | ORLOP_STEP_SELF << 2),
                     OrlopChk_RecurseChk, record};
  for (ORLOP_ACTIONS_LIST *e = list; e != nullptr; e = e->pNext)
    if (int rc = IterateOverAction(e->pActTok, &walk, ORLOP_ROOT_PAST))
      return rc;
  return 0;
}

int OrlopChk_RecurseChk(ORLOP_ACTION_TOKEN *x, ORLOP_ARG_RC *record) {
  IPHTrace trace("OrlopChk_RecurseChk(ORLOP_ACTION_TOKEN*,ORLOP_ARG_RC*)", 2, "");
  std::string text = x->pAction->pszActionTitle;
  ExamineRecursiveFile(text, x->pRecursivePast, x);
  const int answer = bw->queryUser(loopRefused, text.data(), nullptr, nullptr);
  record->ulRC = 0;
  return answer != 0 ? 0 : loopRefused;
}

int OrlopChk_FixLinks(ORLOP_FILE_TOKEN *f, ORLOP_ARG_RC * /*record*/) {
  IPHTrace trace("OrlopChk_FixLinks(ORLOP_FILE_TOKEN*,ORLOP_ARG_RC*)", 2, "");
  if (f->fStartOfLink && f->SActTokNum > 0)
    for (uint32_t i = 0; i < f->TActTokNum; ++i)
      f->apTActTok[i]->fActiveLink = 1;
  return 0;
}

int OrlopChk_Action(ORLOP_ACTION_TOKEN *x, ORLOP_ARG_RC *record) {
  IPHTrace trace("OrlopChk_Action(ORLOP_ACTION_TOKEN*,ORLOP_ARG_RC*)", 2, "");
  // Without a dependency in any answer no source can be one.
  bool anyDependency = false;
  for (ORLOP_DETAIL *d = x->pDetail; d != nullptr && !anyDependency; d = d->pNext)
    anyDependency = d->pstDependList != nullptr && d->pstDependList->ulNumOfEntries != 0;
  if (!anyDependency)
    return 0;
  for (ORLOP_DETAIL *d = x->pDetail; d != nullptr; d = d->pNext) {
    if (d->pstSourceList == nullptr)
      continue;
    for (uint32_t i = 0; i < d->pstSourceList->count; ++i)
      if (int rc = CheckAllDependencies(record, x->pDetail, d->pstSourceList->entry[i].fileName))
        return rc;
  }
  return 0;
}

int CheckAllDependencies(ORLOP_ARG_RC *record, ORLOP_DETAIL *first, const char *path) {
  IPHTrace trace("CheckAllDependencies(ORLOP_ARG_RC*,ORLOP_DETAIL*,IPH_PSZ)", 2, "");
  for (ORLOP_DETAIL *d = first; d != nullptr; d = d->pNext) {
    const LIST_OF_DEPEND *depends = d->pstDependList;
    if (depends == nullptr || depends->ulNumOfEntries == 0)
      continue;
    // The names serve as masks: the tokenized list ends with an empty name.
    std::string masks;
    forEachName(depends, [&](const char *name) { masks.append(name).push_back('\0'); });
    masks.push_back('\0');
    masks.push_back('\0');
    if (MU_MaskIsNameInListOfMasks(path, masks.data()) == nullptr)
      continue;
    std::string sources;
    if (const LIST_OF_SOURCE *list = d->pstSourceList)
      for (uint32_t i = 0; i < list->count; ++i)
        sources.append(i == 0 ? "" : ", ").append(list->entry[i].fileName);
    if (bw->queryUser(dependencyRefused, const_cast<char *>(path),
                      d->pActTok->pAction->pszActionTitle, sources.data()) == 0) {
      record->ulRC = 0;
      return dependencyRefused;
    }
  }
  return 0;
}
