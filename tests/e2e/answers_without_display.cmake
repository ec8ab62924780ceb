# cmake -DTELLURA=<tellura> -DCOMPOSE=<tellura-compose> -DVERSION=<x.y.z> -P answers_without_display.cmake
#
# Both programs answer --version and --help on standard output, with nothing on standard error and exit status 0,
# where no window system can be reached: the test runs them with QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY unset.
# Every line of the help fits a terminal of 80 columns.
cmake_minimum_required(VERSION 3.25)

set(failures "")

# Runs `program argument` and checks its answer; `expected` is a regular expression its standard output must match.
function(check_answer program argument expected)
    get_filename_component(name "${program}" NAME_WE)
    execute_process(COMMAND "${program}" ${argument} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(problems "")
    if(NOT status STREQUAL "0")
        list(APPEND problems "exit status ${status}")
    endif()
    if(NOT err STREQUAL "")
        list(APPEND problems "standard error \"${err}\"")
    endif()
    if(NOT out MATCHES "${expected}")
        list(APPEND problems "standard output \"${out}\" does not match ${expected}")
    endif()
    if(argument STREQUAL "--help")
        # The usage line names the program as it was started (here with its whole path): count it as its name.
        string(REPLACE "${program}" "${name}" out "${out}")
        # Only the lengths count: nothing in a line may be read as list syntax.
        string(REPLACE ";" "," out "${out}")
        string(REPLACE "[" "(" out "${out}")
        string(REPLACE "]" ")" out "${out}")
        string(REPLACE "\n" ";" lines "${out}")
        foreach(line IN LISTS lines)
            string(LENGTH "${line}" length)
            if(length GREATER 79)
                list(APPEND problems "a line of ${length} columns: \"${line}\"")
            endif()
        endforeach()
    endif()
    if(problems)
        string(JOIN "\n    " problems ${problems})
        set(failures "${failures}${name} ${argument}:\n    ${problems}\n" PARENT_SCOPE)
    else()
        message(STATUS "${name} ${argument}: answered")
    endif()
endfunction()

foreach(variable QT_QPA_PLATFORM DISPLAY WAYLAND_DISPLAY)
    if(DEFINED ENV{${variable}})
        message(FATAL_ERROR "${variable} is set; the test must run without it")
    endif()
endforeach()

string(REPLACE "." "\\." version "${VERSION}")
check_answer("${TELLURA}" --version "^Tellura! ${version}\n$")
check_answer("${TELLURA}" --help "^Usage: [^\n]*tellura[^\n]* \\[options\\]\n.*--help.*--version")
check_answer("${COMPOSE}" --version "^tellura-compose ${version}\n$")
check_answer("${COMPOSE}" --help "^Usage:\n  tellura-compose .*--help.*--version.*Exit status:")

if(NOT failures STREQUAL "")
    message(FATAL_ERROR "${failures}")
endif()
