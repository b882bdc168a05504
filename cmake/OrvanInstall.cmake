# Install rules, the CMake package "Orvan", pkg-config files and the Debian packages.
# Included last from the top-level CMakeLists.txt, once every target has its link libraries:
# what consumers and packages depend on is read from the targets, not kept by hand.
#
#   lib: liborvan (versioned, SONAME <major>.<minor> while the API is 0.x)
#   dev: the public headers under include/orvan, the namelink, the CMake package, the pkg-config
#        file, and the schemas and templates as files (the library carries them compiled in)
#   app: orvan-hmi and the demo project under share/orvan-hmi/demo

# Debian keeps libraries in its multiarch folder (lib/x86_64-linux-gnu), where GNUInstallDirs
# puts them for the prefix /usr; the packages use that prefix whatever this tree was configured
# with, so the folder is chosen for every prefix.
# A tree configured before keeps GNUInstallDirs' "lib" in its cache; that default is replaced
# too, a folder given on the command line is not.
if(CMAKE_LIBRARY_ARCHITECTURE AND EXISTS /etc/debian_version)
    get_property(libdir_help CACHE CMAKE_INSTALL_LIBDIR PROPERTY HELPSTRING)
    if(NOT DEFINED CMAKE_INSTALL_LIBDIR
       OR (CMAKE_INSTALL_LIBDIR STREQUAL "lib" AND libdir_help STREQUAL "Object code libraries (lib)"))
        set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}
            CACHE PATH "Object code libraries (multiarch)" FORCE)
    endif()
endif()
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ORVAN_SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
set(ORVAN_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Orvan)
set(ORVAN_DEMO_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/orvan-hmi/demo)

# The public API: what an embedder includes, as <orvan/...>, laid out as in the source folders
# (parser/X.h as <orvan/X.h>, runtime/tags/Tag.h as <orvan/tags/Tag.h>). Only these headers are
# installed, and only their classes (marked ORVAN_EXPORT) are exported. A public header includes
# only Qt, <orvan/OrvanExport.h> and public headers of its own folder, by file name.
set(ORVAN_PUBLIC_HEADERS
    parser/Runtime.h
    parser/LegacyProjectParser.h
    parser/LoadReport.h
    runtime/alarms/AlarmManager.h
    runtime/datalogger/DataLoggerManager.h
    runtime/devices/IODeviceFactory.h
    runtime/devices/IODeviceManager.h
    runtime/gui/GUIObject.h
    runtime/gui/Page.h
    runtime/gui/PageManager.h
    runtime/lifecycle/SignalWatcher.h
    runtime/scripts/ScriptManager.h
    runtime/security/SecurityManager.h
    runtime/strings/StringGroup.h
    runtime/strings/StringTable.h
    runtime/tags/Tag.h
    runtime/tags/TagManager.h
)

# What the library links, read after every add_subdirectory so that links added later still
# count: the public Qt modules (the library's own interface) and the private ones with the rest
# (the links of its objects), as Qt5::<Component>, PkgConfig::<PREFIX> and <Package>::<Target>.
function(orvan_linked_dependencies public_out private_out)
    get_target_property(public orvan INTERFACE_LINK_LIBRARIES)
    set(private)
    foreach(objects orvanruntime orvanparser)
        get_target_property(links ${objects} LINK_LIBRARIES)
        foreach(link IN LISTS links)
            # PkgConfig:: targets are seen only in the folder that found them; their module
            # names are in the cache.
            if(link MATCHES "^\\$<" OR link MATCHES "^orvan" OR link IN_LIST public
               OR (NOT TARGET ${link} AND NOT link MATCHES "^PkgConfig::"))
                continue()
            endif()
            if(link MATCHES "::")
                list(APPEND private ${link})
            else()
                message(WARNING "Orvan package: ${objects} links ${link}, which consumers cannot find")
            endif()
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES private)
    set(${public_out} ${public} PARENT_SCOPE)
    set(${private_out} ${private} PARENT_SCOPE)
endfunction()
orvan_linked_dependencies(ORVAN_PUBLIC_DEPENDENCIES ORVAN_PRIVATE_DEPENDENCIES)
set(ORVAN_LINKED_DEPENDENCIES ${ORVAN_PUBLIC_DEPENDENCIES} ${ORVAN_PRIVATE_DEPENDENCIES})

