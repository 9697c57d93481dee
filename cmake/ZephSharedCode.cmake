# zephTesk::SharedCode lets the tests, the host test and the benchmarks link the plug-in's
# shared-code library with the headers it was compiled against, so nothing of it is compiled
# a second time. Its public defines (module list, plug-in identity) come with the link.
add_library(zephTesk_SharedCode INTERFACE)
add_library(zephTesk::SharedCode ALIAS zephTesk_SharedCode)
target_link_libraries(zephTesk_SharedCode INTERFACE zephTesk)
target_include_directories(zephTesk_SharedCode INTERFACE
    $<TARGET_PROPERTY:zephTesk,INCLUDE_DIRECTORIES>
    $<TARGET_PROPERTY:zephTesk_BinaryData,INTERFACE_INCLUDE_DIRECTORIES>)

# zephTesk::HostBundle gives the host test and the benchmarks the code that loads the built
# VST3 bundle the way a DAW does, with the bundle's path, and builds the bundle first.
add_library(zephTesk_HostBundle INTERFACE)
add_library(zephTesk::HostBundle ALIAS zephTesk_HostBundle)
target_include_directories(zephTesk_HostBundle INTERFACE "${CMAKE_CURRENT_SOURCE_DIR}/tests/Host")
target_compile_definitions(zephTesk_HostBundle INTERFACE
    ZEPH_BUNDLE_PATH="$<GENEX_EVAL:$<TARGET_PROPERTY:zephTesk_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
target_link_libraries(zephTesk_HostBundle INTERFACE zephTesk::SharedCode)
add_dependencies(zephTesk_HostBundle zephTesk_VST3)
