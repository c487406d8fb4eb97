# The generators the build runs (catalogue, pictures, icon, manual) are
# programs of this project. A cross build cannot run what it builds, so
# OMBROLEX_HOST_TOOLS may name a folder holding them built for this machine;
# the build then runs those instead.
set(OMBROLEX_HOST_TOOLS "" CACHE PATH "Folder of the build-time generators built for the build machine (cross builds)")

# Sets <variable> to the generator <target> to run and <variable>_DEPENDS to
# what a custom command running it depends on.
function(ombrolex_host_tool variable target)
    if(OMBROLEX_HOST_TOOLS)
        set(${variable} "${OMBROLEX_HOST_TOOLS}/${target}" PARENT_SCOPE)
        set(${variable}_DEPENDS "${OMBROLEX_HOST_TOOLS}/${target}" PARENT_SCOPE)
    else()
        set(${variable} "$<TARGET_FILE:${target}>" PARENT_SCOPE)
        set(${variable}_DEPENDS ${target} PARENT_SCOPE)
    endif()
endfunction()
