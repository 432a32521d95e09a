// ORXMCPPN: one PL/I main program run under a program manager, between the
// two calls of the user exit "JOKFXITA"; and the jumps a host makes out of it.
#include "control.h"

#include <cstring>

using namespace pli;

namespace {

const uint8_t kName[] = {8, 0, 'O', 'R', 'X', 'M', 'C', 'P', 'P', 'N'};
const char kExitName[] = "JOKFXITA";

PLI_FETCH_CONTROL g_exit_pair{};
bool g_in_exit = false;

enum : intptr_t { kAbend = 1, kTerminate = 2, kReturnAtOnce = -2 };

void set_outside() { JOK2EXSB[4] |= 0x80; }
void clear_outside() { JOK2EXSB[4] &= static_cast<uint8_t>(~0x80); }

// The driver's frame with its FINISH ON-unit.
class DriverFrame {
public:
  DriverFrame() {
    units_[0].code = PLI_FINISH;
    units_[0].state = PLI_ONUNIT_ESTABLISHED;
    units_[0].code_address = &on_finish;
    units_[0].frame = this;
    record_.onunit_mask[PLI_FINISH / 8] = static_cast<uint8_t>(0x80 >> (PLI_FINISH % 8));
    record_.plain_offset = static_cast<uint16_t>(reinterpret_cast<uint8_t *>(units_) -
                                                 reinterpret_cast<uint8_t *>(&record_));
    block_.onunit_mask[PLI_FINISH / 8] = record_.onunit_mask[PLI_FINISH / 8];
    block_.frame_offset = static_cast<int32_t>(reinterpret_cast<uint8_t *>(&record_) -
                                               reinterpret_cast<uint8_t *>(this));
    block_.flags = PLI_BLOCK_HAS_ONUNITS;
    block_.name = kName;
    registration_.descriptor = &ORX_HANDLER_DESCRIPTOR;
    registration_.frame_base = this;
    registration_.block_info = &block_;
    kbrRegisterFrame(&registration_);
  }
  ~DriverFrame() { kbrUnregisterFrame(&registration_); }
  DriverFrame(const DriverFrame &) = delete;
  DriverFrame &operator=(const DriverFrame &) = delete;

  void *resume_buffer() { return &record_.resume_buffer; }
  PLI_FRAME_RECORD *record() { return &record_; }

private:
  static void on_finish(const PLI_ONUNIT_ENTRY *, void *frame) {
    auto *self = static_cast<DriverFrame *>(frame);
    PLI_PM_BLOCK *block = pliProgramManagerBlock();
    if (g_in_exit) {
      if (block != nullptr)
        block->finish_oncode = ORXPEOCD();
      ORXPEJMP(self->record(), kAbend);
    }
    // The reason was written when the ON-unit was entered.
    if (block != nullptr && block->finish_reason == 0 && ORXPEOCD() == 4)
      return;
    ORXPEJMP(self->record(), kTerminate);
  }

