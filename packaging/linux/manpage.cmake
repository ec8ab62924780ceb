# cmake -DCOMPOSE=<tellura-compose> -DOUTPUT=<page.1.gz> -DDATE=<YYYY-MM-DD> -P manpage.cmake
#
# Writes the manual page of tellura-compose from its own --help and --version, so that the two never disagree.
# The help is laid out for a terminal: "Usage:" and its lines, paragraphs, options as "  --name   text" with
# indented continuation lines, and the closing "Exit status:" paragraph. Each becomes its manual-page section.
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${COMPOSE} --help OUTPUT_VARIABLE help RESULT_VARIABLE help_status)
execute_process(COMMAND ${COMPOSE} --version OUTPUT_VARIABLE version RESULT_VARIABLE version_status
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT help_status EQUAL 0 OR NOT version_status EQUAL 0 OR help STREQUAL "")
    message(FATAL_ERROR "${COMPOSE} --help or --version failed")
endif()

# Text for roff: backslashes and dashes escaped, and a line may not begin with a control character.
function(roff out text)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REPLACE "-" "\\-" text "${text}")
    string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

string(REPLACE ";" "\\;" help "${help}")
string(REPLACE "\n" ";" lines "${help}")

set(synopsis "")
set(description "")
set(options "")
set(exit_status "")
set(part usage)
foreach(line IN LISTS lines)
    if(line MATCHES "^Usage:")
        continue()
    elseif(line STREQUAL "")
        if(part STREQUAL "usage")
            set(part description)
        elseif(part STREQUAL "description" AND NOT description STREQUAL "")
            string(APPEND description ".PP\n")
        endif()
        continue()
    endif()
    roff(text "${line}")
    string(STRIP "${text}" stripped)
    if(part STREQUAL "usage")
        # Each usage form is filled to the page's width under the program's name; a bracketed group such as
        # "[--tile left|right]" is never broken.
        string(REGEX MATCHALL "\\[[^]]*\\]" groups "${stripped}")
        foreach(group IN LISTS groups)
            string(REPLACE " " "\\ " unbroken "${group}")
            string(REPLACE "${group}" "${unbroken}" stripped "${stripped}")
        endforeach()
        if(line MATCHES "^  [^ ]")
            if(NOT synopsis STREQUAL "")
                string(APPEND synopsis ".YS\n")
            endif()
            string(REGEX MATCH "^[^ ]+" name "${stripped}")
            string(LENGTH "${name}" length)
            string(SUBSTRING "${stripped}" ${length} -1 rest)
            string(STRIP "${rest}" rest)
            set(stripped ".SY ${name}\n${rest}")
        endif()
        string(APPEND synopsis "${stripped}\n")
    elseif(line MATCHES "^Exit status: *(.*)$")
        roff(text "${CMAKE_MATCH_1}")
        set(part exit)
        string(APPEND exit_status "${text}\n")
    elseif(part STREQUAL "exit")
        string(APPEND exit_status "${stripped}\n")
    elseif(line MATCHES "^  ([^ ]+)  +(.*)$")
        roff(name "${CMAKE_MATCH_1}")
        roff(text "${CMAKE_MATCH_2}")
        set(part options)
        string(APPEND options ".TP\n.B ${name}\n${text}\n")
    elseif(part STREQUAL "options")
        string(APPEND options "${stripped}\n")
    else()
        string(APPEND description "${stripped}\n")
    endif()
endforeach()
string(APPEND synopsis ".YS\n")
string(REGEX REPLACE "\\.PP\n$" "" description "${description}")
if(synopsis STREQUAL "" OR options STREQUAL "" OR exit_status STREQUAL "")
    message(FATAL_ERROR "The help of ${COMPOSE} is not laid out as this script expects: no usage, options or exit status")
endif()

string(REGEX MATCH "[^ ]+$" number "${version}")
roff(title_version "Tellura! ${number}")
# No word is hyphenated (.nh after the synopsis, whose macros restore hyphenation): a name such as
# DIR/tellura-originals/ or an option broken at the line's end would read as something else.
set(page ".TH TELLURA\\-COMPOSE 1 \"${DATE}\" \"${title_version}\" \"User Commands\"
.SH NAME
tellura\\-compose \\- put your own pictures on the televisions and other objects of The Sims, without a window
.SH SYNOPSIS
${synopsis}.nh
.SH DESCRIPTION
${description}.SH OPTIONS
${options}.SH \"EXIT STATUS\"
${exit_status}")
get_filename_component(plain "${OUTPUT}" NAME_WLE)
get_filename_component(folder "${OUTPUT}" DIRECTORY)
file(WRITE "${folder}/${plain}" "${page}")
file(ARCHIVE_CREATE OUTPUT "${OUTPUT}" PATHS "${folder}/${plain}" FORMAT raw COMPRESSION GZip COMPRESSION_LEVEL 9
     MTIME 0)
