# Checks the floors' include paths: each case compiles one include against a
# floor's include path alone and expects it to be seen or refused. Included
# once the floors and testing are set up.

set(QUILLPANE_FLOOR_PROBE ${CMAKE_CURRENT_LIST_DIR}/floor_probe.cpp)

# floor, header, SEES or BLIND
set(QUILLPANE_FLOOR_CASES
  "quillpane_base|base/result.hpp|SEES"
  "quillpane_base|shell/shell.hpp|BLIND"
  "quillpane_base|lib/startup.hpp|BLIND"
  "quillpane_shell|shell/shell.hpp|SEES"
  "quillpane_shell|pty/manager.hpp|BLIND"
  "quillpane_config|config/note_item.hpp|SEES"
  "quillpane_config|notes/config.hpp|BLIND"
  "quillpane_notes|config/note_item.hpp|SEES"
  "quillpane_pty|shell/shell.hpp|SEES"
  "quillpane_pty|lib/startup.hpp|BLIND"
  "quillpane_pty|commands/command_table.hpp|BLIND"
  "quillpane_updater|updater/updater.hpp|SEES"
  "quillpane_updater|shell/shell.hpp|BLIND"
  "quillpane_lib|lib/command.hpp|SEES"
  "quillpane_lib|commands/command_table.hpp|BLIND"
  "quillpane_commands|commands/command_table.hpp|SEES")

foreach(case ${QUILLPANE_FLOOR_CASES})
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 floor)
  list(GET fields 1 header)
  list(GET fields 2 expect)
  string(MAKE_C_IDENTIFIER "${floor}_${expect}_${header}" name)
  set(includes "$<TARGET_PROPERTY:${floor},INTERFACE_INCLUDE_DIRECTORIES>")
  add_test(NAME Floors.${name}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only "-I$<JOIN:${includes},;-I>"
            -DQUILLPANE_PROBE_HEADER="${header}" ${QUILLPANE_FLOOR_PROBE}
    COMMAND_EXPAND_LISTS)
  if(expect STREQUAL "BLIND")
    # Only a missing header counts: any other error would pass for the wrong reason.
    set_tests_properties(Floors.${name} PROPERTIES
      PASS_REGULAR_EXPRESSION "${header}: No such file or directory")
  endif()
endforeach()
