# cmake -DPAGE=dir -DLEVELS=dir -DSITE=dir -P copy_page.cmake
# Copies the page files into SITE and the level files (*.brd) into
# SITE/levels, with SITE/levels/index.txt naming them one a line: the page
# fetches that list to copy the shipped levels into the player's directory.

file(MAKE_DIRECTORY "${SITE}/levels")
file(GLOB pageFiles "${PAGE}/*")
file(COPY ${pageFiles} DESTINATION "${SITE}")

file(GLOB stale "${SITE}/levels/*.brd")
if(stale)
  file(REMOVE ${stale})
endif()
file(GLOB levels "${LEVELS}/*.brd")
set(names "")
foreach(level IN LISTS levels)
  get_filename_component(name "${level}" NAME)
  file(COPY "${level}" DESTINATION "${SITE}/levels")
  string(APPEND names "${name}\n")
endforeach()
file(WRITE "${SITE}/levels/index.txt.new" "${names}")
file(COPY_FILE "${SITE}/levels/index.txt.new" "${SITE}/levels/index.txt" ONLY_IF_DIFFERENT)
file(REMOVE "${SITE}/levels/index.txt.new")
