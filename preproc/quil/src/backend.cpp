// The command-translator back end: its request block, its binding by FETCH, the exchange of
// one request and its release.
#include "quil_run.hpp"

#include <algorithm>
#include <cstring>

namespace quil {

namespace {

constexpr const char *kRequestNames[11] = {"EPS_FUNC_INIT",
                                           "EPS_FUNC_TERM",
                                           "EPS_FUNC_FTERM",
                                           "EPS_FUNC_START_LOCAL_DCLS",
                                           "EPS_FUNC_END_LOCAL_DCLS",
                                           "EPS_FUNC_START_PARM_DCLS",
                                           "EPS_FUNC_END_PARM_DCLS",
                                           "EPS_FUNC_START_CODE",
                                           "EPS_FUNC_END_CODE",
                                           "EPS_FUNC_XLATE_EXEC",
                                           "EPS_FUNC_XLATE_QLH_KEYWORD"};

// Releases what the back end holds: its library, its pools and its use of them.
void releaseBackend(Run &run) {
  if (run.fetch.entry) {
    pp::FetchControl control = run.fetch;
    run.fetch = {};
    run.pli.ORXPFRR(control);
  }
  spcFreePool(run, run.statement_pool);
  spcFreePool(run, run.block_pool);
  if (run.backend_pools) {
    run.backend_pools = false;
    spcTerm(run);
  }
  run.eps = nullptr;
}

// The library a SUBSYS value names.
std::string libraryName(const std::string &subsys) {
  if (subsys == "QUILMTS")
    return "QLHXQUIL";
  if (subsys == "QUILTNT")
    return "QUILPLBE";
  if (subsys == "QUILKAVOS" || subsys.empty())
    return "QUILKVBE";
  return ("QUIL" + subsys).substr(0, 32);
}

bool bindBackend(Run &run) {
  const std::string name = libraryName(run.subsys);
  try {
    run.pli.ORXPFRF(name, run.fetch);
  } catch (const pp::PliCondition &condition) {
    if (condition.code() != pp::PLI_ERROR || run.pli.ORXPEOCD() != 9250)
      throw;
    run.fetch = {};
    std::string insert = name;
    insert += '\0';
    run.pending = MSG_FETCH_FAILED;
    std::memset(run.insert_buffer, ' ', sizeof run.insert_buffer);
    std::memcpy(run.insert_buffer, insert.data(), insert.size());
    run.return_code = issuePending(run);
    return false;
  }
  return run.fetch.entry != nullptr;
}

// Seven (or four) positions, zeros suppressed but the last.
std::string edited(Run &run, int32_t value, size_t width) {
  char field[14];
  run.pli.ORXPCI2C(value, field);
  return std::string(field + 14 - width, width);
}

void bitError(Run &run, const char *text, int16_t number, bool bare) {
  char field[14];
  const char *first = run.pli.ORXPCI2C(number, field);
  const std::string digits = bare ? std::string(first, static_cast<size_t>(field + 14 - first))
                                  : std::string(field + 5, 9);
  const std::string message = std::string(text) + digits;
  if (run.opt_nonprod)
    epfeDiagnostic(run, message);
  internalCondition(run, message);
}

bool defined(int16_t field, int16_t bit) {
  return (field == 1 && bit <= 2) || (field == 2 && bit <= 4) || (field == 3 && bit == 1);
}

uint8_t *fieldByte(Run &run, int16_t field) {
  if (!run.eps)
    return nullptr;
  return field == 1   ? &run.eps->option_bits
         : field == 2 ? &run.eps->compile_bits
                      : &run.eps->source_ctl;
}

} // namespace

const char *requestName(int code) { return code >= 1 && code <= 11 ? kRequestNames[code - 1] : ""; }

bool epsStart(Run &run) {
  spcInit(run);
  run.backend_pools = true;
  run.statement_pool = spcNewPool(run);
  if (run.statement_pool.current)
    run.block_pool = spcNewPool(run);
  if (!run.statement_pool.current || !run.block_pool.current) {
    releaseBackend(run);
    return false;
  }
  run.eps = static_cast<EPS *>(spcAlloc(run, run.block_pool, sizeof(EPS)));
  if (!run.eps) {
    noStorageCondition(run);
    releaseBackend(run);
    return false;
  }
  EPS &e = *run.eps;
  std::memset(&e, 0, sizeof e);
  e.eps_length = EPS_LENGTH;
  e.constant02 = 1;
  e.constant06 = 1;
  e.constant07 = '_';
  e.constant08 = 31;
  e.constant0a = 31;
  std::memcpy(e.monitor_name, "QUIL    ", 8);
  e.func = EPS_FUNC_TERM;
  e.pair_list = run.pairs;
  e.option_bits = EPS_OPT_EDF | EPS_OPT_DEBUG;
  const uint8_t data = run.control->option_block->data_flags;
  e.compile_bits = static_cast<uint8_t>(((data & PP_DATA_EBCDIC) ? 0x80 : 0) |
                                        ((data & PP_DATA_NONNATIVE_INT) ? 0x60 : 0));
  std::memset(e.position, ' ', sizeof e.position);
  std::memcpy(e.host_language, "PL/I    ", 8);
  std::memset(e.backend_id, '?', sizeof e.backend_id);
  if (processOptions(run) >= 12 || !bindBackend(run)) {
    releaseBackend(run);
    return false;
  }
  run.services_ready = true;
  epsRequest(run, EPS_FUNC_INIT);
  if (run.return_code >= 12) {
    // A back end that refused to start is not left bound.
    run.services_ready = false;
    releaseBackend(run);
    return false;
  }
  return true;
}

void epsStop(Run &run) {
  if (run.services_ready && run.eps && run.fetch.entry) {
    run.services_ready = false;
    epsRequest(run, EPS_FUNC_TERM);
  }
  run.services_ready = false;
  releaseBackend(run);
}

void epsPosition(Run &run) {
  const std::string line = edited(run, run.current_line, 7) + " ";
  const std::string file = edited(run, run.current_file + 1, 4);
  std::memcpy(run.eps->position, line.data(), 8);
  std::memcpy(run.eps->position + 8, file.data(), 4);
}

void epsExchange(Run &run, uint16_t code) {
  EPS &e = *run.eps;
  e.func = code;
  epsPosition(run);
  if (!run.fetch.entry)
    run.pli.ORXPFRO("ORXTSERV", run.fetch);
  reinterpret_cast<EPS_ENTRY>(run.fetch.entry)(&e);
  foldReturnCode(run, std::min<int>(e.rc, 16));
  run.epit_base = run.epit = nullptr;
  run.epit_total = run.epit_left = 0;
  if (run.return_code >= 12)
    return;
  // The whole 32-bit size is read; a size that cannot describe an answer ends the run.
  if (e.epit_size < 0 || (e.epit_size > 0 && !e.epit_list)) {
    answerFault(run, "EPBE answer size " + std::to_string(e.epit_size) + " is not valid.");
    return;
  }
  run.epit_base = run.epit = e.epit_list;
  run.epit_total = run.epit_left = e.epit_size;
}

std::string epsBackendIdentity(Run &run, int16_t &version, int16_t &release,
                               int16_t &modification) {
  if (!run.eps) {
    version = release = modification = 0;
    return {};
  }
  std::string id(run.eps->backend_id, 8);
  const auto first = id.find_first_not_of(' ');
  id = first == std::string::npos ? std::string()
                                  : id.substr(first, id.find_last_not_of(' ') - first + 1);
  version = run.eps->backend_version;
  release = run.eps->backend_release;
  modification = run.eps->backend_modification;
  return id;
}

bool epsGetBit(Run &run, int16_t field, int16_t bit) {
  if (field < 1 || field > 3) {
    bitError(run, "(STMT562): Bad bit field number: ", field, false);
    return false;
  }
  if (bit < 1 || bit > 8) {
    if (field == 1)
      bitError(run, "(STMT521): Bad bit field number: ", field, false);
    else if (field == 2)
      bitError(run, "(STMT541): Bad bit number: ", bit, true);
    else
      bitError(run, "(STMT555): Bad bit number: ", bit, false);
    return false;
  }
  const uint8_t *byte = fieldByte(run, field);
  return byte && defined(field, bit) && (*byte & (0x80 >> (bit - 1)));
}

void epsSetBit(Run &run, int16_t field, int16_t bit, bool value) {
  if (field < 1 || field > 3) {
    bitError(run, "(STMT497): Bad bit field number: ", field, false);
    return;
  }
  if (bit < 1 || bit > 8) {
    bitError(run,
             field == 1   ? "(STMT456): Bad bit number: "
             : field == 2 ? "(STMT476): Bad bit number: "
                          : "(STMT490): Bad bit number: ",
             bit, false);
    return;
  }
  uint8_t *byte = fieldByte(run, field);
  if (!byte || !defined(field, bit))
    return;
  const auto mask = static_cast<uint8_t>(0x80 >> (bit - 1));
  *byte = static_cast<uint8_t>(value ? (*byte | mask) : (*byte & ~mask));
}

void epsSetBits(Run &run, int16_t field, uint8_t bits) {
  if (field < 1 || field > 3) {
    bitError(run, "(STMT432): Bad bit field number: ", field, false);
    return;
  }
  for (int16_t bit = 1; bit <= 8; ++bit)
    if (defined(field, bit))
      epsSetBit(run, field, bit, bits & (0x80 >> (bit - 1)));
}

} // namespace quil
