// The functions of giflib that the GIF writer calls, as stand-ins that open
// giflib the first time one is called and pass the call on. When giflib
// cannot be opened EGifOpenFileHandle fails with E_GIF_ERR_OPEN_FAILED and
// errno ELIBACC ("Can not access a needed shared library"), or the limit
// that kept it from opening (EMFILE: too many open files), which the writer
// reports; the next picture tries again. The others are only reached once
// it has succeeded.
#include <gif_lib.h>

#include "picture/on_demand/shared_library.h"

namespace {

// Each enumerator is an index into both names and the table of looked-up addresses, so the two
// lists must keep the same order: put_line is 12, and names[12] is "EGifPutLine". A swapped pair
// would still compile and call the wrong function through the wrong type. function_count stays
// last because it sizes names.
enum Function {
  error_string,
  open_file_handle,
  make_map_object,
  set_gif_version,
  put_screen_desc,
  free_map_object,
  put_extension_leader,
  put_extension_block,
  put_extension_trailer,
  gcb_to_extension,
  put_extension,
  put_image_desc,
  put_line,
  close_file,
  function_count
};

// The fixed size makes one name too many a compile error, but one too few leaves a null pointer at
// the end, which dlsym would then be given.
constexpr const char* names[function_count] = {"GifErrorString",
                                               "EGifOpenFileHandle",
                                               "GifMakeMapObject",
                                               "EGifSetGifVersion",
                                               "EGifPutScreenDesc",
                                               "GifFreeMapObject",
                                               "EGifPutExtensionLeader",
                                               "EGifPutExtensionBlock",
                                               "EGifPutExtensionTrailer",
                                               "EGifGCBToExtension",
                                               "EGifPutExtension",
                                               "EGifPutImageDesc",
                                               "EGifPutLine",
                                               "EGifCloseFile"};

// The library this build was compiled against: giflib 5 is libgif.so.7.
static_assert(GIFLIB_MAJOR == 5, "giflib 5's library is libgif.so.7");
// A named array because a string literal cannot be a template argument, and functions below passes
// this one as such.
constexpr char soname[] = "libgif.so.7";

// The lookup behind this runs once, in a static initializer, so later calls return the same table,
// or null again after a failed load.
void* const* functions() {
  return picture::on_demand::functions<soname, names>();
}

// The function in `slot`, with the type of the giflib function `F`.
template <auto F>
auto real(Function slot) {
  return reinterpret_cast<decltype(F)>(functions()[slot]);
}

}  // namespace

extern "C" {

const char* GifErrorString(int ErrorCode) {
  // Checked here because an error text may be asked for after the open has failed, when there is
  // no table to index.
  if (!functions()) return nullptr;
  return real<&::GifErrorString>(error_string)(ErrorCode);
}

GifFileType* EGifOpenFileHandle(const int GifFileHandle, int* Error) {
  if (!functions()) {
    // The caller may pass a null Error; once the library is loaded, the pointer goes to giflib
    // unchanged.
    if (Error) *Error = E_GIF_ERR_OPEN_FAILED;
    return nullptr;
  }
  return real<&::EGifOpenFileHandle>(open_file_handle)(GifFileHandle, Error);
}

// Takes no GifFileType, so nothing in the signature shows that EGifOpenFileHandle must have
// succeeded first; without that, the null table would be indexed.
ColorMapObject* GifMakeMapObject(int ColorCount, const GifColorType* ColorMap) {
  return real<&::GifMakeMapObject>(make_map_object)(ColorCount, ColorMap);
}

void EGifSetGifVersion(GifFileType* GifFile, const bool gif89) {
  real<&::EGifSetGifVersion>(set_gif_version)(GifFile, gif89);
}

// With C linkage there is no overloading, so a parameter list that differs from the one in
// gif_lib.h does not compile.
int EGifPutScreenDesc(GifFileType* GifFile, const int GifWidth, const int GifHeight,
                      const int GifColorRes, const int GifBackGround,
                      const ColorMapObject* GifColorMap) {
  return real<&::EGifPutScreenDesc>(put_screen_desc)(GifFile, GifWidth, GifHeight, GifColorRes,
                                                     GifBackGround, GifColorMap);
}

void GifFreeMapObject(ColorMapObject* Object) {
  real<&::GifFreeMapObject>(free_map_object)(Object);
}

int EGifPutExtensionLeader(GifFileType* GifFile, const int GifExtCode) {
  return real<&::EGifPutExtensionLeader>(put_extension_leader)(GifFile, GifExtCode);
}

int EGifPutExtensionBlock(GifFileType* GifFile, const int GifExtLen, const void* GifExtension) {
  return real<&::EGifPutExtensionBlock>(put_extension_block)(GifFile, GifExtLen, GifExtension);
}

int EGifPutExtensionTrailer(GifFileType* GifFile) {
  return real<&::EGifPutExtensionTrailer>(put_extension_trailer)(GifFile);
}

size_t EGifGCBToExtension(const GraphicsControlBlock* GCB, GifByteType* GifExtension) {
  return real<&::EGifGCBToExtension>(gcb_to_extension)(GCB, GifExtension);
}

int EGifPutExtension(GifFileType* GifFile, const int GifExtCode, const int GifExtLen,
                     const void* GifExtension) {
  return real<&::EGifPutExtension>(put_extension)(GifFile, GifExtCode, GifExtLen, GifExtension);
}

int EGifPutImageDesc(GifFileType* GifFile, const int GifLeft, const int GifTop, const int GifWidth,
                     const int GifHeight, const bool GifInterlace,
                     const ColorMapObject* GifColorMap) {
  return real<&::EGifPutImageDesc>(put_image_desc)(GifFile, GifLeft, GifTop, GifWidth, GifHeight,
                                                   GifInterlace, GifColorMap);
}

int EGifPutLine(GifFileType* GifFile, GifPixelType* GifLine, int GifLineLen) {
  return real<&::EGifPutLine>(put_line)(GifFile, GifLine, GifLineLen);
}

// Closes the file, not the library: the table stays filled, and the next open reuses it.
int EGifCloseFile(GifFileType* GifFile, int* ErrorCode) {
  return real<&::EGifCloseFile>(close_file)(GifFile, ErrorCode);
}

}  // extern "C"
