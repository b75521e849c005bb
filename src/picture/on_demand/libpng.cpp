// The functions of libpng that the PNG writer calls, as stand-ins that open
// libpng the first time one is called and pass the call on. When libpng
// cannot be opened png_create_write_struct returns null with errno ELIBACC
// ("Can not access a needed shared library"), or the limit that kept it
// from opening (EMFILE: too many open files), so the write fails with that
// message and the next picture tries again; the others are only reached
// once it has succeeded.
#include <png.h>

#include <cstdlib>

#include "picture/on_demand/shared_library.h"

namespace {

enum Function {
  create_write_struct,
  get_error_ptr,
  longjmp_,
  create_info_struct,
  set_longjmp_fn,
  destroy_write_struct,
  init_io,
  set_ihdr,
  set_plte,
  write_info,
  set_packing,
  write_image,
  write_end,
  function_count
};

constexpr const char* names[function_count] = {"png_create_write_struct",
                                               "png_get_error_ptr",
                                               "png_longjmp",
                                               "png_create_info_struct",
                                               "png_set_longjmp_fn",
                                               "png_destroy_write_struct",
                                               "png_init_io",
                                               "png_set_IHDR",
                                               "png_set_PLTE",
                                               "png_write_info",
                                               "png_set_packing",
                                               "png_write_image",
                                               "png_write_end"};

// The library this build was compiled against: libpng16.so.16.
#define CALBRIX_STRING(x) #x
#define CALBRIX_SONAME(n) "libpng" CALBRIX_STRING(n) ".so." CALBRIX_STRING(n)
constexpr char soname[] = CALBRIX_SONAME(PNG_LIBPNG_VER_DLLNUM);

void* const* functions() {
  return picture::on_demand::functions<soname, names>();
}

// The function in `slot`, with the type of the libpng function `F`.
template <auto F>
auto real(Function slot) {
  return reinterpret_cast<decltype(F)>(functions()[slot]);
}

}  // namespace

extern "C" {

png_structp png_create_write_struct(png_const_charp user_png_ver, png_voidp error_ptr,
                                    png_error_ptr error_fn, png_error_ptr warn_fn) {
  if (!functions()) return nullptr;
  return real<&::png_create_write_struct>(create_write_struct)(user_png_ver, error_ptr, error_fn,
                                                               warn_fn);
}

png_voidp png_get_error_ptr(png_const_structrp png_ptr) {
  return real<&::png_get_error_ptr>(get_error_ptr)(png_ptr);
}

void png_longjmp(png_const_structrp png_ptr, int val) {
  real<&::png_longjmp>(longjmp_)(png_ptr, val);
  std::abort();  // libpng's own never returns
}

png_infop png_create_info_struct(png_const_structrp png_ptr) {
  return real<&::png_create_info_struct>(create_info_struct)(png_ptr);
}

jmp_buf* png_set_longjmp_fn(png_structrp png_ptr, png_longjmp_ptr longjmp_fn, size_t jmp_buf_size) {
  return real<&::png_set_longjmp_fn>(set_longjmp_fn)(png_ptr, longjmp_fn, jmp_buf_size);
}

void png_destroy_write_struct(png_structpp png_ptr_ptr, png_infopp info_ptr_ptr) {
  real<&::png_destroy_write_struct>(destroy_write_struct)(png_ptr_ptr, info_ptr_ptr);
}

void png_init_io(png_structrp png_ptr, png_FILE_p fp) {
  real<&::png_init_io>(init_io)(png_ptr, fp);
}

void png_set_IHDR(png_const_structrp png_ptr, png_inforp info_ptr, png_uint_32 width,
                  png_uint_32 height, int bit_depth, int color_type, int interlace_method,
                  int compression_method, int filter_method) {
  real<&::png_set_IHDR>(set_ihdr)(png_ptr, info_ptr, width, height, bit_depth, color_type,
                                  interlace_method, compression_method, filter_method);
}

void png_set_PLTE(png_structrp png_ptr, png_inforp info_ptr, png_const_colorp palette,
                  int num_palette) {
  real<&::png_set_PLTE>(set_plte)(png_ptr, info_ptr, palette, num_palette);
}

void png_write_info(png_structrp png_ptr, png_const_inforp info_ptr) {
  real<&::png_write_info>(write_info)(png_ptr, info_ptr);
}

void png_set_packing(png_structrp png_ptr) {
  real<&::png_set_packing>(set_packing)(png_ptr);
}

void png_write_image(png_structrp png_ptr, png_bytepp image) {
  real<&::png_write_image>(write_image)(png_ptr, image);
}

void png_write_end(png_structrp png_ptr, png_inforp info_ptr) {
  real<&::png_write_end>(write_end)(png_ptr, info_ptr);
}

}  // extern "C"
