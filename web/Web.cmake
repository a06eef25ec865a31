# The browser build (emscripten): the libraries come from web/build-deps.sh as static-only
# installs, which name their targets differently, and the executable becomes a page.

# Static-only installs export SDL2::SDL2-static and the like; the game links the plain names.
foreach(pair "SDL2::SDL2=SDL2::SDL2-static" "SDL2_image::SDL2_image=SDL2_image::SDL2_image-static"
             "SDL2_mixer::SDL2_mixer=SDL2_mixer::SDL2_mixer-static"
             "zstd::libzstd_shared=zstd::libzstd_static")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 wanted)
  list(GET pair 1 have)
  if(NOT TARGET ${wanted})
    add_library(${wanted} ALIAS ${have})
  endif()
endforeach()

set(WEB_DIR ${CMAKE_CURRENT_SOURCE_DIR}/web)
# korvessa.html with its .js, .wasm and .data, in one folder a static host can serve as it is.
set(KORVESSA_WEB_OUT ${CMAKE_BINARY_DIR} CACHE PATH "Where the page and its files go")
set_target_properties(korvessa PROPERTIES SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY ${KORVESSA_WEB_OUT})

# JS helpers SDL's audio and timer code call but a self-built SDL does not ask emscripten for.
# CMake and Ninja eat a '$' in a link option, so the list goes through a response file.
set(WEB_RSP ${CMAKE_BINARY_DIR}/web-link.rsp)
file(WRITE ${WEB_RSP} "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=['$autoResumeAudioContext','$dynCall']\n")

# The title needs the code, the pictures and the effects; the two music files (a third of the
# download) come after it, fetched by the page beside the rest, and start when they arrive.
set(KORVESSA_WEB_LATE assets/sounds/menu.mp3 assets/sounds/music.mp3)

target_link_options(korvessa PRIVATE
  -fexceptions                # the game catches exceptions; emscripten's default aborts at a catch
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  -sMINIFY_HTML=0             # Debian's emcc crashes in its HTML minifier at -O1 and above
  -sEXPORTED_RUNTIME_METHODS=['addRunDependency','removeRunDependency','FS']
  -lidbfs.js                  # the player's folders kept in the page's storage (IndexedDB)
  "SHELL:--shell-file ${WEB_DIR}/shell.html"
  # The data, where the game looks for it: beside the executable, which is "/" in the page.
  # (SHELL: keeps CMake from folding the repeated option into one.)
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/assets@/assets"
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/manifest@/manifest"
  "SHELL:--exclude-file *assets/sounds/menu.mp3"
  "SHELL:--exclude-file *assets/sounds/music.mp3"
  "@${WEB_RSP}")
# The late files beside the page, and the page told how large its three files are (for its one
# progress bar, whatever the server's compression does to the sizes it reports).
set(late_copies "")
foreach(file ${KORVESSA_WEB_LATE})
  list(APPEND late_copies COMMAND ${CMAKE_COMMAND} -E copy_if_different
       ${CMAKE_BINARY_DIR}/${file} ${KORVESSA_WEB_OUT}/${file})
endforeach()
add_custom_command(TARGET korvessa POST_BUILD
  ${late_copies}
  COMMAND ${CMAKE_COMMAND} -DPAGE_DIR=${KORVESSA_WEB_OUT} -P ${WEB_DIR}/stamp-page.cmake
  VERBATIM)
set_property(TARGET korvessa APPEND PROPERTY LINK_DEPENDS
  ${WEB_DIR}/shell.html ${CMAKE_BINARY_DIR}/manifest/default.json)
