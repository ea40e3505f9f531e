# The 64-bit Windows build, cross-compiled on Debian with MinGW-w64 (cmake/mingw-w64-x86_64.cmake) and
# tested under Wine. Only what the module and its Windows test run need is built: no benchmarks, no tools
# but the VST3 hosting code of the host test. scripts/build-windows.sh configures it.

# The toolchain's find root hides Debian's JUCE; its juceaide is a Linux program and runs as it is.
if(NOT JUCE_DIR)
  file(GLOB tarvel_juce_dirs /usr/lib/*/cmake/JUCE-7.0.5)
  list(GET tarvel_juce_dirs 0 tarvel_juce_dir)
  set(JUCE_DIR "${tarvel_juce_dir}" CACHE PATH "Debian's JUCE CMake folder")
endif()

set(TARVEL_BUILD_BENCHMARKS OFF CACHE BOOL "Build the benchmarks" FORCE)

# Large translation units (the JUCE modules) pass the classic object format's section limit.
add_compile_options(-Wa,-mbig-obj)
# M_PI and the other constants of <cmath>, which the Windows C library hides by default.
add_compile_definitions(_USE_MATH_DEFINES)
enable_language(RC)

# Debian's JUCE leaves zlib, libpng and libjpeg to the system: Debian's MinGW zlib and the static
# libraries that scripts/build-windows-deps.sh builds from Debian's sources.
set(TARVEL_WINDOWS_DEPS "" CACHE PATH "Folder of the cross-built image libraries (scripts/build-windows-deps.sh)")
if(NOT EXISTS "${TARVEL_WINDOWS_DEPS}/lib/libpng16.a" OR NOT EXISTS "${TARVEL_WINDOWS_DEPS}/lib/libjpeg.a")
  message(FATAL_ERROR "TARVEL_WINDOWS_DEPS must name the folder that scripts/build-windows-deps.sh prints")
endif()
find_library(TARVEL_MINGW_ZLIB NAMES libz.a REQUIRED)
add_library(tarvel_windows_image_libraries INTERFACE)
target_include_directories(tarvel_windows_image_libraries SYSTEM INTERFACE "${TARVEL_WINDOWS_DEPS}/include")
target_link_libraries(tarvel_windows_image_libraries INTERFACE
  "${TARVEL_WINDOWS_DEPS}/lib/libpng16.a" "${TARVEL_WINDOWS_DEPS}/lib/libjpeg.a" "${TARVEL_MINGW_ZLIB}")
set(TARVEL_JUCE_IMAGE_LIBRARIES tarvel_windows_image_libraries)

# GoogleTest from Debian's sources, built with the cross compiler.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Test binaries run under Wine, in a prefix of this build's own (never the user's ~/.wine).
set(TARVEL_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix")
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/scripts/wine-run.sh;${TARVEL_WINE_PREFIX}")

# The module's version resource, which the framework adds only to applications on this compiler.
function(tarvel_add_version_resource target)
  set(TARVEL_RC_COMPANY "${ARGV1}")
  set(TARVEL_RC_PRODUCT "${ARGV2}")
  set(TARVEL_RC_FILE_NAME "${ARGV3}")
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc")
  configure_file("${CMAKE_SOURCE_DIR}/cmake/TarvelVersion.rc.in" "${rc}" @ONLY)
  target_sources(${target} PRIVATE "${rc}")
endfunction()

# The plug-in's shared code reads images with the cross-built libraries; the module carries a version resource.
function(tarvel_finish_windows_module)
  target_link_libraries(Tarvel PRIVATE tarvel_windows_image_libraries)
  get_target_property(product Tarvel JUCE_PRODUCT_NAME)
  get_target_property(company Tarvel JUCE_COMPANY_NAME)
  tarvel_add_version_resource(Tarvel_VST3 "${company}" "${product}" "${product}.vst3")
endfunction()

# A test binary run whole under Wine, split into shards that ctest runs side by side. The tests that
# read the prefix's own application-data folder run apart, each binary's in a prefix of its own.
set(TARVEL_WINE_TEST_SHARDS 4 CACHE STRING "Shards each Windows test binary runs in")
set(TARVEL_WINE_ALONE_TESTS "WindowsAppData*")
function(tarvel_add_wine_test name)
  math(EXPR last "${TARVEL_WINE_TEST_SHARDS} - 1")
  foreach(shard RANGE ${last})
    add_test(NAME ${name}/${shard} COMMAND ${name})
    set_tests_properties(${name}/${shard} PROPERTIES
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${TARVEL_WINE_TEST_SHARDS};GTEST_SHARD_INDEX=${shard};GTEST_FILTER=-${TARVEL_WINE_ALONE_TESTS}"
      ${ARGN})
  endforeach()
endfunction()
