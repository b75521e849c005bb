# The hardening Debian builds its packages with (dpkg-buildflags with
# hardening=+all): fortified libc calls, the stack protector, stack clash
# protection (a frame larger than a page is probed page by page, so that it
# cannot jump the guard below the stack), control-flow protection (CET: the
# indirect-branch targets and shadow-stack marks of x86; -fcf-protection is
# only taken where the compiler has it for the target), and read-only
# relocations bound at start-up (relro, bindnow). For every native target,
# so that the binary scripts/run builds is the one the .deb holds. Fortify
# needs the optimiser, so a Debug build leaves it out, and the sanitizers'
# own checks stand in for it in their builds (it would hide calls from
# them).
include(CheckCXXCompilerFlag)
if(NOT EMSCRIPTEN)
  add_compile_options(-fstack-protector-strong)
  foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "CALBRIX_HAS${flag}" has_flag)
    check_cxx_compiler_flag(${flag} ${has_flag})
    if(${has_flag})
      add_compile_options(${flag})
    endif()
  endforeach()
  if(NOT CALBRIX_SANITIZE AND NOT CALBRIX_FUZZ)
    add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  endif()
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
