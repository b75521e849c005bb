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

function(calbrix_link_options target)
  if(EMSCRIPTEN OR CALBRIX_SANITIZE OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    return()
  endif()
  target_link_options(${target} PRIVATE LINKER:--gc-sections)
  if(CALBRIX_STATIC_CXX_RUNTIME)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
