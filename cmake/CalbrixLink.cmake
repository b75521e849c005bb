# How the calbrix binary is linked: C++'s runtime and the compiler's support
# library built in (-static-libstdc++ -static-libgcc), and the sections that
# nothing calls left out (--gc-sections). The loader then opens and binds
# libc and libtinfo only (libpng and giflib come when a picture is written,
# src/picture/on_demand): about a fourth of the instructions before main and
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

function(calbrix_link_options target)
  if(EMSCRIPTEN OR CALBRIX_SANITIZE OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    return()
  endif()
  target_link_options(${target} PRIVATE LINKER:--gc-sections)
  if(CALBRIX_STATIC_CXX_RUNTIME)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
