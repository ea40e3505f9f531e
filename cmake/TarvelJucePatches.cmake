# Mends of the framework that Debian's JUCE 7.0.5 lacks, kept as patch files in cmake/patches/ (each
# says why it is there). Each module a patch touches is copied into the build tree, the patches are
# applied to the copies, and the module's sources are compiled from its copy.
# Configure stops here when a patch no longer applies: after a framework update, check whether the
# framework carries the mend itself and drop the patch, or make it apply again.

find_program(TARVEL_PATCH_PROGRAM patch)
if(NOT TARVEL_PATCH_PROGRAM)
  message(FATAL_ERROR "The program 'patch' is needed to mend the framework (scripts/setup-debian.sh installs it).")
endif()

set(tarvel_patched_root "${CMAKE_BINARY_DIR}/juce-patched")
file(GLOB tarvel_juce_patches CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/cmake/patches/*.patch")
list(SORT tarvel_juce_patches)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${tarvel_juce_patches})

# The modules and files the patches touch, from their "+++ b/<module>/<file>" lines.
set(tarvel_patched_modules "")
set(tarvel_patched_files "")
foreach(patch_file IN LISTS tarvel_juce_patches)
  file(STRINGS "${patch_file}" patch_targets REGEX "^\\+\\+\\+ b/")
  foreach(line IN LISTS patch_targets)
    string(REGEX REPLACE "^\\+\\+\\+ b/([^\t ]+).*" "\\1" path "${line}")
    string(REGEX REPLACE "/.*" "" module "${path}")
    list(APPEND tarvel_patched_modules "${module}")
    list(APPEND tarvel_patched_files "${path}")
  endforeach()
endforeach()
list(REMOVE_DUPLICATES tarvel_patched_modules)
list(REMOVE_DUPLICATES tarvel_patched_files)

# The copy is made again only when the patches or the framework changed, so that a configure alone
# does not rebuild the patched modules.
set(tarvel_patch_key "${JUCE_VERSION}|${JUCE_MODULES_DIR}")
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
  foreach(module IN LISTS tarvel_patched_modules)
    file(COPY "${JUCE_MODULES_DIR}/${module}" DESTINATION "${tarvel_patched_root}")
  endforeach()
  # Some of the framework's files end their lines in CR LF; the patches are plain text.
  foreach(path IN LISTS tarvel_patched_files)
    file(READ "${tarvel_patched_root}/${path}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    file(WRITE "${tarvel_patched_root}/${path}" "${text}")
  endforeach()
  foreach(patch_file IN LISTS tarvel_juce_patches)
    execute_process(
      COMMAND "${TARVEL_PATCH_PROGRAM}" -p1 --forward --batch --fuzz=0 --no-backup-if-mismatch -i "${patch_file}"
      WORKING_DIRECTORY "${tarvel_patched_root}"
      RESULT_VARIABLE patch_result OUTPUT_VARIABLE patch_output ERROR_VARIABLE patch_output)
    if(NOT patch_result EQUAL 0)
      file(REMOVE_RECURSE "${tarvel_patched_root}")
      message(FATAL_ERROR "The framework patch ${patch_file} no longer applies to ${JUCE_MODULES_DIR}:\n"
                          "${patch_output}\nSee README.md, \"The framework's patches\".")
    endif()
  endforeach()
  file(WRITE "${tarvel_patch_stamp}" "${tarvel_patch_key}")
endif()

# Every target that compiles a patched module's sources compiles them from the copy.
foreach(module IN LISTS tarvel_patched_modules)
  foreach(target IN ITEMS ${module} ${module}_VST3)
    if(TARGET ${target})
      get_target_property(sources ${target} INTERFACE_SOURCES)
      if(sources)
        list(TRANSFORM sources REPLACE "^${JUCE_MODULES_DIR}/${module}/" "${tarvel_patched_root}/${module}/")
        set_property(TARGET ${target} PROPERTY INTERFACE_SOURCES "${sources}")
      endif()
    endif()
  endforeach()
endforeach()
