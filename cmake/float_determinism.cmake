# A run must give the same bits on every target (the board replays runs on its own machine), so
# no target may let the compiler fuse multiply-adds or reorder floating-point maths. The
# compiler's default differs between targets (arm64 fuses, x86-64 without FMA cannot), so the
# build says it once for all, and refuses a flag anywhere that takes it back.
set(TIDELARK_FP_FLAG -ffp-contract=off)
set(TIDELARK_FP_FORBIDDEN
    "-ffast-math" "-Ofast" "-ffp-contract=fast" "-ffp-contract=on" "-ffp-model=fast"
    "-funsafe-math-optimizations" "-fassociative-math" "-freciprocal-math"
    "-fno-signed-zeros" "-ffinite-math-only" "-fno-trapping-math" "-fcx-limited-range")

# flags: a list whose items may each hold several words ("-O2 -ffast-math").
function(tidelark_fp_check_list where flags)
  foreach(item IN LISTS flags)
    separate_arguments(words UNIX_COMMAND "${item}")
    foreach(flag IN LISTS words)
      if(flag IN_LIST TIDELARK_FP_FORBIDDEN)
        message(FATAL_ERROR "${where} sets ${flag}: runs would differ between targets, and the "
                            "board would refuse honest ones (keep ${TIDELARK_FP_FLAG})")
      endif()
    endforeach()
  endforeach()
endfunction()

# The variables every target compiles with.
function(tidelark_fp_check_variables)
  foreach(lang C CXX)
    foreach(config "" _DEBUG _RELEASE _RELWITHDEBINFO _MINSIZEREL)
      set(var CMAKE_${lang}_FLAGS${config})
      tidelark_fp_check_list("${var}" "${${var}}")
    endforeach()
  endforeach()
endfunction()

# Every target of a folder and the folders below it, after they are all defined.
function(tidelark_fp_check_targets dir)
  get_property(options DIRECTORY ${dir} PROPERTY COMPILE_OPTIONS)
  tidelark_fp_check_list("the folder ${dir}" "${options}")
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    foreach(prop COMPILE_OPTIONS INTERFACE_COMPILE_OPTIONS COMPILE_FLAGS)
      get_target_property(flags ${target} ${prop})
      if(flags)
        tidelark_fp_check_list("the target ${target} (${prop})" "${flags}")
      endif()
    endforeach()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      foreach(prop COMPILE_OPTIONS COMPILE_FLAGS)
        get_source_file_property(flags ${source} TARGET_DIRECTORY ${target} ${prop})
        if(flags)
          tidelark_fp_check_list("the file ${source} of ${target} (${prop})" "${flags}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    tidelark_fp_check_targets(${sub})
  endforeach()
endfunction()
