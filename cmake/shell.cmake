# The shell's page bridge (src/shell/gtk/bridge.js), compiled into the library
# as a string constant. Included after quillpane_shell is defined.
#
# In script mode (cmake -P) this file writes that source file itself.
if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${INPUT}" content)
  set(delimiter "quillpane_bridge")
  string(FIND "${content}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${INPUT} contains the raw-string delimiter ${delimiter}")
  endif()
  file(WRITE "${OUTPUT}.tmp"
    "// Generated from ${INPUT}; do not edit.\n"
    "#include \"shell/gtk/bridge_script.hpp\"\n\n"
    "namespace quillpane::shell::gtk {\n\n"
    "const std::string_view kBridgeScript = R\"${delimiter}(${content})${delimiter}\";\n\n"
    "}  // namespace quillpane::shell::gtk\n")
  file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
  return()
endif()

get_filename_component(QUILLPANE_BRIDGE_JS ${CMAKE_CURRENT_LIST_DIR}/../src/shell/gtk/bridge.js ABSOLUTE)
set(QUILLPANE_BRIDGE_CPP ${CMAKE_BINARY_DIR}/generated/shell/bridge_script.cpp)
add_custom_command(
  OUTPUT ${QUILLPANE_BRIDGE_CPP}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${QUILLPANE_BRIDGE_JS} -DOUTPUT=${QUILLPANE_BRIDGE_CPP}
          -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${QUILLPANE_BRIDGE_JS} ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Embedding the page bridge script"
  VERBATIM)
target_sources(quillpane_shell PRIVATE ${QUILLPANE_BRIDGE_CPP})
