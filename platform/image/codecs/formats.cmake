# The file formats written here (ICO/CUR, TGA, PCX, WBMP, WMF/EMF, JP2/JPC,
# PGX, PNM, RAS), added to the imaging kit.
pkg_check_modules(OPENJP2 REQUIRED IMPORTED_TARGET GLOBAL libopenjp2)

set(ORVANE_IMAGE_FORMAT_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/rawpicture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rawcodec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ico.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tga.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pcx.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wbmp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wmf.cpp
  ${CMAKE_CURRENT_LIST_DIR}/emf.cpp
  ${CMAKE_CURRENT_LIST_DIR}/metafileplayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/j2k.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pgx.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pnm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ras.cpp
  CACHE INTERNAL "Sources of the formats written here")

target_sources(orvane_image PRIVATE ${ORVANE_IMAGE_FORMAT_SOURCES})
target_link_libraries(orvane_image PRIVATE PkgConfig::OPENJP2)
