// IPHOrlop::orlopMain: one run of the build engine.
#include "orlop_main.hpp"

#include "dezoviru_global.hpp"
#include "iph_output.hpp"
#include "makefile_inputs.hpp"
#include "mmake_batch.hpp"
#include "mu_registry.hpp"

#include <iphsem.hpp>
#include <iphtrace.hpp>

#include <idate.hpp>
#include <itime.hpp>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
constexpr int mainNoMemory = 8;
constexpr int unexpected = 17386;
constexpr int mainNotConnected = 17402;

// Where the run's scratch files go: the project's work folder (the current
// one, its home), else the user's temporary folder when that is read-only.
IString scratchFolder() {
  if (::access(".", W_OK) == 0)
    return IString();
  const char *temporary = std::getenv("TMPDIR");
  std::string folder = temporary != nullptr && *temporary != '\0' ? temporary : "/tmp";
  if (folder.back() != '/')
    folder += '/';
  // Others share that folder: the process number keeps the names apart.
  return IString(folder + "orx" + std::to_string(::getpid()) + "_");
}
constexpr IPH_ULONG linking = 11041, filled = 11030, failed = 11033, writing = 11032, made = 11034,
                    madeAt = 11037, editWithCare = 11038;

// Builds 17402's inserts in one block sized from the titles: the named
// action, then the listed ones joined by ", ".
void notConnectedInserts(ORLOP_ACTIONS_LIST *list, ORLOP_ARG_RC &record) {
  std::vector<ORLOP_ACTIONS_LIST *> reached, unreached;
  for (ORLOP_ACTIONS_LIST *e = list; e != nullptr; e = e->pNext)
    (e->pActTok != nullptr ? reached : unreached).push_back(e);
  const bool rootAlone = reached.size() == 1 && unreached.size() > 1;
  ORLOP_ACTIONS_LIST *named = rootAlone ? reached.front() : unreached.front();
  const std::vector<ORLOP_ACTIONS_LIST *> &listed = rootAlone ? unreached : reached;
  std::string joined;
  for (ORLOP_ACTIONS_LIST *e : listed)
    joined.append(joined.empty() ? "" : ", ").append(e->pAction->pszActionTitle);
  const std::string title = named->pAction->pszActionTitle;
  char *block = static_cast<char *>(std::malloc(title.size() + joined.size() + 2));
  if (block != nullptr) {
    std::memcpy(block, title.c_str(), title.size() + 1);
    std::memcpy(block + title.size() + 1, joined.c_str(), joined.size() + 1);
    record.pszInsert1 = block;
    record.pszInsert3 = block + title.size() + 1;
  }
  record.pvInsertMem = block;
  record.pszInsert2 = nullptr;
  record.ulRC = mainNotConnected;
}

void status(IPHMMake *frontEnd, IPH_ULONG message, const char *line2) {
  frontEnd->displayMessage(1, message, nullptr, 0);
  frontEnd->displayMessage(2, const_cast<char *>(line2));
}
} // namespace

