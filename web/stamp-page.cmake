# Writes the sizes of the page's code and data into korvessa.html, in place of its placeholder.
#   cmake -DPAGE_DIR=DIR -P web/stamp-page.cmake
set(page ${PAGE_DIR}/korvessa.html)
file(READ ${page} html)
set(sizes "")
foreach(name korvessa.js korvessa.wasm korvessa.data)
  file(SIZE ${PAGE_DIR}/${name} size)
  string(APPEND sizes "'${name}': ${size}, ")
endforeach()
string(REGEX REPLACE "/\\*SIZES\\*/[^/]*/\\*END\\*/" "/*SIZES*/{ ${sizes}}/*END*/" html "${html}")
file(WRITE ${page} "${html}")
