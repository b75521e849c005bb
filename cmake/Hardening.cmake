# The hardening Debian builds its packages with (dpkg-buildflags with
# hardening=+all): fortified libc calls, the stack protector, and read-only
# relocations bound at start-up (relro, bindnow). For every native target, so
# that the binary scripts/run builds is the one the .deb holds. Fortify needs
# the optimiser, so a Debug build leaves it out, and the sanitizers' own
# checks stand in for it in their builds (it would hide calls from them).
if(NOT EMSCRIPTEN)
  add_compile_options(-fstack-protector-strong)
  if(NOT CALBRIX_SANITIZE AND NOT CALBRIX_FUZZ)
    add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  endif()
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
