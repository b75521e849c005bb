# How the calbrix binary is linked: C++'s runtime and the compiler's support
# library built in (-static-libstdc++ -static-libgcc), and the sections that
# nothing calls left out (--gc-sections). The loader then opens and binds
# libc only (libtinfo comes while the terminal's description is read,
# libpng and giflib when a picture is written, src/picture/on_demand): about a fourth of the instructions before main and
# 0.9 MiB less resident than with libstdc++.so and libgcc_s.so, for 0.14 MB
# more binary. Their security fixes reach calbrix
# with its next build, not with the system's libstdc++ (BENCHMARKS.md: Link).
# Off under the sanitizers, whose runtime wants the shared C++ runtime.
option(CALBRIX_STATIC_CXX_RUNTIME "Link libstdc++ and libgcc into calbrix" ON)

# A Release build is optimised across its files when it is linked (-flto):
# the console's and the PC's small calls are made inline where they are
# used, the binary is 30 % smaller and 250 KiB less of it is resident
# (BENCHMARKS.md: Link). Included before the targets are made, as it sets
# their default. Not for the web build, whose toolchain does its own, nor
# under the sanitizers.
option(CALBRIX_LTO "Optimise Release builds across files at link time" ON)
if(CALBRIX_LTO AND CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT EMSCRIPTEN AND NOT CALBRIX_SANITIZE)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT calbrix_lto_supported OUTPUT calbrix_lto_error LANGUAGES CXX)
  if(calbrix_lto_supported)
    set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
  else()
    message(STATUS "calbrix: no link-time optimisation: ${calbrix_lto_error}")
  endif()
endif()

# The functions a terminal session runs are placed together before the rest
# of the code (cmake/start_path.ld, written by scripts/link-order): the
# kernel maps a binary's pages in the 64 KiB around each page used, so the
# start-up's code scattered among the rest made nearly all of the binary's
# code resident (BENCHMARKS.md: Link). Each function in a section of its
# own, so that the linker can place it; GNU ld and gold take the script.
option(CALBRIX_START_PATH_ORDER "Place the code a terminal session runs together" ON)
set(calbrix_start_path_script "${CMAKE_CURRENT_LIST_DIR}/start_path.ld")
if(CALBRIX_START_PATH_ORDER AND NOT EMSCRIPTEN AND NOT CALBRIX_SANITIZE AND
   CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_BUILD_TYPE STREQUAL "Release")
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_LINK_OPTIONS "-Wl,-T,${calbrix_start_path_script}")
  check_cxx_source_compiles("int main() { return 0; }" CALBRIX_LINKER_TAKES_START_PATH)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
endif()

function(calbrix_link_options target)
  if(EMSCRIPTEN OR CALBRIX_SANITIZE OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    return()
  endif()
  target_link_options(${target} PRIVATE LINKER:--gc-sections)
  if(CALBRIX_STATIC_CXX_RUNTIME)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
  if(CALBRIX_START_PATH_ORDER AND CALBRIX_LINKER_TAKES_START_PATH)
    target_link_options(${target} PRIVATE -ffunction-sections
                        "-Wl,-T,${calbrix_start_path_script}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${calbrix_start_path_script}")
  endif()
endfunction()
