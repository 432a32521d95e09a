// The tree-node entries of arrays: the root node, the element count, element
// nodes and their display names.
#include "expression_entries.hpp"
#include "references.hpp"

#include "orxws20.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace plieval;

namespace {

// DBGQUERYARRAYELEMENTINFO leaves the subscripts of its element here for DBGARRAYELEMENTFULLNAME,
// which is given the array's handle and no element; a name therefore describes the element queried
// last. A name in nameBuffer lasts until the next one is built.
int32_t subscripts[15];
uint32_t subscriptCount = 0;
char nameBuffer[260];

struct Dim {
  int32_t lower, extent, stride;
};

// Word 2 of the descriptor is the number of dimensions, and from word 4 on each has three words,
// so the second dimension lies in words 7 to 9. The node must have a descriptor and dims room for
// 15 entries; a larger count fails before anything is stored.
uint32_t dimensionsOf(const EXP_OPERAND *node, Dim *dims) {
  const auto *d = static_cast<const uint8_t *>(node->array_descriptor);
  const uint32_t n = word(d, 2);
  if (n > 15)
    fail(0);
  for (uint32_t i = 0; i < n; ++i) {
    dims[i].lower = static_cast<int32_t>(word(d, 4 + 3 * i));
    dims[i].extent = static_cast<int32_t>(word(d, 5 + 3 * i));
    dims[i].stride = static_cast<int32_t>(word(d, 6 + 3 * i));
  }
  return n;
}

uint32_t elementCount(const EXP_OPERAND *node) {
  Dim dims[15];
  const uint32_t n = dimensionsOf(node, dims);
  uint64_t count = n == 0 ? static_cast<uint32_t>(std::max(dims[0].extent, 0)) : 1;
  for (uint32_t i = 0; i < n; ++i) {
    if (dims[i].extent < 0)
      fail(0);
    // Both factors fit in 32 bits, so the 64-bit product is exact when it is tested: 65536 by
    // 65536 gives 4294967296, one more than UINT32_MAX. An extent of 0 makes the count 0.
    count *= static_cast<uint32_t>(dims[i].extent);
    if (count > UINT32_MAX)
      ORXPERFO(); // the product overflows
  }
  return static_cast<uint32_t>(count);
}

// ORXPCI2C sets the digits against the end of the buffer and returns the first character, so -12
// starts at buffer + 11 and gives 3.
size_t decimalWidth(int32_t v) {
  char buffer[14];
  const char *first = ORXPCI2C(v, buffer);
  return static_cast<size_t>(buffer + sizeof buffer - first);
}

} // namespace

