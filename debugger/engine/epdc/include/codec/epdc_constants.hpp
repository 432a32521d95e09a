// EPDC protocol constants: request codes, changed-information bits, list and packet kinds.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// Request codes.
enum EPDC_Request_Code : uint32_t {
  EPDC_BKPT_SET = 1,
  EPDC_STEP = 2,
  EPDC_EVALEXPR = 3,
  EPDC_MONDISABLE = 4,
  EPDC_MONENABLE = 5,
  EPDC_MONCLOSE = 6,
  EPDC_MONSVALUE = 7,
  EPDC_PFGET = 8,
  EPDC_MONDEREF = 9,
  EPDC_GETENTRYS = 10,
  EPDC_REGISTERS_OPEN = 11,
  EPDC_REGISTERS_CLOSE = 12,
  EPDC_STACK_OPEN = 13,
  EPDC_STACK_CLOSE = 14,
  EPDC_STACK_BUILDVIEW = 15,
  EPDC_PART_OPEN = 17,
  EPDC_STORAGE_OPEN2 = 18,
  EPDC_STORAGE_SETENABLEMENT = 19,
  EPDC_STORAGE_CLOSE = 20,
  EPDC_STORAGE_SETRANGE = 21,
  EPDC_STORAGE_SETSTYLE2 = 22,
  EPDC_STORAGE_UPDATE = 23,
  EPDC_SEARCH = 24,
  EPDC_TERMINATE = 25,
  EPDC_THREAD_FREEZE = 26,
  EPDC_THREAD_THAW = 27,
  EPDC_VALIDITY = 28,
  EPDC_INITIALIZE = 29,
  EPDC_PREPARE_PGM = 30,
  EPDC_STARTPGM = 31,
  EPDC_BKPT_CLEAR = 32,
  EPDC_BKPT_ENABLE = 33,
  EPDC_BKPT_DISABLE = 34,
  EPDC_BKPT_SET2 = 35,
  EPDC_SETPTAB = 36,
  EPDC_GETSUBTREE = 37,
  EPDC_DELSUBTREE = 38,
  EPDC_MONSREPTYPE = 39,
  EPDC_MONOPENLV = 40,
  EPDC_MONCLOSELV = 41,
  EPDC_CLOSE = 42,
  EPDC_GETLINE_NO = 43,
  EPDC_COMMAND_EXECUTE = 44,
  EPDC_PREPARE_CHILD = 45,
  EPDC_PROCESS_ATTACH = 46,
  EPDC_PROCESS_DETACH = 47,
  EPDC_PROCESS_LIST_GET = 48,
  EPDC_PROCESS_ATTACH2 = 49,
  EPDC_CONTEXT_CONVERT = 50,
  EPDC_BKPT_SETTINGS = 51,
  EPDC_MODULE_ADD = 52,
  EPDC_MODULE_REMOVE = 53,
  EPDC_REGISTERS_OPEN2 = 54,
  EPDC_REGISTERS_SETENABLEMENT = 55,
  EPDC_REGISTERS_CLOSE2 = 56,
  EPDC_REGISTERS_SETVALUE = 57,
  EPDC_STACK_SETENABLEMENT = 58,
  EPDC_STACK_OPENSTORAGE = 59,
  EPDC_STACK_SETBREAKPOINT = 60,
  EPDC_PASSTHRU_OPEN = 61,
  EPDC_PASSTHRU_SETENABLEMENT = 62,
  EPDC_PASSTHRU_CLOSE = 63,
  EPDC_PASSTHRU_SENDCOMMAND = 64,
  EPDC_THREAD_INFO_GET = 65,
  EPDC_VERSION = 66,
  EPDC_BUILD_VIEW = 84,
  EPDC_STORAGE_OPEN = 85,
  EPDC_STORAGE_ADDRSTYLE = 86,
  EPDC_STORAGE_ENABLE = 87,
  EPDC_STORAGE_DISABLE = 88,
  EPDC_STORAGE_REQUEST = 89,
  EPDC_STORAGE_SETSTYLE = 90,
  EPDC_GETCLASS_DETAILS = 201,
  EPDC_FREECLASS_DETAILS = 202,
  EPDC_GETCLASSES = 203,
  EPDC_HALT = 204,
  EPDC_GET_TYPES = 209,
  EPDC_SET_TYPES = 210,
  EPDC_CXTENTRYS = 211,
  EPDC_GET_CNTXT_FROM_ADDR = 212,
  EPDC_EXCEPTION_STATUS = 213,
  EPDC_STORAGE_USAGE_CHECK = 214,
  EPDC_JOBS_LIST_GET = 215,
  EPDC_REGISTERS_DETAILS_GET = 216,
  EPDC_VJDEBUGGING_SETMODE = 217,
  EPDC_STACK_DETAILS_GET = 218,
  EPDC_PROCESS_DETAILS_GET = 219,
  EPDC_PASSTHRU_DETAILS_GET = 220,
  EPDC_BKPT_SETTINGS2 = 221,
  EPDC_ENVIRONMENT_DETAILS_GET = 222,
  EPDC_ENVIRONMENT_SET = 223,
  EPDC_FILEPATH_SET = 224,
  EPDC_PROCESS_ACTIVELIST_GET = 225,
  EPDC_VALIDITY_FE = 226,
  EPDC_FE_SEARCH_INFO = 227,
  EPDC_GET_STATUS_INFO = 228,
};

