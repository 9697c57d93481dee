# JUCE only prints assertions and leak reports; ctest turns them into failures.
set(ZEPH_FAIL_PATTERNS "JUCE Assertion failure|Leaked objects detected")

# One GoogleTest program per test folder (tests/<folder>/*.cpp), each test a ctest entry.
function(zeph_add_test_folder folder)
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
    if(NOT sources)
        return()
    endif()
    string(TOLOWER "${folder}" lower)
    set(target zephTesk_tests_${lower})
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE zephTesk_TestSupport)
    zeph_own_warnings("${sources}")
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        TEST_PREFIX "${folder}."
        PROPERTIES FAIL_REGULAR_EXPRESSION "${ZEPH_FAIL_PATTERNS}" TIMEOUT 600)
    zeph_add_whole_program_test(${target} ${folder})
endfunction()

# The same program once more as one process, all its tests in a row: a test that passes only
# in a process of its own (state left behind by an earlier test) fails here.
function(zeph_add_whole_program_test target prefix)
    add_test(NAME ${prefix}.WholeProgram COMMAND ${target} --gtest_brief=1)
    # Started first: these are the longest entries.
    set_tests_properties(${prefix}.WholeProgram PROPERTIES
        FAIL_REGULAR_EXPRESSION "${ZEPH_FAIL_PATTERNS}" TIMEOUT 600 COST 1000)
endfunction()
