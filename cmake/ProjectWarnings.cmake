# Warnings for the project's own targets; -Werror follows TSC_WERROR.
function(tsc_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(TSC_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# The arithmetic of the curve and of the number texts is carried out in the x87
# extended format and rounded to double at fixed places; no contraction into fused
# multiply-adds and no value-changing optimisations may touch it.
function(tsc_floating_point target)
  target_compile_options(${target} PRIVATE -ffp-contract=off -fno-fast-math)
endfunction()