  KBR_REGISTRATION registration_{};
  PLI_BLOCK_INFO block_{};
  PLI_FRAME_RECORD record_{};
  PLI_ONUNIT_ENTRY units_[2]{};
};

void call_exit(PLI_PM_BLOCK *block, PLI_PM_EXIT_BLOCK &exit_block) {
  g_in_exit = true;
  reinterpret_cast<PLI_PM_USER_EXIT>(block->user_exit)(&exit_block);
  g_in_exit = false;
}

void abend(PLI_PM_ABEND callback, PLI_PM_EXIT_BLOCK &exit_block, int32_t *work_word) {
  if (callback == nullptr)
    return;
  set_outside();
  callback(&exit_block, work_word);
}

struct Run {
  void *first, *second;
  PLI_PM_MAIN main_entry;
  PLI_PM_ABEND abend_callback;
  void *host_word;
  int32_t work_word = 0;
  int32_t entry_return_code = 0;
  PLI_PM_BLOCK *block = nullptr;
  PLI_PM_EXIT_BLOCK exit_block{};
};

// Steps up to and with the main program; a jump of _ORX_PPM_BACK or
// _ORX_PPM_ABND ends them early.
void start_level(Run &run) {
  if (pliProgramManagerNesting() == 0) {
    JOKOPTCB.pm_options[0] = 0;
    JOKOPTCB.pm_options[1] = 1;
    JOKOPTCB.pm_options[2] = 1;
    std::memcpy(JOKOPTCB.language, "ENU", 4);
  }
  clear_outside();
  run.entry_return_code = return_code();
  _ORX_PPM_INIT(run.host_word);
  run.block = pliProgramManagerBlock();
  run.block->work_word = &run.work_word;
  run.block->first = run.first;
  run.block->second = run.second;
  if (pliProgramManagerNesting() == 1)
    install_default_tabs();
  intptr_t back = 0;
  run.block->resume_label = -1;
  run.block->resume_buffer = &back;
  kbrResumePoint(&back, [&run] {
    if (g_exit_pair.entry == nullptr) {
      PLI_DESCRIPTOR d{};
      d.str.cls = 2;
      d.str.form = PLI_FORM_CHAR;
      d.str.length = sizeof kExitName - 1;
      ORXPFRF(&g_exit_pair, kExitName, &d);
    }
    run.block->user_exit = g_exit_pair.entry;
    run.exit_block = {};
    run.exit_block.length = static_cast<int32_t>(sizeof run.exit_block);
    run.exit_block.function = 1;
    run.exit_block.first = run.first;
    run.exit_block.second = run.second;
    call_exit(run.block, run.exit_block);
    if (run.exit_block.result == 0)
      ORXMCUSR(run.first, run.second, run.main_entry);
    else
      abend(run.abend_callback, run.exit_block, &run.work_word);
  });
  run.block->resume_buffer = nullptr;
}

void end_level(Run &run) {
  PLI_PM_BLOCK *block = run.block;
  if (block == nullptr)
    return;
  if (block->user_exit != nullptr) {
    run.exit_block.function = 2;
    run.exit_block.result = ORXPBRCG();
    call_exit(block, run.exit_block);
    if (run.exit_block.result != 0)
      abend(run.abend_callback, run.exit_block, &run.work_word);
  }
  const bool outermost = pliProgramManagerNesting() == 1;
  if (outermost)
    ORXPFRR(&g_exit_pair);
  _ORX_PPM_TERM();
  run.block = nullptr;
  set_return_code(run.entry_return_code);
}

} // namespace

extern "C" {

void ORXMCUSR(void *first, void *second, PLI_PM_MAIN main_entry) {
  if (main_entry != nullptr)
    main_entry(first, second);
}

void ORXMCPPN(void *first, void *second, PLI_PM_MAIN main_entry, PLI_PM_ABEND abend_callback,
              void *host_word) {
  DriverFrame frame;
  Run run{first, second, main_entry, abend_callback, host_word};
  for (;;) {
    const intptr_t value = kbrResumePoint(frame.resume_buffer(), [&run] {
      if (run.block == nullptr)
        start_level(run);
    });
    if (value == kReturnAtOnce)
      return;
    if (value == 0 || value == kTerminate)
      break;
    if (value == kAbend) {
      abend(run.abend_callback, run.exit_block, &run.work_word);
      break;
    }
    ORXPERRC(PLI_ERROR, 253, 131);
  }
  end_level(run);
}

void _ORX_PPM_EXIT() {
  PLI_PM_BLOCK *block = pliProgramManagerBlock();
  if (block == nullptr || block->finish_target[2] == 0)
    return;
  ORXPEJMP(reinterpret_cast<PLI_FRAME_RECORD *>(block->finish_target[2]),
           static_cast<intptr_t>(block->finish_target[1]));
}

void _ORX_PPM_BACK() {
  PLI_PM_BLOCK *block = pliProgramManagerBlock();
  if (block != nullptr && block->resume_buffer != nullptr)
    KBRLJMP(block->resume_buffer, block->resume_label);
}

void _ORX_PPM_ABND() { _ORX_PPM_BACK(); }

void JOK2RFIN(const uintptr_t *target) {
  clear_outside();
  PLI_PM_BLOCK *block = pliProgramManagerBlock();
  if (block != nullptr && target != nullptr)
    std::memcpy(block->finish_target, target, sizeof block->finish_target);
}

void JOK2GFIN() {
  clear_outside();
  _ORX_PPM_EXIT();
}

} // extern "C"
