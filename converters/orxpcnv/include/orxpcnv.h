/* Bitmap, icon and pointer files of Windows and Kavos: readers and writers. */
#ifndef ORXPCNV_H
#define ORXPCNV_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One image as a reader returns it and a writer takes it. The pointers point
   into the buffer the reader returned. Colour tables hold 4-byte entries
   (blue, green, red, 0). */
typedef struct ImageRecord {
  unsigned char callerArea[100];
  int32_t hotspotX;
  int32_t hotspotY;
  uint32_t displayWidth;
  uint32_t displayHeight;
  /* This and the other three pointers are borrowed from the reader's buffer. Copying a record
     copies the pointers, not the pixels, so a copy lives no longer than the original. */
  unsigned char *colourHeader;
  unsigned char *colourBits;
  int32_t colourBitsSize;
  int32_t colourCount;
  int32_t width;
  int32_t height;
  uint32_t planes;
  int32_t bitCount;
  /* Held in the record itself, unlike the pixels. 256 entries are enough for 8 bits per pixel;
     images of 16, 24 or 32 bits have no palette by paletteSize() in bytes.h. */
  unsigned char colourTable[256][4];
  unsigned char *maskHeader;
  unsigned char *maskBits;
  int32_t maskBitsSize;
  int32_t maskColourCount;
  int32_t maskWidth;
  /* A 32 x 32 image thus has 64 mask rows. At 1 bit per pixel, with rows padded to 4 bytes, that
     makes 64 * 4 = 256 bytes. */
  int32_t maskHeight; /* twice the image height */
  uint32_t maskPlanes;
  int32_t maskBitCount;
  unsigned char maskColourTable[2][4];
  unsigned char reserved[84];
  int32_t selected;
} ImageRecord;

/* The readers take no array length, so the caller's array must have room for this many records. */
#define ORXPCNV_MAX_IMAGES 32

/* Writers return 0, or the error number of the failing file operation. */
int SaveKavosBitmap(const char *fileName, const void *bits, int32_t bitsSize, int32_t width,
                    int32_t height, int32_t colourCount, uint32_t planes, int32_t bitCount,
                    const void *colourTable);
int SaveKavosIcon(const char *fileName, const void *colourBits, int32_t colourBitsSize,
                  int32_t width, int32_t height, int32_t colourCount, uint32_t planes,
                  int32_t bitCount, const void *colourTable, const void *maskBits,
                  int32_t maskBitsSize, int32_t maskWidth, int32_t maskHeight,
                  int32_t maskColourCount, uint32_t maskPlanes, int32_t maskBitCount,
                  const void *maskColourTable);
/* The hotspot stands between the colour table and the mask. Many neighbouring parameters share the
   type int32_t, so the compiler won't notice two that are swapped. */
int SaveKavosPointer(const char *fileName, const void *colourBits, int32_t colourBitsSize,
                     int32_t width, int32_t height, int32_t colourCount, uint32_t planes,
                     int32_t bitCount, const void *colourTable, int32_t hotspotX, int32_t hotspotY,
                     const void *maskBits, int32_t maskBitsSize, int32_t maskWidth,
                     int32_t maskHeight, int32_t maskColourCount, uint32_t maskPlanes,
                     int32_t maskBitCount, const void *maskColourTable);
int SaveWinBitmap(const char *fileName, const void *bits, int32_t bitsSize, int32_t width,
                  int32_t height, int32_t colourCount, uint32_t planes, int32_t bitCount,
                  const void *colourTable);
/* Unlike the Kavos writer, this one takes no mask colour count or table, and asks for a header
   width and height in place of the mask's. */
int SaveWinIcon(const char *fileName, const void *colourBits, int32_t colourBitsSize, int32_t width,
                int32_t height, int32_t colourCount, uint32_t planes, int32_t bitCount,
                const void *colourTable, const void *maskBits, int32_t maskBitsSize,
                int32_t headerWidth, int32_t headerHeight, uint32_t maskPlanes,
                int32_t maskBitCount);
int SaveWinPointer(const char *fileName, const void *colourBits, int32_t colourBitsSize,
                   int32_t width, int32_t height, int32_t colourCount, uint32_t planes,
                   int32_t bitCount, const void *colourTable, int32_t hotspotX, int32_t hotspotY,
                   const void *maskBits, int32_t maskBitsSize, int32_t headerWidth,
                   int32_t headerHeight, uint32_t maskPlanes, int32_t maskBitCount);
/* Group writers take whole records, so the buffer behind the records must still be allocated
   during the call. Windows has them for icons and pointers only; Kavos has one for bitmaps too. */
int SaveWinGroupIcon(const char *fileName, const ImageRecord *records, int32_t count);
int SaveWinGroupPointer(const char *fileName, const ImageRecord *records, int32_t count);
int SaveKavosGroupBitmap(const char *fileName, const ImageRecord *records, int32_t count);
int SaveKavosGroupIcon(const char *fileName, const ImageRecord *records, int32_t count);
int SaveKavosGroupPointer(const char *fileName, const ImageRecord *records, int32_t count);

/* Readers fill up to 32 records and return the buffer they point into, or 0. */
void *pbGetBitmap(const char *fileName, ImageRecord *records, int32_t *imageCount, int32_t *isArray,
                  int32_t *fromWindows, int32_t *header64);
/* One reader serves both kinds, and wantIcon says which is wanted. Keep the returned pointer: it
   is the buffer itself, which FreeImage needs, and the records don't hold it. */
void *pbGetIconPointer(const char *fileName, int32_t wantIcon, ImageRecord *records,
                       int32_t *imageCount, int32_t *isArray, int32_t *fromWindows,
                       int32_t *header64);
/* Call it once per buffer, after the last use of the records filled with it, since their header
   and bits pointers dangle from then on. */
void FreeImage(void *buffer);

#ifdef __cplusplus
}
#endif

#endif
