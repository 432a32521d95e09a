// Kavos bitmap, icon and pointer files (single or array) into image records.
#pragma once

#include "bytes.h"
#include "orxpcnv.h"

namespace orxpcnv {

enum class ImageKind { Bitmap, IconPointer };

struct ReadRequest {
  ImageKind kind = ImageKind::Bitmap;
  std::uint32_t infoSize = 64;   // 12 or 64
  const char *colourType = "CI"; // icons and pointers: the type that carries a colour image
};

// Fills the records from a Kavos file held in BUFFER; returns the number of
// images (0 when the file is not a valid Kavos file of the requested kind).
int readKavos(unsigned char *buffer, std::uint64_t size, const ReadRequest &request,
              ImageRecord *records, bool &isArray);

// The information-header size that marks FILE as a Kavos file, or 0.
std::uint32_t kavosForm(const ByteView &file, ImageKind kind);

} // namespace orxpcnv