extern "C" {

uint16_t DBGBUILDROOTNODEINFO(TypeResultInfo info, TreeNodeInfo *root) {
  return guarded("DBGBUILDROOTNODEINFO", uint16_t{15}, [&]() -> uint16_t {
    EXP_OPERAND *operand = resultOf(info)->operand;
    // The handle is the result's own operand, not a copy, so a value stored through the root node
    // is also what the result shows afterwards.
    operand->flags |= o_root;
    *root = reinterpret_cast<TreeNodeInfo>(operand);
    return 14;
  });
}

uint16_t DBGQUERYSTRUCTINFO(TypeResultInfo, TreeNodeInfo handle, uint32_t *count) {
  return guarded("DBGQUERYSTRUCTINFO", uint16_t{19}, [&]() -> uint16_t {
    const EXP_OPERAND *node = nodeOf(handle);
    if (node == nullptr)
      return 19;
    *count = node->member_count;
    return 18;
  });
}

uint16_t DBGQUERYSTRUCTELEMENTINFO(TypeResultInfo info, TreeNodeInfo handle, uint32_t index,
                                   TreeNodeInfo *element, const char **name) {
  return guarded("DBGQUERYSTRUCTELEMENTINFO", uint16_t{25}, [&]() -> uint16_t {
    const EXP_OPERAND *node = nodeOf(handle);
    const EXPR_RESULT *result = resultOf(info);
    if (node == nullptr || result == nullptr || node->kind != 2 || node->member_count == 0)
      return 25;
    PINITIALCONTEXT = result->context;
    POPERANDCONTEXT = result->context;
    *element = reinterpret_cast<TreeNodeInfo>(STRUCT_MEMBER(node, result->snapshot, index, name));
    return 24;
  });
}

uint16_t DBGUPDATETREEVALUE(DbgContext context, EvalResultInfo info, TreeNodeInfo handle, uint16_t,
                            const char *text) {
  clearRefusal();
  return guarded("DBGUPDATETREEVALUE", uint16_t{48}, [&]() -> uint16_t {
    EXP_OPERAND *node = nodeOf(handle);
    const EXPR_RESULT *result = resultOf(info);
    if (node == nullptr || result == nullptr ||
        !(node->kind == 4 || (node->kind == 1 && node->storage_class != 9)))
      return 66;
    ExprIntRep rep = nullptr;
    if (text == nullptr || DBGBUILDEXPRINTREP(text, context, 0, 0, &rep) != 0)
      return 47;
    TypeResultInfo valued = nullptr;
    if (DBGVALIDATEEXPR(rep, context, &valued) != 2 || valued == nullptr) {
      DBGFREEEXPRINTREP(rep);
      return 47;
    }
    // This operand belongs to valued, which is why valued and rep are freed after the conversion
    // and not here.
    const EXP_OPERAND *value = resultOf(valued)->operand;
    // 46 stands for a stored value. A structure or array as value gives 49, a value of kind 0
    // gives 47, and a node without bytes, a failed conversion or an incomplete write gives 48.
    uint16_t code = 46;
    if (value->kind == 2) {
      code = 49;
    } else if (value->kind == 0 || node->data == nullptr || node->data_size == 0) {
      code = value->kind == 0 ? 47 : 48;
    } else {
      // The new value goes into a copy first: the node and the debuggee keep
      // their bytes unless the conversion and the write both succeed.
      auto *bytes = static_cast<uint8_t *>(GET_STG(node->data_size, keep_pool));
      // Starting from the present bytes means that those the conversion leaves alone are written
      // back as they were.
      std::memcpy(bytes, node->data, node->data_size);
      EXP_OPERAND target = *node;
      target.data = bytes;
      uint32_t written = 0;
      // The order of the tests keeps a failed conversion from reaching the debuggee. A write that
      // reports fewer bytes than data_size counts as failed too.
      if (ORXQEXPF(&target, value, result->snapshot) != 0 || DBGEXPRWRITEMEMORY == nullptr ||
          DBGEXPRWRITEMEMORY(node->context, node->address, node->data_size, bytes, &written) != 0 ||
          written != node->data_size)
        code = 48;
      else
        std::memcpy(node->data, bytes, node->data_size);
      FREE_STG(bytes, node->data_size);
    }
    DBGFREETYPERESULTINFO(valued);
    DBGFREEEXPRINTREP(rep);
    return code;
  });
}

uint16_t DBGQUERYARRAYINFO(TypeResultInfo, TreeNodeInfo handle, uint32_t *count,
                           uint32_t *first_index) {
  return guarded("DBGQUERYARRAYINFO", uint16_t{21}, [&]() -> uint16_t {
    const EXP_OPERAND *node = nodeOf(handle);
    if (node == nullptr || node->array_descriptor == nullptr)
      return 21;
    *count = elementCount(node);
    *first_index = 1;
    return 20;
  });
}

uint16_t DBGQUERYARRAYELEMENTINFO(TypeResultInfo, TreeNodeInfo handle, uint32_t number,
                                  TreeNodeInfo *element) {
  return guarded("DBGQUERYARRAYELEMENTINFO", uint16_t{27}, [&]() -> uint16_t {
    const EXP_OPERAND *node = nodeOf(handle);
    if (node == nullptr || node->array_descriptor == nullptr)
      return 27;
    // Element numbers count from 1 to the element count; no other is one.
    if (number == 0 || number > elementCount(node))
      return 27;
    Dim dims[15];
    const uint32_t n = dimensionsOf(node, dims);
    // The subscripts of the element, the last dimension running fastest.
    uint32_t rest = number - 1;
    // For bounds (1:2, 0:2) the extents are 2 and 3. Element 5 gives rest 4: the last subscript is
    // 0 + 4 % 3 = 1, rest becomes 1, and the first is 1 + 1 % 2 = 2, so the element is (2,1). The
    // check against elementCount has ruled out an extent of 0, which would divide by zero here.
    for (uint32_t i = n; i > 0; --i) {
      const auto extent = static_cast<uint32_t>(dims[i - 1].extent);
      subscripts[i - 1] = dims[i - 1].lower + static_cast<int32_t>(rest % extent);
      rest /= extent;
    }
    subscriptCount = n;
    // The distance is counted from the lower bounds: with strides 12 and 4, element (2,1) above
    // lies 1 * 12 + 1 * 4 = 16 bytes in. The sum is kept in 64 bits and cut to an address
    // afterwards.
    int64_t offset = 0;
    for (uint32_t i = 0; i < n; ++i)
      offset += int64_t{subscripts[i] - dims[i].lower} * dims[i].stride;
    EXP_OPERAND *copy = keepOperand(node);
    copy->kind = 1;
    // The element shares its array's records; its value is its own.
    copy->flags |= o_shared;
    copy->array_descriptor = nullptr;
    copy->data = nullptr;
    copy->data_size = 0;
    // The array's address is that of its first element.
    const int64_t first = int64_t{node->address} + offset;
    copy->address = static_cast<uint32_t>(first);
    // An element that is empty, too large to copy or unreadable is still returned with 26, but
    // without data.
    const uint32_t size = OPERAND_BYTE_SIZE(copy);
    if (size != 0 && size <= kMaxDebuggeeCopy) {
      auto *buffer = static_cast<uint8_t *>(GET_STG(size, keep_pool));
      POPERANDCONTEXT = node->context;
      if (readDebuggee(copy->address, size, buffer)) {
        copy->data = buffer;
        copy->data_size = size;
      } else {
        FREE_STG(buffer, size);
      }
    }
    *element = reinterpret_cast<TreeNodeInfo>(copy);
    return 26;
  });
}

const char *DBGARRAYELEMENTFULLNAME(TypeResultInfo, TreeNodeInfo handle, const char *parent,
                                    uint32_t) {
  return guarded(
      "DBGARRAYELEMENTFULLNAME", static_cast<const char *>(nullptr), [&]() -> const char * {
        const EXP_OPERAND *node = nodeOf(handle);
        if (node == nullptr || node->array_descriptor == nullptr)
          return nullptr;
        Dim dims[15];
        const uint32_t n = dimensionsOf(node, dims);
        std::string text = parent != nullptr ? parent : "";
        text += "(";
        for (uint32_t i = 0; i < n && i < subscriptCount; ++i) {
          const int32_t upper = dims[i].lower + dims[i].extent - 1;
          // Subscripts are padded on the left to the wider of the two bounds, so the names of one
          // array line up: with bounds (1:10) element 3 is shown as ( 3).
          const size_t width = std::max(decimalWidth(upper), decimalWidth(dims[i].lower));
          char buffer[14];
          const char *first = ORXPCI2C(subscripts[i], buffer);
          std::string field(first, static_cast<size_t>(buffer + sizeof buffer - first));
          if (field.size() < width)
            field.insert(0, width - field.size(), ' ');
          text += (i ? "," : "") + field;
        }
        text += ")";
        // A name that would not fit the buffer is not given.
        if (text.size() + 1 > sizeof nameBuffer)
          return nullptr;
        std::memcpy(nameBuffer, text.c_str(), text.size() + 1);
        return nameBuffer;
      });
}

} // extern "C"
