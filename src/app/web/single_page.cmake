# Writes the page in one file: index.html with its style sheet and scripts
# inlined, the program's (built with the wasm inside it) among them.
file(READ ${PAGE_DIR}/index.html page)
file(READ ${PAGE_DIR}/calbrix.css style)
file(READ ${PAGE_DIR}/page.js page_script)
file(READ ${PROGRAM} program)

# The program built with the wasm inside fetches no calbrix.wasm.
string(FIND "${program}" "calbrix.wasm" fetched)
if(NOT fetched EQUAL -1)
  message(FATAL_ERROR "${PROGRAM} fetches calbrix.wasm: not the program with the wasm inside")
endif()

foreach(script page_script program)
  string(FIND "${${script}}" "</script" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "${script} holds </script and cannot be inlined")
  endif()
endforeach()

# The one file has the program inside: nothing to fetch ahead.
string(REPLACE
       "<link rel=\"preload\" href=\"calbrix.wasm\" as=\"fetch\" type=\"application/wasm\" crossorigin>\n"
       "" page "${page}")
# A page from a file has no service worker, nor a manifest to fetch.
string(REPLACE "<link rel=\"manifest\" href=\"manifest.webmanifest\">\n" "" page "${page}")
# string(REPLACE) takes the replacement literally, so no text of the page
# is read as a pattern.
string(REPLACE "<link rel=\"stylesheet\" href=\"calbrix.css\">" "<style>\n${style}</style>" page
               "${page}")
string(REPLACE "<script src=\"calbrix.js\"></script>" "<script>\n${program}</script>" page "${page}")
string(REPLACE "<script src=\"page.js\"></script>" "<script>\n${page_script}</script>" page
               "${page}")
foreach(reference "manifest.webmanifest" "href=\"calbrix.css\"" "href=\"calbrix.wasm\"" "src=\"calbrix.js\""
                  "src=\"page.js\"")
  string(FIND "${page}" "${reference}" left)
  if(NOT left EQUAL -1)
    message(FATAL_ERROR "index.html: ${reference} was not inlined")
  endif()
endforeach()
file(WRITE ${OUTPUT} "${page}")
