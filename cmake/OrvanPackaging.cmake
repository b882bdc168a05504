# Debian packages (cpack -G DEB in the build tree), one per install component:
#   liborvan<soversion>  the two shared libraries
#   liborvan-dev         headers, CMake package, pkg-config files, schemas and templates
#   orvan-hmi            the panel application with the demo project
# Library dependencies come from dpkg-shlibdeps and the Qt SQL drivers the runtime names; the
# development package's from the packages that own the CMake or pkg-config files of what the
# libraries link; the application's from the packages that own the QML modules the templates
# and the window import and the image format plugins of the pictures they show.

set(ORVAN_LIB_PACKAGE liborvan${ORVAN_SOVERSION})
set(ORVAN_EXACT "(= ${PROJECT_VERSION})")

# The Debian package that owns a file, empty when none does (or dpkg is absent).
function(orvan_debian_owner file out)
    set(owner "")
    if(EXISTS "${file}")
        execute_process(COMMAND dpkg-query -S "${file}" OUTPUT_VARIABLE found
            RESULT_VARIABLE failed ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT failed AND found MATCHES "^([^:,]+)")
            set(owner ${CMAKE_MATCH_1})
        endif()
    endif()
    set(${out} ${owner} PARENT_SCOPE)
endfunction()

# Development package: whoever provides the CMake or pkg-config file of each linked dependency.
set(dev_depends ${ORVAN_LIB_PACKAGE}\ ${ORVAN_EXACT})
foreach(dependency IN LISTS ORVAN_LINKED_DEPENDENCIES)
    if(dependency MATCHES "^Qt5::(.+)$")
        set(file "${Qt5${CMAKE_MATCH_1}_DIR}/Qt5${CMAKE_MATCH_1}Config.cmake")
    elseif(dependency MATCHES "^PkgConfig::(.+)$")
        set(file "${${CMAKE_MATCH_1}_LIBDIR}/pkgconfig/${${CMAKE_MATCH_1}_MODULE_NAME}.pc")
    elseif(dependency MATCHES "^([^:]+)::")
        set(file "${${CMAKE_MATCH_1}_DIR}/${CMAKE_MATCH_1}Config.cmake")
    endif()
    orvan_debian_owner("${file}" owner)
    if(owner)
        list(APPEND dev_depends ${owner})
    endif()
endforeach()

# Application: the QML modules imported by the templates and the window, "import A.B 2.12"
# living in <qml>/A/B.2/qmldir or <qml>/A/B/qmldir.
get_target_property(qmake Qt5::qmake IMPORTED_LOCATION)
execute_process(COMMAND ${qmake} -query QT_INSTALL_QML OUTPUT_VARIABLE qml_dir
    OUTPUT_STRIP_TRAILING_WHITESPACE)
