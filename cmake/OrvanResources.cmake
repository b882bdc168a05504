# Writes a .qrc file that lists every file of FILES under PREFIX_DIR (alias PREFIX_DIR/<name>),
# so that adding a schema or a template needs no hand-kept resource list.
function(orvan_generate_qrc OUT_VAR NAME PREFIX_DIR)
    set(files ${ARGN})
    list(SORT files)
    set(qrc "${CMAKE_CURRENT_BINARY_DIR}/${NAME}.qrc")
    set(content "<RCC>\n  <qresource prefix=\"/\">\n")
    foreach(f IN LISTS files)
        get_filename_component(base "${f}" NAME)
        string(APPEND content "    <file alias=\"${PREFIX_DIR}/${base}\">${f}</file>\n")
    endforeach()
    string(APPEND content "  </qresource>\n</RCC>\n")
    # Written now, not at generate time, so that qt5_add_resources reads the list and makes the
    # bundle depend on every file in it; rewritten only when the list changes.
    set(existing "")
    if(EXISTS "${qrc}")
        file(READ "${qrc}" existing)
    endif()
    if(NOT existing STREQUAL content)
        file(WRITE "${qrc}" "${content}")
    endif()
    set(${OUT_VAR} "${qrc}" PARENT_SCOPE)
endfunction()
