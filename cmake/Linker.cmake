# The linker. Every test program links most of the tree with its debug
# information, and the default linker (ld.bfd) spends a large part of a clean
# build doing so; lld, or else gold, does the same links several times faster.
# KP_LINKER names one (lld, gold, bfd); empty picks the fastest that works.
set(KP_LINKER "" CACHE STRING "Linker for -fuse-ld (lld, gold or bfd); empty: lld, else gold, else the default")
include(CheckLinkerFlag)
if(KP_LINKER)
  set(kp_linkers ${KP_LINKER})
else()
  set(kp_linkers lld gold)
endif()
foreach(ld ${kp_linkers})
  check_linker_flag(CXX -fuse-ld=${ld} KP_LINKER_${ld}_WORKS)
  if(KP_LINKER_${ld}_WORKS)
    add_link_options(-fuse-ld=${ld})
    break()
  elseif(KP_LINKER)
    message(FATAL_ERROR "The linker ${ld} (KP_LINKER) does not work with ${CMAKE_CXX_COMPILER}")
  endif()
endforeach()
