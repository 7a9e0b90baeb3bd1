# vantorel_nt_ship(target): the file that the NT flavour ships is stripped once it is linked.
# Its debug information stays beside the build in debug/<file>.debug, which the stripped file
# names in its debug link. objcopy writes the PE checksum of each image anew (a driver's is
# checked by the loader).
function(vantorel_nt_ship target)
  set(debug ${CMAKE_BINARY_DIR}/debug/$<TARGET_FILE_NAME:${target}>.debug)
  add_custom_command(
    TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/debug
    COMMAND ${VANTOREL_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${debug}
    COMMAND ${VANTOREL_OBJCOPY} --strip-all --add-gnu-debuglink=${debug} $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()
