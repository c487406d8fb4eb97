# cmake --install: the program folder (the program, ombrolex-calc, the
# manual and update/res, the same files as beside the program in the build
# folder, so that both find them through AppDir) with launchers in bin/, and
# the desktop's entry, icon and metainfo (desktop/CMakeLists.txt).
include(GNUInstallDirs)

if(WIN32)
    set(default_program_dir ".")
else()
    set(default_program_dir "lib/ombrolex")
endif()
set(OMBROLEX_INSTALL_PROGRAM_DIR "${default_program_dir}"
    CACHE STRING "Program folder below the installation prefix (or absolute, e.g. /opt/ombrolex)")

install(TARGETS Ombrolex ombrolex-calc RUNTIME DESTINATION ${OMBROLEX_INSTALL_PROGRAM_DIR})
# The windows loaded on first use sit beside the program, where it looks.
get_property(plugins GLOBAL PROPERTY OMBROLEX_PLUGINS)
install(TARGETS ${plugins} LIBRARY DESTINATION ${OMBROLEX_INSTALL_PROGRAM_DIR}
        RUNTIME DESTINATION ${OMBROLEX_INSTALL_PROGRAM_DIR})
install(FILES ${OMBROLEX_MANUAL_PDF} DESTINATION ${OMBROLEX_INSTALL_PROGRAM_DIR})
install(DIRECTORY ${OMBROLEX_AREA_CARDS_DIR}/ DESTINATION ${OMBROLEX_INSTALL_PROGRAM_DIR}/update/res)

# Launchers: relative symbolic links, so that the tree works wherever it is
# unpacked. The program finds its folder through the link (/proc/self/exe).
if(NOT WIN32)
    set(launchers ombrolex ombrolex-calc)
    set(programs "$<TARGET_FILE_NAME:Ombrolex>" "$<TARGET_FILE_NAME:ombrolex-calc>")
    foreach(launcher program IN ZIP_LISTS launchers programs)
        install(CODE "
            set(prefix \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
            set(program_dir \"${OMBROLEX_INSTALL_PROGRAM_DIR}\")
            if(NOT IS_ABSOLUTE \"\${program_dir}\")
                set(program_dir \"\${CMAKE_INSTALL_PREFIX}/\${program_dir}\")
            endif()
            file(RELATIVE_PATH target \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\" \"\${program_dir}/${program}\")
            file(MAKE_DIRECTORY \"\${prefix}/${CMAKE_INSTALL_BINDIR}\")
            message(STATUS \"Linking: \${prefix}/${CMAKE_INSTALL_BINDIR}/${launcher} -> \${target}\")
            file(CREATE_LINK \"\${target}\" \"\${prefix}/${CMAKE_INSTALL_BINDIR}/${launcher}\" SYMBOLIC)
        ")
    endforeach()
endif()

# The licence, where Debian looks for a package's terms (the Windows
# package carries it beside the program, with the libraries' licences).
if(NOT WIN32)
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ombrolex RENAME copyright)
endif()
