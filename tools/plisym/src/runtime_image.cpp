// Layout of the run-time blocks behind _SFI.
#include "plisym.hpp"

namespace plisym {

namespace {

// Turns a RuntimeImage into segments of bytes with their addresses. All addresses are assigned
// before any block is filled, so a block can point at one emitted after it. The chain runs from
// the _SFI in the frame to block 1, on to block 2, and from these two to the optional tables.
// Words are stored little-endian.
constexpr uint32_t kSfiSize = 24, kBlock1Size = 52, kBlock2Size = 36;

uint32_t align16(uint32_t n) { return (n + 15) & ~uint32_t{15}; }

} // namespace

// Does no range check: four bytes must exist at the offset. Each byte is widened before its shift
// so that the one moved by 24 cannot overflow a signed int.
uint32_t readWord(const Bytes &bytes, size_t offset) {
  return uint32_t{bytes[offset]} | uint32_t{bytes[offset + 1]} << 8 |
         uint32_t{bytes[offset + 2]} << 16 | uint32_t{bytes[offset + 3]} << 24;
}

// Least significant byte first: 0xFFFFFFFB is stored as FB FF FF FF.
void writeWord(Bytes &bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

Table identityTable() {
  Table t{};
  for (int i = 0; i < 256; ++i)
    t[i] = static_cast<uint8_t>(i);
  return t;
}

// Bytes not listed here stay in class 0.
Table programClasses() {
  Table t{};
  t['|'] = 1;
  t['^'] = 2;
  t['~'] = 2;
  t[0xAC] = 2;
  return t;
}

std::vector<Segment> layout(const RuntimeImage &image, Placement *placement) {
  Placement where;
  uint32_t next = image.blocks;
  // Hands out the current address, then rounds the next one up to 16. With blocks at 0x1000, block
  // 1 gets 0x1000, block 2 0x1040 and the next table 0x1070.
  auto place = [&](uint32_t size) {
    const uint32_t at = next;
    next = align16(next + size);
    return at;
  };
  where.sfi = image.frame_base + image.sfi_offset;
  where.block1 = place(kBlock1Size);
  where.block2 = place(kBlock2Size);
  if (!image.word_table.empty())
    where.word_table = place(static_cast<uint32_t>(image.word_table.size() * 4));
  if (!image.byte_area.empty())
    where.byte_area = place(static_cast<uint32_t>(image.byte_area.size()));
  if (image.translation)
    where.translation = place(256);
  if (image.classes)
    where.classes = place(256);

  std::vector<Segment> segments;
  Bytes frame(image.frame_size, 0);
  // A frame too short for the whole _SFI stays zero, since writeWord would run past its end.
  if (image.sfi_offset + kSfiSize <= frame.size()) {
    writeWord(frame, image.sfi_offset + 12, image.sfi_frame_word.value_or(image.frame_base));
    writeWord(frame, image.sfi_offset + 16, image.enclosing_sfi);
    writeWord(frame, image.sfi_offset + 20, where.block1);
  }
  segments.push_back({image.frame_base, std::move(frame)});

  Bytes block1(kBlock1Size, 0);
  writeWord(block1, 12, where.translation);
  writeWord(block1, 16, image.block1_word4);
  writeWord(block1, 20, where.block2);
  writeWord(block1, 24, image.type_table);
  // A claimed count changes only this word; the table emitted below keeps its real size.
  writeWord(block1, 44,
            image.claimed_word_count.value_or(static_cast<uint32_t>(image.word_table.size())));
  writeWord(block1, 48, where.word_table);
  segments.push_back({where.block1, std::move(block1)});

  Bytes block2(kBlock2Size, 0);
  writeWord(block2, 0, image.block2_word0);
  writeWord(block2, 4, where.classes);
  block2[8] = image.option8;
  block2[10] = image.option10;
  writeWord(block2, 28,
            image.claimed_byte_length.value_or(static_cast<uint32_t>(image.byte_area.size())));
  writeWord(block2, 32, where.byte_area);
  segments.push_back({where.block2, std::move(block2)});

  // Address zero marks a table that was not placed.
  if (where.word_table != 0) {
    Bytes words(image.word_table.size() * 4);
    for (size_t i = 0; i < image.word_table.size(); ++i)
      writeWord(words, 4 * i, image.word_table[i]);
    segments.push_back({where.word_table, std::move(words)});
  }
  if (where.byte_area != 0)
    segments.push_back({where.byte_area, image.byte_area});
  if (image.translation)
    segments.push_back(
        {where.translation, Bytes(image.translation->begin(), image.translation->end())});
  if (image.classes)
    segments.push_back({where.classes, Bytes(image.classes->begin(), image.classes->end())});
  if (placement != nullptr)
    *placement = where;
  return segments;
}

} // namespace plisym
