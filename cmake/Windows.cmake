# The Windows form of the programs: the window program runs without a console
# beside it and carries its icon and version; ombrolex-calc stays a console
# program.
if(WIN32)
    set_target_properties(Ombrolex PROPERTIES WIN32_EXECUTABLE ON)

    # One .ico with every size the build draws, so that Explorer need not
    # scale a large picture down to 16 pixels.
    enable_language(RC)
    find_program(OMBROLEX_IMAGEMAGICK_CONVERT convert REQUIRED)
    set(OMBROLEX_WINDOWS_ICON ${CMAKE_BINARY_DIR}/app/Ombrolex.ico)
    set(icon_pictures)
    foreach(size IN LISTS OMBROLEX_ICON_SIZES)
        list(APPEND icon_pictures ${OMBROLEX_ICON_THEME_DIR}/${size}x${size}/apps/${OMBROLEX_ICON_NAME}.png)
    endforeach()
    add_custom_command(
        OUTPUT ${OMBROLEX_WINDOWS_ICON}
        COMMAND ${OMBROLEX_IMAGEMAGICK_CONVERT} ${icon_pictures} ${OMBROLEX_WINDOWS_ICON}
        DEPENDS ${icon_pictures} OmbrolexIconPictures
        COMMENT "Gathering the icon's sizes into Ombrolex.ico"
        VERBATIM
    )
    add_custom_target(OmbrolexWindowsIcon DEPENDS ${OMBROLEX_WINDOWS_ICON})
    configure_file(${PROJECT_SOURCE_DIR}/app/Ombrolex.rc.in ${CMAKE_BINARY_DIR}/app/Ombrolex.rc @ONLY)
    set_source_files_properties(${CMAKE_BINARY_DIR}/app/Ombrolex.rc PROPERTIES OBJECT_DEPENDS ${OMBROLEX_WINDOWS_ICON})
    target_sources(Ombrolex PRIVATE ${CMAKE_BINARY_DIR}/app/Ombrolex.rc)
    add_dependencies(Ombrolex OmbrolexWindowsIcon)
endif()
