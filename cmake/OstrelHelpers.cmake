# Targets that the program loads at run time by file name (the camera libraries,
# the accessory library, the classifier) and the files of the install folder.
# Anything that runs the program, or loads those libraries as the program does,
# depends on them through this function.
function(ostrel_add_runtime_deps target)
    foreach(dep kelvo dorvi auxdrive VexoClass ostrel_install_files)
        if(TARGET ${dep})
            add_dependencies(${target} ${dep})
        endif()
    endforeach()
endfunction()

# ostrel_add_test(NAME SOURCES file... [LIBS lib...] [LABELS ...])
# Adds one Qt Test executable to CTest. Each test runs on the offscreen platform
# with a home folder of its own, so settings stores and standard folders of tests
# running side by side never meet.
function(ostrel_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt5::Test ${T_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    target_compile_definitions(${name} PRIVATE
        OSTREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        OSTREL_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
        OSTREL_OUT_DIR="${OSTREL_OUT_DIR}"
        OSTREL_BIN_DIR="${OSTREL_BIN_DIR}")
    ostrel_add_runtime_deps(${name})
    set(home "${CMAKE_BINARY_DIR}/testhome/${name}")
    file(MAKE_DIRECTORY "${home}")
    add_test(NAME ${name} COMMAND ${name})
    set(environment "QT_QPA_PLATFORM=offscreen;HOME=${home};XDG_CONFIG_HOME=${home}/.config;XDG_RUNTIME_DIR=${home}")
    # Under the sanitizers undefined behaviour ends the test, and the toolkit's own
    # leaks (tests/lsan.supp) are not the program's.
    if(OSTREL_SANITIZE)
        list(APPEND environment
            "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
            "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:fast_unwind_on_malloc=0")
    endif()
    # The sanitizers make the window's tests several times slower: the test's
    # own limit per test function (Qt Test's, 300 s) grows with ctest's.
    set(timeout 300)
    if(OSTREL_SANITIZE OR OSTREL_TSAN)
        set(timeout 1500)
        list(APPEND environment "QTEST_FUNCTION_TIMEOUT=1500000")
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${timeout})
    if(T_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
    endif()
endfunction()
