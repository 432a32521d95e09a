// The KVX opener and the loader of the server's client libraries: the
// libraries are bound by name once per process (a failed load is
// remembered), every open initialises the transaction environment, opens
// the file with retries and takes its organization and fields from the
// server.
#include "internal.h"
#include "kvx.h"
#include "orxws20.h"
#include "pli_files.h"
#include "transmit.h"
#include "win32/library.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr const char *kEntryNames[pli::kKvxEntries] = {
    "kvx_CloseOfd",
    "kvx_CompareKeyEqual",
    "kvx_CreateFile",
    "kvx_DeleteByKey",
    "kvx_DeleteCurrent",
    "kvx_ExtractKey",
    "kvx_GetAttribute",
    "kvx_GetEsn",
    "kvx_GetFileInfo",
    "kvx_GetOfdInfo",
    "kvx_GetRsn",
    "kvx_Insert",
    "kvx_OpenFile",
    "kvx_Read",
    "kvx_ReadByKey",
    "kvx_SelectKeyRange",
    "kvx_SelectPosition",
    "kvx_UpdateByKey",
    "kvx_UpdateCurrent",
    "tran_Init",
    "tran_Ready",
    "trpc_Init",
    "tran_StandardEnvironment",
};
void *g_entries[pli::kKvxEntries];
PLI_FETCH_CONTROL g_controls[pli::kKvxEntries];

constexpr int32_t kBlockSize = 32767;

bool consecutive(uint8_t organization) { return organization == 0 || organization == 128; }

// A CONSECUTIVE file goes to the native access method without the libraries.
void without_libraries(PLI_OPEN_CONTEXT *c, int32_t value) {
  if (consecutive(c->fcb->organization))
    c->access_code = 4;
  else
    pli::open_failure(c, 51, value);
}

} // namespace

namespace pli {

void *kvx_entry(KvxEntry entry) {
  return (ORXPPTCA[kKvxFlags] & 0x08) ? g_entries[entry] : nullptr;
}

} // namespace pli

