# Warnings as errors for our own code only; third-party headers come in as system includes.
function(tessary_warnings target)
  # Designated initializers that leave fields at their defaults are the point of the *Fields structs.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers)
endfunction()
