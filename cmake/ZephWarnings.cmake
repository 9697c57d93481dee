# Warnings for the project's own sources only: JUCE's module sources print many false
# positives with g++ 12 and are left alone.
function(zeph_own_warnings sources)
    set_source_files_properties(${sources} PROPERTIES
        COMPILE_OPTIONS "-Wall;-Wextra;-Wshadow;-Wnon-virtual-dtor;-Woverloaded-virtual;-Wno-missing-field-initializers")
endfunction()
