# The installed game program and shipped levels, relative to the installed
# pushwright command, for the command to find them wherever the installed
# tree is: PUSHWRIGHT_GAME_FROM_COMMAND, PUSHWRIGHT_LEVELS_FROM_COMMAND.
function(pushwright_installed_place out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

pushwright_installed_place(command_dir "${CMAKE_INSTALL_BINDIR}")
pushwright_installed_place(game_dir "${PUSHWRIGHT_GAME_DIR}")
pushwright_installed_place(data_dir "${PUSHWRIGHT_DATA_DIR}")
file(RELATIVE_PATH game_from_command "${command_dir}" "${game_dir}/pushwright-game")
file(RELATIVE_PATH levels_from_command "${command_dir}" "${data_dir}/levels")
set(PUSHWRIGHT_GAME_FROM_COMMAND "${game_from_command}")
set(PUSHWRIGHT_LEVELS_FROM_COMMAND "${levels_from_command}")
