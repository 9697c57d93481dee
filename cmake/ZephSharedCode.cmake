# zephTesk::SharedCode lets the tests, the host test and the benchmarks link the plug-in's
# shared-code library with the headers it was compiled against, so nothing of it is compiled
# a second time. Its public defines (module list, plug-in identity) come with the link.
add_library(zephTesk_SharedCode INTERFACE)
add_library(zephTesk::SharedCode ALIAS zephTesk_SharedCode)
target_link_libraries(zephTesk_SharedCode INTERFACE zephTesk)
target_include_directories(zephTesk_SharedCode INTERFACE
    $<TARGET_PROPERTY:zephTesk,INCLUDE_DIRECTORIES>
    $<TARGET_PROPERTY:zephTesk_BinaryData,INTERFACE_INCLUDE_DIRECTORIES>)