# --- Library and headers ---------------------------------------------------------------------

set_target_properties(orvan PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${ORVAN_SOVERSION}
    INTERFACE_INCLUDE_DIRECTORIES "$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>")
install(TARGETS orvan EXPORT OrvanTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT lib NAMELINK_COMPONENT dev)

install(FILES ${ORVAN_GLOBAL_INCLUDE_DIR}/orvan/OrvanExport.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orvan COMPONENT dev)
foreach(header IN LISTS ORVAN_PUBLIC_HEADERS)
    string(REGEX REPLACE "^(parser|runtime)/?" "" relative "${header}")
    get_filename_component(folder "${relative}" DIRECTORY)
    install(FILES ${PROJECT_SOURCE_DIR}/${header}
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orvan/${folder} COMPONENT dev)
endforeach()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/parser/xsd/
    DESTINATION ${CMAKE_INSTALL_DATADIR}/orvan/xsd COMPONENT dev)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/qml/component ${PROJECT_SOURCE_DIR}/qml/core
    DESTINATION ${CMAKE_INSTALL_DATADIR}/orvan/qml COMPONENT dev)

# --- CMake package ---------------------------------------------------------------------------

# Only the public Qt modules: the private links are the library's own business.
set(qt_components)
foreach(dependency IN LISTS ORVAN_PUBLIC_DEPENDENCIES)
    if(dependency MATCHES "^Qt5::(.+)$")
        list(APPEND qt_components ${CMAKE_MATCH_1})
    else()
        message(WARNING "Orvan package: public link ${dependency} is not a Qt module")
    endif()
endforeach()
list(JOIN qt_components " " qt_components_text)
set(ORVAN_FIND_DEPENDENCIES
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

# Qt's own pkg-config names are Qt5<Component>. The prefix is found from the file's own place,
# so the file stays right wherever the tree is installed or packaged.
function(orvan_pc_names dependencies out)
    set(names)
    foreach(link IN LISTS dependencies)
        if(link MATCHES "^Qt5::(.+)$")
            list(APPEND names "Qt5${CMAKE_MATCH_1}")
        elseif(link MATCHES "^PkgConfig::(.+)$")
            list(APPEND names "${${CMAKE_MATCH_1}_MODULE_NAME}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES names)
    list(JOIN names " " names)
    set(${out} "${names}" PARENT_SCOPE)
endfunction()
file(RELATIVE_PATH ORVAN_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
orvan_pc_names("${ORVAN_PUBLIC_DEPENDENCIES}" ORVAN_PC_REQUIRES)
orvan_pc_names("${ORVAN_PRIVATE_DEPENDENCIES}" ORVAN_PC_REQUIRES_PRIVATE)
configure_file(${CMAKE_CURRENT_LIST_DIR}/orvan.pc.in ${CMAKE_BINARY_DIR}/orvan.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/orvan.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)

# --- The application and its demo ------------------------------------------------------------

if(TARGET orvan-hmi)
    # The installed panel finds its demo relative to itself, so a package or a temporary prefix
    # works alike. It holds the library's objects itself (it uses internal classes too).
    file(RELATIVE_PATH demo_from_bin
        ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${ORVAN_DEMO_INSTALL_DIR})
    target_compile_definitions(orvan-hmi PRIVATE ORVAN_INSTALLED_DEMO_DIR="${demo_from_bin}")
    install(TARGETS orvan-hmi RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT app)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/demo/
        DESTINATION ${ORVAN_DEMO_INSTALL_DIR} COMPONENT app)
    # A panel run as a service (installed disabled), its manual page and its shell completion.
    set(dist ${PROJECT_SOURCE_DIR}/app/dist)
    install(FILES ${dist}/orvan-hmi@.service DESTINATION lib/systemd/system COMPONENT app)
    install(FILES ${dist}/orvan-hmi.sysusers DESTINATION lib/sysusers.d RENAME orvan-hmi.conf COMPONENT app)
    install(FILES ${dist}/orvan-hmi.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT app)
    install(FILES ${dist}/orvan-hmi.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME orvan-hmi COMPONENT app)
    install(FILES ${PROJECT_SOURCE_DIR}/docs/kiosk.md ${PROJECT_SOURCE_DIR}/docs/project-file-limits.md
                  ${dist}/orvan-hmi.default
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT app)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/OrvanPackaging.cmake)
