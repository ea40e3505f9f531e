# JUCE modules are interface libraries whose sources compile into every target that links them.
# Exactly one target of each executable or module owns them; libraries of our own only see their headers.

set(TARVEL_JUCE_SETTINGS
  JUCE_VST3_CAN_REPLACE_VST2=0
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=0
  JUCE_USE_FLAC=0
  JUCE_USE_OGGVORBIS=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_REPORT_APP_USAGE=0
  JUCE_MODAL_LOOPS_PERMITTED=1)

# The system libpng and libjpeg that Debian's juce_graphics reads images with (the Windows build sets its own).
if(NOT TARVEL_JUCE_IMAGE_LIBRARIES)
  set(TARVEL_JUCE_IMAGE_LIBRARIES juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()

# Gives a target the headers and settings of the named modules without compiling their sources.
function(tarvel_use_juce_headers target visibility)
  foreach(module IN LISTS ARGN)
    target_include_directories(${target} SYSTEM ${visibility}
      $<TARGET_PROPERTY:juce::${module},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} ${visibility}
      $<TARGET_PROPERTY:juce::${module},INTERFACE_COMPILE_DEFINITIONS>)
  endforeach()
  target_compile_definitions(${target} ${visibility} ${TARVEL_JUCE_SETTINGS})
endfunction()

# A static library that owns the sources of the named modules, for executables that need them.
# Consumers get the headers; the module sources stay inside this one library.
function(tarvel_add_juce_owner target)
  cmake_parse_arguments(ARG "" "" "MODULES;DEFINITIONS" ${ARGN})
  add_library(${target} STATIC)
  list(TRANSFORM ARG_MODULES PREPEND "juce::" OUTPUT_VARIABLE module_targets)
  target_link_libraries(${target} PRIVATE ${module_targets} juce::juce_recommended_config_flags)
  target_compile_definitions(${target} PUBLIC ${TARVEL_JUCE_SETTINGS} ${ARG_DEFINITIONS} JUCE_STANDALONE_APPLICATION=0)
  tarvel_use_juce_headers(${target} INTERFACE ${ARG_MODULES})
  # The image loaders of Debian's juce_graphics use the system libpng and libjpeg.
  if(juce_graphics IN_LIST ARG_MODULES)
    target_link_libraries(${target} PUBLIC ${TARVEL_JUCE_IMAGE_LIBRARIES})
  endif()
endfunction()
