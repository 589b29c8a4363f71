# The framework as another project gets it.
#
# Installed (cmake --install, or the Debian package libdoor-dev of cpack):
#   include/door/           the framework's headers (door/ of the tree)
#   include/door/serial/    the line (door/serial/)
#   include/door/dropfile/  the caller's record and the drop files (dropfile/)
#   include/door/platform/  the machine's seams and the files (platform/),
#                           platform/linux/ as far as the real machine for a
#                           program entry needs it
#   include/door/testing/   the test kit (testing/)
#   lib/libdoor*.a          the libraries
#   lib/cmake/Door/         the CMake package: Door::door, Door::testkit
#   lib/pkgconfig/          door.pc and door-testkit.pc
#
# The tree's sources include each other by their place in the tree
# ("platform/files.h"). The installed copies say "door/platform/files.h"
# instead, so that one include directory (<prefix>/include) serves them and an
# author's own platform/ or testing/ folder can never stand in for ours. The
# copies are made at build time into build/public/ (cmake/DoorStageHeaders.cmake),
# which is also what the check of the public comments reads.
#
# In the tree, Door::door and Door::testkit are the libraries built here, with
# the same spelling of the includes (<door/platform/files.h>) working through
# build/tree-include/, so an example's CMakeLists.txt works unchanged in the
# tree and out of it.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The libraries under names of their own once installed beside others.
set_target_properties(door PROPERTIES OUTPUT_NAME door EXPORT_NAME door)
set_target_properties(door_serial PROPERTIES OUTPUT_NAME door_serial EXPORT_NAME serial)
set_target_properties(dropfile PROPERTIES OUTPUT_NAME door_dropfile EXPORT_NAME dropfile)
set_target_properties(platform PROPERTIES OUTPUT_NAME door_platform EXPORT_NAME platform)
set_target_properties(platform_linux PROPERTIES
  OUTPUT_NAME door_platform_linux EXPORT_NAME platform_linux)
set_target_properties(testkit PROPERTIES OUTPUT_NAME door_testkit EXPORT_NAME testkit)
# The headers are C++20; a project that links the framework compiles as such.
target_compile_features(platform PUBLIC cxx_std_20)

# The public headers, staged as they are installed. The roots are what a door
# author includes himself; every framework header a root includes is public
# too (the staging follows the includes), so a header that a public one starts
# to include is installed without anyone listing it. Headers not reached stay
# in the tree: the drop-file writers and the DOOR32.SYS reader, the terminal
# renderer, the large-letter font, the OS helpers and the adapters' test
# support.
set(DOOR_PUBLIC_ROOTS
  "door/*.h"
  "door/serial/*.h"
  "dropfile/caller_record.h"
  "dropfile/century.h"
  "dropfile/getsys.h"
  "dropfile/line_table.h"
  "dropfile/number.h"
  "dropfile/pcboard.h"
  "platform/ansi_device.h"
  "platform/clock.h"
  "platform/console.h"
  "platform/cp437.h"
  "platform/directories.h"
  "platform/files.h"
  "platform/key_value.h"
  "platform/keys.h"
  "platform/line.h"
  "platform/local_time.h"
  "platform/node_lock.h"
  "platform/private_files.h"
  "platform/process_runner.h"
  "platform/system.h"
  "platform/text_lines.h"
  "platform/time_text.h"
  "platform/utf8.h"
  "platform/video_screen.h"
  "platform/linux/posix_system.h"
  "testing/*.h")
set(DOOR_PUBLIC_DIR ${CMAKE_BINARY_DIR}/public)
add_custom_target(door_public_headers ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
          -DOUTPUT_DIR=${DOOR_PUBLIC_DIR} "-DROOTS=${DOOR_PUBLIC_ROOTS}"
          -P ${CMAKE_SOURCE_DIR}/cmake/DoorStageHeaders.cmake
  COMMENT "Staging the public headers"
  VERBATIM)

# The spelling of the installed includes, in the tree.
set(DOOR_TREE_INCLUDE ${CMAKE_BINARY_DIR}/tree-include)
file(MAKE_DIRECTORY ${DOOR_TREE_INCLUDE}/door)
foreach(folder platform dropfile testing)
  if(NOT EXISTS ${DOOR_TREE_INCLUDE}/door/${folder})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${DOOR_TREE_INCLUDE}/door/${folder} SYMBOLIC)
  endif()
