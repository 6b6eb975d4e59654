# cmake -DSITE=dir -DPAGE=dir -DTEMPLATE=file -P seal_site.cmake
# Writes SITE/sw.js, the page's service worker, from TEMPLATE: the list of
# every file the page loads (the files of PAGE, the program, the icons, the
# level list and the levels it names) with the SHA-256 of each, and the
# build's version, a hash of that list and of TEMPLATE. Any change of a
# file makes a new version, and the players' browsers replace their copy
# as one set.

file(GLOB pageFiles RELATIVE "${PAGE}" "${PAGE}/*")
file(GLOB iconFiles RELATIVE "${SITE}" "${SITE}/icons/*.png")
file(STRINGS "${SITE}/levels/index.txt" levelNames)
set(files ${pageFiles} pushwright.js pushwright.wasm ${iconFiles} levels/index.txt)
foreach(name IN LISTS levelNames)
  list(APPEND files "levels/${name}")
endforeach()
list(SORT files)

set(FILES "")
set(list "")
foreach(name IN LISTS files)
  if(NOT EXISTS "${SITE}/${name}")
    message(FATAL_ERROR "seal_site: ${SITE}/${name} is missing")
  endif()
  file(SHA256 "${SITE}/${name}" hash)
  string(APPEND FILES "  ['${name}', '${hash}'],\n")
  string(APPEND list "${name} ${hash}\n")
endforeach()
# The worker's own code is part of the build too.
file(SHA256 "${TEMPLATE}" workerHash)
string(SHA256 version "${list}worker ${workerHash}\n")
string(SUBSTRING "${version}" 0 16 BUILD)

configure_file("${TEMPLATE}" "${SITE}/sw.js.new" @ONLY)
file(COPY_FILE "${SITE}/sw.js.new" "${SITE}/sw.js" ONLY_IF_DIFFERENT)
file(REMOVE "${SITE}/sw.js.new")