extern "C" {

void pliLoadKvx(PLI_OPEN_CONTEXT *c) {
  uint8_t &flags = ORXPPTCA[pli::kKvxFlags];
  if (flags & 0x18)
    return;
  for (int i = 0; i < pli::kKvxEntries; ++i) {
    std::string name = std::string(i < 19 ? "libTarKvx/" : "libTarrock/") + kEntryNames[i];
    name.resize(std::min<size_t>(name.size(), 1024));
    void *entry = ORXPFRN(&g_controls[i], name.c_str(), static_cast<int32_t>(name.size()));
    if (entry == nullptr) {
      flags |= 0x10;
      without_libraries(c, i < 19 ? 71 : 72);
      return;
    }
    g_entries[i] = entry;
  }
  // The whole libraries stay loaded for the process.
  if (LoadLibraryA("libTarrock") == nullptr) {
    flags |= 0x10;
    pli::open_failure(c, 51, 73);
    return;
  }
  if (LoadLibraryA("libdce") == nullptr) {
    flags |= 0x10;
    pli::open_failure(c, 51, 74);
    return;
  }
  flags |= 0x08;
}

void pliOpenKvx(PLI_OPEN_CONTEXT *c) {
  PLI_FCB *f = c->fcb;
  const PLI_TITLE_OPTIONS &o = *c->title;
  const uint32_t a = c->attributes;
  c->flags &= static_cast<uint8_t>(~PLI_OPEN_OPENED);
  // 1.
  if (!(ORXPPTCA[pli::kKvxFlags] & 0x08)) {
    if (ORXPPTCA[pli::kKvxFlags] & 0x10) {
      without_libraries(c, 75);
      return;
    }
    pliLoadKvx(c);
    if (c->subcode != 0 || c->access_code != 36)
      return;
  }
  // 2-3. The server keeps record files only.
  if (a & PLI_ATTR_STREAM) {
    pli::open_failure(c, 2);
    return;
  }
  c->title->f1 |= 0x80;
  f->type = o.type != 0 ? o.type : 5;
  if (f->logical_length <= 0 && (o.option3 & 0x10))
    f->logical_length = o.lrecl;
  if (f->logical_length <= 0) {
    pli::open_failure(c, 3);
    return;
  }
  if (f->logical_length > kBlockSize) {
    pli::open_failure(c, 7);
    return;
  }
  auto take_key_options = [&] {
    if (f->organization != 64)
      return;
    if (!(f->format_flags & 0x02) && (o.option3 & 0x01))
      f->key_length = static_cast<int16_t>(o.keylength), f->format_flags |= 0x02;
    if (!(f->format_flags & 0x04) && (o.option3 & 0x02))
      f->key_position = o.keyloc, f->format_flags |= 0x04;
  };
  take_key_options();
  // 4. The transaction environment, at every open.
  pli::kvx<KVX_TRAN_ENVIRONMENT>(pli::kTranStandardEnvironment)();
  pli::kvx<KVX_TRAN_CALL>(pli::kTranInit)(1);
  pli::kvx<KVX_TRAN_CALL>(pli::kTrpcInit)(1);
  pli::kvx<KVX_TRAN_CALL>(pli::kTranReady)(1);
  // 5. Open with retries.
  f->retry_count = (o.option1 & 0x08) ? o.retry : 10;
  f->delay = (o.option1 & 0x04) ? o.delay : 0;
  int32_t options[8] = {};
  options[0] = (o.option5 & 0x03) ? 1 : 0;
  options[1] = (a & PLI_ATTR_INPUT) ? 81 : (a & PLI_ATTR_OUTPUT) ? 114 : 95;
  options[2] = 1;
  options[3] = 2;
  options[5] = 1;
  const int32_t tries = std::max(f->retry_count, 1); // a RETRY not above 0 still tries once
  int32_t status = 0;
  intptr_t ofd = 0;
  for (int32_t i = 1; i <= tries; ++i) {
    status = pli::kvx<KVX_OPEN_FILE>(pli::kKvxOpenFile)(o.file_name, options, 20, &ofd);
    if (status == 0)
      break;
    if (i < tries)
      ORXPJDLY(f->delay);
  }
  if (status != 0) {
    if (static_cast<uint32_t>(status) == KVX_NOT_AVAILABLE)
      pli::open_failure(c, 17);
    else
      pli::open_failure(c, 45, 76);
    return;
  }
  f->handle = ofd;
  auto *info = static_cast<KVX_FILE_INFO *>(ORXPPGDA(sizeof(KVX_FILE_INFO)));
  std::memset(info, 0, sizeof *info);
  f->position_word1 = reinterpret_cast<intptr_t>(info);
  c->flags |= PLI_OPEN_OPENED; // from here CLOSE gives the server's file back
  pli::kvx<KVX_GET_FILE_INFO>(pli::kKvxGetFileInfo)(ofd, info);
  if (info->organization < 0 || info->organization > 2) {
    pli::open_failure(c, 45);
    return;
  }
  static constexpr uint8_t kOrganizations[] = {128, 32, 64};
  f->organization = kOrganizations[info->organization];
  take_key_options();
  // 6.
  f->access_method = 0x38;
  f->statement_flags |= 0x08;
  f->state_flags |= 0x80;
  if (o.option5 & 0x07) {
    const uint8_t share = (o.option5 & 0x01) ? 3 : (o.option5 & 0x02) ? 1 : 0;
    f->sharing_flags = static_cast<uint8_t>((f->sharing_flags & ~0x0C) | (share << 2));
  }
  f->physical_length = kBlockSize;
  const bool descending = info->primary != nullptr && info->primary->descending == 1;
  if (descending)
    f->record_flags |= 0x80;
  else
    f->record_flags &= static_cast<uint8_t>(~0x80);
  const uint8_t org = f->organization;
  pli::install_record_driver(f,
                             org == 32   ? pliTransmitKvxRelative
                             : org == 64 ? pliTransmitKvxIndexed
                                         : pliTransmitKvxConsecutive,
                             org == 32 || org == 64, org == 64);
  // 7. The I/O area: the node, the record descriptor and its data, then the
  // key descriptor and its data, a key-length work area and the last key.
  const auto k = static_cast<size_t>(std::max<int16_t>(f->key_length, 0));
  // The key descriptor after the record keeps its words aligned.
  const size_t record = (static_cast<size_t>(f->logical_length) + KVX_RECORD_HEAD + 7) / 8 * 8;
  const size_t size = pli::kKvxRecordOffset + record + KVX_KEY_HEAD + 3 * k + 64;
  auto *area = static_cast<char *>(ORXPPGDA(static_cast<uint32_t>(size)));
  std::memset(area, 0, size);
  auto *node = reinterpret_cast<PLI_TRANSMIT_NODE *>(area);
  f->io_area = area;
  f->node_list = node;
  node->record_buffer = area + pli::kKvxRecordOffset;
  f->record_buffer = node->record_buffer;
  KVX_BUFFER *descriptor = pli::record_descriptor(node);
  descriptor->data = pli::record_data(node);
  descriptor->capacity = f->logical_length;
  // The key descriptor's data, then the key area (at least the 4 bytes of an
  // entry sequence number) and the key save area.
  auto *key = reinterpret_cast<KVX_BUFFER *>(node->record_buffer + record);
  key->data = reinterpret_cast<char *>(key) + KVX_KEY_HEAD;
  key->capacity = static_cast<int32_t>(k);
  pli::kvx_node(node)->key_descriptor = key;
  pli::kvx_node(node)->key_area = static_cast<char *>(key->data) + k + 4;
  f->record_cell = pli::kvx_node(node)->key_area + std::max<size_t>(k, 4);
  // 8. TYPE CRLF: a fixed part (all fields but the last) and a variable rest,
  // built in a work buffer.
  if (f->type == 3 && org != 32) {
    pli::KvxNode *kn = pli::kvx_node(node);
    for (int32_t i = 0; i + 1 < info->field_count; ++i)
      kn->fixed_part += info->fields[i].length;
    kn->fixed_part = std::min(kn->fixed_part, f->logical_length);
    kn->variable_rest = f->logical_length - kn->fixed_part;
    const auto work = static_cast<uint32_t>(f->logical_length + 8);
    kn->work = static_cast<char *>(ORXPPGDA(work));
    std::memset(kn->work, 0, work);
  }
  // 9. RELATIVE files: where the record number lies among the fields, and a
  // work buffer for the record image.
  if (org == 32) {
    pli::KvxNode *kn = pli::kvx_node(node);
    const char *key_field = info->primary != nullptr ? info->primary->key_field : nullptr;
    int32_t offset = 0, at = 0;
    for (; at < info->field_count; ++at) {
      const KVX_FIELD &field = info->fields[at];
      if (key_field != nullptr && field.name != nullptr && std::strcmp(field.name, key_field) == 0)
        break;
      offset += field.length;
    }
    kn->number_offset = offset;
    kn->layout = at == 0 ? 1 : at == info->field_count - 1 ? 2 : 3;
    const auto work = static_cast<uint32_t>(f->logical_length + 4);
    kn->work = static_cast<char *>(ORXPPGDA(work));
    std::memset(kn->work, 0, work);
    f->record_cell = &kn->current;
  }
  // 10. Organization checks.
  const bool genkey = (f->format_flags & 0x80) != 0;
  const bool key_given = f->key_length > 0 || (f->format_flags & 0x04);
  bool bad;
  if (consecutive(org))
    bad = (a & PLI_ATTR_DIRECT) || genkey || key_given;
  else if (org == 32)
    bad = genkey || key_given;
  else
    bad = (a & PLI_ATTR_DIRECT) && genkey;
  if (bad) {
    pli::open_failure(c, 34);
    return;
  }
  // 11. Positioning of a SEQUENTIAL file.
  if (!(a & PLI_ATTR_SEQUENTIAL))
    return;
  const bool bkwd = (f->format_flags & 0x10) != 0;
  if (!consecutive(org) && bkwd && descending)
    return;
  const int32_t result = pli::kvx<KVX_SELECT_KEY_RANGE>(pli::kKvxSelectKeyRange)(
      ofd, info->primary_index, 0, nullptr, 1, nullptr, bkwd ? 1 : 0);
  if (!consecutive(org) && !bkwd)
    return;
  if (result != 0 && static_cast<uint32_t>(result) != KVX_END) {
    if ((a & PLI_ATTR_RECORD) && bkwd)
      pli::open_failure(c, 204);
    else
      pli::open_failure(c, 51, 77);
  }
}

void pliCloseKvx(PLI_FCB *fcb) {
  if (auto close = pli::kvx<KVX_OFD_CALL>(pli::kKvxCloseOfd))
    close(fcb->handle);
  if (fcb->io_area != nullptr) {
    void *work = pli::kvx_node(static_cast<PLI_TRANSMIT_NODE *>(fcb->io_area))->work;
    if (work != nullptr)
      ORXPPGDL(0, &work);
  }
  void *info = reinterpret_cast<void *>(fcb->position_word1);
  if (info != nullptr)
    ORXPPGDL(0, &info);
  fcb->position_word1 = 0;
}

} // extern "C"
