# cmake -DSITE=dir -DPAGE=dir -DTEMPLATE=file -P seal_site.cmake
# Writes SITE/sw.js, the page's service worker, from TEMPLATE: the list of
# every file the page loads at its start (the files of PAGE, the program,
# the icons, the level list and the levels it names) and of those it loads
# at their first use (the level tool), with the SHA-256 of each, and the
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

# The level tool is fetched at its first use, not at the first visit: it is
# listed apart, and kept once fetched.
set(lazyFiles pushwright-level.js pushwright-level.wasm)

set(list "")
# Sets `out` to the lines of sw.js that name the files `names` with their
# hashes, and adds them to the list the version is made of.
macro(list_files out names)
  set(${out} "")
  foreach(name IN LISTS ${names})
    if(NOT EXISTS "${SITE}/${name}")
      message(FATAL_ERROR "seal_site: ${SITE}/${name} is missing")
    endif()
    file(SHA256 "${SITE}/${name}" hash)
    string(APPEND ${out} "  ['${name}', '${hash}'],\n")
    string(APPEND list "${name} ${hash}\n")
  endforeach()
endmacro()
list_files(FILES files)
list_files(LAZY_FILES lazyFiles)
# The worker's own code is part of the build too.
file(SHA256 "${TEMPLATE}" workerHash)
string(SHA256 version "${list}worker ${workerHash}\n")
string(SUBSTRING "${version}" 0 16 BUILD)

configure_file("${TEMPLATE}" "${SITE}/sw.js.new" @ONLY)
file(COPY_FILE "${SITE}/sw.js.new" "${SITE}/sw.js" ONLY_IF_DIFFERENT)
file(REMOVE "${SITE}/sw.js.new")
