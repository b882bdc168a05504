# Install rules, the CMake package "Orvan", pkg-config files and the Debian packages.
# Included last from the top-level CMakeLists.txt, once every target has its link libraries:
# what consumers and packages depend on is read from the targets, not kept by hand.
#
#   lib: orvanruntime, orvanparser (versioned, SONAME <major>.<minor> while the API is 0.x)
#   dev: headers under include/orvan, the namelinks, the CMake package, pkg-config files, and the
#        schemas and templates as files (the libraries carry them compiled in)
#   app: orvan-hmi and the demo project under share/orvan-hmi/demo

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ORVAN_SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
set(ORVAN_INCLUDE_SUBDIR orvan)
set(ORVAN_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Orvan)
set(ORVAN_DEMO_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/orvan-hmi/demo)
set(ORVAN_LIBRARY_TARGETS orvanruntime orvanparser)

# What the libraries link besides each other, read after every add_subdirectory so that links
# added later still count: Qt5::<Component> (private ones too, which the linker of a consumer
# still looks up), PkgConfig::<PREFIX> and <Package>::<Target> of their public links.
function(orvan_linked_dependencies out)
    set(dependencies)
    foreach(target IN LISTS ORVAN_LIBRARY_TARGETS)
        get_target_property(all ${target} LINK_LIBRARIES)
        get_target_property(public ${target} INTERFACE_LINK_LIBRARIES)
        foreach(link IN LISTS all public)
            if(link MATCHES "^\\$<" OR NOT TARGET ${link} OR link IN_LIST ORVAN_LIBRARY_TARGETS)
                continue()
            endif()
            if(link MATCHES "^Qt5::" OR (link IN_LIST public AND link MATCHES "::"))
                list(APPEND dependencies ${link})
            elseif(link IN_LIST public)
                message(WARNING "Orvan package: ${target} links ${link}, which consumers cannot find")
            endif()
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES dependencies)
    set(${out} ${dependencies} PARENT_SCOPE)
endfunction()
orvan_linked_dependencies(ORVAN_LINKED_DEPENDENCIES)

# --- Libraries and headers -------------------------------------------------------------------

set_target_properties(orvanruntime PROPERTIES EXPORT_NAME runtime)
set_target_properties(orvanparser PROPERTIES EXPORT_NAME parser)
foreach(target IN LISTS ORVAN_LIBRARY_TARGETS)
    set_target_properties(${target} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${ORVAN_SOVERSION})
    # The build tree's include directories are source folders; an install has them all under
    # one prefix, laid out as in the tree, so the headers' own includes resolve unchanged.
    get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
    set(wrapped)
    foreach(dir IN LISTS dirs)
        if(dir MATCHES "^\\$<")
            list(APPEND wrapped "${dir}")
        else()
            list(APPEND wrapped "$<BUILD_INTERFACE:${dir}>")
        endif()
    endforeach()
    list(APPEND wrapped "$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/${ORVAN_INCLUDE_SUBDIR}>")
    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${wrapped}")
endforeach()

install(TARGETS ${ORVAN_LIBRARY_TARGETS} EXPORT OrvanTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT lib NAMELINK_COMPONENT dev)

# Every header of the two libraries, found by pattern: a new header needs no list.
foreach(dir runtime parser)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}/
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${ORVAN_INCLUDE_SUBDIR} COMPONENT dev
        FILES_MATCHING PATTERN "*.h" PATTERN "xsd" EXCLUDE)
endforeach()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/parser/xsd/
    DESTINATION ${CMAKE_INSTALL_DATADIR}/orvan/xsd COMPONENT dev)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/qml/component ${PROJECT_SOURCE_DIR}/qml/core
    DESTINATION ${CMAKE_INSTALL_DATADIR}/orvan/qml COMPONENT dev)

# --- CMake package ---------------------------------------------------------------------------

set(ORVAN_FIND_DEPENDENCIES "")
set(qt_components)
foreach(dependency IN LISTS ORVAN_LINKED_DEPENDENCIES)
    if(dependency MATCHES "^Qt5::(.+)$")
        list(APPEND qt_components ${CMAKE_MATCH_1})
    elseif(dependency MATCHES "^PkgConfig::(.+)$")
        string(APPEND ORVAN_FIND_DEPENDENCIES "find_dependency(PkgConfig)\n"
            "pkg_check_modules(${CMAKE_MATCH_1} REQUIRED QUIET IMPORTED_TARGET "
            "${${CMAKE_MATCH_1}_MODULE_NAME})\n")
    elseif(dependency MATCHES "^([^:]+)::")
        string(APPEND ORVAN_FIND_DEPENDENCIES "find_dependency(${CMAKE_MATCH_1})\n")
    endif()
