# `cmake --install build --prefix DIR`: the three libraries, their headers below include/vexa/ (the
# include paths stay as in the source tree: "core/pose.h", "vexa/robot_platforms/..."), and the
# CMake package vexa in lib/cmake/vexa/, so that another project writes
#     find_package(vexa REQUIRED)
#     target_link_libraries(app PRIVATE vexa::robot_platforms)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS vexa_framework vexa_features vexa_robot_platforms
        EXPORT vexaTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
foreach(source_root vexa/framework/src vexa/features/src vexa/robotplatforms/zuvelmaris/src)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${source_root}/
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vexa
          FILES_MATCHING PATTERN "*.h")
endforeach()

set(VEXA_CMAKE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vexa)
install(EXPORT vexaTargets NAMESPACE vexa:: DESTINATION ${VEXA_CMAKE_INSTALL_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/vexaConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/vexaConfig.cmake
                              INSTALL_DESTINATION ${VEXA_CMAKE_INSTALL_DIR})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/vexaConfig.cmake DESTINATION ${VEXA_CMAKE_INSTALL_DIR})
