# The Windows form of the programs: the window program runs without a console
# beside it; ombrolex-calc stays a console program.
if(WIN32)
    set_target_properties(Ombrolex PROPERTIES WIN32_EXECUTABLE ON)
endif()
