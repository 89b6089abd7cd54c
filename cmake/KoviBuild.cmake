# Build conventions shared by every folder of the project.
include_guard(GLOBAL)

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

option(KOVI_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(KOVI_BUILD_BENCHMARKS "Build the benchmarks in bench/" ON)

find_program(KOVI_CCACHE ccache)
if(KOVI_CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER "${KOVI_CCACHE}")
endif()

# Everything lands in one tree so that the host finds the module and the platform library
# beside itself, as an installation would lay them out.
set(KOVI_OUTPUT_DIR "${CMAKE_BINARY_DIR}/bin")
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${KOVI_OUTPUT_DIR}")
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${KOVI_OUTPUT_DIR}")
set(CMAKE_BUILD_RPATH "${KOVI_OUTPUT_DIR}")

add_compile_options(-Wall -Wextra -Werror -Wno-missing-field-initializers)
# Inline member functions stay inside the shared object that compiles them: the loader has none
# of them to resolve at start-up. Their static locals stay shared, so each is one object in the
# process. Which other symbols a shared library exports its export map says (kovi_export_map).
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
# Release builds at -O2, as the default build does: GCC 12 at -O3 reports impossible overlaps and
# overflows inside the standard library's inlined string and vector copies (its bug 105329).
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
if(KOVI_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# clang links its sanitizer and fuzzer runtimes into executables only, so in such builds the
# shared libraries leave those symbols to the program that loads them.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND (KOVI_SANITIZE OR KOVI_BUILD_FUZZERS))
    set(KOVI_CLANG_RUNTIMES_IN_EXECUTABLES ON)
else()
    set(KOVI_CLANG_RUNTIMES_IN_EXECUTABLES OFF)
endif()

set(KOVI_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/..")
get_filename_component(KOVI_SOURCE_ROOT "${KOVI_SOURCE_ROOT}" ABSOLUTE)

function(kovi_add_subdirectory_if_present dir)
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
        add_subdirectory(${dir})
    endif()
endfunction()

# Adds every immediate subfolder that has a CMakeLists.txt, in name order.
function(kovi_add_all_subdirectories)
    file(GLOB children RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*")
    list(SORT children)
    foreach(child IN LISTS children)
        if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${child}"
           AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt")
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()

# kovi_platform_area(<area> SOURCES ... [USES <area> ...] [LIBS ...])
# One area of the platform (core, text, sys, ...): an object library that becomes part of the
# one shared platform library. USES names the platform areas it stands on, LIBS the outside
# libraries; an area links nothing else, so its tests link only it and what it uses, and a call
# into any other area fails to link there. tools/check-layers.sh holds the same order for
# includes.
function(kovi_platform_area area)
    cmake_parse_arguments(ARG "" "" "SOURCES;USES;LIBS" ${ARGN})
    set(target kplatform_${area})
    add_library(${target} OBJECT ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC "${KOVI_SOURCE_ROOT}")
    target_compile_definitions(${target} PRIVATE KOVI_BUILDING_PLATFORM)
    set(uses)
    foreach(used IN LISTS ARG_USES)
        if(NOT TARGET kplatform_${used})
            message(FATAL_ERROR "platform area ${area} uses ${used}, which is not declared before it")
        endif()
        list(APPEND uses kplatform_${used})
    endforeach()
    target_link_libraries(${target} PUBLIC ${uses} ${ARG_LIBS})
    set_property(GLOBAL APPEND PROPERTY KOVI_PLATFORM_AREAS ${target})
    set_property(GLOBAL PROPERTY KOVI_LAYER_DEPENDS_${target} ${uses})
endfunction()

# kovi_module_layer(<layer> SOURCES ... [LIBS ...])
# One layer of the module (foundation, data, controls, forms, program): an object library that
# becomes part of KOVI27C.so and that the layer's tests link directly.
function(kovi_module_layer layer)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    set(target kovi_${layer})
    add_library(${target} OBJECT ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC "${KOVI_SOURCE_ROOT}")
    target_link_libraries(${target} PUBLIC kplatform ${ARG_LIBS})
    set_property(GLOBAL APPEND PROPERTY KOVI_MODULE_LAYERS ${target})
    set_property(GLOBAL PROPERTY KOVI_LAYER_DEPENDS_${target} ${ARG_LIBS})
endfunction()

# The module layers or platform areas a list of libraries stands on, itself included: an object
# library's objects reach only the targets that link it directly, so a test of one layer links
# every layer below.
function(kovi_expand_module_layers out)
    set(result)
    set(pending ${ARGN})
    while(pending)
        list(POP_FRONT pending item)
        if(item IN_LIST result)
            continue()
        endif()
        list(APPEND result ${item})
        get_property(depends GLOBAL PROPERTY KOVI_LAYER_DEPENDS_${item})
        list(APPEND pending ${depends})
    endwhile()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# The module the host loads: no "lib" prefix, since the program identifier is derived from the
# file name.
function(kovi_add_module_library)
    get_property(layers GLOBAL PROPERTY KOVI_MODULE_LAYERS)
    if(NOT TARGET kovi_program)
        return()
    endif()
    add_library(KOVI27C MODULE)
    set_target_properties(KOVI27C PROPERTIES PREFIX "" OUTPUT_NAME "KOVI27C")
    target_link_libraries(KOVI27C PRIVATE ${layers})
    if(NOT KOVI_CLANG_RUNTIMES_IN_EXECUTABLES)
        target_link_options(KOVI27C PRIVATE -Wl,--no-undefined)
    endif()
    # The module binds its own functions, as the platform library does: the loader has fewer
    # symbols to look up when the host loads it, and nothing outside it replaces its functions.
    target_link_options(KOVI27C PRIVATE -Wl,-Bsymbolic-functions)
    kovi_export_map(KOVI27C "${KOVI_SOURCE_ROOT}/cmake/ModuleExports.map")
endfunction()

# Links a shared library with an export map: the symbols it names stay visible to other shared
# objects, every other one is bound inside the library when it is linked.
function(kovi_export_map target map)
    target_link_options(${target} PRIVATE "-Wl,--version-script=${map}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${map}")
endfunction()

# kovi_add_test(<name> [AREA <platform area>] SOURCES ... [LIBS ...])
# One GoogleTest executable, registered with CTest, run offscreen. A platform area's test names
# its AREA and links that area and the areas it uses, not the whole platform library; every
# other test links the module layers it names (and those below them) and the platform library.
function(kovi_add_test name)
    cmake_parse_arguments(ARG "" "AREA" "SOURCES;LIBS" ${ARGN})
    find_package(GTest REQUIRED)
    set(target test_${name})
    add_executable(${target} ${ARG_SOURCES})
    if(ARG_AREA)
        kovi_expand_module_layers(libs kplatform_${ARG_AREA} ${ARG_LIBS})
    else()
        kovi_expand_module_layers(libs ${ARG_LIBS})
        list(APPEND libs kplatform)
    endif()
    target_link_libraries(${target} PRIVATE ${libs} GTest::gtest GTest::gmock GTest::gtest_main)
    add_test(NAME ${name} COMMAND ${target})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KOVI_SOURCE_ROOT=${KOVI_SOURCE_ROOT}"
        TIMEOUT 600)
endfunction()

# kovi_add_benchmark(<name> SOURCES ... [LIBS ...])
function(kovi_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    find_package(benchmark REQUIRED)
    add_executable(bench_${name} ${ARG_SOURCES})
    kovi_expand_module_layers(libs ${ARG_LIBS})
    target_link_libraries(bench_${name} PRIVATE ${libs} kplatform benchmark::benchmark
                                                 benchmark::benchmark_main)
endfunction()