int IPHOrlop::orlopMain() {
  IPHTrace trace("IPHOrlop::orlopMain()", 2, "");
  const IString date = IDate::today().asString();
  const IString time = ITime::now().asString("%X");
  IPHUtilEventSem *done = dezoviruGlobal.idleEvent;
  if (done != nullptr) {
    IPH_ULONG posts = 0;
    done->reset(&posts);
  }
  IPHOutput *output = dezoviruGlobal.output;
  IString texts[4];
  ORLOP_ARG_RC record{};
  auto emptyTexts = [&] {
    for (IString &t : texts)
      t = "";
  };
  // Every end but the early one clears the stop request and posts the event.
  auto finish = [&] {
    dezoviruGlobal.stopRequested = 0;
    if (done != nullptr)
      done->post();
  };
  auto failureEnd = [&](int result) {
    emptyTexts();
    auto *copy = static_cast<ORLOP_ARG_RC *>(std::malloc(sizeof(ORLOP_ARG_RC)));
    if (copy != nullptr) {
      *copy = record;
      pMMake->reportError(copy, nullptr, nullptr, nullptr);
    } else {
      std::free(record.pvInsertMem);
    }
    if (result == 0)
      result = static_cast<int>(record.ulRC);
    status(pMMake, failed, " ");
    pMMake->setMakefileMade(0);
    pMMake->setAsRunning(0);
    finish();
    return result;
  };

  int rc = 0;
  try {
    dezoviruSetName(longProjectName, pMMake->getProjectName().data());
    bw = pMMake;
    record.pstrText1 = &texts[0];
    record.pstrText2 = &texts[1];
    record.pstrText3 = &texts[2];
    record.pstrText4 = &texts[3];
    record.hwndDlg = hwndDlg;
    ORLOP_ACTION_TOKEN *root = nullptr;
    try {
      root = static_cast<ORLOP_ACTION_TOKEN *>(MU_RegisteredMalloc(sizeof(ORLOP_ACTION_TOKEN)));
    } catch (IAccessError &) {
      pMMake->reportError(mainNoMemory, nullptr, nullptr, nullptr);
      return mainNoMemory;
    }
    status(pMMake, linking, " ");
    output->runWord = 0;
    output->clearTargets();
    emptyTexts();
    output->recordText = "";
    output->makefileText = "";
    output->dependencyText = "";

    if ((rc = makeOrlop(root, pActionsList)) != 0) {
      record.ulRC = static_cast<IPH_ULONG>(rc);
      return failureEnd(rc);
    }
    for (ORLOP_ACTIONS_LIST *e = pActionsList; e != nullptr; e = e->pNext)
      if (e->pActTok == nullptr) {
        notConnectedInserts(pActionsList, record);
        return failureEnd(mainNotConnected);
      }
    if ((rc = OrlopUtil_CheckLoops(pActionsList, &record)) != 0)
      return failureEnd(rc);
    if ((rc = OrlopUtil_Iterate(pActionsList, 1, 3, 2, nullptr, OrlopChk_FixLinks, &record)) != 0)
      return failureEnd(rc);
    record.pvData = pFilesList;
    OrlopFill_SetMadeBefore(makefile_inputs::targetsOf(
        makefile_inputs::recordsIn(dezoviruGlobal.recordFileName), dezoviruGlobal.homeDirectory));
    if ((rc = OrlopUtil_Iterate(pActionsList, 1, 3, 2, OrlopFill_Action, OrlopFill_File,
                                &record)) != 0)
      return failureEnd(rc);
    OrlopFill_RemoveStale(pActionsList);
    status(pMMake, filled, "");
    if ((rc = OrlopUtil_Iterate(pActionsList, 1, 3, 2, OrlopChk_Action, nullptr, &record)) != 0)
      return failureEnd(rc);
    status(pMMake, writing, "");
    record.pvData = output;
    if ((rc = OrlopUtil_Iterate(pActionsList, 1, 3, 2, callAction, nullptr, &record)) != 0)
      return failureEnd(rc);
    output->initHeader(pActionsList, record.pRules);
    if ((rc = OrlopUtil_Iterate(pActionsList, 1, 3, 2, nullptr, callTargetFiles, &record)) != 0)
      return failureEnd(rc);
    output->recordText += texts[0];
    output->recordText += texts[1];
    if (!texts[2].isEmpty())
      output->recordText += texts[2];
    output->makefileText += IString("# ") + dezoviruGlobal.makefileName + "\n";
    output->makefileText +=
        pMMake->createMessage(madeAt, time.data(), date.data(), nullptr, nullptr);
    output->makefileText += pMMake->createMessage(editWithCare, nullptr, nullptr, nullptr, nullptr);
    record.pvData = output;
    rc = OrlopUtil_Iterate(pActionsList, 1, 3, 2, printAction, nullptr, &record);
    output->pActionComments.clear();
    if (rc != 0)
      return failureEnd(rc);

    const IString base =
        scratchFolder() + "ZZ" + IString(static_cast<unsigned>(dezoviruGlobal.nameNumber));
    dezoviruSetName(dezoviruGlobal.scriptRecordName,
                    output->determineGoodFileName(base, dezoviruGlobal.recordExtension).data());
    dezoviruSetName(dezoviruGlobal.scriptMakefileName,
                    output->determineGoodFileName(base, ".$mf").data());
    dezoviruSetName(dezoviruGlobal.scriptDependencyName,
                    output->determineGoodFileName(base, ".$md").data());
    if ((rc = output->writeFile(dezoviruGlobal.scriptRecordName, output->recordText)) != 0 ||
        (rc = output->callRexxScript()) != 0 || (rc = output->readInFiles()) != 0)
      return failureEnd(rc);
  } catch (...) {
    pMMake->reportError(unexpected, nullptr, nullptr, nullptr);
    failureEnd(unexpected);
    return unexpected;
  }

  dezoviruSetName(dezoviruGlobal.scriptRecordName, "");
  dezoviruSetName(dezoviruGlobal.scriptMakefileName, "");
  dezoviruSetName(dezoviruGlobal.scriptDependencyName, "");
  status(pMMake, made, "");
  pMMake->setMakefileMade(1);
  output->saved = 0;
  if (dezoviruGlobal.preferences.showResults) {
    pMMake->setAsRunning(1);
    pMMake->displayResult();
  }
  pMMake->setAsRunning(0);
  emptyTexts();
  finish();
  return 0;
}
