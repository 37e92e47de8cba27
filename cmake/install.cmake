# Install rules: the programs, the runtime library under its versioned
# soname, the public headers, a pkg-config file and a CMake package.
#
#   find_package(ZELEDLIB CONFIG REQUIRED) gives
#     ZELEDLIB::ZELEDLIB   the runtime library (imported, with its headers)
#     ZELEDLIB::zelasn1    the schema compiler (imported executable)
#     ZELEDLIB::zeltable   the table translator (imported executable)
#     zel_add_schema()     build-time schema compilation (ZELEDLIBSchema.cmake)
#
# The man pages are installed by docs/CMakeLists.txt. A new program is
# installed by adding its target name to ZEL_PROGRAMS (top-level list).
include(CMakePackageConfigHelpers)

set(ZEL_EXPORTED_PROGRAMS zelasn1 zeltable)
set(ZEL_CMAKE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ZELEDLIB)
set(ZEL_PKGCONFIG_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# Installed programs find the runtime library relative to themselves, so that
# a tree installed under any prefix (a staging folder included) runs as is.
file(RELATIVE_PATH zel_bin_to_lib /zel/${CMAKE_INSTALL_BINDIR} /zel/${CMAKE_INSTALL_LIBDIR})
foreach(program ${ZEL_PROGRAMS})
  if(NOT TARGET ${program})
    continue()
  endif()
  set_property(TARGET ${program} PROPERTY INSTALL_RPATH "$ORIGIN/${zel_bin_to_lib}")
  if(program IN_LIST ZEL_EXPORTED_PROGRAMS)
    install(TARGETS ${program} EXPORT ZELEDLIBTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  else()
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

install(TARGETS ZELEDLIB EXPORT ZELEDLIBTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/runtime/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h" PATTERN "*.hpp")

install(EXPORT ZELEDLIBTargets NAMESPACE ZELEDLIB:: DESTINATION ${ZEL_CMAKE_INSTALL_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/ZELEDLIBConfig.cmake.in
  ${PROJECT_BINARY_DIR}/ZELEDLIBConfig.cmake INSTALL_DESTINATION ${ZEL_CMAKE_INSTALL_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ZELEDLIBConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ZELEDLIBConfig.cmake ${PROJECT_BINARY_DIR}/ZELEDLIBConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/ZELEDLIBSchema.cmake ${PROJECT_SOURCE_DIR}/cmake/ZELEDLIBSchemaBuild.cmake
        DESTINATION ${ZEL_CMAKE_INSTALL_DIR})

# pkg-config: the prefix is found from the .pc file's own place, so the file
# stays right when the tree is installed with `cmake --install --prefix`.
file(RELATIVE_PATH ZEL_PC_TO_PREFIX /zel/${ZEL_PKGCONFIG_INSTALL_DIR} /zel)
string(REGEX REPLACE "/$" "" ZEL_PC_TO_PREFIX "${ZEL_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/ZELEDLIB.pc.in ${PROJECT_BINARY_DIR}/ZELEDLIB.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/ZELEDLIB.pc DESTINATION ${ZEL_PKGCONFIG_INSTALL_DIR})
