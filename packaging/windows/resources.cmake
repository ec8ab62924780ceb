# tellura_windows_resources(target description)
# Gives a Windows executable the program's icon and a version resource (product name, version, description), which
# Explorer shows in the file's Properties. Does nothing on other systems.
function(tellura_windows_resources target description)
    if(NOT WIN32)
        return()
    endif()
    set(TELLURA_RC_NAME ${target})
    set(TELLURA_RC_FILENAME ${target}.exe)
    set(TELLURA_RC_DESCRIPTION "${description}")
    set(TELLURA_RC_ICON "${PROJECT_SOURCE_DIR}/assets/tellura.ico")
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/version.rc.in
                   ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${TELLURA_RC_ICON})
endfunction()
