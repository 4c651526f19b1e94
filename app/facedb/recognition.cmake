find_package(Qt6 REQUIRED COMPONENTS Core)

# The recognition host without windows: the loaded module, the sample snapshot
# and the workers.
add_library(orvane_recoghost STATIC
  ${CMAKE_CURRENT_LIST_DIR}/recognizermodule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recogsamples.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recognizerhost.cpp)
target_link_libraries(orvane_recoghost PUBLIC orvane_registry orvane_ui Qt6::Core)

# Pieces that read the face database and its picture files.
target_sources(orvane_recoghost PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/recogresults.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recogsampleload.cpp)
target_link_libraries(orvane_recoghost PUBLIC orvane_facedb)

# The recognition window, in the program's library.
target_sources(orvane_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/facerecogdoc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/facerecognitionframe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/facerecognitionview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/facerecogresultview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recogtemplate.cpp)
target_link_libraries(orvane_app PUBLIC orvane_recoghost)
