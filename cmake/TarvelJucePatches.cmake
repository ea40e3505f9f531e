# Mends of the framework's VST3 wrapper that Debian's JUCE 7.0.5 lacks, kept as patch files in
# cmake/patches/ (each says why it is there). The module juce_audio_plugin_client is copied into the
# build tree, the patches are applied to the copy, and the plug-in's wrapper sources come from it.
# Configure stops here when a patch no longer applies: after a framework update, check whether the
# framework carries the mend itself and drop the patch, or make it apply again.

find_program(TARVEL_PATCH_PROGRAM patch)
if(NOT TARVEL_PATCH_PROGRAM)
  message(FATAL_ERROR "The program 'patch' is needed to mend the framework (scripts/setup-debian.sh installs it).")
endif()

set(tarvel_module "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
set(tarvel_patched_root "${CMAKE_BINARY_DIR}/juce-patched")
set(tarvel_patched_module "${tarvel_patched_root}/juce_audio_plugin_client")
file(GLOB tarvel_juce_patches CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/cmake/patches/*.patch")
list(SORT tarvel_juce_patches)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${tarvel_juce_patches})

# The copy is made again only when the patches or the framework changed, so that a configure alone
# does not rebuild the wrapper.
set(tarvel_patch_key "${JUCE_VERSION}|${tarvel_module}")
foreach(patch_file IN LISTS tarvel_juce_patches)
  file(SHA256 "${patch_file}" patch_hash)
  string(APPEND tarvel_patch_key "|${patch_hash}")
endforeach()
set(tarvel_patch_stamp "${tarvel_patched_root}/applied.txt")
if(EXISTS "${tarvel_patch_stamp}")
  file(READ "${tarvel_patch_stamp}" tarvel_applied_key)
else()
  set(tarvel_applied_key "")
endif()

if(NOT tarvel_applied_key STREQUAL tarvel_patch_key)
  file(REMOVE_RECURSE "${tarvel_patched_root}")
  file(COPY "${tarvel_module}" DESTINATION "${tarvel_patched_root}")
  # The wrapper's lines end in CR LF; the patches are plain text.
  set(wrapper "${tarvel_patched_module}/VST3/juce_VST3_Wrapper.cpp")
  file(READ "${wrapper}" wrapper_text)
  string(REPLACE "\r\n" "\n" wrapper_text "${wrapper_text}")
  file(WRITE "${wrapper}" "${wrapper_text}")
  foreach(patch_file IN LISTS tarvel_juce_patches)
    execute_process(
      COMMAND "${TARVEL_PATCH_PROGRAM}" -p1 --forward --batch --fuzz=0 --no-backup-if-mismatch -i "${patch_file}"
      WORKING_DIRECTORY "${tarvel_patched_root}"
      RESULT_VARIABLE patch_result OUTPUT_VARIABLE patch_output ERROR_VARIABLE patch_output)
    if(NOT patch_result EQUAL 0)
      file(REMOVE_RECURSE "${tarvel_patched_root}")
      message(FATAL_ERROR "The framework patch ${patch_file} no longer applies to ${tarvel_module}:\n"
                          "${patch_output}\nSee README.md, \"The framework's patches\".")
    endif()
  endforeach()
  file(WRITE "${tarvel_patch_stamp}" "${tarvel_patch_key}")
endif()

# The plug-in's VST3 wrapper compiles the patched copy.
get_target_property(tarvel_wrapper_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list(TRANSFORM tarvel_wrapper_sources REPLACE "^${tarvel_module}/" "${tarvel_patched_module}/")
set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${tarvel_wrapper_sources}")