// How the local engine answers a request code.
enum class EPDC_Answer : uint8_t { command, process, unsupported };

struct EPDC_Request_Info {
  uint32_t code;
  std::string_view name;
  EPDC_Answer answer;
};

// Every named request code, in ascending order.
std::span<const EPDC_Request_Info> epdc_request_table();
// The entry of a code, or null for a code the protocol does not name.
const EPDC_Request_Info *epdc_request_info(uint32_t code);
// Unnamed codes are answered as unsupported.
EPDC_Answer epdc_answer_for(uint32_t code);

// Change-list kinds (the list-kind word of a change packet).
enum EPDC_List_Kind : uint32_t {
  EPDC_LIST_PARTS = 1,
  EPDC_LIST_BREAKPOINTS = 2,
  EPDC_LIST_THREADS = 3,
  EPDC_LIST_MONITORS = 4,
  EPDC_LIST_STORAGE = 9,
  EPDC_LIST_STACKS = 10,
  EPDC_LIST_MODULES = 12,
  EPDC_LIST_REGISTERS = 14,
  EPDC_LIST_CAPABILITIES = 17,
};

// The changed_info bit of a list kind: bit (32 - kind), bit 31 the most significant.
constexpr uint32_t epdc_changed_bit(uint32_t list_kind) { return 1u << (32 - list_kind); }

enum EPDC_Changed_Info : uint32_t {
  EPDC_CHANGED_PARTS = 0x80000000,
  EPDC_CHANGED_BREAKPOINTS = 0x40000000,
  EPDC_CHANGED_THREADS = 0x20000000,
  EPDC_CHANGED_MONITORS = 0x10000000,
  EPDC_CHANGED_STORAGE = 0x00800000,
  EPDC_CHANGED_STACKS = 0x00400000,
  EPDC_CHANGED_MODULES = 0x00100000,
  EPDC_CHANGED_REGISTERS = 0x00040000,
  EPDC_CHANGED_CAPABILITIES = 0x00008000,
};

// The order in which the engine sends the change packets of its lists.
inline constexpr uint32_t epdc_change_send_order[] = {
    EPDC_LIST_BREAKPOINTS, EPDC_LIST_THREADS,  EPDC_LIST_PARTS,
    EPDC_LIST_STORAGE,     EPDC_LIST_STACKS,   EPDC_LIST_REGISTERS,
    EPDC_LIST_MODULES,     EPDC_LIST_MONITORS, EPDC_LIST_CAPABILITIES,
};

// Packet kinds a stream carries.
enum EPDC_Packet_Kind : uint8_t {
  EPDC_PACKET_REQUEST = 0,
  EPDC_PACKET_REPLY = 1,
  EPDC_PACKET_CHANGE = 2,
};

// Header layouts (byte offsets).
inline constexpr uint32_t EPDC_REQUEST_CODE_OFFSET = 0;
inline constexpr uint32_t EPDC_REQUEST_LENGTH_OFFSET = 4;
inline constexpr uint32_t EPDC_REQUEST_BODY = 8;

inline constexpr uint32_t EPDC_REPLY_CODE_OFFSET = 0;
inline constexpr uint32_t EPDC_REPLY_RETURN_CODE_OFFSET = 4;
inline constexpr uint32_t EPDC_REPLY_CHANGED_INFO_OFFSET = 8;
inline constexpr uint32_t EPDC_REPLY_MESSAGE_OFFSET = 12;
inline constexpr uint32_t EPDC_REPLY_STATUS_OFFSET = 16;
inline constexpr uint32_t EPDC_REPLY_LENGTH_OFFSET = 20;
inline constexpr uint32_t EPDC_REPLY_BODY = 24;

inline constexpr uint32_t EPDC_CHANGE_KIND_OFFSET = 4;
inline constexpr uint32_t EPDC_CHANGE_LENGTH_OFFSET = 8;
inline constexpr uint32_t EPDC_CHANGE_TOTAL_OFFSET = 12;
inline constexpr uint32_t EPDC_CHANGE_COUNT_OFFSET = 16;
inline constexpr uint32_t EPDC_CHANGE_BODY = 20;

// A list whose packet would pass this many bytes is cut into several packets.
inline constexpr uint32_t EPDC_CHANGE_PACKET_THRESHOLD = 50000;

// Version exchange.
inline constexpr uint32_t EPDC_LEVEL = 305;
inline constexpr uint32_t EPDC_VERSION_REQUEST_LENGTH = 12;
inline constexpr uint32_t EPDC_VERSION_REPLY_LENGTH = 20;

// Text-encoding words of the initialize request.
inline constexpr uint32_t EPDC_TEXT_UTF8 = 0x40;
inline constexpr uint32_t EPDC_TEXT_AS_IS = 0x80;