endforeach()
add_library(door_in_tree INTERFACE)
target_link_libraries(door_in_tree INTERFACE door)
target_include_directories(door_in_tree INTERFACE ${DOOR_TREE_INCLUDE})
add_library(Door::door ALIAS door_in_tree)
add_library(testkit_in_tree INTERFACE)
target_link_libraries(testkit_in_tree INTERFACE testkit door_in_tree)
add_library(Door::testkit ALIAS testkit_in_tree)
# The sample door's whole-call tests include the example's header.
if(TARGET door_tests)
  target_include_directories(door_tests PRIVATE ${DOOR_TREE_INCLUDE})
endif()

# What find_package(Door) finds in the tree: the targets above.
set(DOOR_IN_TREE_PACKAGE ${CMAKE_BINARY_DIR}/in-tree-package)
file(WRITE ${DOOR_IN_TREE_PACKAGE}/DoorConfig.cmake
  "# In the tree, Door::door and Door::testkit are the libraries being built.\n")
write_basic_package_version_file(${DOOR_IN_TREE_PACKAGE}/DoorConfigVersion.cmake
  VERSION ${DOOR_VERSION} COMPATIBILITY SameMajorVersion)

# Adds every examples/<name>/CMakeLists.txt as it stands; the programs it makes
# (all but its *_test(s) programs) are linked as the door programs are.
function(door_add_examples)
  set(Door_DIR ${DOOR_IN_TREE_PACKAGE})
  file(GLOB lists CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/examples/*/CMakeLists.txt)
  foreach(list IN LISTS lists)
    get_filename_component(dir ${list} DIRECTORY)
    get_filename_component(name ${dir} NAME)
    add_subdirectory(${dir} ${CMAKE_BINARY_DIR}/examples/${name})
    get_directory_property(targets DIRECTORY ${dir} BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "EXECUTABLE" AND NOT target MATCHES "_tests?$")
        door_program(${target})
      endif()
    endforeach()
  endforeach()
endfunction()

# What is installed.
install(TARGETS door door_serial dropfile platform platform_linux testkit
  EXPORT DoorTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${DOOR_PUBLIC_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
set(DOOR_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Door)
install(EXPORT DoorTargets NAMESPACE Door:: DESTINATION ${DOOR_CMAKE_DIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/DoorConfig.cmake.in
  ${CMAKE_BINARY_DIR}/package/DoorConfig.cmake INSTALL_DESTINATION ${DOOR_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/DoorConfigVersion.cmake
  VERSION ${DOOR_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/DoorConfig.cmake
              ${CMAKE_BINARY_DIR}/package/DoorConfigVersion.cmake
        DESTINATION ${DOOR_CMAKE_DIR})
# pkg-config: the prefix found from where the .pc file lies, so the same file
# serves a scratch prefix and the Debian package's /usr.
file(RELATIVE_PATH DOOR_PC_TO_PREFIX /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
foreach(pc door door-testkit)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/${pc}.pc.in ${CMAKE_BINARY_DIR}/package/${pc}.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/package/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/libdoor-dev RENAME copyright)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/libdoor-dev
        FILES_MATCHING PATTERN "*.md")

# cpack -G DEB: libdoor-dev, everything above under /usr.
set(CPACK_PACKAGE_NAME libdoor-dev)
set(CPACK_PACKAGE_VERSION ${DOOR_VERSION})
set(CPACK_PACKAGE_VENDOR "the MERCADOR authors")
set(CPACK_PACKAGE_CONTACT "the MERCADOR authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "door framework for BBS doors on Linux: static libraries, headers, CMake and pkg-config files")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "the MERCADOR authors")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
include(CPack)

# The package's own tests: the public calls all have their comments, and an
# install into a scratch prefix serves every example door by find_package
# and by pkg-config, and makes the Debian package.
function(door_package_tests)
  door_unit(api_comments tools)
  add_executable(api-comments tools/main.cpp)
  target_link_libraries(api-comments PRIVATE api_comments)
  add_test(NAME public_header_comments
           COMMAND api-comments ${CMAKE_SOURCE_DIR} ${DOOR_PUBLIC_DIR}/headers.txt)
  add_test(NAME package_install
           COMMAND ${CMAKE_SOURCE_DIR}/.ci/package_test.sh ${CMAKE_BINARY_DIR})
  # The examples are compiled by the compiler that built the framework.
  set_tests_properties(package_install PROPERTIES TIMEOUT 600
                       ENVIRONMENT "CXX=${CMAKE_CXX_COMPILER}")
endfunction()