file(GLOB_RECURSE qml_files ${PROJECT_SOURCE_DIR}/qml/*.qml ${PROJECT_SOURCE_DIR}/app/qml/*.qml)
set(app_depends ${ORVAN_LIB_PACKAGE}\ ${ORVAN_EXACT})
set(imports)
foreach(qml IN LISTS qml_files)
    file(STRINGS ${qml} lines REGEX "^[ \t]*import[ \t]+[A-Za-z]")
    foreach(line IN LISTS lines)
        if(line MATCHES "import[ \t]+([A-Za-z.]+)[ \t]+([0-9]+)")
            list(APPEND imports "${CMAKE_MATCH_1}@${CMAKE_MATCH_2}")
        endif()
    endforeach()
endforeach()
list(REMOVE_DUPLICATES imports)
foreach(import IN LISTS imports)
    string(REPLACE "@" ";" parts ${import})
    list(GET parts 0 module)
    list(GET parts 1 major)
    string(REPLACE "." "/" module_path ${module})
    set(owner "")
    foreach(candidate "${qml_dir}/${module_path}.${major}/qmldir" "${qml_dir}/${module_path}/qmldir")
        if(NOT owner)
            orvan_debian_owner("${candidate}" owner)
        endif()
    endforeach()
    if(owner)
        list(APPEND app_depends ${owner})
    endif()
endforeach()
# ... and the image format plugins of the pictures it shows (its own and the demo's); formats Qt
# reads without a plugin have none to find.
execute_process(COMMAND ${qmake} -query QT_INSTALL_PLUGINS OUTPUT_VARIABLE plugin_dir
    OUTPUT_STRIP_TRAILING_WHITESPACE)
file(GLOB_RECURSE pictures ${PROJECT_SOURCE_DIR}/app/res/* ${PROJECT_SOURCE_DIR}/qml/*
    ${PROJECT_SOURCE_DIR}/examples/demo/*)
set(formats)
foreach(picture IN LISTS pictures)
    get_filename_component(extension ${picture} LAST_EXT)
    string(TOLOWER "${extension}" extension)
    string(REPLACE "jpg" "jpeg" extension "${extension}")
    list(APPEND formats ${extension})
endforeach()
list(REMOVE_DUPLICATES formats)
foreach(format IN LISTS formats)
    string(SUBSTRING "${format}" 1 -1 format)
    orvan_debian_owner("${plugin_dir}/imageformats/libq${format}.so" owner)
    if(owner)
        list(APPEND app_depends ${owner})
    endif()
endforeach()

# Library: the Qt SQL drivers the runtime opens by name ("QSQLITE", "QPSQL"), plugins that
# dpkg-shlibdeps cannot see.
file(GLOB_RECURSE runtime_sources ${PROJECT_SOURCE_DIR}/runtime/*.cpp)
set(lib_depends)
foreach(source IN LISTS runtime_sources)
    file(STRINGS ${source} lines REGEX "addDatabase|\"Q(SQLITE|PSQL|MYSQL|ODBC)\"")
    foreach(line IN LISTS lines)
        string(REGEX MATCHALL "\"Q(SQLITE|PSQL|MYSQL|ODBC)\"" drivers "${line}")
        foreach(driver IN LISTS drivers)
            string(REGEX REPLACE "^\"Q(.+)\"$" "\\1" driver "${driver}")
            string(TOLOWER ${driver} driver)
            set(owner "")
            foreach(plugin libq${driver}.so libqsql${driver}.so)
                if(NOT owner)
                    orvan_debian_owner("${plugin_dir}/sqldrivers/${plugin}" owner)
                endif()
            endforeach()
            if(owner)
                list(APPEND lib_depends ${owner})
            endif()
        endforeach()
    endforeach()
endforeach()
list(REMOVE_DUPLICATES lib_depends)
list(JOIN lib_depends ", " CPACK_DEBIAN_LIB_PACKAGE_DEPENDS)

list(REMOVE_DUPLICATES dev_depends)
list(REMOVE_DUPLICATES app_depends)
list(JOIN dev_depends ", " CPACK_DEBIAN_DEV_PACKAGE_DEPENDS)
list(JOIN app_depends ", " CPACK_DEBIAN_APP_PACKAGE_DEPENDS)

set(CPACK_PACKAGE_NAME orvan-hmi)
set(CPACK_PACKAGE_VENDOR "orvan-hmi")
set(CPACK_PACKAGE_CONTACT "orvan-hmi developers <orvan-hmi@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "orvan-hmi operator-panel runtime")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL lib dev app)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Our own libraries, which the application needs, are in the build tree, not in a package yet.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/runtime ${CMAKE_BINARY_DIR}/parser)

set(CPACK_DEBIAN_LIB_PACKAGE_NAME ${ORVAN_LIB_PACKAGE})
set(CPACK_DEBIAN_LIB_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_LIB_DESCRIPTION "orvan-hmi project loader and runtime libraries")
set(CPACK_DEBIAN_DEV_PACKAGE_NAME liborvan-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_DESCRIPTION "orvan-hmi libraries: headers, CMake and pkg-config packages")
set(CPACK_DEBIAN_APP_PACKAGE_NAME orvan-hmi)
set(CPACK_DEBIAN_APP_DESCRIPTION "Operator-panel application that loads and shows a project")

include(CPack)
