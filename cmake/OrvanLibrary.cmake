# The library as embedders get it: the objects of parser/ and runtime/ in one shared library,
# liborvan, built with hidden visibility, so that it exports only the classes its public
# headers mark ORVAN_EXPORT. The programs of this tree (orvan-hmi, the tests, the benchmarks)
# link the same objects directly, since they use the internal classes too.

# Where public headers find <orvan/OrvanExport.h>, in this tree as once installed.
set(ORVAN_GLOBAL_INCLUDE_DIR ${PROJECT_SOURCE_DIR}/include)

# What the public headers include of Qt: an embedder's program needs these and nothing else.
# Everything else the library links (libxml2, the other Qt modules) stays private to it.
set(ORVAN_PUBLIC_QT_MODULES Core Gui Network Qml Quick)

function(orvan_library_objects target)
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    target_compile_definitions(${target} PRIVATE ORVAN_BUILD_LIBRARY)
    target_include_directories(${target} PUBLIC ${ORVAN_GLOBAL_INCLUDE_DIR})
endfunction()

# After parser/ and runtime/: the shared library of their objects.
function(orvan_add_shared_library)
    add_library(orvan SHARED)
    target_link_libraries(orvan PRIVATE orvanparser orvanruntime)
    foreach(module IN LISTS ORVAN_PUBLIC_QT_MODULES)
        target_link_libraries(orvan PUBLIC Qt5::${module})
    endforeach()
    # Undefined symbols are errors here, not in the embedder's link (sanitizer runtimes leave
    # theirs to the executable).
    if(NOT ORVAN_ASAN AND NOT ORVAN_TSAN AND NOT ORVAN_FUZZ)
        target_link_options(orvan PRIVATE -Wl,--no-undefined)
    endif()
endfunction()
