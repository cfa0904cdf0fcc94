# Windows programs: the runtime DLLs (runtime/windows, cross-built with MinGW-w64) go to
# bin/<target>/, the target's Free Pascal units and fpc.cfg to cross/<target>/
# (cmake/build-fpc-cross-units.sh). Each part is built when its tools are installed; without them
# the build goes on without it and says so. TEMPOGRAF_WINDOWS=OFF leaves all of it out (trees that
# never run the Windows tests, such as the sanitized unit-test tree).
option(TEMPOGRAF_WINDOWS "Build the Windows runtime DLLs and Free Pascal cross units when the tools are installed" ON)
set(TEMPOGRAF_WINDOWS_TARGETS "")
if(NOT TEMPOGRAF_WINDOWS)
  return()
endif()

include(ExternalProject)
find_program(TEMPOGRAF_PPCX64 ppcx64)
find_program(TEMPOGRAF_FPCMAKE fpcmake)
if(TEMPOGRAF_PPCX64)
  execute_process(COMMAND ${TEMPOGRAF_PPCX64} -iV OUTPUT_VARIABLE fpc_version OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()

foreach(target win64 win32)
  if(target STREQUAL "win64")
    set(mingw x86_64-w64-mingw32-g++-posix)
  else()
    set(mingw i686-w64-mingw32-g++-posix)
  endif()
  find_program(TEMPOGRAF_MINGW_${target} ${mingw})
  if(NOT TEMPOGRAF_MINGW_${target})
    message(STATUS "Windows ${target} runtime: skipped (${mingw} not installed: ./build.sh installs it)")
    continue()
  endif()
  set(launcher "")
  if(TEMPOGRAF_CCACHE)
    set(launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${TEMPOGRAF_CCACHE} -DCMAKE_C_COMPILER_LAUNCHER=${TEMPOGRAF_CCACHE})
  endif()
  ExternalProject_Add(windows_runtime_${target}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/runtime/windows
    BINARY_DIR ${CMAKE_BINARY_DIR}/cross/${target}/runtime
    INSTALL_DIR ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${target}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/toolchain-mingw-${target}.cmake
               -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR> ${launcher}
    # The sources are ours and change: the sub-build decides what is out of date.
    BUILD_ALWAYS ON
    USES_TERMINAL_BUILD OFF)

  set(units_dir ${CMAKE_BINARY_DIR}/cross/${target})
  if(TEMPOGRAF_PPCX64 AND TEMPOGRAF_FPCMAKE AND EXISTS /usr/share/fpcsrc/${fpc_version}/rtl)
    add_custom_command(OUTPUT ${units_dir}/fpc.cfg
      COMMAND ${PROJECT_SOURCE_DIR}/cmake/build-fpc-cross-units.sh ${target} ${units_dir}
      DEPENDS ${PROJECT_SOURCE_DIR}/cmake/build-fpc-cross-units.sh
      COMMENT "Free Pascal units for ${target} from fpc-source")
    add_custom_target(fpc_units_${target} ALL DEPENDS ${units_dir}/fpc.cfg)
    list(APPEND TEMPOGRAF_WINDOWS_TARGETS ${target})
  else()
    message(STATUS "Free Pascal units for ${target}: skipped (fp-compiler, fp-utils or fpc-source ${fpc_version} missing)")
  endif()
endforeach()
