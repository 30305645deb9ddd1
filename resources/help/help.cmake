# The help file: compiles the pages of resources/help into bin/uninstaller.chm, beside Reverezaviv.exe,
# where the Help Topics command looks for it. chmcmd (Free Pascal's CHM compiler, package fp-utils) runs on
# a copy of the pages in the build tree, so the source tree stays clean.
find_program(CHMCMD_EXECUTABLE chmcmd REQUIRED)

set(HELP_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(HELP_STAGE_DIR ${CMAKE_BINARY_DIR}/help)
set(HELP_CHM ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/uninstaller.chm)
file(GLOB_RECURSE HELP_INPUTS CONFIGURE_DEPENDS ${HELP_SOURCE_DIR}/*.htm ${HELP_SOURCE_DIR}/*.css
     ${HELP_SOURCE_DIR}/*.png ${HELP_SOURCE_DIR}/*.hhp ${HELP_SOURCE_DIR}/*.hhc ${HELP_SOURCE_DIR}/*.hhk)

add_custom_command(
  OUTPUT ${HELP_CHM}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${HELP_STAGE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${HELP_SOURCE_DIR} ${HELP_STAGE_DIR}
  COMMAND ${CMAKE_COMMAND} -E chdir ${HELP_STAGE_DIR} ${CHMCMD_EXECUTABLE} --verbosity 1 uninstaller.hhp
  COMMAND ${CMAKE_COMMAND} -E copy ${HELP_STAGE_DIR}/uninstaller.chm ${HELP_CHM}
  DEPENDS ${HELP_INPUTS}
  COMMENT "Compiling the help file uninstaller.chm"
  VERBATIM)
add_custom_target(help_file ALL DEPENDS ${HELP_CHM})
