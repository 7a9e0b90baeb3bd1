# vantorel_version_note(target "File description")
# Writes the version note (an ELF note holding the file version and the description) into one
# of our own binaries.
function(vantorel_version_note target description)
endfunction()