endforeach()
list(JOIN qt_components " " qt_components_text)
string(PREPEND ORVAN_FIND_DEPENDENCIES
    "find_dependency(Qt5 ${Qt5_VERSION_MAJOR}.${Qt5_VERSION_MINOR} COMPONENTS ${qt_components_text})\n")

install(EXPORT OrvanTargets NAMESPACE Orvan:: DESTINATION ${ORVAN_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/OrvanConfig.cmake.in
    ${CMAKE_BINARY_DIR}/OrvanConfig.cmake INSTALL_DESTINATION ${ORVAN_CMAKE_DIR})
# 0.x: a new minor version may change the API, so only the same minor version matches.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/OrvanConfigVersion.cmake
    COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/OrvanConfig.cmake ${CMAKE_BINARY_DIR}/OrvanConfigVersion.cmake
    DESTINATION ${ORVAN_CMAKE_DIR} COMPONENT dev)

# --- pkg-config ------------------------------------------------------------------------------

# One file per library; Qt's own pkg-config names are Qt5<Component>. The prefix is found from
# the file's own place, so the files stay right wherever the tree is installed or packaged.
file(RELATIVE_PATH ORVAN_PC_TO_PREFIX
    ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
foreach(target IN LISTS ORVAN_LIBRARY_TARGETS)
    get_target_property(ORVAN_PC_NAME ${target} EXPORT_NAME)
    set(ORVAN_PC_LIBRARY ${target})
    set(ORVAN_PC_REQUIRES)
    get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links)
        if(link MATCHES "^Qt5::(.+)$")
            list(APPEND ORVAN_PC_REQUIRES "Qt5${CMAKE_MATCH_1}")
        elseif(link MATCHES "^PkgConfig::(.+)$")
            list(APPEND ORVAN_PC_REQUIRES "${${CMAKE_MATCH_1}_MODULE_NAME}")
        elseif(link IN_LIST ORVAN_LIBRARY_TARGETS)
            get_target_property(name ${link} EXPORT_NAME)
            list(APPEND ORVAN_PC_REQUIRES "orvan-${name}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES ORVAN_PC_REQUIRES)
    list(JOIN ORVAN_PC_REQUIRES " " ORVAN_PC_REQUIRES)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/orvan.pc.in
        ${CMAKE_BINARY_DIR}/orvan-${ORVAN_PC_NAME}.pc @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/orvan-${ORVAN_PC_NAME}.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
endforeach()

# --- The application and its demo ------------------------------------------------------------

if(TARGET orvan-hmi)
    # The installed panel finds its demo and its libraries relative to itself, so a package or a
    # temporary prefix works alike.
    file(RELATIVE_PATH demo_from_bin
        ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${ORVAN_DEMO_INSTALL_DIR})
    file(RELATIVE_PATH lib_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
    target_compile_definitions(orvan-hmi PRIVATE ORVAN_INSTALLED_DEMO_DIR="${demo_from_bin}")
    if(NOT CMAKE_INSTALL_FULL_LIBDIR IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES)
        set_target_properties(orvan-hmi PROPERTIES INSTALL_RPATH "$ORIGIN/${lib_from_bin}")
    endif()
    install(TARGETS orvan-hmi RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT app)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/demo/
        DESTINATION ${ORVAN_DEMO_INSTALL_DIR} COMPONENT app)
    # A panel run as a service (installed disabled), its manual page and its shell completion.
    set(dist ${PROJECT_SOURCE_DIR}/app/dist)
    install(FILES ${dist}/orvan-hmi@.service DESTINATION lib/systemd/system COMPONENT app)
    install(FILES ${dist}/orvan-hmi.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT app)
    install(FILES ${dist}/orvan-hmi.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME orvan-hmi COMPONENT app)
    install(FILES ${PROJECT_SOURCE_DIR}/docs/kiosk.md ${dist}/orvan-hmi.default
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT app)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/OrvanPackaging.cmake)
